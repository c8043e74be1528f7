// Arbitrary bytes into the envelope decoder or into the reader of one class of
// our schema, as the input's first bytes name it (WireFuzzTargets.h). A reader
// may refuse the bytes with a WireError; anything else is a finding: a crash,
// a sanitizer report, another exception, or a decode that is not stable, that
// is one whose encoding does not decode and encode again to the same bytes.
#include "WireFuzzTargets.h"

#include "net/schema/networkSerializer.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

[[noreturn]] void Finding(const char* what, int32_t target, const char* detail = "") {
    std::fprintf(stderr, "wire fuzzer: %s (%s) %s\n", what,
                 target == wire_fuzz::kEnvelope ? "envelope" : networkSerializer::KeyName(target), detail);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> input(data, size);
    const int32_t target = wire_fuzz::TargetOf(input);
    try {
        std::optional<std::vector<uint8_t>> first = wire_fuzz::Reencode(target, wire_fuzz::PayloadOf(input));
        if (!first) {
            return 0;
        }
        std::optional<std::vector<uint8_t>> second = wire_fuzz::Reencode(target, *first);
        if (!second) {
            Finding("our own encoding is refused", target);
        }
        if (*second != *first) {
            Finding("encode, decode, encode changes the bytes", target);
        }
    } catch (const std::exception& error) {
        Finding("a decoded object does not encode", target, error.what());
    }
    return 0;
}
