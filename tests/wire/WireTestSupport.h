#pragma once

#include "net/schema/WireError.h"
#include "net/schema/networkSerializer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace wire_test {

// "08 FD 01" -> {0x08, 0xFD, 0x01}
inline std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
    }
    return bytes;
}

inline std::string ToHex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    for (uint8_t byte : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

template <class T>
std::vector<uint8_t> Encode(const T& value) {
    ProtoWriter writer;
    networkSerializer::Write(value, writer);
    return writer.TakeBytes();
}

template <class T>
std::string EncodeHex(const T& value) {
    return ToHex(Encode(value));
}

template <class T>
T Decode(const std::vector<uint8_t>& bytes) {
    T value;
    ProtoReader reader(bytes);
    networkSerializer::Read(value, reader);
    return value;
}

template <class T>
T DecodeHex(const std::string& hex) {
    return Decode<T>(Hex(hex));
}

// The kind of WireError that decoding hex as a T throws; fails the test when
// it decodes.
template <class T>
WireErrorKind DecodeError(const std::string& hex) {
    try {
        DecodeHex<T>(hex);
    } catch (const WireError& error) {
        return error.Kind();
    }
    ADD_FAILURE() << "decoding " << hex << " succeeded";
    return WireErrorKind::Malformed;
}

template <class T>
WireErrorKind EncodeError(const T& value) {
    try {
        Encode(value);
    } catch (const WireError& error) {
        return error.Kind();
    }
    ADD_FAILURE() << "encoding succeeded";
    return WireErrorKind::Malformed;
}

inline std::string KeptHex(const WireObject& object) {
    const ExtensionData* kept = object.GetExtensionObject();
    return kept == nullptr ? "" : ToHex(kept->bytes);
}

// One byte vector of a family table: the object built in code must encode to
// exactly hex, and hex must decode to an object that encodes to it again.
struct ByteVector {
    std::string name;
    std::string hex;
    std::function<std::vector<uint8_t>()> encode;
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> decodeAndEncode;
};

template <class T>
ByteVector Vector(std::string name, std::function<void(T&)> build, std::string hex) {
    return ByteVector{
        std::move(name), std::move(hex),
        [build] {
            T value;
            build(value);
            return Encode(value);
        },
        [](const std::vector<uint8_t>& bytes) { return Encode(Decode<T>(bytes)); }};
}

template <class T>
ByteVector Fresh(std::string name, std::string hex) {
    return Vector<T>(std::move(name), [](T&) {}, std::move(hex));
}

inline void CheckAll(const std::vector<ByteVector>& table) {
    for (const ByteVector& vector : table) {
        SCOPED_TRACE(vector.name);
        EXPECT_EQ(ToHex(vector.encode()), vector.hex);
        EXPECT_EQ(ToHex(vector.decodeAndEncode(Hex(vector.hex))), vector.hex);
    }
}

// How a received body reads, shown by writing the object again: repeated
// records come out merged, list elements grouped in arrival order and kept
// fields after the declared ones.
struct Rewrite {
    std::string name;
    std::string input;
    std::string output;
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> decodeAndEncode;
};

template <class T>
Rewrite Rewritten(std::string name, std::string input, std::string output) {
    return Rewrite{std::move(name), std::move(input), std::move(output),
                   [](const std::vector<uint8_t>& bytes) { return Encode(Decode<T>(bytes)); }};
}

inline void CheckAll(const std::vector<Rewrite>& table) {
    for (const Rewrite& rewrite : table) {
        SCOPED_TRACE(rewrite.name);
        EXPECT_EQ(ToHex(rewrite.decodeAndEncode(Hex(rewrite.input))), rewrite.output);
    }
}

}  // namespace wire_test
