// Arbitrary bytes into the envelope decoder and into the reader of every class
// of our schema, reached by type key, which covers the body of every message
// id and every record nested in one. A reader may refuse the bytes with a
// WireError; anything else is a finding: a crash, a sanitizer report, another
// exception, or a decode that is not stable, that is one whose encoding does
// not decode and encode again to the same bytes.
#include "net/schema/UtilityPacket.h"
#include "net/schema/WireError.h"
#include "net/schema/networkSerializer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

namespace {

// The keys that name a class of ours: every other key reads nothing or is an
// enumeration, which a class reader never reaches on its own.
std::vector<int32_t> ClassKeys() {
    std::vector<int32_t> keys;
    for (int32_t key = 0; key < networkSerializer::kKeyCount; ++key) {
        try {
            ProtoReader empty({});
            if (networkSerializer::Deserialize(key, nullptr, empty)) {
                keys.push_back(key);
            }
        } catch (const WireError&) {
        }
    }
    return keys;
}

[[noreturn]] void Finding(const char* what, int32_t key, const char* detail = "") {
    std::fprintf(stderr, "wire fuzzer: %s (%s) %s\n", what, key < 0 ? "envelope" : networkSerializer::KeyName(key),
                 detail);
    std::abort();
}

std::vector<uint8_t> Encode(int32_t key, const WireObject& object) {
    ProtoWriter writer;
    networkSerializer::Serialize(key, &object, writer);
    return writer.TakeBytes();
}

std::unique_ptr<WireObject> Decode(int32_t key, std::span<const uint8_t> bytes) {
    ProtoReader reader(bytes);
    return networkSerializer::Deserialize(key, nullptr, reader);
}

// A successful decode must survive encode, decode, encode unchanged.
template <class DecodeFn, class EncodeFn>
void CheckStable(int32_t key, std::span<const uint8_t> input, DecodeFn decode, EncodeFn encode) {
    std::optional<std::invoke_result_t<DecodeFn, std::span<const uint8_t>>> decoded;
    try {
        decoded.emplace(decode(input));
    } catch (const WireError&) {
        return;  // refused: the reader's right
    }
    std::vector<uint8_t> first;
    try {
        first = encode(*decoded);
    } catch (const WireError& error) {
        // The reader checks every enumeration value it reads, so a member can
        // only be missing where a field was absent and its default is none:
        // an envelope without a type. Our writer refuses that, as it should.
        if (error.Kind() == WireErrorKind::NotAMember) {
            return;
        }
        Finding("a decoded object does not encode", key, error.what());
    }
    try {
        std::vector<uint8_t> second = encode(decode(first));
        if (first != second) {
            Finding("encode, decode, encode changes the bytes", key);
        }
    } catch (const std::exception& error) {
        Finding("an encoded object does not decode and encode again", key, error.what());
    }
}

}  // namespace

// Any UndefinedBehaviorSanitizer report ends the run as a finding.
extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<int32_t> keys = ClassKeys();
    const std::span<const uint8_t> input(data, size);
    CheckStable(
        -1, input, [](std::span<const uint8_t> bytes) { return Utility::DeserializePacket(bytes); },
        [](const Packet& packet) { return Utility::SerializePacket(packet); });
    for (int32_t key : keys) {
        CheckStable(
            key, input, [key](std::span<const uint8_t> bytes) { return Decode(key, bytes); },
            [key](const std::unique_ptr<WireObject>& object) { return Encode(key, *object); });
    }
    return 0;
}
