#pragma once

#include "OurSchema.h"
#include "RandomValues.h"
#include "ReferencePool.h"
#include "ValueComparison.h"
#include "WireFieldVisitors.h"

#include "net/schema/WireObject.h"

#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace crosscheck {

// Every type name of our key table that is not an enumeration of ours: the
// classes written so far and the names that are only keyed.
std::vector<std::string> ClassKeyNames();
std::string TestNameOf(const testing::TestParamInfo<std::string>& info);

std::unique_ptr<google::protobuf::Message> NewReference(const google::protobuf::Descriptor& type);
std::string EncodeOurs(int32_t key, const WireObject& object);
// Throws WireError when our reader refuses the bytes.
std::unique_ptr<WireObject> DecodeOurs(int32_t key, const std::string& bytes);
std::string Hex(const std::string& bytes);
// A seed that depends only on the class and the round, so a failure repeats.
uint64_t SeedOf(const std::string& name, int round);

// A new object of the class of key, filled by ObjectFiller.
std::unique_ptr<WireObject> RandomObject(int32_t key, RandomValues& random);
// Fills a reference message by ReferenceFiller, with its default policy.
void FillRandomly(google::protobuf::Message& message, RandomValues& random);

// The differences between our object of the class of key and a reference
// message, one line each; empty when every value agrees.
std::string ValueDifferences(int32_t key, WireObject& object, const google::protobuf::Message& message);

// The class of our key table that a test checks against the reference
// message of the same name. A name that is only keyed so far is skipped, not
// failed, so the check turns strict by itself as classes are written; a class
// that our schema claims must exist in the reference.
class ClassSelection {
protected:
    // Call from SetUp: a skip or a failure there keeps the test body from running.
    void Select(const std::string& name);

    const OurSchema& schema_ = OurSchema::Get();
    std::string name_;
    const OurClass* ours_ = nullptr;
    const google::protobuf::Descriptor* reference_ = nullptr;
};

// One test per name of the key table.
class PerClass : public testing::TestWithParam<std::string>, protected ClassSelection {
protected:
    void SetUp() override { Select(GetParam()); }
};

}  // namespace crosscheck
