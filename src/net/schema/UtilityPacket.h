#pragma once

#include "net/schema/WireError.h"
#include "net/schema/networkSerializer.h"

#include <cstdint>
#include <istream>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

// The packet routines: a message body travels inside its envelope as the
// length-delimited field numbered by the envelope's type. Every routine may
// be called from any thread; failures throw WireError and leave no output.
namespace Utility {

// A body measured as the envelope field numbered by a message type: its
// header, its length and its fields, ready to be written as they are. The
// body must outlive it and stay unchanged until it is written.
class MeasuredBody {
public:
    // Throws WireError when type is no message id or body is no wire class,
    // or when body does not measure (nested too deep).
    MeasuredBody(Packet::Type type, const WireObject& body);
    MeasuredBody(Packet::Type type, const WireObject&& body) = delete;

    size_t Size() const { return prefixSize_ + fieldsSize_; }
    // Writes exactly Size() bytes at out and returns their end; a body that
    // fails to write (an enumeration value outside its list) throws.
    uint8_t* Write(uint8_t* out) const;

private:
    const WireObject& body_;
    int32_t key_;
    size_t fieldsSize_;
    uint8_t prefix_[2 * ProtoWriter::kMaxVarintSize];
    size_t prefixSize_;
};

// Encodes body and appends it to packet as field number packet.type; the type
// must be set first. When body fails to encode, packet is left unchanged.
// For building a packet to hand on as if received; a request to send goes
// through PacketEncoding or the two-argument SerializePacket instead, which
// skip the kept copy of the body.
Packet& AppendValue(Packet& packet, const WireObject& body);

// An envelope, and optionally the body it is to carry, measured once and then
// written into room of exactly Size() bytes that the caller owns (a frame
// about to be sent), so that sending allocates only that room. With a body
// the bytes are those of AppendValue on a copy of packet followed by
// SerializePacket: the envelope's fields, the fields it keeps (a received
// packet re-sent keeps its unknown ones), then the body. packet and body must
// outlive the encoding and stay unchanged until it is written.
class PacketEncoding {
public:
    // Throws WireError as AppendValue and SerializePacket do.
    explicit PacketEncoding(const Packet& packet);
    PacketEncoding(const Packet& packet, const WireObject& body);
    explicit PacketEncoding(const Packet&& packet) = delete;
    PacketEncoding(const Packet&& packet, const WireObject& body) = delete;
    PacketEncoding(const Packet& packet, const WireObject&& body) = delete;

    Packet::Type type() const { return packet_.type; }
    size_t Size() const { return envelopeSize_ + (body_ ? body_->Size() : 0); }
    // Writes exactly Size() bytes at out and returns their end; throws
    // WireError, having written part of the room, when a value does not encode.
    uint8_t* Write(uint8_t* out) const;

private:
    const Packet& packet_;
    // Measured first: an unset type fails with AppendValue's error.
    std::optional<MeasuredBody> body_;
    size_t envelopeSize_;
};

// The whole envelope, body included, as protocol-buffers bytes.
std::vector<uint8_t> SerializePacket(const Packet& packet);
// The envelope carrying body, as PacketEncoding writes it, in one allocation;
// packet is left as it is.
std::vector<uint8_t> SerializePacket(const Packet& packet, const WireObject& body);

// Decodes a whole envelope; an id outside Packet::Type fails the decode.
Packet DeserializePacket(std::span<const uint8_t> bytes);

// The bytes of the next body field (number packet.type) at or after offset,
// which moves past it; nullopt when there is none.
std::optional<std::span<const uint8_t>> NextBodyField(const Packet& packet, size_t& offset);

// The body of packet decoded afresh as a T, or nullopt when the envelope
// carries no body. The caller names the class that belongs to the type.
template <class T>
std::optional<T> Get(const Packet& packet) {
    std::optional<T> body;
    size_t offset = 0;
    while (std::optional<std::span<const uint8_t>> bytes = NextBodyField(packet, offset)) {
        if (!body) {
            body.emplace();
        }
        ProtoReader reader(*bytes);
        networkSerializer::Read(*body, reader);
    }
    return body;
}

// One whole message of class T decoded from protocol-buffers bytes; empty
// bytes are a T with every field at its default. Malformed bytes throw
// WireError as every routine here does.
template <class T>
T DeserializeProtobuf(std::span<const uint8_t> bytes) {
    T message;
    ProtoReader reader(bytes);
    networkSerializer::Read(message, reader);
    return message;
}

// The same from the rest of a stream; nullopt when the stream cannot be read.
template <class T>
std::optional<T> DeserializeProtobuf(std::istream& stream) {
    if (!stream) {
        return std::nullopt;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad()) {
        return std::nullopt;
    }
    return DeserializeProtobuf<T>(std::span<const uint8_t>(bytes));
}

// n with its four bytes in reverse order: the frame length is big-endian.
int32_t convertEndian(int32_t n);

}  // namespace Utility
