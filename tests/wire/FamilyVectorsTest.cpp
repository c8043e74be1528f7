// The byte vectors of each message family: the object built in code must
// encode to exactly these bytes, and the bytes must decode to an object that
// encodes to them again.
#include "WireTestSupport.h"

#include <cmath>
#include <limits>
#include <memory>

using namespace wire_test;

namespace {

// A field is left out when it equals its member's default, and that default need not be zero. A
// room's speedRatio starts at 1.0, so a fresh room gives no bytes, while 0.0 must be sent: 8D 01
// is field 17 as a four-byte float, followed by four zero bytes. Sub-records and list elements go
// by presence instead. An empty buffs object still gives 9A 03 00, field 51 with length 0, and a
// team score of 0 still gives 68 00, because dropping it would shift the scores after it.
TEST(FamilyVectors, CommonRecords) {
    CheckAll({
        Vector<TItem>("item locked alone", [](TItem& v) { v.locked = true; }, "48 01"),
        Vector<TItem>("item holding one card", [](TItem& v) { v.cards.emplace_back().dataID = 5; }, "52 02 10 05"),
        Vector<TPlayer>("player with only an id", [](TPlayer& v) { v.id = 3; }, "08 03"),
        Fresh<TUnit>("unit at its defaults", ""),
        Vector<TUnit>("unit with empty buffs", [](TUnit& v) { v.buffs = std::make_unique<TUnitBuffs>(); }, "9A 03 00"),
        Fresh<TRoom>("room with speed ratio 1.0", ""),
        Vector<TRoom>("room with speed ratio 0.0", [](TRoom& v) { v.speedRatio = 0.0f; }, "8D 01 00 00 00 00"),
        Vector<TRoom>("team scores one field each", [](TRoom& v) { v.teamScoers = {3, 5}; }, "68 03 68 05"),
        Vector<TRoom>("a zero team score is written", [](TRoom& v) { v.teamScoers = {0}; }, "68 00"),
        Vector<TUnitBuffs>("three buffs in order",
                           [](TUnitBuffs& v) {
                               // The id is field 4 of a buff, so this element becomes 0A 02 20 01:
                               // list tag, length 2, then the id.
                               v.buffs.emplace_back().id = 1;
                               // A default buff between two filled ones must still appear, as 0A
                               // 00. Without it the reader would see two buffs and take the third
                               // for the second.
                               v.buffs.emplace_back();
                               v.buffs.emplace_back().id = 3;
                           },
                           "0A 02 20 01 0A 00 0A 02 20 03"),
    });
}

// Negative numbers are sign-extended to 64 bits before they are written, so a role or state of -1
// takes ten bytes, FF nine times and then 01. The name colour is unsigned and is not extended:
// 0x80000000 takes five bytes, 80 80 80 80 08, where the last byte carries 8 shifted left by 28.
TEST(FamilyVectors, PlayerSubRecords) {
    CheckAll({
        Fresh<TPlayerPublic>("fresh public", ""),
        Fresh<TPlayerDetails>("fresh details", ""),
        Fresh<TPlayerGame>("fresh game", ""),
        Vector<TPlayerDeck>("deck of two default cards",
                            [](TPlayerDeck& v) {
                                // Two default cards are told apart only by their tags: each is 5A
                                // 00, field 11 with an empty body, so the count of cards survives
                                // though no card has content.
                                v.items.emplace_back();
                                v.items.emplace_back();
                            },
                            "5A 00 5A 00"),
        Vector<TUnitClothes>("default hat is present", [](TUnitClothes& v) { v.hat = std::make_unique<TItem>(); },
                             "0A 00"),
        Vector<TPlayerPublic>("bot flag", [](TPlayerPublic& v) { v.isBot = true; }, "78 01"),
        Vector<TPlayerPublic>("name colour with the top bit", [](TPlayerPublic& v) { v.nameColor = 0x80000000u; },
                              "10 80 80 80 80 08"),
        Vector<TPlayerGame>("empty upgrade deck",
                            [](TPlayerGame& v) { v.upgradeDeck = std::make_unique<TPlayerDeck>(); }, "92 01 00"),
        Vector<TPlayerGame>("two empty statistics lines",
                            [](TPlayerGame& v) {
                                // The list is field 27, whose tag needs two bytes: 27 * 8 + 2 =
                                // 218, written as DA 01.
                                v.stats.emplace_back();
                                v.stats.emplace_back();
                            },
                            "DA 01 00 DA 01 00"),
        Vector<TPlayerGame>("board control", [](TPlayerGame& v) { v.canControl = true; }, "C0 01 01"),
        Vector<TPlayerClan>("plain member role", [](TPlayerClan& v) { v.role = -1; },
                            "08 FF FF FF FF FF FF FF FF FF 01"),
        Vector<TAchievement>("disabled achievement", [](TAchievement& v) { v.state = -1; },
                             "10 FF FF FF FF FF FF FF FF FF 01"),
    });
}

// The login slot starts at -1, so slot 0 is a real choice and is written as 58 00. A plain string
// set to "" gives nothing, but an empty string inside a list is still an element and gives 1A 00.
// The event data can be absent or empty, and the two differ on the wire: no bytes against 0A 00. A
// keep-alive time of -0.0 compares equal to 0.0 and is therefore left out, which loses its sign.
TEST(FamilyVectors, SignInAccountAndSystem) {
    CheckAll({
        Fresh<Login>("login with use-map slot -1", ""),
        Vector<Login>("login with use-map slot 0", [](Login& v) { v.useMapSlot = 0; }, "58 00"),
        Vector<LoginEdge>("edge login starts at field 3", [](LoginEdge& v) { v.snsID = "abc"; }, "1A 03 61 62 63"),
        Vector<ChangeIntroduction>("empty introduction", [](ChangeIntroduction& v) { v.text = ""; }, ""),
        Fresh<GetPlayHistory>("play history request", ""),
        Vector<LoginResult>("signed up", [](LoginResult& v) { v.didSignup = true; }, "30 01"),
        Vector<LoginResult>("negative status", [](LoginResult& v) { v.status = -3; },
                            "08 FD FF FF FF FF FF FF FF FF 01"),
        Vector<Alert>("three alert arguments", [](Alert& v) { v.args = {"a", "b", "c"}; },
                      "1A 01 61 1A 01 62 1A 01 63"),
        Vector<Alert>("one empty alert argument", [](Alert& v) { v.args = {""}; }, "1A 00"),
        Vector<DoEventCommand>("empty event data", [](DoEventCommand& v) { v.data.emplace(); }, "0A 00"),
        Fresh<DoEventCommand>("no event data", ""),
        Vector<Ping>("keep-alive at negative zero", [](Ping& v) { v.time = -0.0; }, ""),
        Vector<Ping>("keep-alive", [](Ping& v) { v.time = 1.0; v.latency = 7; },
                     "09 00 00 00 00 00 00 F0 3F 10 07"),
    });
}

// The default of MatchingUpdated stands for a failed match, so failure is the message with no
// bytes and Done is the one that is written. CancelMatching is the opposite case: its index goes
// out even at 0.
TEST(FamilyVectors, RoomsMatchesCardsAndMap) {
    CheckAll({
        Fresh<CreateRoom>("room at speed 1.0", ""),
        Vector<CreateRoom>("room at speed 2.0", [](CreateRoom& v) { v.speedRatio = 2.0f; }, "2D 00 00 00 40"),
        Vector<JoinRoom>("join by id and mode",
                         [](JoinRoom& v) {
                             // The id is field 1 and the mode field 4, giving 08 07 and 20 05. The
                             // fields between them are at their defaults and leave no trace.
                             v.id = 7;
                             v.mode = 5;
                         },
                         "08 07 20 05"),
        Fresh<GetRooms>("room list request", ""),
        Fresh<LeaveRoom>("leave", ""),
        Fresh<GameRollNewCard>("roll", ""),
        Vector<MatchingUpdated>("matching done", [](MatchingUpdated& v) { v.state = MatchingState::Done; }, "08 02"),
        Fresh<MatchingUpdated>("matching failed", ""),
        Fresh<CancelMatching>("cancel writes its index", "08 00"),
        Vector<GameUpgradeCard>("upgrade",
                                [](GameUpgradeCard& v) {
                                    // 1001 needs two varint bytes, low seven bits first: 1001 = 7
                                    // * 128 + 105, so E9 (105 with the continuation bit) and then
                                    // 07.
                                    v.itemDataID = 1001;
                                    v.playerID = 3;
                                },
                                "08 E9 07 10 03"),
        Vector<FireRoomEvent>("event arguments after the other fields",
                              [](FireRoomEvent& v) {
                                  // The arguments share tag 1A, one field for each string, and
                                  // keep their list order behind fields 1 and 2.
                                  v.playerID = 1;
                                  v.type = 2;
                                  v.args = {"a", "b"};
                              },
                              "08 01 10 02 1A 01 61 1A 01 62"),
        Vector<TBuilding>("negative 64-bit parameter", [](TBuilding& v) { v.param1 = -1; },
                          "40 FF FF FF FF FF FF FF FF FF 01"),
    });
}

// Floats are four bytes and doubles eight, both little-endian. The skill's target id is an
// unsigned 64-bit number, so 2^63 + 1 must pass through without being read as negative.
// JoinChannel's field id starts at -1, which makes 0 a value that has to be sent.
TEST(FamilyVectors, BattleUnits) {
    CheckAll({
        Vector<UnitMove>("move",
                         [](UnitMove& v) {
                             // The bytes are 08 09 for the id, 1D and 00 00 C0 3F for 1.5 in field
                             // 3, and 50 01 for the flag in field 10. The unset positions are
                             // skipped.
                             v.unitID = 9;
                             v.posX = 1.5f;
                             v.fixPosition = true;
                         },
                         "08 09 1D 00 00 C0 3F 50 01"),
        Vector<UnitMove>("time stamp", [](UnitMove& v) { v.timestamp = 0.5; }, "29 00 00 00 00 00 00 E0 3F"),
        Vector<CardShotSkill>("target id past the int64 range",
                              [](CardShotSkill& v) { v.targetUnitID = (uint64_t{1} << 63) + 1; },
                              "18 81 80 80 80 80 80 80 80 80 01"),
        Fresh<JoinChannel>("channel field -1", ""),
        Vector<JoinChannel>("channel field 0", [](JoinChannel& v) { v.fieldDataID = 0; }, "10 00"),
        Vector<TField>("channel id is field 19", [](TField& v) { v.channelID = 2; }, "98 01 02"),
    });
}

// These records write some fields whatever their value, unlike the other families, so a fresh
// object is not empty. Strings in them follow two rules: TChat.lastMessage and the message text
// are left out only when null, so "" gives 22 00, while senderName is left out when empty as well.
// Mixing up the two rules would change the bytes of an ordinary chat row.
TEST(FamilyVectors, ChatRecordsWrittenEvenAtTheirDefaults) {
    CheckAll({
        Fresh<TChatMessage>("fresh chat message", "08 00 10 00 28 00"),
        Vector<TChatMessage>("empty text is written", [](TChatMessage& v) { v.text = ""; },
                             "08 00 10 00 22 00 28 00"),
        Fresh<TChat>("fresh chat", "08 00 10 00 18 00 28 00"),
        Vector<TChat>("empty last message is written", [](TChat& v) { v.lastMessage = ""; },
                      "08 00 10 00 18 00 22 00 28 00"),
        Vector<TChat>("empty names are not", [](TChat& v) { v.senderName = ""; }, "08 00 10 00 18 00 28 00"),
        Fresh<CloseChat>("close", "08 00"),
        Fresh<CloseChat::Result>("close result", "08 00"),
        Vector<CloseChat::Result>("close failed", [](CloseChat::Result& v) { v.status = -1; },
                                  "08 FF FF FF FF FF FF FF FF FF 01"),
        Fresh<WriteChat>("write", "08 00"),
        Fresh<WriteChat::Result>("write result, message null", "08 00 10 00 18 00"),
        Vector<WriteChat::Result>("write result, message empty", [](WriteChat::Result& v) { v.message = ""; },
                                  "08 00 10 00 18 00 22 00"),
    });
}

// The encode checks compare bytes only, so a wrong member type or a swapped field could cancel out
// on the way back. Here the decoded members themselves are compared.
TEST(FamilyVectors, ValuesReadBackUnchanged) {
    // This value is 9223372036854775809, one more than 2^63; a signed member would hold a negative
    // number.
    CardShotSkill shot = DecodeHex<CardShotSkill>("18 81 80 80 80 80 80 80 80 80 01");
    EXPECT_EQ(shot.targetUnitID, (uint64_t{1} << 63) + 1);
    EXPECT_EQ(DecodeHex<TBuilding>("40 FF FF FF FF FF FF FF FF FF 01").param1, -1);
    EXPECT_EQ(DecodeHex<TAchievement>("10 FF FF FF FF FF FF FF FF FF 01").state, -1);
    EXPECT_EQ(DecodeHex<TPlayerPublic>("10 80 80 80 80 08").nameColor, 0x80000000u);
    EXPECT_EQ(DecodeHex<TChat>("10 04").type, TChat::Type::Room);
    UnitMove move = DecodeHex<UnitMove>("08 09 1D 00 00 C0 3F 50 01");
    EXPECT_EQ(move.unitID, 9);
    // 1.5 is exact in binary, so comparing with == is sound here.
    EXPECT_EQ(move.posX, 1.5f);
    EXPECT_TRUE(move.fixPosition);
    EXPECT_EQ(DecodeHex<TField>("98 01 02").channelID, 2);
    EXPECT_FALSE(DecodeHex<LoginResult>("").didSignup);
    // A record that never arrives stays a null pointer, which differs from one that arrives empty;
    // readers of the member must check for null.
    EXPECT_EQ(DecodeHex<FieldUpdated>("").field, nullptr);
    EXPECT_EQ(DecodeHex<RoomUpdated>("").room, nullptr);

    TPlayer player = DecodeHex<TPlayer>("08 03");
    EXPECT_EQ(player.public_, nullptr);
    // Each length counts all that is nested below it: the inner card 10 05 is 2 bytes, its wrapper
    // 4 and the next one 6.
    TItem nested = DecodeHex<TItem>("52 06 52 04 52 02 10 05");
    // The size checks are ASSERTs because the following lines index the lists, and a missing card
    // would otherwise be read out of bounds.
    ASSERT_EQ(nested.cards.size(), 1u);
    ASSERT_EQ(nested.cards[0].cards.size(), 1u);
    ASSERT_EQ(nested.cards[0].cards[0].cards.size(), 1u);
    EXPECT_EQ(nested.cards[0].cards[0].cards[0].dataID, 5);
}

}  // namespace
