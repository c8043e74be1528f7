#include "net/schema/UtilityPacket.h"

#include <string>

namespace Utility {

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
    // The body is measured and written on its own, so its length goes in
    // front without moving it.
    ProtoWriter writer;
    networkSerializer::Serialize(key, &body, writer);
    uint8_t prefix[2 * ProtoWriter::kMaxVarintSize];
    uint8_t* prefixEnd = ProtoWriter::PutVarint(
        prefix, ProtoWriter::Header(static_cast<uint32_t>(packet.type), WireType::LengthDelimited));
    prefixEnd = ProtoWriter::PutVarint(prefixEnd, writer.Size());
    std::vector<uint8_t>& kept = packet.GetExtensionObject(true)->bytes;
    kept.reserve(kept.size() + static_cast<size_t>(prefixEnd - prefix) + writer.Size());
    kept.insert(kept.end(), prefix, prefixEnd);
    kept.insert(kept.end(), writer.Data(), writer.Data() + writer.Size());
    return packet;
}

std::vector<uint8_t> SerializePacket(const Packet& packet) {
    ProtoWriter writer;
    networkSerializer::Write(packet, writer);
    return writer.TakeBytes();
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
