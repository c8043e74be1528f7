// A 50 MB pack downloaded from the loopback update server, as a start with
// an empty data folder does it: the body is streamed to its file, so the
// process's resident memory grows by a small, fixed amount, not by the
// pack. "peak_rss_growth_MB" is the growth of the resident high-water mark
// over the download (goal: flat, under 16 MB); a larger growth fails.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/Constants.h"
#include "content/AssetBundleManager.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "engine/UserData.h"
#include "update_server/UpdateServer.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kPackBytes = 50ull * 1000 * 1000;
constexpr double kFlatMegabytes = 16;

// The resident high-water mark in kB, after resetting it when asked.
long PeakResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_PackDownloadMemory(benchmark::State& state) {
    const fs::path folder = fs::temp_directory_path() / "content_bench_download";
    loopback::UpdateServer server;
    const std::string md5 = server.SetGeneratedFile("android/Commons.pack", kPackBytes);
    server.SetFile("android/Commons.json",
                   R"({"md5":")" + md5 + R"(","size":)" + std::to_string(kPackBytes) + "}");
    Constants::SetDevelopmentRun(false);
    Constants::SetEndpoints(Constants::Endpoints{"127.0.0.1:1", server.UrlPrefix(), server.UrlPrefix()});
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(folder);
        engine::UserData::SetFolder(folder / "data");
        engine::Preferences::Get().Open(folder / "preferences.json");
        engine::Engine engine;
        engine.SetTargetFrameRate(1000);
        ResetPeakResident();
        const long before = PeakResidentKilobytes();
        state.ResumeTiming();

        bool finished = false;
        bool success = false;
        AssetBundleManager::Get().DownloadAll({}, [&](bool ok, const std::string*) {
            finished = true;
            success = ok;
        });
        while (!finished) engine.Step(1.0f / 60);

        state.PauseTiming();
        growth = static_cast<double>(PeakResidentKilobytes() - before) / 1024.0;
        if (!success) state.SkipWithError("the download failed");
        state.ResumeTiming();
    }
    fs::remove_all(folder);
    Constants::SetEndpoints(std::nullopt);
    state.counters["peak_rss_growth_MB"] = growth;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPackBytes));
    if (growth > kFlatMegabytes) state.SkipWithError("memory grew with the pack");
}

BENCHMARK(BM_PackDownloadMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
