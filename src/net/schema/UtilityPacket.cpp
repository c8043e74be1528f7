#include "net/schema/UtilityPacket.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace Utility {

namespace {

// A measure that disagrees with the write is a fault of the generated
// routines: the bytes cannot be trusted, and past the room nothing can.
void RequireMeasuredEnd(const uint8_t* end, const uint8_t* expected) {
    if (end == expected) {
        return;
    }
    if (end > expected) {
        std::abort();
    }
    throw WireError(WireErrorKind::Malformed, "a record wrote fewer bytes than it measured");
}

}  // namespace

Packet& AppendValue(Packet& packet, const WireObject& body) {
    if (!IsMember(packet.type)) {
        throw WireError(WireErrorKind::NotAMember, "the packet's type " +
                                                       std::to_string(static_cast<int32_t>(packet.type)) +
                                                       " is no message id; set it before appending the body");
    }
    int32_t key = networkSerializer::GetKeyImpl(typeid(body));
    if (key < 0) {
        throw WireError(WireErrorKind::InvalidCast, std::string("not a wire class: ") + typeid(body).name());
    }
    // Measured first, so that the body is written once, straight behind its
    // header and length in the kept bytes, which grow a single time.
    const size_t size = networkSerializer::SizeOf(key, &body, 0);
    uint8_t prefix[2 * ProtoWriter::kMaxVarintSize];
    uint8_t* prefixEnd = ProtoWriter::PutVarint(
        prefix, ProtoWriter::Header(static_cast<uint32_t>(packet.type), WireType::LengthDelimited));
    prefixEnd = ProtoWriter::PutVarint(prefixEnd, size);
    const size_t prefixSize = static_cast<size_t>(prefixEnd - prefix);
    const bool hadKept = packet.GetExtensionObject() != nullptr;
    std::vector<uint8_t>& kept = packet.GetExtensionObject(true)->bytes;
    const size_t before = kept.size();
    try {
        kept.resize(before + prefixSize + size);
        uint8_t* out = std::copy(prefix, prefixEnd, kept.data() + before);
        RequireMeasuredEnd(networkSerializer::WriteFields(key, &body, out), kept.data() + kept.size());
    } catch (...) {
        // A body that fails to encode leaves the packet as it was.
        kept.resize(before);
        if (!hadKept) {
            packet.extensionObject.reset();
        }
        throw;
    }
    return packet;
}

std::vector<uint8_t> SerializePacket(const Packet& packet) {
    // Sized once by the size pass: the bytes are the one allocation.
    std::vector<uint8_t> bytes(networkSerializer::SizeOf(packet, 0));
    RequireMeasuredEnd(networkSerializer::WriteMeasured(packet, bytes.data()), bytes.data() + bytes.size());
    return bytes;
}

Packet DeserializePacket(std::span<const uint8_t> bytes) {
    Packet packet;
    ProtoReader reader(bytes);
    networkSerializer::Read(packet, reader);
    return packet;
}

std::optional<std::span<const uint8_t>> NextBodyField(const Packet& packet, size_t& offset) {
    const ExtensionData* kept = packet.GetExtensionObject();
    if (kept == nullptr || offset >= kept->bytes.size()) {
        return std::nullopt;
    }
    ProtoReader reader(std::span<const uint8_t>(kept->bytes).subspan(offset));
    const auto bodyNumber = static_cast<uint32_t>(packet.type);
    while (uint32_t field = reader.ReadFieldHeader()) {
        if (field == bodyNumber && reader.CurrentWireType() == WireType::LengthDelimited) {
            std::span<const uint8_t> body = reader.ReadBytesView();
            offset += reader.Offset();
            return body;
        }
        reader.SkipField();
    }
    offset = kept->bytes.size();
    return std::nullopt;
}

int32_t convertEndian(int32_t n) {
    auto bits = static_cast<uint32_t>(n);
    bits = (bits >> 24) | ((bits >> 8) & 0x0000FF00u) | ((bits << 8) & 0x00FF0000u) | (bits << 24);
    return static_cast<int32_t>(bits);
}

}  // namespace Utility
