// The digest of a pack file (Utility::MD5FromFile) beside `openssl dgst -md5`
// of the same generated file, in one run: each iteration times both in turn,
// with the file already in the page cache for both. Reports each side's
// throughput and ours ÷ theirs (throughput_ratio); the goal is at least 0.95.
// The command's time includes starting the process, a few milliseconds
// against the tens that the smallest file takes to digest.
#include "app/core/UtilityDigest.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// A file of random bytes that is removed when the benchmark ends.
class GeneratedFile {
public:
    explicit GeneratedFile(std::size_t size)
        : path_(std::filesystem::temp_directory_path() /
                ("digest-bench-" + std::to_string(::getpid()) + "-" + std::to_string(size))) {
        std::mt19937_64 random(size);
        std::vector<std::uint64_t> words(size / sizeof(std::uint64_t));
        for (std::uint64_t& word : words) word = random();
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(size));
    }
    ~GeneratedFile() { std::filesystem::remove(path_); }
    GeneratedFile(const GeneratedFile&) = delete;
    GeneratedFile& operator=(const GeneratedFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The digest as the command prints it, or empty when it failed.
std::string OpenSslDigest(const std::filesystem::path& path) {
    // The path is our own temporary file, made of digits and letters only.
    const std::string command = "openssl dgst -md5 -r '" + path.string() + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    return read ? std::string(line).substr(0, 32) : std::string();
}

void BM_MD5FromFileAgainstOpenSsl(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0)) << 20;
    const GeneratedFile file(size);
    const std::optional<std::string> ours = Utility::MD5FromFile(file.path());
    if (!ours || *ours != OpenSslDigest(file.path())) {
        state.SkipWithError("the digests differ, or the openssl command is missing");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{};
    Clock::duration theirsTime{};
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        benchmark::DoNotOptimize(Utility::MD5FromFile(file.path()));
        const Clock::time_point t1 = Clock::now();
        benchmark::DoNotOptimize(OpenSslDigest(file.path()));
        const Clock::time_point t2 = Clock::now();
        oursTime += t1 - t0;
        theirsTime += t2 - t1;
    }
    const double bytes = static_cast<double>(size) * static_cast<double>(state.iterations());
    const double oursSeconds = std::chrono::duration<double>(oursTime).count();
    const double theirsSeconds = std::chrono::duration<double>(theirsTime).count();
    state.counters["ours_MiB_per_s"] = bytes / oursSeconds / (1 << 20);
    state.counters["openssl_MiB_per_s"] = bytes / theirsSeconds / (1 << 20);
    state.counters["throughput_ratio"] = theirsSeconds / oursSeconds;
}
BENCHMARK(BM_MD5FromFileAgainstOpenSsl)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
