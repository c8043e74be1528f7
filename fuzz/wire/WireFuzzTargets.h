#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// What the wire fuzzer decodes: the envelope, or one class of our schema by
// its type key, which covers the body of every message id and every record.
// An input names its target in its first two bytes (little-endian, modulo the
// number of targets); the rest is the bytes to decode. Decoding each input as
// one target, not as all of them, keeps the fuzzer fast.
namespace wire_fuzz {

inline constexpr size_t kSelectorSize = 2;
// The target that stands for the envelope decoder.
inline constexpr int32_t kEnvelope = -1;

// The envelope first, then every type key that names a class.
const std::vector<int32_t>& Targets();

// The target that input names, and the bytes that it holds for it.
int32_t TargetOf(std::span<const uint8_t> input);
std::span<const uint8_t> PayloadOf(std::span<const uint8_t> input);
// The first bytes of an input that names target.
std::vector<uint8_t> SelectorOf(int32_t target);

// Decodes bytes as target and encodes the result again; nullopt when our
// reader refuses the bytes, or when our writer refuses the decoded object for
// an enumeration field that arrived empty. Any other failure throws.
std::optional<std::vector<uint8_t>> Reencode(int32_t target, std::span<const uint8_t> bytes);

}  // namespace wire_fuzz
