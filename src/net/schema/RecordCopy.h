#pragma once

#include <vector>

#include "net/schema/networkSerializer.h"

// A deep copy of a wire record, its undeclared fields included. The records
// own their sub-records alone, so where the client keeps one record in two
// places (a player's statistics carried over from an update it replaces)
// it keeps a copy, made by a round trip through the record's own encoding.
template <class T>
T CopyRecord(const T& record) {
    ProtoWriter writer;
    networkSerializer::Write(record, writer);
    const std::vector<uint8_t> bytes = writer.TakeBytes();
    T copy;
    ProtoReader reader(bytes);
    networkSerializer::Read(copy, reader);
    return copy;
}
