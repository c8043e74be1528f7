#include "ReferencePool.h"
#include "envelope.pb.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using google::protobuf::EnumDescriptor;
using google::protobuf::EnumValueDescriptor;
using google::protobuf::FieldDescriptor;
using wire_reference_test::PacketBodies;

const std::set<int> kIdsWithoutClass = {136, 202, 203, 204, 205, 268, 276, 277, 280, 282};

// The class that travels under a message id: the id's own name, or for a
// reply the Result nested in its request, with a few fixed exceptions.
std::string ClassOfMember(const std::string& member) {
  if (member == "DoEventComamnd") {
    return "DoEventCommand";
  }
  static const std::set<std::string> topLevelReplies = {"LoginResult", "ActivateUnitResult", "UnitTouchedResult"};
  const std::string suffix = "Result";
  const bool isReply = member.size() > suffix.size() && member.ends_with(suffix);
  if (isReply && !topLevelReplies.contains(member)) {
    return member.substr(0, member.size() - suffix.size()) + ".Result";
  }
  return member;
}

std::string WithoutPackage(const std::string& fullName) {
  return fullName.substr(fullName.find('.') + 1);
}

const EnumDescriptor& PacketType() {
  return *wire_reference::Packet::Type_descriptor();
}

TEST(PacketBodiesTest, EachBodyTravelsUnderAMessageIdAsTheClassThatIdNames) {
  for (const FieldDescriptor* body : PacketBodies()) {
    const EnumValueDescriptor* member = PacketType().FindValueByNumber(body->number());
    ASSERT_NE(member, nullptr) << body->full_name() << " = " << body->number();
    EXPECT_FALSE(kIdsWithoutClass.contains(body->number())) << member->name();
    ASSERT_EQ(body->type(), FieldDescriptor::TYPE_MESSAGE) << member->name();
    EXPECT_EQ(WithoutPackage(body->message_type()->full_name()), ClassOfMember(member->name()));
  }
}

TEST(PacketBodiesTest, NoClassServesTwoMessageIds) {
  std::map<std::string, int> idOfClass;
  for (const FieldDescriptor* body : PacketBodies()) {
    const auto [it, inserted] = idOfClass.emplace(body->message_type()->full_name(), body->number());
    EXPECT_TRUE(inserted) << it->first << " under " << it->second << " and " << body->number();
  }
}

TEST(PacketBodiesTest, MessageIdsAreTheListedMembers) {
  const EnumDescriptor& type = PacketType();
  ASSERT_EQ(type.value_count(), 277);
  std::set<int> ids;
  for (int i = 0; i < type.value_count(); ++i) {
    ids.insert(type.value(i)->number());
  }
  EXPECT_EQ(ids.size(), 277u);
  for (int id : {100, 102, 113, 118, 120, 121, 123, 125, 280, 328, 331, 383, 1001, 1008}) {
    EXPECT_TRUE(ids.contains(id)) << id;
  }
  for (int id : {99, 103, 112, 119, 122, 124, 329, 330, 384, 1000, 1009}) {
    EXPECT_FALSE(ids.contains(id)) << id;
  }
  EXPECT_EQ(type.FindValueByNumber(128)->name(), "DoEventComamnd");
  EXPECT_EQ(type.FindValueByNumber(233)->name(), "UnitSturned");
  EXPECT_EQ(type.FindValueByNumber(277)->name(), "MapTileTouched");
  EXPECT_EQ(type.FindValueByNumber(280)->name(), "PutMapTileResult");
}

}  // namespace
