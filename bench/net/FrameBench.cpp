/*
 * Measures the receiving side of the network code in megabytes and packets a second. Each
 * benchmark encodes one frame, repeats it into a stream of about 8 MB and cuts that into random
 * reads, all before timing starts. The first feeds the reads to a frame reader, and the second
 * also times a plain copy of the same reads for comparison. The third sends them through a
 * loopback server to a real client and pumps until every frame has been counted.
 */
#include "net/Frame.h"
#include "net/FrameReader.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "server/LoopbackServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <span>
#include <vector>

namespace {

constexpr std::uint8_t kKey = net::kDefaultScrambleKey;
// Enough frames of every size that each run moves a few megabytes.
constexpr std::size_t kStreamBytes = 8 << 20;

// Rounds down: a body of 100 gives 8,388,608 / 104 = 80,659 frames and one of 1,000,000 gives 8.
// The minimum of four takes effect only for bodies of roughly 2 MB and more.
std::size_t FramesFor(std::size_t bodySize) { return std::max<std::size_t>(4, kStreamBytes / (bodySize + 4)); }

// Cuts the stream at random places into reads of at most one socket read.
std::vector<std::span<const std::uint8_t>> SplitAtRandom(const std::vector<std::uint8_t>& stream) {
    // A fixed seed gives the same cuts on every run with the same standard library, so results can
    // be compared.
    std::mt19937 random(12345);
    // Lengths start at 1 so that each pass moves forward. They average about 41,000 bytes: a read
    // holds hundreds of small frames, while a body of 1,000,000 bytes spreads over some 24 reads.
    std::uniform_int_distribution<std::size_t> length(1, 81'920);
    std::vector<std::span<const std::uint8_t>> reads;
    for (std::size_t at = 0; at < stream.size();) {
        const std::size_t size = std::min(length(random), stream.size() - at);
        // The spans point into the stream, so it must outlive them and must not be resized
        // afterwards.
        reads.emplace_back(stream.data() + at, size);
        at += size;
    }
    return reads;
}

void BM_FrameReassembly(benchmark::State& state) {
    const auto bodySize = static_cast<std::size_t>(state.range(0));
    const std::vector<std::uint8_t> frame = net::Frame::Encode(std::vector<std::uint8_t>(bodySize, 0x33), kKey);
    std::vector<std::uint8_t> stream;
    const std::size_t frames = FramesFor(bodySize);
    for (std::size_t i = 0; i < frames; ++i) stream.insert(stream.end(), frame.begin(), frame.end());
    const auto reads = SplitAtRandom(stream);

    std::size_t bodies = 0;
    const net::FrameReader::BodyHandler count = [&](std::span<std::uint8_t>) { ++bodies; };
    for (auto _ : state) {
        // A new reader for each iteration, so nothing left from the last stream is carried over
        // and the cost of setting one up is included.
        net::FrameReader reader(kKey, 16 << 20);
        for (const std::span<const std::uint8_t>& read : reads) reader.Feed(read, count);
    }
    // The handler adds up bodies over all iterations, so the expected number is frames times
    // iterations. A reader that drops or splits a frame fails here and can't pass as a fast one.
    if (bodies != frames * static_cast<std::size_t>(state.iterations())) state.SkipWithError("frames lost");
    state.SetBytesProcessed(static_cast<std::int64_t>(stream.size()) * state.iterations());
}
BENCHMARK(BM_FrameReassembly)->Arg(100)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The floor for reassembly: the same reads copied into one buffer of the
// stream's size, nothing else. Reassembly of 1 MB frames aims at no more than
// twice this time; reassembly_ratio is reported beside it in one run.
void BM_FrameReassemblyAgainstMemcpy(benchmark::State& state) {
    const auto bodySize = static_cast<std::size_t>(state.range(0));
    const std::vector<std::uint8_t> frame = net::Frame::Encode(std::vector<std::uint8_t>(bodySize, 0x33), kKey);
    std::vector<std::uint8_t> stream;
    const std::size_t frames = FramesFor(bodySize);
    for (std::size_t i = 0; i < frames; ++i) stream.insert(stream.end(), frame.begin(), frame.end());
    const auto reads = SplitAtRandom(stream);

    using Clock = std::chrono::steady_clock;
    Clock::duration reassembly{};
    Clock::duration copying{};
    // Allocated and filled with zeros before timing, so the copy isn't charged for getting its
    // memory.
    std::vector<std::uint8_t> copy(stream.size());
    std::size_t bodies = 0;
    const net::FrameReader::BodyHandler count = [&](std::span<std::uint8_t>) { ++bodies; };
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        {
            // The inner block ends the reader's life before t1 is taken, so freeing its memory
            // counts as reassembly time.
            net::FrameReader reader(kKey, 16 << 20);
            for (const std::span<const std::uint8_t>& read : reads) reader.Feed(read, count);
        }
        const Clock::time_point t1 = Clock::now();
        std::uint8_t* out = copy.data();
        for (const std::span<const std::uint8_t>& read : reads) {
            std::memcpy(out, read.data(), read.size());
            out += read.size();
        }
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat the copied bytes as used. It has to come before t2, or the
        // copying could be moved or removed.
        benchmark::ClobberMemory();
        const Clock::time_point t2 = Clock::now();
        reassembly += t1 - t0;
        copying += t2 - t1;
    }
    if (bodies != frames * static_cast<std::size_t>(state.iterations())) state.SkipWithError("frames lost");
    const double runs = static_cast<double>(state.iterations());
    state.counters["reassembly_ms"] = std::chrono::duration<double, std::milli>(reassembly).count() / runs;
    state.counters["memcpy_ms"] = std::chrono::duration<double, std::milli>(copying).count() / runs;
    // Divides the summed times, so long iterations weigh more than in a mean of separate ratios.
    // The benchmark's own time covers both parts together.
    state.counters["reassembly_ratio"] =
        std::chrono::duration<double>(reassembly).count() / std::chrono::duration<double>(copying).count();
}
BENCHMARK(BM_FrameReassemblyAgainstMemcpy)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The whole receiving side over a loopback socket: read thread, reassembly,
// decoding, the packet list and the pump.
void BM_ReceiveAndPump(benchmark::State& state) {
    const auto bodySize = static_cast<std::size_t>(state.range(0));
    Packet packet;
    packet.type = Packet::Type::UnitMove;
    packet.data = std::vector<std::uint8_t>(bodySize, 0x44);
    const std::vector<std::uint8_t> frame = net::Frame::Encode(Utility::SerializePacket(packet), kKey);
    std::vector<std::uint8_t> stream;
    const std::size_t frames = FramesFor(bodySize);
    for (std::size_t i = 0; i < frames; ++i) stream.insert(stream.end(), frame.begin(), frame.end());
    const auto reads = SplitAtRandom(stream);

    loopback::LoopbackServer server;
    WorldClient client;
    struct Counter : EventListener {
        // Counts every event the listener is handed, whatever its type. It is set back to zero per
        // iteration, so the pump loop waits for a full stream again.
        std::size_t packets = 0;
        void HandleEvent(GameEvent&) override { ++packets; }
    } counter;
    client.AddListener(counter);
    client.Connect("127.0.0.1", server.port());
    server.WaitForClients(1, std::chrono::seconds(5));
    for (auto _ : state) {
        counter.packets = 0;
        // Sending on a thread of its own lets the pump run while bytes are still arriving.
        std::thread sender([&] {
            for (const std::span<const std::uint8_t>& read : reads) server.SendBytes(read);
        });
        while (counter.packets < frames && client.connected()) client.Pump();
        // A thread must be joined before it is destroyed, or the program ends.
        sender.join();
    }
    if (!client.connected()) state.SkipWithError("connection lost");
    state.SetBytesProcessed(static_cast<std::int64_t>(stream.size()) * state.iterations());
    // Goal for 100-byte frames: 2.5 M packets a second.
    state.counters["packets_per_second"] = benchmark::Counter(
        static_cast<double>(frames) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Much of the work is done on other threads, whose processor time the library's default doesn't
// count, so the rates use wall time.
BENCHMARK(BM_ReceiveAndPump)->Arg(100)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
