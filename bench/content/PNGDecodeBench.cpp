// Our PNG decoder beside libpng on the same files, in one run: generated
// RGBA8 pictures from 256² to 2048², compression levels 6 and 9, each
// filter alone and all of them. The time is ours; "vs_libpng" is ours ÷
// libpng's (goal: at most 1.2). A file whose pixels differ from libpng's
// fails its benchmark.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <tuple>

#include "content/PNGFallback.h"
#include "content/PNGImageDataDecoder.h"
#include "support/PngWriter.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::vector<std::uint8_t>& SampleFile(int side, int level, int filter) {
    static std::map<std::tuple<int, int, int>, std::vector<std::uint8_t>> files;
    auto& file = files[{side, level, filter}];
    if (file.empty()) {
        const auto pixels = test_support::SamplePixels(static_cast<std::size_t>(side) * side * 4, side);
        file = test_support::WritePng({.width = side, .height = side, .filters = filter, .level = level}, pixels);
    }
    return file;
}

void BM_PNGDecode(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const int level = static_cast<int>(state.range(1));
    const int filter = static_cast<int>(state.range(2));
    const auto& file = SampleFile(side, level, filter);
    if (DecodePNG(file).rgba != DecodePNGWithLibpng(file).rgba) {
        state.SkipWithError("our pixels differ from libpng's");
        return;
    }
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(DecodePNG(file).rgba.data());
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(DecodePNGWithLibpng(file).rgba.data());
        const auto end = Clock::now();
        ours += std::chrono::duration<double>(middle - start).count();
        theirs += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    state.counters["vs_libpng"] = ours / theirs;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * side * side * 4);
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    for (const int side : {256, 512, 1024, 2048}) {
        for (const int level : {6, 9}) {
            for (const int filter :
                 {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH, PNG_ALL_FILTERS}) {
                benchmark->Args({side, level, filter});
            }
        }
    }
    benchmark->ArgNames({"side", "level", "filter"});
}

BENCHMARK(BM_PNGDecode)->Apply(Sizes)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
