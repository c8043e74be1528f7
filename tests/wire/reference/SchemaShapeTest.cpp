/*
 * Checks the reference schema's messages against fixed totals and lists, using descriptors only
 * and no encoded data. ReferenceMessages turns the names from the pool into descriptors, IsRecord
 * and IsReply sort messages by how they are named, and FieldsOfType searches the fields for a
 * given message type. The tests compare counts or whole sets, so a change to the schema has to be
 * matched by the numbers here.
 */
#include "ReferencePool.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

// Counts and lists that the protocol states about its classes as a whole, so
// that a slip in one field table shows up against them.
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using wire_reference_test::FindReferenceMessage;
using wire_reference_test::ReferenceTypeNames;

std::vector<const Descriptor*> ReferenceMessages() {
  std::vector<const Descriptor*> messages;
  for (const std::string& name : ReferenceTypeNames()) {
    // ReferenceTypeNames lists enumerations too; the lookup finds messages only, so a null here
    // drops an enumeration.
    if (const Descriptor* message = FindReferenceMessage(name)) {
      messages.push_back(message);
    }
  }
  return messages;
}

// Cuts at the first dot, which holds as long as the package is a single word:
// "wire_reference.JoinRoom.Result" becomes "JoinRoom.Result".
std::string NameOf(const Descriptor& message) {
  return message.full_name().substr(message.full_name().find('.') + 1);
}

// The capital after the T is what tells TItem from TutorialSkip or TakeStorage, which merely begin
// with that letter. Testing the size first keeps name[1] inside the string.
bool IsRecord(const Descriptor& message) {
  const std::string& name = message.name();
  return message.containing_type() == nullptr && name.size() > 1 && name[0] == 'T' &&
         std::isupper(static_cast<unsigned char>(name[1]));
}

// name() leaves out the outer type, so the one word Result matches the reply nested in any
// request.
bool IsReply(const Descriptor& message) {
  static const std::set<std::string> topLevelReplies = {"LoginResult", "ActivateUnitResult", "UnitTouchedResult"};
  return message.name() == "Result" || topLevelReplies.contains(message.name());
}

// Singular and repeated fields count alike. Extensions are not among a message's own fields, so
// the bodies attached to Packet do not appear.
std::set<std::string> FieldsOfType(const std::string& type) {
  std::set<std::string> fields;
  for (const Descriptor* message : ReferenceMessages()) {
    for (int i = 0; i < message->field_count(); ++i) {
      const FieldDescriptor& field = *message->field(i);
      // message_type() is null for scalar and enumeration fields, so that test must come first.
      if (field.message_type() != nullptr && NameOf(*field.message_type()) == type) {
        fields.insert(NameOf(*message) + "." + field.name());
      }
    }
  }
  return fields;
}

TEST(SchemaShapeTest, RecordsHoldTheirStatedFieldsAndLists) {
  int records = 0;
  int fields = 0;
  int lists = 0;
  for (const Descriptor* message : ReferenceMessages()) {
    if (!IsRecord(*message)) {
      continue;
    }
    ++records;
    fields += message->field_count();
    for (int i = 0; i < message->field_count(); ++i) {
      // A list is counted among the fields as well, so the 21 are part of the 374.
      lists += message->field(i)->is_repeated() ? 1 : 0;
    }
  }
  EXPECT_EQ(records, 49);
  EXPECT_EQ(fields, 374);
  EXPECT_EQ(lists, 21);
}

TEST(SchemaShapeTest, RepliesStartWithStatusAndMostCarryAMessage) {
  const std::set<std::string> withoutMessage = {
      "CloseChat.Result", "DropBagItem.Result", "UnitTouchedResult", "FPSShootItem.Result",
      "GetDropItem.Result", "ListChat.Result", "WriteChat.Result"};
  int replies = 0;
  for (const Descriptor* message : ReferenceMessages()) {
    if (!IsReply(*message)) {
      continue;
    }
    ++replies;
    const std::string name = NameOf(*message);
    const FieldDescriptor* status = message->FindFieldByNumber(1);
    // Stops the test at a reply without field 1, since the next checks dereference it.
    ASSERT_NE(status, nullptr) << name;
    EXPECT_EQ(status->name(), "status") << name;
    EXPECT_EQ(status->type(), FieldDescriptor::TYPE_INT32) << name;
    const FieldDescriptor* second = message->FindFieldByNumber(2);
    const bool hasMessage = second != nullptr && second->name() == "message" && second->type() == FieldDescriptor::TYPE_STRING;
    // The comparison works both ways: it fails for an unlisted reply that lacks the message and
    // for a listed one that has it.
    EXPECT_EQ(hasMessage, !withoutMessage.contains(name)) << name;
  }
  EXPECT_EQ(replies, 88);
}

