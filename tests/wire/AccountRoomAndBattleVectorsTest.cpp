// Byte vectors of the account, system, room, card and battle families, and how
// their received bodies read: repeated records merge, lists append in arrival
// order and undeclared fields are written back after the declared ones.
#include "WireTestSupport.h"

#include <limits>
#include <memory>

using namespace wire_test;

namespace {

// A field equal to its default takes no bytes, so an empty nickname encodes like an untouched
// message. Otherwise a header comes first, the field number times eight plus the wire type: 0A is
// field 1, length-delimited. Varints put the low seven bits first, so port 8000, which is 62 * 128
// + 64, becomes C0 3E. A player pointer that is set but holds only defaults still writes 1A 00,
// which keeps it apart from a null one.
TEST(FamilyVectors, AccountMessages) {
    CheckAll({
        Fresh<RecommendName>("name suggestion request", ""),
        Fresh<TutorialSkip>("tutorial skip", ""),
        Vector<SetName>("empty nickname", [](SetName& v) { v.name = ""; }, ""),
        Vector<SetName>("nickname abc", [](SetName& v) { v.name = "abc"; }, "0A 03 61 62 63"),
        Vector<ShowEventAttendance>("attendance day 5", [](ShowEventAttendance& v) { v.dayContinued = 5; }, "08 05"),
        Vector<TEventRecommend>("recommendation done three times",
                                [](TEventRecommend& v) {
                                    // Both values sit in fields 1 and 2 as varints, and true is
                                    // sent as 1, hence 08 01 followed by 10 03.
                                    v.done = true;
                                    v.count = 3;
                                },
                                "08 01 10 03"),
        Fresh<TEventRecommend>("recommendation at its defaults", ""),
        Vector<TEdge>("edge record", [](TEdge& v) { v.host = "h"; v.port = 8000; }, "12 01 68 18 C0 3E"),
        Vector<Signup::Result>("sign-up reply with an empty player",
                               [](Signup::Result& v) { v.player = std::make_unique<TPlayer>(); }, "1A 00"),
        Vector<PlayerUpdated>("player update",
                              [](PlayerUpdated& v) {
                                  // The pointer has to be filled before the id can be set. In the
                                  // bytes, 0A opens field 1, 02 is the length of the inner record
                                  // and 08 04 is the id inside it.
                                  v.player = std::make_unique<TPlayer>();
                                  v.player->id = 4;
                              },
                              "0A 02 08 04"),
    });
}

// Defaults are compared by value, so a timer end of -0.0 equals 0.0 and is left out. A negative
// integer is sign-extended to 64 bits before it is written, which makes -1 a varint of ten bytes.
// Script data is optional: present but empty gives 12 00, absent gives nothing, and the two must
// not collapse into one.
TEST(FamilyVectors, SystemNotices) {
    CheckAll({
        Fresh<PauseGame>("go on", ""),
        Vector<PauseGame>("hold the match", [](PauseGame& v) { v.pause = true; }, "08 01"),
        Vector<TrackScene>("scene without a name", [](TrackScene& v) { v.name = ""; }, ""),
        Vector<UpdatePushToken>("device system only", [](UpdatePushToken& v) { v.deviceOS = "android"; },
                                "12 07 61 6E 64 72 6F 69 64"),
        Vector<ShowCenterToast>("toast",
                                [](ShowCenterToast& v) {
                                    // The three values take fields 1 to 3 in ascending order; the
                                    // text carries its length 01 before the byte 74, and 50 is 32
                                    // in hex.
                                    v.iconID = 2;
                                    v.text = "t";
                                    v.addClanMoney = 50;
                                },
                                "08 02 12 01 74 18 32"),
        Vector<TimerUpdated>("timer", [](TimerUpdated& v) { v.timer = 1.5f; }, "0D 00 00 C0 3F"),
        Vector<TimerUpdated>("timer end at negative zero", [](TimerUpdated& v) { v.timerUntilAt = -0.0; }, ""),
        Vector<VariableUpdated>("negative 64-bit value", [](VariableUpdated& v) { v.value = -1; },
                                "10 FF FF FF FF FF FF FF FF FF 01"),
        Fresh<TArgument>("integer argument of zero", ""),
        Vector<TArgument>("vector argument",
                          [](TArgument& v) {
                              // Setting x alone does not set the kind, so both are assigned.
                              // Vector3 goes out as 3, and header 2D is field 5 with wire type 5,
                              // four little-endian bytes: 1.0f is 3F800000, sent as 00 00 80 3F.
                              v.type = ArgumentType::Vector3;
                              v.vector3_x = 1.0f;
                          },
                          "08 03 2D 00 00 80 3F"),
        Vector<TArgument>("quaternion w is field 11", [](TArgument& v) { v.quaternion_w = 2.0f; }, "5D 00 00 00 40"),
        Vector<TScript>("script with empty data", [](TScript& v) { v.data.emplace(); }, "12 00"),
        Fresh<TScript>("script without data", ""),
        Fresh<UnitComponentMessage>("component message without arguments", ""),
    });
}

// The speed ratio starts at 1.0, not zero, so 1.0 is the value left out while 0.0 has to be
// written; dropping it would make the receiver read 1.0. NaN differs from every default and is
// written too. The weapon mask is unsigned: 0x80000000 takes the five bytes 80 80 80 80 08, where
// sign extension would have made ten.
TEST(FamilyVectors, RoomNotices) {
    CheckAll({
        Fresh<StartGame>("start", ""),
        Fresh<RespawnNow>("respawn", ""),
        Fresh<StartMatching>("matching at speed 1.0", ""),
        Fresh<TRoomConfig>("room options at their defaults", ""),
        Vector<StartMatching>("matching mode 1 at speed 2.0",
                              [](StartMatching& v) {
                                  // Mode 1 gives 08 01. The ratio is field 4 as a four-byte float,
                                  // header 25, and 2.0f is 40000000 with its low byte first.
                                  v.mode = 1;
                                  v.speedRatio = 2.0f;
                              },
                              "08 01 25 00 00 00 40"),
        Vector<StartMatching>("matching at speed 0.0", [](StartMatching& v) { v.speedRatio = 0.0f; },
                              "25 00 00 00 00"),
        Vector<StartMatching>("matching at speed NaN",
                              [](StartMatching& v) { v.speedRatio = std::numeric_limits<float>::quiet_NaN(); },
                              "25 00 00 C0 7F"),
        Vector<TRoomConfig>("team mode for four",
                            [](TRoomConfig& v) {
                                // The options lie apart in the numbering: team mode is field 2
                                // (header 10) and the player limit is field 11 (header 58, since
                                // 11 * 8 is 88).
                                v.teamMode = true;
                                v.maxPlayers = 4;
                            },
                            "10 01 58 04"),
        Vector<TRoomConfig>("allowed weapons with the top bit", [](TRoomConfig& v) { v.allowWeapons = 0x80000000u; },
                            "60 80 80 80 80 08"),
        Vector<ShowSelectBoss>("boss 300", [](ShowSelectBoss& v) { v.unitID = 300; }, "08 AC 02"),
        Vector<PlayerLeft>("player -1 left", [](PlayerLeft& v) { v.playerID = -1; },
                           "08 FF FF FF FF FF FF FF FF FF 01"),
        Fresh<PlayerLeft>("player 0 left", ""),
        Vector<PlayerEndGame>("end game",
                              [](PlayerEndGame& v) {
                                  // Player and state are plain varints in fields 1 and 2.
                                  v.playerID = 2;
                                  v.state = 3;
                              },
                              "08 02 10 03"),
        Vector<RoomPlayerScoreUpdated>("score", [](RoomPlayerScoreUpdated& v) { v.score = 9; }, "10 09"),
        Vector<PlayerJoined>("empty player joined", [](PlayerJoined& v) { v.player = std::make_unique<TPlayer>(); },
                             "0A 00"),
    });
}

// The source index of a board move defaults to -1, so slot 0 must appear as 08 00 and only -1 is
// dropped; -2 is written in full as ten bytes. List elements are written even when they hold
// nothing but defaults, since three cards must arrive as three: 0A 00 for each. Card 1001 is 7 *
// 128 + 105, which gives E9 07.
TEST(FamilyVectors, CardsDecksAndBuildings) {
    CheckAll({
        Fresh<RoomPlayerDeckUpdated>("board move at its defaults", ""),
        Vector<RoomPlayerDeckUpdated>("card moved from slot 2 to 5",
                                      [](RoomPlayerDeckUpdated& v) {
                                          // The card pointer stays null and adds no bytes, so the
                                          // player id in field 4 (header 20) follows the target
                                          // index directly.
                                          v.sourceIndex = 2;
                                          v.targetIndex = 5;
                                          v.playerID = 7;
                                      },
                                      "08 02 10 05 20 07"),
        Vector<RoomPlayerDeckUpdated>("card moved from slot 0", [](RoomPlayerDeckUpdated& v) { v.sourceIndex = 0; },
                                      "08 00"),
        Vector<RoomPlayerDeckUpdated>("other negative source", [](RoomPlayerDeckUpdated& v) { v.sourceIndex = -2; },
                                      "08 FE FF FF FF FF FF FF FF FF 01"),
        Vector<SetDeckCard>("card into deck slot 0", [](SetDeckCard& v) { v.cardDataID = 1001; }, "18 E9 07"),
        Vector<PutBuilding>("building at its defaults",
                            [](PutBuilding& v) { v.building = std::make_unique<TBuilding>(); }, "0A 00"),
        Vector<SetSingleDeck>("three default cards", [](SetSingleDeck& v) { v.items.resize(3); },
                              "0A 00 0A 00 0A 00"),
        Fresh<UpgradeCard::Result>("upgraded", ""),
        Vector<UpgradeCard>("upgrade card 1001", [](UpgradeCard& v) { v.itemDataID = 1001; }, "08 E9 07"),
        Vector<PutBuilding::Result>("building id", [](PutBuilding::Result& v) { v.buildingID = 3; }, "18 03"),
    });
}

// A false flag is dropped, so a vanished unit differs from a dead one only by the missing 10 01.
// Unit ids use the whole unsigned 64-bit range: 2^63 + 1 needs ten bytes, the first holding the
// lowest bit and the last holding bit 63. Map data that is present but empty writes 2A 00, and a
// mass of -0.0f counts as the default.
TEST(FamilyVectors, BattleUnitMessages) {
    CheckAll({
        Fresh<UnitShotSkill>("hero skill as the client sends it", ""),
        Fresh<UseSpawnCard>("spawn card 0", ""),
        Vector<UseSpawnCard>("spawn card 3", [](UseSpawnCard& v) { v.idx = 3; }, "08 03"),
        Vector<UnitLeft>("unit 5 died",
                         [](UnitLeft& v) {
                             // Unit id and death flag take fields 1 and 2, giving 08 05 and 10 01.
                             v.unitID = 5;
                             v.dead = true;
                         },
                         "08 05 10 01"),
        Vector<UnitLeft>("unit 5 vanished", [](UnitLeft& v) { v.unitID = 5; }, "08 05"),
        Vector<WelcomeField>("empty map data", [](WelcomeField& v) { v.mapData.emplace(); }, "2A 00"),
        Fresh<WelcomeField>("no map data", ""),
        Vector<UnitAttacked>("critical hit of 300",
                             [](UnitAttacked& v) {
                                 // The flag is field 5 and the damage field 8, so 28 01 precedes
                                 // 40 AC 02 whatever the order of assignment; 300 is 2 * 128 + 44.
                                 v.critical = true;
                                 v.damage = 300;
                             },
                             "28 01 40 AC 02"),
        Vector<UnitShotSkill>("caster past the int64 range",
                              [](UnitShotSkill& v) { v.unitID = (uint64_t{1} << 63) + 1; },
                              "08 81 80 80 80 80 80 80 80 80 01"),
        Vector<UnitSturned>("stun", [](UnitSturned& v) { v.time = 0.5f; }, "15 00 00 00 3F"),
        Vector<UnitTouched>("touch with z last",
                            [](UnitTouched& v) {
                                // The click flag in field 4 goes before z in field 7, whose header
                                // 3D is 7 * 8 + 5.
                                v.click = true;
                                v.posZ = 1.0f;
                            },
                            "20 01 3D 00 00 80 3F"),
        Vector<UnitTouchedResult>("touch refused", [](UnitTouchedResult& v) { v.status = -1; },
                                  "08 FF FF FF FF FF FF FF FF FF 01"),
        Fresh<ResetPosition>("reset", ""),
        Vector<TUnitBase>("mass at negative zero", [](TUnitBase& v) { v.mass = -0.0f; }, ""),
        Vector<TUnitBase>("mass", [](TUnitBase& v) { v.mass = 1.0f; }, "0D 00 00 80 3F"),
        Vector<UnitKnockbacked>("knock-back distance is field 5", [](UnitKnockbacked& v) { v.distance = 2.0f; },
                                "2D 00 00 00 40"),
    });
}

// The initial level of a skill defaults to 1, so level 0 is the one that needs bytes (18 00). Two
// default skills still write two empty records, while a null skill or quick slot writes nothing.
TEST(FamilyVectors, SkillsAndInMatchGains) {
    CheckAll({
        Fresh<TSkill>("skill at its defaults", ""),
        Vector<TSkill>("initial level 0", [](TSkill& v) { v.initLevel = 0; }, "18 00"),
        Vector<TSkill>("initial level 1 is left out",
                       [](TSkill& v) {
                           // The initial level is left at its constructor value 1, so the body
                           // ends after fields 1 and 2.
                           v.dataID = 7;
                           v.level = 2;
                       },
                       "08 07 10 02"),
        Vector<SkillsUpdated>("two new skills", [](SkillsUpdated& v) { v.skills.resize(2); }, "0A 00 0A 00"),
        Fresh<SkillUpdated>("no skill", ""),
        Vector<SetQuickSlot>("empty quick slot",
                             [](SetQuickSlot& v) { v.quickSlot = std::make_unique<TQuickSlot>(); }, "12 00"),
        Fresh<SetQuickSlot>("no quick slot", ""),
        Vector<RoomPlayerCardPointUpdated>("amounts zero", [](RoomPlayerCardPointUpdated& v) { v.playerID = 42; },
                                           "20 2A"),
        Vector<PlayerGotCardSPMP>("points over slot 0",
                                  [](PlayerGotCardSPMP& v) {
                                      // The slot stays at 0 and is left out, so the bytes go from
                                      // deck 2 (08 02) straight to the 5 points in field 3 (18
                                      // 05).
                                      v.deckID = 2;
                                      v.sp = 5;
                                  },
                                  "08 02 18 05"),
        Fresh<PlayerGotRewardItem>("no rewards", ""),
        Vector<PlayerGotUnitSPMP>("MP over a unit", [](PlayerGotUnitSPMP& v) { v.mp = 3; }, "18 03"),
    });
}

// Each row gives the received bytes, then the bytes expected when the decoded message is written
// again. Two player records of 2 and 4 bytes become one of 6, because a single record field merges
// its repeats. Lists append instead, even with other fields between their elements. Byte strings
// join: 01, an empty piece and 02 give 01 02, so the empty piece does not clear what came before.
TEST(ReceivedBodies, AccountRoomAndBattle) {
    CheckAll({
        Rewritten<RecommendName>("fields of a body without fields are kept", "08 01 12 01 61", "08 01 12 01 61"),
        Rewritten<ResetPosition>("reset keeps its fields", "10 02", "10 02"),
        Rewritten<PlayerUpdated>("second player merges into the first", "0A 02 08 05 0A 04 12 02 18 03",
                                 "0A 06 08 05 12 02 18 03"),
        Rewritten<RoomPlayerUpdated>("second room player merges into the first", "0A 02 08 05 0A 04 12 02 20 01",
                                     "0A 06 08 05 12 02 20 01"),
        Rewritten<UnitUpdated>("second unit merges into the first", "0A 02 08 05 0A 02 50 07", "0A 04 08 05 50 07"),
        Rewritten<TRoomConfig>("undeclared field 5 after field 14", "28 07 70 01", "70 01 28 07"),
        Rewritten<UnitAttacked>("undeclared field 4 after field 10", "20 09 50 01", "50 01 20 09"),
        Rewritten<SendCenterLabel>("kept field after the text", "18 05 0A 01 61", "0A 01 61 18 05"),
        Rewritten<WelcomeField>("map data arriving twice joins", "2A 01 AA 2A 02 BB CC", "2A 03 AA BB CC"),
        Rewritten<TScript>("script data arriving twice joins", "12 01 01 12 00 12 01 02", "12 02 01 02"),
        Rewritten<UnitComponentMessage>("arguments apart from each other append",
                                        "2A 00 08 01 2A 02 10 01 20 02 2A 00",
                                        "08 01 20 02 2A 00 2A 02 10 01 2A 00"),
        Rewritten<SkillsUpdated>("skills one after another append", "0A 02 08 01 0A 02 08 02",
                                 "0A 02 08 01 0A 02 08 02"),
    });
}

// The writer leaves out fields at their defaults, so the reader must start from the same values or
// a round trip would change them: -1 for the source index, 1.0 for the speed ratio, 1 for the
// initial level.
TEST(ReceivedBodies, MissingFieldsReadAsTheConstructorDefaults) {
    RoomPlayerDeckUpdated move = DecodeHex<RoomPlayerDeckUpdated>("");
    EXPECT_EQ(move.sourceIndex, -1);
    EXPECT_EQ(move.targetIndex, 0);
    EXPECT_EQ(move.card, nullptr);
    EXPECT_EQ(move.playerID, 0);
    // This body holds only field 2, so receiving one field must not disturb the default of
    // another.
    EXPECT_EQ(DecodeHex<RoomPlayerDeckUpdated>("10 03").sourceIndex, -1);
    EXPECT_EQ(DecodeHex<StartMatching>("08 01").speedRatio, 1.0f);
    EXPECT_EQ(DecodeHex<TSkill>("").initLevel, 1);
    // Empty records in a list still create elements, and each starts from its own constructor
    // defaults rather than from zeros.
    SkillsUpdated skills = DecodeHex<SkillsUpdated>("0A 00 0A 00");
    // ASSERT ends the test on a wrong size, so the indexing below cannot run past the list.
    ASSERT_EQ(skills.skills.size(), 2u);
    EXPECT_EQ(skills.skills[0].initLevel, 1);
    EXPECT_EQ(skills.skills[1].initLevel, 1);
    EXPECT_EQ(DecodeHex<SkillUpdated>("").skill, nullptr);
    EXPECT_EQ(DecodeHex<TArgument>("").type, ArgumentType::Integer);
    EXPECT_EQ(DecodeHex<RoomUpdated>("").room, nullptr);

    // Only the status is present; the text then reads as empty and the player as null, not as an
    // empty player.
    SetName::Result named = DecodeHex<SetName::Result>("08 01");
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(named.message, "");
    EXPECT_EQ(named.player, nullptr);
}

// These bodies mirror encodings from the vectors above, at values where narrowing, sign handling
// or a default could spoil the result.
TEST(ReceivedBodies, ValuesReadBackUnchanged) {
    EXPECT_EQ(DecodeHex<ShowSelectBoss>("08 AC 02").unitID, 300u);
    EXPECT_EQ(DecodeHex<TRoomConfig>("60 80 80 80 80 08").allowWeapons, 0x80000000u);
    EXPECT_EQ(DecodeHex<PlayerLeft>("08 FF FF FF FF FF FF FF FF FF 01").playerID, -1);
    // An explicit zero has to replace the default of 1, and likewise the source index default of
    // -1 in the next check.
    EXPECT_EQ(DecodeHex<TSkill>("18 00").initLevel, 0);
    EXPECT_EQ(DecodeHex<RoomPlayerDeckUpdated>("08 00").sourceIndex, 0);
    EXPECT_EQ(DecodeHex<TArgument>("08 04").type, ArgumentType::Quaternion);
    // A value above the signed 64-bit range must come back unsigned and whole, including bit 63
    // from the tenth byte.
    EXPECT_EQ(DecodeHex<UnitShotSkill>("08 81 80 80 80 80 80 80 80 80 01").unitID, (uint64_t{1} << 63) + 1);
    WelcomeField welcome = DecodeHex<WelcomeField>("2A 00");
    // Zero-length data must read as present and empty. The ASSERT stops the test before an unset
    // optional would be dereferenced.
    ASSERT_TRUE(welcome.mapData);
    EXPECT_TRUE(welcome.mapData->empty());
    TScript script = DecodeHex<TScript>("12 00");
    ASSERT_TRUE(script.data);
    EXPECT_TRUE(script.data->empty());
}

}  // namespace
