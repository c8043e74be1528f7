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

// Encodes body and appends it to packet as field number packet.type; the type
// must be set first. When body fails to encode, packet is left unchanged.
Packet& AppendValue(Packet& packet, const WireObject& body);

// The whole envelope, body included, as protocol-buffers bytes.
std::vector<uint8_t> SerializePacket(const Packet& packet);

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
