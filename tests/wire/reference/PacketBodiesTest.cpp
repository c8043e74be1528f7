/*
 * Checks that the message ids of the envelope and the body fields of the reference schema agree. A
 * body is a field whose number is the message id it travels under, so the tests join the id
 * enumeration and the bodies by number and then compare names. Both directions are covered: each
 * body needs an id, and each id needs a body unless it is in kIdsWithoutClass.
 */
#include "ReferencePool.h"
#include "envelope.pb.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>

namespace {

using google::protobuf::EnumDescriptor;
using google::protobuf::EnumValueDescriptor;
using google::protobuf::FieldDescriptor;
using wire_reference_test::PacketBodies;

// These ids exist in the enumeration but must have no body. Giving one of them a class means
// removing it here and raising the body count below.
const std::set<int> kIdsWithoutClass = {136, 202, 203, 204, 205, 268, 276, 277, 280, 282};

// The class that travels under a message id: the id's own name, or for a
// reply the Result nested in its request, with a few fixed exceptions.
std::string ClassOfMember(const std::string& member) {
  // The id and its class are spelled differently, so the name rule cannot connect them.
  if (member == "DoEventComamnd") {
    return "DoEventCommand";
  }
  static const std::set<std::string> topLevelReplies = {"LoginResult", "ActivateUnitResult", "UnitTouchedResult"};
  const std::string suffix = "Result";
  // "JoinRoomResult" becomes "JoinRoom.Result". The size test keeps a bare "Result" from turning
  // into ".Result".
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
    // This has to be an assertion that stops the test, since the lines below dereference the
    // member.
    ASSERT_NE(member, nullptr) << body->full_name() << " = " << body->number();
    EXPECT_FALSE(kIdsWithoutClass.contains(body->number())) << member->name();
    ASSERT_EQ(body->type(), FieldDescriptor::TYPE_MESSAGE) << member->name();
    EXPECT_EQ(WithoutPackage(body->message_type()->full_name()), ClassOfMember(member->name()));
  }
}

TEST(PacketBodiesTest, NoClassServesTwoMessageIds) {
  std::map<std::string, int> idOfClass;
  for (const FieldDescriptor* body : PacketBodies()) {
    // When the class is already there, emplace inserts nothing and returns the earlier entry, so
    // the message can name both ids.
    const auto [it, inserted] = idOfClass.emplace(body->message_type()->full_name(), body->number());
    EXPECT_TRUE(inserted) << it->first << " under " << it->second << " and " << body->number();
  }
}

TEST(PacketBodiesTest, EveryIdWithAClassCarriesABody) {
  std::set<int> idsWithBody;
  for (const FieldDescriptor* body : PacketBodies()) {
    idsWithBody.insert(body->number());
  }
  // 277 ids less the 10 without a class leave 267.
  EXPECT_EQ(idsWithBody.size(), 267u);
  const EnumDescriptor& type = PacketType();
  for (int i = 0; i < type.value_count(); ++i) {
    const EnumValueDescriptor& member = *type.value(i);
    EXPECT_EQ(idsWithBody.contains(member.number()), !kIdsWithoutClass.contains(member.number())) << member.name();
  }
}

// Apart from the envelope and LString, only records travel without an id of
// their own, and of the records only TPlayerGameStat has one.
TEST(PacketBodiesTest, ClassesWithoutAnIdAreTheEnvelopeLStringAndTheRecords) {
  std::set<std::string> classesWithId;
  for (const FieldDescriptor* body : PacketBodies()) {
    classesWithId.insert(WithoutPackage(body->message_type()->full_name()));
  }
  std::set<std::string> withoutId;
  for (const std::string& name : wire_reference_test::ReferenceTypeNames()) {
    if (wire_reference_test::FindReferenceMessage(name) != nullptr && !classesWithId.contains(name)) {
      withoutId.insert(name);
    }
  }
  EXPECT_EQ(withoutId.size(), 50u);
  EXPECT_TRUE(withoutId.contains("Packet"));
  EXPECT_TRUE(withoutId.contains("LString"));
  EXPECT_FALSE(withoutId.contains("TPlayerGameStat"));
  for (const std::string& name : withoutId) {
    // The second letter separates records from ordinary names that start with T: "TPlayer" passes,
    // "TradeCommand" does not.
    const bool isRecord = name.size() > 1 && name[0] == 'T' && std::isupper(static_cast<unsigned char>(name[1]));
    EXPECT_TRUE(isRecord || name == "Packet" || name == "LString") << name;
  }
}

TEST(PacketBodiesTest, MessageIdsAreTheListedMembers) {
  const EnumDescriptor& type = PacketType();
  ASSERT_EQ(type.value_count(), 277);
  std::set<int> ids;
  for (int i = 0; i < type.value_count(); ++i) {
    ids.insert(type.value(i)->number());
  }
  // The set drops duplicates, so an equal count shows that no two names share a number.
  EXPECT_EQ(ids.size(), 277u);
  for (int id : {100, 102, 113, 118, 120, 121, 123, 125, 280, 328, 331, 383, 1001, 1008}) {
    EXPECT_TRUE(ids.contains(id)) << id;
  }
  // Numbers next to listed ones, such as 99 before 100 and 1009 after 1008, show where the ranges
  // end and where they have gaps.
  for (int id : {99, 103, 112, 119, 122, 124, 329, 330, 384, 1000, 1009}) {
    EXPECT_FALSE(ids.contains(id)) << id;
  }
  EXPECT_EQ(type.FindValueByNumber(128)->name(), "DoEventComamnd");
  EXPECT_EQ(type.FindValueByNumber(233)->name(), "UnitSturned");
  EXPECT_EQ(type.FindValueByNumber(277)->name(), "MapTileTouched");
  EXPECT_EQ(type.FindValueByNumber(280)->name(), "PutMapTileResult");
}

}  // namespace
