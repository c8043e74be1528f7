#pragma once

#include "OurSchema.h"
#include "RandomValues.h"

#include <google/protobuf/message.h>

#include <string>

namespace crosscheck {

// How much of a message the filler sets.
struct FillPolicy {
    double presence = 0.5;  // chance that a field that may be absent is set
    int minElements = 0;    // elements per list
    int maxElements = 3;
    int maxDepth = 3;  // records below this depth stay unset and their lists empty
    bool unknownFields = true;  // add fields of numbers that the class does not declare
};

// The name of a reference message in our schema ("JoinRoom.Result").
std::string OurName(const google::protobuf::Descriptor& message);

// Fills a message of the reference schema, through protobuf's reflection, with
// values that protobuf and our writer encode alike: protobuf writes every field
// that is set, ours leaves a field out at its default, so a field that our
// rules leave out at its value is never set to that value. Always-written
// fields are always set; enumeration fields take listed members only.
class ReferenceFiller {
public:
    ReferenceFiller(const OurSchema& schema, RandomValues& random, FillPolicy policy)
        : schema_(schema), random_(random), policy_(policy) {}

    void Fill(google::protobuf::Message& message, int depth = 0);

private:
    void FillField(google::protobuf::Message& message, const google::protobuf::FieldDescriptor& field,
                   const OurField& ours, int depth);
    void SetValue(google::protobuf::Message& message, const google::protobuf::FieldDescriptor& field,
                  const OurField& ours, bool anyValue, int depth);
    void AddUnknownFields(google::protobuf::Message& message);
    int32_t EnumValue(const OurField& ours, bool anyValue);
    template <class T>
    T NonDefault(T (RandomValues::*draw)(), const OurField& ours, bool anyValue);

    const OurSchema& schema_;
    RandomValues& random_;
    FillPolicy policy_;
};

}  // namespace crosscheck
