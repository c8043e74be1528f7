#pragma once

#include <google/protobuf/descriptor.h>

#include <string>
#include <vector>

namespace wire_reference_test {

// The full type names of the wire schema in the order of their type keys.
std::vector<std::string> KeyedTypeNames();

// Every message and enumeration that the reference schema defines, by full
// name without the package, in no particular order.
std::vector<std::string> ReferenceTypeNames();

// A message of the reference schema by full name without the package; null
// when the schema has no such message.
const google::protobuf::Descriptor* FindReferenceMessage(const std::string& name);

// The bodies that an envelope can carry, one extension per message id.
std::vector<const google::protobuf::FieldDescriptor*> PacketBodies();

}  // namespace wire_reference_test