TEST(SchemaShapeTest, TwentyThreeTypesHaveNoFields) {
  std::set<std::string> empty;
  for (const Descriptor* message : ReferenceMessages()) {
    if (message->field_count() == 0) {
      empty.insert(NameOf(*message));
    }
  }
  EXPECT_EQ(empty.size(), 23u);
  // The total alone would still hold if one type gained its first field while another lost its
  // last, so a few names are checked too.
  for (const char* name : {"AvatarUpdated", "GetFriends", "LeaveRoom", "StartGame", "TutorialSkip"}) {
    EXPECT_TRUE(empty.contains(name)) << name;
  }
}

TEST(SchemaShapeTest, ItemsAndPlayersTravelInTheListedFields) {
  const std::set<std::string> itemCarriers = {
      "TItem.cards", "TDropItem.item", "TDropItemBag.items", "TExchangeItem.titem", "TPlayerPublic.avatar",
      "TPlayerDeck.items", "TPlayerPrivate.equipEmotions", "TPlayerPrivate.singleCards", "TPlayerPrivateBag.items",
      "TPlayerGame.rewards", "TPlayerGameStat.card", "TClanCardRequest.item", "TMail.item", "TStageResult.rewards",
      "TTrade.senderItems", "TTrade.receiverItems", "TRoom.spawnCards", "TUnitClothes.hat", "TUnitClothes.armor",
      "TUnitClothes.weapon", "TUnitClothes.shield", "TUnitClothes.shoes", "TUnitClothes.ring1", "TUnitClothes.ring2",
      "TUnitClothes.acc1", "TUnitClothes.acc2", "TUnitClothes.wing", "ItemsUpdated.items", "JoinRoom.bonusCards",
      "BagItemUpdated.item", "BuyCashItem.Result.addItems", "TradePutItem.item", "GetStats.Result.equipSlots",
      "GetStorage.Result.items", "ReadMail.Result.addItems", "ItemUpdated.item", "FPSShootItem.item",
      "CashItemUpdated.item", "RoomPlayerDeckUpdated.card", "OpenCardBox.Result.addItems",
      "GetAchievementReward.Result.addItems", "ShowGotItems.items", "SetSingleDeck.items", "ShowSeasonEnd.items",
      "PlayerGotRewardItem.items"};
  const std::set<std::string> playerCarriers = {
      "LoginResult.player", "JoinRoom.Result.me", "PlayerJoined.player", "RoomPlayerUpdated.player",
      "PlayerUpdated.player", "GetFriends.Result.friends", "GetFriends.Result.followers",
      "GetFriends.Result.followings", "GetFriends.Result.recommends", "SearchPlayer.Result.players",
      "GetPlayerInfo.Result.player", "GetStats.Result.player", "SetName.Result.player", "Signup.Result.player",
      "MatchingUpdated.target", "GetClan.Result.joinRequests", "JoinUseMapRoom.player", "TRanking.player",
      "TClanCardRequest.player", "TClanCardRequest.sender", "TCastle.player", "TUseMapRoom.players",
      "TParty.players", "TClan.players", "TRoom.players", "TPlayerHistory.players"};
  // A name entered twice would vanish in the set, so the sizes are checked first to keep the lists
  // at their stated lengths.
  ASSERT_EQ(itemCarriers.size(), 45u);
  ASSERT_EQ(playerCarriers.size(), 26u);
  EXPECT_EQ(FieldsOfType("TItem"), itemCarriers);
  EXPECT_EQ(FieldsOfType("TPlayer"), playerCarriers);
}

}  // namespace
