// Byte vectors of the chat, friend, clan, party and map-room families, and how
// their received bodies read.
#include "WireTestSupport.h"

#include <memory>

using namespace wire_test;

namespace {

// A TPlayer holding only its id, as a list element or record field body.
TPlayer PlayerWithId(int64_t id) {
    // The other members keep their defaults and write nothing, so the body is just 08 and the id:
    // 08 03 for player 3.
    TPlayer player;
    player.id = id;
    return player;
}

// The join, leave and list results write their status even at 0, so a successful reply is 08 00
// and not empty; the requests leave defaults out. The leave flags are separate fields 1 to 3, and
// each is sent by itself. In the list reply the fresh chat has an eight-byte body, because TChat
// also writes four of its fields at their defaults: 12 08, then 08 00 10 00 18 00 28 00. The text
// colour is unsigned, so the top bit takes five bytes and not ten.
TEST(FamilyVectors, ChatMessages) {
    CheckAll({
        Fresh<JoinChat::Result>("join result writes its status", "08 00"),
        Fresh<JoinChat>("join without an id", ""),
        Vector<JoinChat>("join a room's chat", [](JoinChat& v) { v.roomID = 9; }, "28 09"),
        Fresh<ClanChatWrite>("clan line without a message", ""),
        Fresh<LeaveChat>("leave nothing", ""),
        Vector<LeaveChat>("leave every community chat", [](LeaveChat& v) { v.leaveChats = true; }, "08 01"),
        Vector<LeaveChat>("leave the edge chat", [](LeaveChat& v) { v.leaveEdgeServerChat = true; }, "10 01"),
        Vector<LeaveChat>("leave the room chat", [](LeaveChat& v) { v.leaveRoomChat = true; }, "18 01"),
        Fresh<LeaveChat::Result>("leave result writes its status", "08 00"),
        Vector<LeaveChat::Result>("leave failed", [](LeaveChat::Result& v) { v.status = -3; },
                                  "08 FD FF FF FF FF FF FF FF FF 01"),
        Fresh<ListChat>("list request", ""),
        Fresh<ListChat::Result>("list result writes its status", "08 00"),
        Vector<ListChat::Result>("list of one fresh chat", [](ListChat::Result& v) { v.chats.emplace_back(); },
                                 "08 00 12 08 08 00 10 00 18 00 28 00"),
        Vector<Say>("emoticon 3", [](Say& v) { v.text = "/e 3"; }, "22 04 2F 65 20 33"),
        Vector<Say>("colour with the top bit", [](Say& v) { v.color = 0x80000000u; }, "28 80 80 80 80 08"),
    });
}

// Unlike the chat replies, the results here leave out a status of 0, so success is an empty body
// and only a failure such as -3 is written, in ten bytes. Removing player 0 is likewise empty and
// cannot be told apart from a request whose id was never set.
TEST(FamilyVectors, FriendMessages) {
    CheckAll({
        Fresh<GetFriends>("friend list request", ""),
        Vector<AddFriend>("add by id only",
                          [](AddFriend& v) {
                              // An empty name is left out like one that was never set, so only the
                              // id reaches the other side.
                              v.name = "";
                              v.playerID = 5;
                          },
                          "10 05"),
        Vector<GetFriends::Result>("following allowed", [](GetFriends::Result& v) { v.allowFollowing = true; },
                                   "28 01"),
        Vector<GetFriends::Result>("two friends",
                                   [](GetFriends::Result& v) {
                                       // Each friend is a field of its own, 1A 02 and then the
                                       // player body; the list has no count in front.
                                       v.friends.push_back(PlayerWithId(1));
                                       v.friends.push_back(PlayerWithId(2));
                                   },
                                   "1A 02 08 01 1A 02 08 02"),
        Vector<GetFriends::Result>("every list in field order",
                                   [](GetFriends::Result& v) {
                                       // The lists are filled in reverse on purpose of the check:
                                       // the output must follow the field numbers 3, 4, 8 and 9,
                                       // not the order of assignment.
                                       v.recommends.push_back(PlayerWithId(4));
                                       v.followings.push_back(PlayerWithId(3));
                                       v.followers.push_back(PlayerWithId(2));
                                       v.friends.push_back(PlayerWithId(1));
                                   },
                                   "1A 02 08 01 22 02 08 02 42 02 08 03 4A 02 08 04"),
        Vector<InviteFriend>("invitation without a room id",
                             [](InviteFriend& v) {
                                 // The room id stays unset and is skipped, which leaves fields 1,
                                 // 3 and 6: 08 03, 18 02 and 32 01 73.
                                 v.playerID = 3;
                                 v.serverID = 2;
                                 v.roomSecret = "s";
                             },
                             "08 03 18 02 32 01 73"),
        Vector<RemoveFriend>("remove player 5", [](RemoveFriend& v) { v.playerID = 5; }, "08 05"),
        Fresh<RemoveFriend>("remove player 0", ""),
        Vector<SearchPlayer>("search without a keyword", [](SearchPlayer& v) { v.keyword = ""; }, ""),
        Fresh<AddFriend::Result>("added", ""),
        Fresh<FollowFriend::Result>("followed", ""),
        Fresh<InviteFriend::Result>("invited", ""),
        Fresh<AllowInviteFriend::Result>("invitation accepted", ""),
        Fresh<MessageFriend::Result>("message sent", ""),
        Fresh<RemoveFriend::Result>("removed", ""),
        Vector<RemoveFriend::Result>("invited while offline counts as a failure",
                                     [](RemoveFriend::Result& v) { v.status = -3; },
                                     "08 FD FF FF FF FF FF FF FF FF 01"),
        Vector<MessageFriend>("message", [](MessageFriend& v) { v.text = "hi"; }, "12 02 68 69"),
    });
}

// A clan's minimum level starts at 1, so level 0 has to be written: B8 01 00 in TClan, where it is
// field 23, and 68 00 in TClanStub, where it is field 13. If 0 were skipped as usual, the reader
// would fall back to 1. List elements are written even when they have no content, so two default
// card requests give 4A 00 twice. Negative values such as status -36 and ranking -1 take ten
// bytes.
TEST(FamilyVectors, ClanRecordsAndQueries) {
    CheckAll({
        Fresh<TClan>("clan at its defaults", ""),
        Fresh<TClanStub>("clan row at its defaults", ""),
        Fresh<TClanCardRequest>("card request at its defaults", ""),
        Fresh<GetClan>("own clan", ""),
        Fresh<GetClan::Result>("clan reply at its defaults", ""),
        Fresh<GetMyClans>("my clans", ""),
        Fresh<GetMyClans::Result>("my clans reply", ""),
        Vector<TClan>("clan minimum level 0", [](TClan& v) { v.minLevel = 0; }, "B8 01 00"),
        Vector<TClan>("clan minimum level 5", [](TClan& v) { v.minLevel = 5; }, "B8 01 05"),
        Vector<TClanStub>("clan row minimum level 0", [](TClanStub& v) { v.minLevel = 0; }, "68 00"),
        Vector<GetClan>("clan 7", [](GetClan& v) { v.clanID = 7; }, "08 07"),
        Vector<TClan>("unranked clan", [](TClan& v) { v.ranking = -1; }, "28 FF FF FF FF FF FF FF FF FF 01"),
        Vector<GetClan::Result>("join request pending", [](GetClan::Result& v) { v.hasJoinRequest = true; }, "38 01"),
        Vector<GetClan::Result>("two card requests", [](GetClan::Result& v) { v.cardRequests.resize(2); },
                                "4A 00 4A 00"),
        Vector<TClan>("member that encodes to nothing", [](TClan& v) { v.players.emplace_back(); }, "42 00"),
        Vector<TClan>("fields around the gaps",
                      [](TClan& v) {
                          // These are fields 12, 14 and 28. The last tag needs two bytes, 28 * 8 =
                          // 224, written as E0 01.
                          v.createdAt = 1;
                          v.notice = "n";
                          v.todayAttendance = 2;
                      },
                      "60 01 72 01 6E E0 01 02"),
        Vector<SearchClans::Result>("no clan found", [](SearchClans::Result& v) { v.status = -36; },
                                    "08 DC FF FF FF FF FF FF FF FF 01"),
        Vector<SearchClans::Result>("own clan row after the list",
                                    [](SearchClans::Result& v) {
                                        // The own clan is set first but is field 4, so it follows
                                        // the clan list in field 3. It holds only defaults and
                                        // still gives 22 00, which tells the reader that it
                                        // exists.
                                        v.myClan = std::make_unique<TClanStub>();
                                        v.clans.emplace_back().id = 1;
                                    },
                                    "1A 02 08 01 22 00"),
        Vector<SearchClans>("level and language filter",
                            [](SearchClans& v) {
                                // The level is field 7 and the language field 8; the search fields
                                // before them are unset and add nothing.
                                v.minJoinLevel = 3;
                                v.language = "en";
                            },
                            "38 03 42 02 65 6E"),
    });
}

// Creating and editing a clan share the level rule of the clan record: 1 is the default and is
// left out, while 0 is sent as 30 00. Several requests carry no content at all, and the refusal of
// a card is one of them, since a reply of false is the default. Numbers above 127 spread over two
// bytes with the low seven bits first: clan 300 is 2 * 128 + 44, which gives AC 02.
TEST(FamilyVectors, ClanRequests) {
    CheckAll({
        Fresh<ClanAttendance>("attendance", ""),
        Fresh<DestroyClan>("disband", ""),
        Fresh<GiveClan>("hand over", ""),
        Fresh<LeaveClan>("leave", ""),
        Fresh<ClanAcceptCard>("refuse the card", ""),
        Vector<ClanAcceptCard>("take the card", [](ClanAcceptCard& v) { v.reply = true; }, "08 01"),
        Fresh<CreateClan>("new clan from level 1", ""),
        Vector<CreateClan>("new clan from level 5", [](CreateClan& v) { v.minLevel = 5; }, "30 05"),
        Vector<CreateClan>("new clan from level 0", [](CreateClan& v) { v.minLevel = 0; }, "30 00"),
        Fresh<EditClan>("edit at level 1", ""),
        Vector<EditClan>("edit to level 5", [](EditClan& v) { v.minLevel = 5; }, "30 05"),
        Vector<EditClan>("edit to level 0", [](EditClan& v) { v.minLevel = 0; }, "30 00"),
        Vector<CreateClan>("every field",
                           [](CreateClan& v) {
                               // The field numbers are 1, 3, 4, 6 and 7. Level 3 differs from the
                               // default of 1 and is therefore present as 30 03.
                               v.name = "a";
                               v.clanLogoID = 2;
                               v.desc = "d";
                               v.minLevel = 3;
                               v.language = "l";
                           },
                           "0A 01 61 18 02 22 01 64 30 03 3A 01 6C"),
        Vector<ChangeClanNotice>("empty notice", [](ChangeClanNotice& v) { v.text = ""; }, ""),
        Vector<JoinClan>("join clan 300", [](JoinClan& v) { v.id = 300; }, "08 AC 02"),
        Fresh<JoinClan::Result>("joined", ""),
        Vector<JoinClan::Result>("join failed", [](JoinClan::Result& v) { v.status = -36; },
                                 "08 DC FF FF FF FF FF FF FF FF 01"),
        Vector<SetClanRole>("make master",
                            [](SetClanRole& v) {
                                // 1000 = 7 * 128 + 104, so the role is written as E8 07.
                                v.playerID = 9;
                                v.role = 1000;
                            },
                            "08 09 10 E8 07"),
        Vector<SetClanRole>("make sub-master",
                            [](SetClanRole& v) {
                                // 800 = 6 * 128 + 32, so the role is written as A0 06. Roles
                                // travel as plain numbers here, not as an enumeration.
                                v.playerID = 9;
                                v.role = 800;
                            },
                            "08 09 10 A0 06"),
        Vector<KickClanPlayer>("kick player 9", [](KickClanPlayer& v) { v.playerID = 9; }, "08 09"),
        Vector<ClanSay>("colour with the top bit", [](ClanSay& v) { v.color = 0x80000000u; }, "18 80 80 80 80 08"),
        Vector<ClanSendCard>("send two cards",
                             [](ClanSendCard& v) {
                                 // All three values differ from 0, so fields 1 to 3 appear one
                                 // after the other; 1001 takes the two bytes E9 07.
                                 v.playerID = 4;
                                 v.itemDataID = 1001;
                                 v.itemCount = 2;
                             },
                             "08 04 10 E9 07 18 02"),
        Vector<TClanFeature>("enabled feature", [](TClanFeature& v) { v.enabled = true; }, "28 01"),
    });
}

// A party's minimum level starts at 0 and not at 1 as in the clan records, so here level 1 is the
// value that gets written, as 18 01. Slot 0 is the default as well and gives an empty message.
// Records that are set but hold only defaults still appear with length 0, in lists and as single
// fields: two parties give 1A 00 1A 00, and an empty room in an update gives 0A 00.
TEST(FamilyVectors, PartiesAndMapRooms) {
    CheckAll({
        Fresh<TParty>("party at its defaults", ""),
        Fresh<CreateParty>("create", ""),
        Fresh<JoinParty>("join", ""),
        Fresh<CreateParty::Result>("created", ""),
        Fresh<JoinParty::Result>("joined", ""),
        Vector<CreateParty>("edit a new party",
                            [](CreateParty& v) {
                                // The party is present but empty, so it adds 12 00 behind the edit
                                // flag; a null party would add nothing.
                                v.edit = true;
                                v.party = std::make_unique<TParty>();
                            },
                            "08 01 12 00"),
        Vector<TParty>("party minimum level 1", [](TParty& v) { v.minLevel = 1; }, "18 01"),
        Fresh<LeaveParty>("leave party", ""),
        Fresh<StartUseMapRoom>("start map room", ""),
        Fresh<KickedFromUseMapRoom>("kicked", ""),
        Fresh<MoveSlotUseMapRoom>("slot 0", ""),
        Vector<MoveSlotUseMapRoom>("slot 2", [](MoveSlotUseMapRoom& v) { v.slot = 2; }, "08 02"),
        Vector<JoinUseMapRoom::Result>("no room, own id 42", [](JoinUseMapRoom::Result& v) { v.myPlayerID = 42; },
                                       "20 2A"),
        Vector<TUseMapRoom>("players between fields 7 and 9",
                            [](TUseMapRoom& v) {
                                // The members are set in another order than they are written: the
                                // player limit is field 7, the players are field 8 and the game id
                                // is field 9.
                                v.gameUniqueID = "g";
                                v.players.push_back(PlayerWithId(1));
                                v.players.push_back(PlayerWithId(2));
                                v.maxPlayerCount = 4;
                            },
                            "38 04 42 02 08 01 42 02 08 02 4A 01 67"),
        Vector<UseMapRoomUpdated>("empty room is written",
                                  [](UseMapRoomUpdated& v) { v.room = std::make_unique<TUseMapRoom>(); }, "0A 00"),
        Vector<SearchParty::Result>("two parties", [](SearchParty::Result& v) { v.party.resize(2); }, "1A 00 1A 00"),
        Vector<PartyUpdated>("party update", [](PartyUpdated& v) { v.party = std::make_unique<TParty>(); }, "0A 00"),
        Vector<JoinUseMapRoom>("join with a player",
                               [](JoinUseMapRoom& v) {
                                   // The name is field 2 and the player field 3, whose two-byte
                                   // body holds only the id.
                                   v.snsName = "n";
                                   v.player = std::make_unique<TPlayer>(PlayerWithId(3));
                               },
                               "12 01 6E 1A 02 08 03"),
    });
}

// Each row gives received bytes and the bytes they become when decoded and written again. List
// elements append even when other fields stand between them. A single record that arrives twice is
// merged: chat bodies 08 07 and 30 05 become one chat, which then also shows the fields it always
// writes. Fields a class does not declare are kept and follow the declared ones in order of
// arrival, not sorted: for TClan, field 28 comes first and then 13, 26, 15, 16 and 22. Messages
// that declare no fields keep their whole body this way.
TEST(ReceivedBodies, Social) {
    CheckAll({
        Rewritten<JoinChat::Result>(
            "messages apart from each other append",
            "1A 06 08 01 10 00 28 00 30 02 1A 06 08 02 10 00 28 00 1A 06 08 03 10 00 28 00",
            "08 00 1A 06 08 01 10 00 28 00 1A 06 08 02 10 00 28 00 1A 06 08 03 10 00 28 00 30 02"),
        Rewritten<JoinChat::Result>("second chat merges into the first", "22 02 08 07 22 02 30 05",
                                    "08 00 22 0A 08 07 10 00 18 00 28 00 30 05"),
        Rewritten<ListChat::Result>("chats in two runs",
                                    "12 08 08 01 10 00 18 00 28 00 08 05 12 08 08 02 10 00 18 00 28 00",
                                    "08 05 12 08 08 01 10 00 18 00 28 00 12 08 08 02 10 00 18 00 28 00"),
        Rewritten<Say>("undeclared field 12 after field 9", "60 01 22 01 61 48 02", "22 01 61 48 02 60 01"),
        Rewritten<GetFriends>("friend list request keeps its fields", "08 01", "08 01"),
        Rewritten<GetFriends::Result>("a follower between two friends", "1A 02 08 01 22 02 08 09 1A 02 08 02",
                                      "1A 02 08 01 1A 02 08 02 22 02 08 09"),
        Rewritten<SearchPlayer::Result>("players around the message", "1A 02 08 01 12 01 78 1A 02 08 02",
                                        "12 01 78 1A 02 08 01 1A 02 08 02"),
        Rewritten<TClan>("undeclared numbers after field 28", "68 01 D0 01 02 E0 01 05 78 03 80 01 04 B0 01 06",
                         "E0 01 05 68 01 D0 01 02 78 03 80 01 04 B0 01 06"),
        Rewritten<TClanStub>("undeclared field 11 after field 14", "58 01 70 02", "70 02 58 01"),
        Rewritten<GetClan::Result>("undeclared field 4 after field 12", "20 01 60 02", "60 02 20 01"),
        Rewritten<TClanCardRequest>("second asker merges into the first", "0A 02 08 01 0A 04 12 02 18 02",
                                    "0A 06 08 01 12 02 18 02"),
        Rewritten<EditClan>("field 1 is kept after field 6", "0A 01 61 30 05", "30 05 0A 01 61"),
        Rewritten<ClanAttendance>("attendance keeps its fields", "08 01", "08 01"),
        Rewritten<DestroyClan>("disband keeps its fields", "12 00", "12 00"),
        Rewritten<GiveClan>("hand-over keeps its fields", "18 02", "18 02"),
        Rewritten<SearchClans>("undeclared field 2 after field 8", "12 01 61 42 02 65 6E", "42 02 65 6E 12 01 61"),
        Rewritten<TParty>("undeclared field 5 after field 10", "28 03 50 02", "50 02 28 03"),
        Rewritten<JoinParty::Result>("second party merges, players of the first first",
                                     "1A 04 3A 02 08 01 1A 06 08 09 3A 02 08 02",
                                     "1A 0A 08 09 3A 02 08 01 3A 02 08 02"),
        Rewritten<UseMapRoomUpdated>("second map room merges, players appended",
                                     "0A 04 42 02 08 01 0A 06 08 03 42 02 08 02",
                                     "0A 0A 08 03 42 02 08 01 42 02 08 02"),
        Rewritten<KickedFromUseMapRoom>("kick notice keeps its fields", "08 01", "08 01"),
    });
}

// Decoding starts from a default object, so a field missing from the input keeps the member's
// initial value. Writer and reader must agree on that value: the writer leaves out level 1, and
// only a reader that starts at 1 gets it back.
TEST(ReceivedBodies, MinimumLevelsStartAtOne) {
    EXPECT_EQ(TClan().minLevel, 1);
    EXPECT_EQ(TClanStub().minLevel, 1);
    EXPECT_EQ(CreateClan().minLevel, 1);
    EXPECT_EQ(EditClan().minLevel, 1);
    // The party record is the exception and starts at 0, so copying the clan default to it would
    // turn an omitted level 0 into 1.
    EXPECT_EQ(TParty().minLevel, 0);
    EXPECT_EQ(DecodeHex<TClan>("").minLevel, 1);
    // Some other field is present here, which must not disturb the default of the level.
    EXPECT_EQ(DecodeHex<TClanStub>("08 01").minLevel, 1);
    // An explicit 0 replaces the default of 1, so a level of 0 survives the trip in both
    // directions.
    EXPECT_EQ(DecodeHex<TClan>("B8 01 00").minLevel, 0);
    EXPECT_EQ(DecodeHex<EditClan>("30 00").minLevel, 0);
    // The ten-byte form must come back as -1 and not as a large positive rank.
    EXPECT_EQ(DecodeHex<TClan>("28 FF FF FF FF FF FF FF FF FF 01").ranking, -1);
}

}  // namespace
