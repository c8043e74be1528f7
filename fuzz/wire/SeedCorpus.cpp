// Writes the seed corpus of the wire fuzzer from the byte vectors of the wire
// tests, every string literal of hexadecimal byte pairs ("08 96 01") in the
// test sources: each one for the envelope, and for every class the empty
// input and the longest few vectors that are plain encodings of it (read with
// no kept field and written back unchanged). The seeds are named after their
// content.
//
//     wire_seed_corpus TEST_DIR OUT_DIR
#include "WireFuzzTargets.h"

#include "net/schema/WireError.h"
#include "net/schema/networkSerializer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

std::set<std::vector<uint8_t>> ByteVectors(const std::filesystem::path& testDir) {
    static const std::regex literal(R"re("([0-9A-Fa-f]{2}(?: [0-9A-Fa-f]{2})*)")re");
    std::set<std::vector<uint8_t>> vectors;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(testDir)) {
        if (entry.path().extension() != ".cpp") {
            continue;
        }
        std::ifstream in(entry.path());
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator match(source.begin(), source.end(), literal), end; match != end; ++match) {
            std::istringstream hex((*match)[1].str());
            std::vector<uint8_t> bytes;
            for (unsigned value = 0; hex >> std::hex >> value;) {
                bytes.push_back(static_cast<uint8_t>(value));
            }
            vectors.insert(bytes);
        }
    }
    return vectors;
}

// Enough to start every class from real data; the fuzzer finds the rest.
constexpr size_t kVectorsPerClass = 4;

bool IsPlainEncoding(int32_t key, const std::vector<uint8_t>& bytes) {
    try {
        ProtoReader reader(bytes);
        std::unique_ptr<WireObject> object = networkSerializer::Deserialize(key, nullptr, reader);
        return object->GetExtensionObject() == nullptr && wire_fuzz::Reencode(key, bytes) == bytes;
    } catch (const WireError&) {
        return false;
    }
}

void WriteSeed(const std::filesystem::path& outDir, const std::vector<uint8_t>& seed) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (uint8_t byte : seed) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    std::ofstream(outDir / name, std::ios::binary).write(reinterpret_cast<const char*>(seed.data()),
                                                        static_cast<std::streamsize>(seed.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TEST_DIR OUT_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path outDir = argv[2];
    std::filesystem::create_directories(outDir);
    const std::set<std::vector<uint8_t>> vectors = ByteVectors(argv[1]);
    // Longest first, so that each class takes the vectors with the most in them.
    std::vector<std::vector<uint8_t>> longestFirst(vectors.begin(), vectors.end());
    std::stable_sort(longestFirst.begin(), longestFirst.end(),
                     [](const auto& a, const auto& b) { return a.size() > b.size(); });
    size_t seeds = 0;
    auto write = [&](int32_t target, const std::vector<uint8_t>& payload) {
        std::vector<uint8_t> seed = wire_fuzz::SelectorOf(target);
        seed.insert(seed.end(), payload.begin(), payload.end());
        WriteSeed(outDir, seed);
        ++seeds;
    };
    for (const std::vector<uint8_t>& vector : longestFirst) {
        write(wire_fuzz::kEnvelope, vector);
    }
    for (int32_t target : wire_fuzz::Targets()) {
        if (target == wire_fuzz::kEnvelope) {
            continue;
        }
        write(target, {});
        size_t taken = 0;
        for (auto vector = longestFirst.begin(); vector != longestFirst.end() && taken < kVectorsPerClass; ++vector) {
            if (!vector->empty() && IsPlainEncoding(target, *vector)) {
                write(target, *vector);
                ++taken;
            }
        }
    }
    std::printf("%zu seeds from %zu byte vectors of %s\n", seeds, vectors.size(), argv[1]);
    return 0;
}
