/*
 * Builds and takes apart envelopes in two passes: a size pass fixes how many bytes are needed,
 * then a write pass fills exactly that room and is checked against the measure. MeasuredBody does
 * this for a body as one envelope field, and both AppendValue and PacketEncoding rely on it, the
 * first storing the field in the packet's kept bytes, the second writing it behind the envelope.
 * On the way in, the body stays encoded among those kept bytes until NextBodyField hands out views
 * of it.
 */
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

// Sized once by the size pass: the bytes are the one allocation.
std::vector<uint8_t> BytesOf(const PacketEncoding& encoding) {
    std::vector<uint8_t> bytes(encoding.Size());
    encoding.Write(bytes.data());
    return bytes;
}

}  // namespace

MeasuredBody::MeasuredBody(Packet::Type type, const WireObject& body) : body_(body) {
    if (!IsMember(type)) {
        throw WireError(WireErrorKind::NotAMember, "the packet's type " + std::to_string(static_cast<int32_t>(type)) +
                                                       " is no message id; set it before appending the body");
    }
    // typeid on the reference yields the object's run-time class, so a message passed as a plain
    // WireObject still finds its own key.
    key_ = networkSerializer::GetKeyImpl(typeid(body));
    if (key_ < 0) {
        throw WireError(WireErrorKind::InvalidCast, std::string("not a wire class: ") + typeid(body).name());
    }
    // Depth starts at 0 because a body is also decoded by a reader of its own, not as a record
    // nested in the envelope.
    fieldsSize_ = networkSerializer::SizeOf(key_, &body, 0);
    uint8_t* prefixEnd =
        ProtoWriter::PutVarint(prefix_, ProtoWriter::Header(static_cast<uint32_t>(type), WireType::LengthDelimited));
    // For type number 5 and 300 bytes of fields, the prefix is 2A (5 << 3 | 2) and then AC 02, so
    // prefixSize_ is 3 and Size() is 303.
    prefixEnd = ProtoWriter::PutVarint(prefixEnd, fieldsSize_);
    prefixSize_ = static_cast<size_t>(prefixEnd - prefix_);
}

uint8_t* MeasuredBody::Write(uint8_t* out) const {
    uint8_t* const end = out + Size();
    out = std::copy(prefix_, prefix_ + prefixSize_, out);
    out = networkSerializer::WriteFields(key_, &body_, out);
    RequireMeasuredEnd(out, end);
    return out;
}

Packet& AppendValue(Packet& packet, const WireObject& body) {
    // Measured first, so that the body is written once, straight behind its
    // header and length in the kept bytes, which grow a single time.
    const MeasuredBody measured(packet.type, body);
    // Noted before the next line creates the extension object; afterwards the two cases look
    // alike.
    const bool hadKept = packet.GetExtensionObject() != nullptr;
    std::vector<uint8_t>& kept = packet.GetExtensionObject(true)->bytes;
    const size_t before = kept.size();
    try {
        kept.resize(before + measured.Size());
        measured.Write(kept.data() + before);
    } catch (...) {
        // A body that fails to encode leaves the packet as it was.
        kept.resize(before);
        // Runs after the resize because kept refers into the object that reset destroys.
        if (!hadKept) {
            packet.extensionObject.reset();
        }
        throw;
    }
    return packet;
}

PacketEncoding::PacketEncoding(const Packet& packet)
    : packet_(packet), envelopeSize_(networkSerializer::SizeOf(packet, 0)) {}

PacketEncoding::PacketEncoding(const Packet& packet, const WireObject& body)
    : packet_(packet), body_(std::in_place, packet.type, body), envelopeSize_(networkSerializer::SizeOf(packet, 0)) {}

uint8_t* PacketEncoding::Write(uint8_t* out) const {
    uint8_t* const envelopeEnd = out + envelopeSize_;
    // Checked apart from the body, so an envelope that falls short throws before any body byte is
    // written.
    out = networkSerializer::WriteMeasured(packet_, out);
    RequireMeasuredEnd(out, envelopeEnd);
    return body_ ? body_->Write(out) : out;
}

std::vector<uint8_t> SerializePacket(const Packet& packet) {
    return BytesOf(PacketEncoding(packet));
}

std::vector<uint8_t> SerializePacket(const Packet& packet, const WireObject& body) {
    return BytesOf(PacketEncoding(packet, body));
}

Packet DeserializePacket(std::span<const uint8_t> bytes) {
    Packet packet;
    ProtoReader reader(bytes);
    networkSerializer::Read(packet, reader);
    return packet;
}

// offset must be 0 or a value left by an earlier call, since reading has to start on a field
// boundary. The returned view points into the packet's kept bytes and does not survive a change to
// them.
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
            // The reader counts from the subspan's start, so its offset is added: with a 3-byte
            // unknown field before a 4-byte body field, offset goes from 0 to 7.
            offset += reader.Offset();
            return body;
        }
        reader.SkipField();
    }
    offset = kept->bytes.size();
    return std::nullopt;
}

int32_t convertEndian(int32_t n) {
    // Unsigned, so the right shift brings in zeros instead of copies of the sign bit. 0x00000102
    // becomes 0x02010000, and a second call restores it, so one function serves both directions.
    auto bits = static_cast<uint32_t>(n);
    bits = (bits >> 24) | ((bits >> 8) & 0x0000FF00u) | ((bits << 8) & 0x00FF0000u) | (bits << 24);
    return static_cast<int32_t>(bits);
}

}  // namespace Utility
