#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// What went wrong while a message was written or read. Encoding and decoding
// stop at the first error; the caller drops the whole message.
enum class WireErrorKind {
    Truncated,          // the input ends inside a field, or a length runs past the end
    Malformed,          // an over-long varint, field number 0, a value that fits no field
    WrongWireType,      // the field arrived with a wire type that cannot carry its type
    NotAMember,         // an enumeration value that the enumeration does not list
    TooDeep,            // records nested deeper than the runtime's bound
    UnexpectedSubtype,  // an object of a subclass handed to a field writer
    InvalidCast,        // an object of the wrong class for a type key
    NullReference,      // no object where one is required
};

class WireError : public std::runtime_error {
public:
    WireError(WireErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}

    WireErrorKind Kind() const { return kind_; }

private:
    WireErrorKind kind_;
};
