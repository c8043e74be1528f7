/*
 * Checks how the reference schema reads and writes bytes, using protobuf's generated classes. Each
 * WireCase gives a message type, the bytes received as hex, the text expected after parsing and,
 * where it differs, the hex expected on writing back; one parameterized test runs them all.
 * Separate tests cover truncated input and the fields with declared defaults. A hex tag is the
 * field number times 8 plus the wire type: 0 for varint, 1 for 64-bit, 2 for length-delimited and
 * 5 for 32-bit.
 */
#include "ReferencePool.h"

#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <sstream>

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::MessageFactory;
using wire_reference_test::FindReferenceMessage;
using wire_reference_test::ReferenceTypeNames;

// Reads hex numbers separated by spaces until extraction fails, so "08 AC 02" gives three bytes
// and an empty string gives none. Text that is not hex ends the loop early without an error.
std::string FromHex(const std::string& hex) {
  std::istringstream in(hex);
  std::string bytes;
  for (unsigned value = 0; in >> std::hex >> value;) {
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

// Produces the same form that the cases are written in, two uppercase digits per byte with single
// spaces, so that results compare as plain strings. The conversion to unsigned makes the stream
// print a number instead of a character.
std::string ToHex(const std::string& bytes) {
  std::ostringstream out;
  for (unsigned char byte : bytes) {
    out << (out.tellp() > 0 ? " " : "") << std::uppercase << std::hex << (byte < 16 ? "0" : "") << unsigned(byte);
  }
  return out.str();
}

// Returns an empty message that the caller owns, or null for an unknown type, which the tests
// assert on before they use it. The generated factory serves only descriptors of classes compiled
// into the program.
std::unique_ptr<Message> NewMessage(const std::string& type) {
  const Descriptor* descriptor = FindReferenceMessage(type);
  if (descriptor == nullptr) {
    return nullptr;
  }
  return std::unique_ptr<Message>(MessageFactory::generated_factory()->GetPrototype(descriptor)->New());
}

// Single-line mode leaves a space after the last field; it is cut off so that the expected texts
// can end cleanly. Unknown fields appear under their number, as in "latency: 4294967295 3: 7".
std::string AsText(const Message& message) {
  google::protobuf::TextFormat::Printer printer;
  printer.SetSingleLineMode(true);
  std::string text;
  printer.PrintToString(message, &text);
  while (!text.empty() && text.back() == ' ') {
    text.pop_back();
  }
  return text;
}

// One exchange: `received` and `written` are hex in the form of ToHex, `read` is text in the form
// of AsText.
struct WireCase {
  std::string type;
  std::string received;
  std::string read;
  std::optional<std::string> written = std::nullopt;  // when it differs from `received`
};

// GoogleTest finds this function by argument lookup and uses it to show the parameter of a failing
// case.
void PrintTo(const WireCase& c, std::ostream* out) {
  *out << c.type << " [" << c.received << "]";
}

class WireCaseTest : public testing::TestWithParam<WireCase> {};

// Comparing the text catches a wrong name, type or value, and comparing the bytes catches a lost
// field or a changed encoding. Without `written`, the output must equal the input byte for byte.
TEST_P(WireCaseTest, ReadsTheBytesAndWritesThemBack) {
  const WireCase& c = GetParam();
  std::unique_ptr<Message> message = NewMessage(c.type);
  ASSERT_NE(message, nullptr) << c.type;
  ASSERT_TRUE(message->ParseFromString(FromHex(c.received)));
  EXPECT_EQ(AsText(*message), c.read);
  EXPECT_EQ(ToHex(message->SerializeAsString()), c.written.value_or(c.received));
}

// Byte vectors of the protocol's own examples.
INSTANTIATE_TEST_SUITE_P(Envelope, WireCaseTest, testing::Values(
    WireCase{"Packet", "10 AA 02 D2 12 00", "type: 298 [wire_reference.leave_room] { }"},
    WireCase{"Packet", "08 05 10 84 01 A2 08 02 08 07", "id: 5 type: 132 [wire_reference.join_room] { id: 7 }"},
    WireCase{"Packet", "10 67", "type: 103"},
    WireCase{"Packet", "10 98 02 C2 11 02 08 01", "type: 280 280 { 1: 1 }"},
    WireCase{"Packet", "10 83 02 9A 10 02 08 01", "type: 259 [wire_reference.join_clan_result] { status: 1 }"},
    WireCase{"Packet", "10 E9 07 CA 3E 02 0A 00", "type: 1001 [wire_reference.join_use_map_room] { snsID: \"\" }"}));

// Negative zero is present and survives the round trip. In "10 FF FF FF FF 0F 18 07", 18 is the
// tag of field 3, which Ping does not declare; it is kept and written back. In the last case args
// (tag 2A, field 5) arrives before unitID (tag 08, field 1), and writing puts the fields in order
// of their numbers.
INSTANTIATE_TEST_SUITE_P(KeepAliveAndSystem, WireCaseTest, testing::Values(
    WireCase{"Ping", "", ""},
    WireCase{"Ping", "09 00 00 00 00 00 00 F8 3F 10 03", "time: 1.5 latency: 3"},
    WireCase{"Ping", "09 00 00 00 00 00 00 00 80", "time: -0"},
    WireCase{"Ping", "10 FF FF FF FF 0F 18 07", "latency: 4294967295 3: 7"},
    WireCase{"TArgument", "08 03", "type: 3"},
    WireCase{"TScript", "12 00", "data: \"\""},
    WireCase{"UnitComponentMessage", "2A 00 08 01 2A 02 08 02", "unitID: 1 args { } args { type: 2 }", "08 01 2A 00 2A 02 08 02"}));

// teamScoers is field 13. It is read in both forms, one tag per element (68) and packed (6A with a
// length), even mixed, but is written with one tag per element: "6A 02 03 05" becomes "68 03 68
// 05". Two copies of a single record are merged, so the two public parts of TPlayer, with dead and
// level, come out as one record of 4 bytes. A speedRatio of 0 must stay present, since its default
// is 1.
INSTANTIATE_TEST_SUITE_P(CommonRecords, WireCaseTest, testing::Values(
    WireCase{"TItem", "48 01", "locked: true"},
    WireCase{"TItem", "52 02 10 05", "cards { dataID: 5 }"},
    WireCase{"TItem", "52 06 52 04 52 02 10 05", "cards { cards { cards { dataID: 5 } } }"},
    WireCase{"TItem", "80 01 07", "16: 7"},
    WireCase{"TUnit", "9A 03 00", "buffs { }"},
    WireCase{"TRoom", "8D 01 00 00 00 00", "speedRatio: 0"},
    WireCase{"TRoom", "6A 02 03 05", "teamScoers: 3 teamScoers: 5", "68 03 68 05"},
    WireCase{"TRoom", "68 01 6A 01 02 68 03", "teamScoers: 1 teamScoers: 2 teamScoers: 3", "68 01 68 02 68 03"},
    WireCase{"TRoom", "68 00", "teamScoers: 0"},
    WireCase{"TPlayer", "12 02 20 01 12 02 18 07", "public { level: 7 dead: true }", "12 04 18 07 20 01"}));

// A tag above 7F takes two bytes: 92 01 is 18 + 128 = 146, which is field 18 with wire type 2. The
// nameColor case sets only bit 31, 8 shifted left by 28, and must read as positive 2147483648.
// Undeclared fields 1 and 9 show up by number, and repeated unknown entries stay separate.
INSTANTIATE_TEST_SUITE_P(PlayerSubRecords, WireCaseTest, testing::Values(
    WireCase{"TPlayerDeck", "5A 00 5A 00", "items { } items { }"},
    WireCase{"TPlayerDeck", "0A 00 0A 00", "1: \"\" 1: \"\""},
    WireCase{"TUnitClothes", "0A 00", "hat { }"},
    WireCase{"TPlayerPublic", "78 01", "isBot: true"},
    WireCase{"TPlayerPublic", "10 80 80 80 80 08", "nameColor: 2147483648"},
    WireCase{"TPlayerPublic", "48 01", "9: 1"},
    WireCase{"TPlayerGame", "92 01 00", "upgradeDeck { }"},
    WireCase{"TPlayerGame", "DA 01 00 DA 01 00", "stats { } stats { }"},
    WireCase{"TPlayerGame", "C0 01 01", "canControl: true"}));

// A negative int32 is extended to 64 bits and so takes ten bytes, as -3 does here. The packed
// stats hold two floats in 8 bytes (tag 1A) and are written as two 32-bit fields (tag 1D). Empty
// strings in a list keep their place, as in "a", "", "b".
INSTANTIATE_TEST_SUITE_P(SignInAndSystem, WireCaseTest, testing::Values(
    WireCase{"Login", "58 00", "useMapSlot: 0"},
    WireCase{"LoginEdge", "1A 03 61 62 63", "snsID: \"abc\""},
    WireCase{"LoginResult", "30 01", "didSignup: true"},
    WireCase{"GetStats.Result", "1A 08 00 00 80 3F 00 00 00 40", "stats: 1 stats: 2", "1D 00 00 80 3F 1D 00 00 00 40"},
    WireCase{"Alert", "1A 00", "args: \"\""},
    WireCase{"Alert", "1A 01 61 1A 00 1A 01 62", "args: \"a\" args: \"\" args: \"b\""},
    WireCase{"ConnectSocial.Result", "08 FD FF FF FF FF FF FF FF FF 01", "status: -3"},
    WireCase{"DoEventCommand", "0A 00", "data: \"\""}));

INSTANTIATE_TEST_SUITE_P(RoomsAndCards, WireCaseTest, testing::Values(
    WireCase{"CancelMatching", "08 00", "idx: 0"},
    WireCase{"CreateRoom", "2D 00 00 00 40", "speedRatio: 2"},
    WireCase{"JoinRoom", "08 07 20 05", "id: 7 mode: 5"},
    WireCase{"MatchingUpdated", "08 02", "state: 2"},
    WireCase{"GameUpgradeCard", "08 E9 07 10 03", "itemDataID: 1001 playerID: 3"},
    WireCase{"FireRoomEvent", "1A 01 61 1A 01 62", "args: \"a\" args: \"b\""},
    WireCase{"TBuilding", "40 FF FF FF FF FF FF FF FF FF 01", "param1: -1"},
    WireCase{"JoinRoom.Result", "1A 04 42 02 08 01 1A 04 42 02 08 02",
             "room { players { id: 1 } players { id: 2 } }", "1A 08 42 02 08 01 42 02 08 02"},
    WireCase{"RoomPlayerDeckUpdated", "08 02 10 05 20 07", "sourceIndex: 2 targetIndex: 5 playerID: 7"},
    WireCase{"SetSingleDeck", "0A 00 0A 00 0A 00", "items { } items { } items { }"},
    WireCase{"StartMatching", "08 01 25 00 00 00 40", "mode: 1 speedRatio: 2"},
    WireCase{"TRoomConfig", "10 01 58 04", "teamMode: true maxPlayers: 4"},
    WireCase{"ShowSelectBoss", "08 AC 02", "unitID: 300"},
    WireCase{"PlayerLeft", "08 FF FF FF FF FF FF FF FF FF 01", "playerID: -1"}));

// RecommendName does not declare field 1, so its value is printed by number and still written
// back.
INSTANTIATE_TEST_SUITE_P(Account, WireCaseTest, testing::Values(
    WireCase{"SetName", "0A 03 61 62 63", "name: \"abc\""},
    WireCase{"ShowEventAttendance", "08 05", "dayContinued: 5"},
    WireCase{"TEventRecommend", "08 01 10 03", "done: true count: 3"},
    WireCase{"RecommendName", "08 01", "1: 1"}));

// The ten bytes that mean -1 for a signed field read as 18446744073709551615 for the unsigned
// targetUnitID. In UnitAttacked the unknown field 4 arrives first but is written after the
// declared field 10, although its number is lower. An initLevel or fieldDataID of 0 differs from
// the declared default and has to survive.
INSTANTIATE_TEST_SUITE_P(BattleUnits, WireCaseTest, testing::Values(
    WireCase{"UnitMove", "08 09 1D 00 00 C0 3F 50 01", "unitID: 9 posX: 1.5 fixPosition: true"},
    WireCase{"UnitMove", "29 00 00 00 00 00 00 F0 3F", "timestamp: 1"},
    WireCase{"CardShotSkill", "18 FF FF FF FF FF FF FF FF FF 01", "targetUnitID: 18446744073709551615"},
    WireCase{"JoinChannel", "10 00", "fieldDataID: 0"},
    WireCase{"TField", "98 01 04", "channelID: 4"},
    WireCase{"TField", "28 07", "5: 7"},
    WireCase{"FieldUpdated", "", ""},
    WireCase{"UnitLeft", "08 05 10 01", "unitID: 5 dead: true"},
    WireCase{"WelcomeField", "2A 00", "mapData: \"\""},
    WireCase{"UnitAttacked", "20 05 50 01", "param1: 1 4: 5", "50 01 20 05"},
    WireCase{"TUnitBuffs", "0A 00", "buffs { }"},
    WireCase{"TSkill", "18 00", "initLevel: 0"},
    WireCase{"SetQuickSlot", "12 00", "quickSlot { }"},
    WireCase{"RoomPlayerCardPointUpdated", "20 2A", "playerID: 42"},
    WireCase{"PlayerGotCardSPMP", "08 02 18 05", "deckID: 2 sp: 5"}));

// The chat cases are full of zeros and empty strings: whatever was received counts as set and is
// written again, even at its default. In EditClan the unknown field 1 moves behind minLevel, field
// 6.
INSTANTIATE_TEST_SUITE_P(ClansAndChats, WireCaseTest, testing::Values(
    WireCase{"TClan", "B8 01 00", "minLevel: 0"},
    WireCase{"TClan", "28 FF FF FF FF FF FF FF FF FF 01", "ranking: -1"},
    WireCase{"TClanStub", "68 00", "minLevel: 0"},
    WireCase{"GetClan.Result", "38 01", "hasJoinRequest: true"},
    WireCase{"JoinClan", "08 AC 02", "id: 300"},
    WireCase{"EditClan", "08 01 30 05", "minLevel: 5 1: 1", "30 05 08 01"},
    WireCase{"SetClanRole", "08 09 10 E8 07", "playerID: 9 role: 1000"},
    WireCase{"SearchClans", "38 03 42 02 65 6E", "minJoinLevel: 3 language: \"en\""},
    WireCase{"TPlayerClan", "08 FF FF FF FF FF FF FF FF FF 01", "role: -1"},
    WireCase{"TChat", "08 00 10 00 18 00 22 00 28 00", "id: 0 type: 0 lastMessageID: 0 lastMessage: \"\" updatedAt: 0"},
    WireCase{"TChatMessage", "08 00 10 00 22 00 28 00", "id: 0 senderID: 0 text: \"\" createdAt: 0"},
    WireCase{"WriteChat.Result", "08 00 10 00 18 00 22 00", "status: 0 targetID: 0 targetStatus: 0 message: \"\""},
    WireCase{"LeaveChat", "10 01", "leaveEdgeServerChat: true"},
    WireCase{"ListChat.Result", "08 00 12 00 12 00", "status: 0 chats { } chats { }"},
    WireCase{"Say", "22 04 2F 65 20 33", "text: \"/e 3\""}));

// In GetFriends.Result a follower arrives between two friends. Writing groups each list under its
// field number while the order within the list stays: both friends (1A), then the follower (22).
INSTANTIATE_TEST_SUITE_P(FriendsAndParties, WireCaseTest, testing::Values(
    WireCase{"AddFriend", "10 05", "playerID: 5"},
    WireCase{"GetFriends.Result", "1A 00 22 00 1A 02 08 01", "friends { } friends { id: 1 } followers { }", "1A 00 1A 02 08 01 22 00"},
    WireCase{"RemoveFriend", "08 05", "playerID: 5"},
    WireCase{"CreateParty", "08 01 12 00", "edit: true party { }"},
    WireCase{"TParty", "18 01", "minLevel: 1"}));

// Larger ids check the varint arithmetic: CC 3A is 76 + 58 * 128 = 7500, and A0 9C 01 is 32 + 28 *
// 128 + 16384 = 20000. The unknown field 2 of DropBagItem.Result prints as a string because the
// byte 61 alone does not parse as a nested message.
INSTANTIATE_TEST_SUITE_P(ItemsMailAndRankings, WireCaseTest, testing::Values(
    WireCase{"BuyCashItem", "08 CC 3A", "itemID: 7500"},
    WireCase{"DropItemAdded", "10 01", "erupt: true"},
    WireCase{"DropBagItem.Result", "12 01 61", "2: \"a\""},
    WireCase{"UseCashItem", "08 07 10 01", "itemID: 7 param1: 1"},
    WireCase{"TItemOption", "15 00 00 C0 3F", "value: 1.5"},
    WireCase{"ReadMail", "08 FF FF FF FF FF FF FF FF FF 01", "mailID: -1"},
    WireCase{"GetNotices", "08 01", "inEvent: true"},
    WireCase{"ShowRankTierChanged", "08 A0 9C 01 10 64 18 A1 9C 01", "oldTierID: 20000 rankEXP: 100 newTierID: 20001"},
    WireCase{"AchievementUpdated", "0A 00", "achievement { }"},
    WireCase{"TAchievement", "10 FF FF FF FF FF FF FF FF FF 01", "state: -1"}));

// An untilAt of 3000000000 is beyond the signed 32-bit range. The packed itemDataID list has 3
// bytes, 05 for 5 and AC 02 for 300, and is written as two separate fields. The two trades of
// TradeRefresh merge into one holding both items.
INSTANTIATE_TEST_SUITE_P(TradesAndMapRooms, WireCaseTest, testing::Values(
    WireCase{"TExchangeItem", "38 80 BC C1 96 0B", "untilAt: 3000000000"},
    WireCase{"TradeCommand", "12 00 12 01 78", "args: \"\" args: \"x\""},
    WireCase{"SearchExchangeItems", "08 05 08 AC 02", "itemDataID: 5 itemDataID: 300"},
    WireCase{"SearchExchangeItems", "0A 03 05 AC 02", "itemDataID: 5 itemDataID: 300", "08 05 08 AC 02"},
    WireCase{"TTrade", "50 01 58 01", "senderDone: true receiverDone: true"},
    WireCase{"TradeRefresh", "12 04 42 02 10 01 12 04 42 02 10 02",
             "trade { senderItems { dataID: 1 } senderItems { dataID: 2 } }", "12 08 42 02 10 01 42 02 10 02"},
    WireCase{"MoveSlotUseMapRoom", "08 02", "slot: 2"},
    WireCase{"JoinUseMapRoom.Result", "20 2A", "myPlayerID: 42"},
    WireCase{"UseMapRoomUpdated", "0A 00", "room { }"}));

// The inputs break off at different places: two of the eight bytes of a double, a record that
// announces 5 bytes but has 2, a string that announces 3 but has 1, and a tag without a value.
TEST(WireCaseTest, InputEndingInsideAFieldIsRefused) {
  for (const auto& [type, bytes] : std::map<std::string, std::string>{
           {"Ping", "09 00 00"}, {"TItem", "52 05 10 05"}, {"Login", "0A 03 61"}, {"Packet", "10"}}) {
    std::unique_ptr<Message> message = NewMessage(type);
    ASSERT_NE(message, nullptr) << type;
    EXPECT_FALSE(message->ParseFromString(FromHex(bytes))) << type << ": " << bytes;
  }
}

// Gives the default as a stream prints it, so a float of 1 reads "1" like an integer. Only int32
// and float are handled; a default of another type yields a text that matches no expected value,
// and the test fails.
std::string DefaultOf(const FieldDescriptor& field) {
  std::ostringstream out;
  switch (field.cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32: out << field.default_value_int32(); break;
    case FieldDescriptor::CPPTYPE_FLOAT: out << field.default_value_float(); break;
    default: out << "of an unexpected type"; break;
  }
  return out.str();
}

// Compares in both directions: a declared default that is not listed fails, and so does a listed
// one that is missing or different. A listed field is skipped while its class is not in the
// reference.
TEST(ReferenceDefaultsTest, OnlyTheListedFieldsStartAtANonZeroValue) {
  const std::map<std::string, std::string> expected = {
      {"CreateClan.minLevel", "1"},           {"EditClan.minLevel", "1"},
      {"TClan.minLevel", "1"},                {"TClanStub.minLevel", "1"},
      {"TSkill.initLevel", "1"},              {"CreateRoom.speedRatio", "1"},
      {"JoinRoom.speedRatio", "1"},           {"StartMatching.speedRatio", "1"},
      {"TRoom.speedRatio", "1"},              {"JoinChannel.fieldDataID", "-1"},
      {"Login.useMapSlot", "-1"},             {"RoomPlayerDeckUpdated.sourceIndex", "-1"},
      {"MatchingUpdated.state", "-1"}};
  std::map<std::string, std::string> actual;
  for (const std::string& type : ReferenceTypeNames()) {
    const Descriptor* descriptor = FindReferenceMessage(type);
    for (int i = 0; descriptor != nullptr && i < descriptor->field_count(); ++i) {
      const FieldDescriptor& field = *descriptor->field(i);
      // True only for a default written in the schema, not for the implicit zero of the type.
      if (field.has_default_value()) {
        actual.emplace(type + "." + field.name(), DefaultOf(field));
      }
    }
  }
  for (const auto& [field, value] : actual) {
    EXPECT_EQ(expected.count(field), 1u) << field << " = " << value;
  }
  for (const auto& [field, value] : expected) {
    // Cutting at the last dot keeps the type whole even for nested classes such as
    // "JoinRoom.Result".
    const std::string type = field.substr(0, field.rfind('.'));
    if (FindReferenceMessage(type) != nullptr) {
      // A missing field makes operator[] insert an empty string, which then fails the comparison;
      // the loop over `actual` is already done, so the extra entry does not disturb it.
      EXPECT_EQ(actual[field], value) << field;
    }
  }
}

}  // namespace
