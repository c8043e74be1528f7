#include "WireFuzzTargets.h"

#include "net/schema/UtilityPacket.h"
#include "net/schema/WireError.h"
#include "net/schema/networkSerializer.h"

#include <memory>
#include <type_traits>

namespace wire_fuzz {

const std::vector<int32_t>& Targets() {
    static const std::vector<int32_t> targets = [] {
        std::vector<int32_t> keys = {kEnvelope};
        for (int32_t key = 0; key < networkSerializer::kKeyCount; ++key) {
            // A class key reads empty input into a new object; an enumeration
            // key refuses, as no class reader reaches an enumeration alone.
            try {
                ProtoReader empty({});
                if (networkSerializer::Deserialize(key, nullptr, empty)) {
                    keys.push_back(key);
                }
            } catch (const WireError&) {
            }
        }
        return keys;
    }();
    return targets;
}

int32_t TargetOf(std::span<const uint8_t> input) {
    if (input.size() < kSelectorSize) {
        return kEnvelope;
    }
    const size_t selector = input[0] | (size_t{input[1]} << 8);
    return Targets()[selector % Targets().size()];
}

std::span<const uint8_t> PayloadOf(std::span<const uint8_t> input) {
    return input.size() < kSelectorSize ? input.subspan(input.size()) : input.subspan(kSelectorSize);
}

std::vector<uint8_t> SelectorOf(int32_t target) {
    const std::vector<int32_t>& targets = Targets();
    size_t index = 0;
    while (targets[index] != target) {
        ++index;
    }
    return {static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8)};
}

namespace {

// Decodes with decode, then encodes the result with encode; see Reencode.
template <class DecodeFn, class EncodeFn>
std::optional<std::vector<uint8_t>> Reencode(std::span<const uint8_t> bytes, DecodeFn decode, EncodeFn encode) {
    std::optional<std::invoke_result_t<DecodeFn, std::span<const uint8_t>>> decoded;
    try {
        decoded.emplace(decode(bytes));
    } catch (const WireError&) {
        return std::nullopt;  // refused: the reader's right
    }
    try {
        return encode(*decoded);
    } catch (const WireError& error) {
        // The reader checks every enumeration value it reads, so our writer
        // can only find a non-member where a field never arrived and its
        // default is none: an envelope without a type.
        if (error.Kind() == WireErrorKind::NotAMember) {
            return std::nullopt;
        }
        throw;
    }
}

}  // namespace

std::optional<std::vector<uint8_t>> Reencode(int32_t target, std::span<const uint8_t> bytes) {
    if (target == kEnvelope) {
        return Reencode(
            bytes, [](std::span<const uint8_t> input) { return Utility::DeserializePacket(input); },
            [](const Packet& packet) { return Utility::SerializePacket(packet); });
    }
    return Reencode(
        bytes,
        [target](std::span<const uint8_t> input) {
            ProtoReader reader(input);
            return networkSerializer::Deserialize(target, nullptr, reader);
        },
        [target](const std::unique_ptr<WireObject>& object) {
            ProtoWriter writer;
            networkSerializer::Serialize(target, object.get(), writer);
            return writer.TakeBytes();
        });
}

}  // namespace wire_fuzz
