// Byte vectors of the item, shop, trade, exchange, storage, mail, notice,
// ranking and achievement families, and how their received bodies read.
#include "WireTestSupport.h"

#include <memory>

using namespace wire_test;

namespace {

// Pins the exact bytes that economy messages encode to, and what comes out when received bytes are
// read and written again. The first four tests hand CheckAll lists of cases: Fresh takes a message
// left at its defaults, Vector fills one through a lambda, and both give the expected hex. The
// Rewritten cases of the fifth test give two hex strings instead, the form received and the form
// written back after decoding. The last test decodes single bodies and looks at their fields
// directly.
TEST(FamilyVectors, ItemShopAndCash) {
    // A tag byte is the field number times 8 plus the wire type, so 08 is field 1 as a varint and
    // 1A is field 3 with a length. Varints carry seven bits a byte, lowest first: 7500 is 58 * 128
    // + 76, hence CC 3A. A negative int32 is sign-extended to 64 bits and takes ten bytes, which
    // is why -1 is nine FF and a closing 01.
    CheckAll({
        Fresh<AvatarUpdated>("avatar update", ""),
        Fresh<BuyCashItem>("purchase at its defaults", ""),
        Fresh<ItemsUpdated>("no items", ""),
        Fresh<TDropItem>("drop at the origin", ""),
        Fresh<PurchaseCompleted>("purchase completed", ""),
        Fresh<ShowGotItems>("nothing received", ""),
        Vector<BuyCashItem>("daily shop reset", [](BuyCashItem& v) { v.itemID = 7500; }, "08 CC 3A"),
        Vector<BuyCashItem>("store purchase",
                            [](BuyCashItem& v) {
                                v.itemID = 1;
                                // The receipt is field 3, so its tag 1A follows the item id
                                // directly; the unset product id of field 2 leaves no gap or
                                // placeholder.
                                v.receipt = "r";
                            },
                            "08 01 1A 01 72"),
        Vector<BuyCashItem>("match ticket",
                            [](BuyCashItem& v) {
                                // 8001 is 62 * 128 + 65, which gives C1 3E. The product id is a
                                // string, so "1" travels as a length and the character 31, not as
                                // the varint 01.
                                v.itemID = 8001;
                                v.productID = "1";
                            },
                            "08 C1 3E 12 01 31"),
        Vector<BuyCashItem>("season pass upgrade",
                            [](BuyCashItem& v) {
                                v.itemID = 9;
                                v.param1 = 1;
                            },
                            "08 09 20 01"),
        Vector<BuyCashItem::Result>("purchase failed", [](BuyCashItem::Result& v) { v.status = -1; },
                                    "08 FF FF FF FF FF FF FF FF FF 01"),
        Vector<BuyCashItem::Result>("three items between message and item id",
                                    [](BuyCashItem::Result& v) {
                                        v.message = "m";
                                        // A repeated record is written once per element with its
                                        // own tag, and an element at its defaults still costs 1A
                                        // 00. Dropping such elements would change the length of
                                        // the list on the other side.
                                        v.addItems.resize(3);
                                        v.itemDataID = 5;
                                    },
                                    "12 01 6D 1A 00 1A 00 1A 00 20 05"),
        Vector<TDropItem>("drop at negative zero", [](TDropItem& v) { v.posY = -0.0f; }, ""),
        Vector<TDropItem>("every drop field in order",
                          [](TDropItem& v) {
                              // The members are set out of order on purpose of the case: the bytes
                              // must follow the field numbers 1 to 6, not the order of assignment.
                              // Floats are four bytes, low byte first, so 1.0 is 00 00 80 3F, and
                              // the empty item in field 4 still appears as 22 00.
                              v.posZ = 0.5f;
                              v.dropUnitID = 3;
                              v.item = std::make_unique<TItem>();
                              v.posY = 2.0f;
                              v.posX = 1.0f;
                              v.id = 1;
                          },
                          "08 01 15 00 00 80 3F 1D 00 00 00 40 22 00 28 03 35 00 00 00 3F"),
        Vector<DropItemAdded>("erupting drop",
                              [](DropItemAdded& v) {
                                  // A record pointer that is set gets written even when nothing
                                  // inside it differs from its defaults. The 0A 00 is what lets
                                  // the receiver tell an empty drop from a null one.
                                  v.dropItem = std::make_unique<TDropItem>();
                                  v.erupt = true;
                              },
                              "0A 00 10 01"),
        Vector<GetDropItem::Result>("drop record in field 2",
                                    [](GetDropItem::Result& v) {
                                        v.status = 1;
                                        // The drop takes field 2 here, the number that carries the
                                        // message text in BuyCashItem::Result. Field numbers
                                        // belong to each class and can't be carried over from a
                                        // similar one.
                                        v.dropItem = std::make_unique<TDropItem>();
                                    },
                                    "08 01 12 00"),
        Vector<UseCashItem>("use item 7", [](UseCashItem& v) { v.itemID = 7; }, "08 07"),
        Vector<UseCashItem>("use item 7 with parameter 1",
                            [](UseCashItem& v) {
                                v.itemID = 7;
                                // param1 is field 2 in this message (tag 10) but field 4 in
                                // BuyCashItem (tag 20).
                                v.param1 = 1;
                            },
                            "08 07 10 01"),
        Vector<UseGameCashMoney>("item id is a string",
                                 [](UseGameCashMoney& v) {
                                     v.itemID = "x";
                                     v.amount = 2;
                                 },
                                 "0A 01 78 10 02"),
        Vector<SwapGameItem>("swap",
                             [](SwapGameItem& v) {
                                 v.srcIndex = 1;
                                 v.destIndex = 2;
                             },
                             "08 01 10 02"),
        Vector<TItemOption>("option 1.5", [](TItemOption& v) { v.value = 1.5f; }, "15 00 00 C0 3F"),
        Vector<TItemOption>("option 0.0", [](TItemOption& v) { v.value = 0.0f; }, ""),
        Vector<TDropItemBag>("bag of one",
                             [](TDropItemBag& v) {
                                 v.id = 1;
                                 v.name = "b";
                                 // Adds an element and leaves it at its defaults; it shows up as
                                 // the closing 1A 00.
                                 v.items.emplace_back();
                             },
                             "08 01 12 01 62 1A 00"),
        Vector<ShowGotItems>("items received",
                             [](ShowGotItems& v) {
                                 // The element's dataID is its field 2, so the record body is 10
                                 // 03 and its length 02. The outer itemDataID that follows also
                                 // has tag 10, but it lies past that length and therefore belongs
                                 // to ShowGotItems.
                                 v.items.emplace_back().dataID = 3;
                                 v.itemDataID = 9;
                                 v.title = "t";
                             },
                             "0A 02 10 03 10 09 1A 01 74"),
        Vector<SellNPCItem>("sell", [](SellNPCItem& v) { v.itemID = -1; }, "08 FF FF FF FF FF FF FF FF FF 01"),
    });
}

// Covers where zero-like values are dropped and where they must stay. A single field at its
// default is left out, so a refusal of trade 0 is an empty body, while an element of a list is
// written whatever its value: the empty argument gives 12 00 and item id 0 gives 08 00.
TEST(FamilyVectors, TradeExchangeAndStorage) {
    // The deadline is unsigned, so 3000000000 fits in five varint bytes although it exceeds
    // 2147483647. Going through a signed int32 would turn it negative and stretch it to ten bytes,
    // as happens to the price of -1.
    CheckAll({
        Fresh<TExchangeItem>("exchange item at its defaults", ""),
        Fresh<GetExchangeItemPriceInfo::Result>("prices all 0", ""),
        Fresh<GetMyExchangeItems>("my exchange items", ""),
        Fresh<GetStorage::Result>("empty storage", ""),
        Fresh<TradeRequestReply>("refuse trade 0", ""),
        Fresh<TradeDestroy>("no trade", ""),
        Vector<TExchangeItem>("deadline past the int32 range", [](TExchangeItem& v) { v.untilAt = 3000000000u; },
                              "38 80 BC C1 96 0B"),
        Vector<TExchangeItem>("negative price", [](TExchangeItem& v) { v.price = -1; },
                              "20 FF FF FF FF FF FF FF FF FF 01"),
        Vector<GetMyExchangeItems::Result>("two entries after the message",
                                           [](GetMyExchangeItems::Result& v) {
                                               v.message = "m";
                                               // Both entries come after the message because fields
                                               // go out in ascending number, 2 before 3.
                                               v.items.resize(2);
                                           },
                                           "12 01 6D 1A 00 1A 00"),
        Vector<GetStorage::Result>("two stored items", [](GetStorage::Result& v) { v.items.resize(2); },
                                   "1A 00 1A 00"),
        Vector<TradeCommand>("empty argument is written", [](TradeCommand& v) { v.args = {"", "x"}; },
                             "12 00 12 01 78"),
        Vector<SearchExchangeItems>("item ids one field each", [](SearchExchangeItems& v) { v.itemDataID = {5, 300}; },
                                    "08 05 08 AC 02"),
        Vector<SearchExchangeItems>("a zero item id is written", [](SearchExchangeItems& v) { v.itemDataID = {0}; },
                                    "08 00"),
        Vector<TTrade>("both sides done",
                       [](TTrade& v) {
                           // Fields 10 and 11 are the highest set here and still have one-byte
                           // tags, 50 and 58; a tag needs a second byte only from field 16 on.
                           v.senderDone = true;
                           v.receiverDone = true;
                       },
                       "50 01 58 01"),
        Vector<TradeDestroy>("trade at its defaults", [](TradeDestroy& v) { v.trade = std::make_unique<TTrade>(); },
                             "0A 00"),
        Vector<PutExchangeItem::Result>("listed item",
                                        [](PutExchangeItem::Result& v) {
                                            v.item = std::make_unique<TExchangeItem>();
                                        },
                                        "1A 00"),
        Vector<GetExchangeItemPriceInfo::Result>("prices",
                                                 [](GetExchangeItemPriceInfo::Result& v) {
                                                     // The three prices use fields 3, 4 and 5 in the
                                                     // order minimum, maximum, average, so the average of
                                                     // 2 comes last as 28 02.
                                                     v.minPrice = 1;
                                                     v.maxPrice = 3;
                                                     v.averagePrice = 2;
                                                 },
                                                 "18 01 20 03 28 02"),
        Vector<TakeStorage>("take", [](TakeStorage& v) { v.srcCount = 4; }, "18 04"),
        Vector<TradePutItem>("put an item",
                             [](TradePutItem& v) {
                                 v.idx = 1;
                                 // With field 1 left at its default, the body starts at field 2.
                                 v.item = std::make_unique<TItem>();
                             },
                             "10 01 1A 00"),
    });
}

// Separates absent from empty. A mail whose item pointer is null writes nothing, one with an empty
// item writes 32 00, and strings that are empty are left out because that is also their default.
TEST(FamilyVectors, MailAndNotices) {
    CheckAll({
        Fresh<GetMailbox>("mailbox request", ""),
        Fresh<GetNotices>("notices outside an event", ""),
        Vector<GetNotices>("notices in an event", [](GetNotices& v) { v.inEvent = true; }, "08 01"),
        Fresh<GetMailbox::Result>("empty mailbox", ""),
        Fresh<TMail>("mail without an item", ""),
        Vector<TMail>("mail with an empty item", [](TMail& v) { v.item = std::make_unique<TItem>(); }, "32 00"),
        Vector<TNotice>("notice with empty strings",
                        [](TNotice& v) {
                            // Assigning an empty string equals leaving the field alone: a TNotice
                            // decoded from no bytes already reads its name as "".
                            v.name = "";
                            v.imagePath = "";
                        },
                        ""),
        Vector<TNotice>("negative notice id", [](TNotice& v) { v.id = -1; }, "48 FF FF FF FF FF FF FF FF FF 01"),
        Vector<ReadMail>("read every mail", [](ReadMail& v) { v.mailID = -1; }, "08 FF FF FF FF FF FF FF FF FF 01"),
        Vector<GetMailbox::Result>("two mails", [](GetMailbox::Result& v) { v.mails.resize(2); }, "1A 00 1A 00"),
    });
}

TEST(FamilyVectors, RankingsSeasonsAndAchievements) {
    CheckAll({
        Vector<AchievementUpdated>("fresh achievement is written",
                                   [](AchievementUpdated& v) { v.achievement = std::make_unique<TAchievement>(); },
                                   "0A 00"),
        Fresh<AchievementUpdated>("no achievement", ""),
        Vector<TAchievement>("in progress", [](TAchievement& v) { v.id = 3; }, "08 03"),
        Fresh<GetRankings>("player board, first tier", ""),
        Vector<GetRankings>("clan board of tier 20003",
                            [](GetRankings& v) {
                                // 20003 is 1 * 16384 + 28 * 128 + 35, written low group first as
                                // A3 9C 01. The flag is field 4 and the tier field 5, so the flag
                                // leads.
                                v.isClanRankings = true;
                                v.rankTier = 20003;
                            },
                            "20 01 28 A3 9C 01"),
        Fresh<GetAchievementReward>("reward of achievement 0", ""),
        Vector<TRanking>("clan row", [](TRanking& v) { v.clan = std::make_unique<TClanStub>(); }, "22 00"),
        Vector<ShowRankTierChanged>("promotion",
                                    [](ShowRankTierChanged& v) {
                                        // The experience sits between the two tiers in field
                                        // order: field 1 holds the old tier, field 2 the 100 (64
                                        // in hex), field 3 the new tier. Swapping the tier fields
                                        // would turn this promotion into a demotion for the
                                        // reader.
                                        v.oldTierID = 20000;
                                        v.rankEXP = 100;
                                        v.newTierID = 20001;
                                    },
                                    "08 A0 9C 01 10 64 18 A1 9C 01"),
        Vector<ShowSeasonEnd>("season end",
                              [](ShowSeasonEnd& v) {
                                  v.tierID = 20001;
                                  // The item list is field 3, so its tag is 1A and nothing is
                                  // written for field 2.
                                  v.items.emplace_back();
                              },
                              "08 A1 9C 01 1A 00"),
        Vector<GetAchievementReward::Result>("granted items",
                                             [](GetAchievementReward::Result& v) { v.addItems.resize(2); },
                                             "1A 00 1A 00"),
    });
}

// Peers may send fields in another order, split a record or pack a list. Decoding accepts those
// forms, and encoding again yields one settled form: declared fields by number, list elements in
// the order they arrived, undeclared fields last.
TEST(ReceivedBodies, Economy) {
    // A single record that occurs twice is merged: 0A 02 08 01 and 0A 02 18 04 become one record
    // of length 4, not two. A list keeps its elements apart instead. Packed ids such as 0A 03 05
    // AC 02 are read as 5 and 300 and written back as separate fields, 08 05 08 AC 02.
    CheckAll({
        Rewritten<BuyCashItem::Result>("status between two items", "1A 02 10 01 08 01 1A 02 10 02",
                                       "08 01 1A 02 10 01 1A 02 10 02"),
        Rewritten<CashItemUpdated>("second item merges into the first", "0A 02 08 01 0A 02 18 04", "0A 04 08 01 18 04"),
        Rewritten<DropBagItem::Result>("undeclared string after the status", "12 01 61 08 01", "08 01 12 01 61"),
        Rewritten<PurchaseCompleted>("fields of a body without fields are kept", "08 01 12 00", "08 01 12 00"),
        Rewritten<ReadMail::Result>("items in two runs", "1A 00 08 01 1A 02 10 03", "08 01 1A 00 1A 02 10 03"),
        Rewritten<GetStorage::Result>("status between two items", "1A 00 08 01 1A 00", "08 01 1A 00 1A 00"),
        Rewritten<TExchangeItem>("second item record merges", "1A 02 08 01 1A 02 10 02", "1A 04 08 01 10 02"),
        Rewritten<BuyExchangeItem::Result>("undeclared field 3 after the message", "18 05 12 01 6D 08 01",
                                           "08 01 12 01 6D 18 05"),
        Rewritten<SearchExchangeItems>("packed item ids", "0A 03 05 AC 02", "08 05 08 AC 02"),
        Rewritten<SearchExchangeItems>("packed and single item ids mixed", "08 01 0A 02 02 03 10 07 08 04",
                                       "08 01 08 02 08 03 08 04 10 07"),
        Rewritten<TradeRefresh>("second trade merges, its items appended", "12 04 08 01 42 00 12 04 08 02 42 00",
                                "12 06 08 02 42 00 42 00"),
        Rewritten<GetMailbox::Result>("mails apart from each other append", "1A 02 08 01 08 02 1A 02 08 03",
                                      "08 02 1A 02 08 01 1A 02 08 03"),
        Rewritten<TNotice>("undeclared field 10 after field 9", "50 01 0A 01 61 48 02", "0A 01 61 48 02 50 01"),
        Rewritten<GetRankings::Result>("rows around status and message", "1A 00 08 01 1A 02 18 05 12 01 6D 1A 00",
                                       "08 01 12 01 6D 1A 00 1A 02 18 05 1A 00"),
        Rewritten<AchievementUpdated>("second achievement merges", "0A 02 08 03 0A 02 10 64", "0A 04 08 03 10 64"),
    });
}

// Comparing bytes after a rewrite would not notice a misread that the writer happens to undo, such
// as a sign lost and regained. These checks therefore look at the decoded members.
TEST(ReceivedBodies, EconomyValuesReadBackUnchanged) {
    EXPECT_EQ(DecodeHex<TExchangeItem>("38 80 BC C1 96 0B").untilAt, 3000000000u);
    // The ten-byte varint holds 64 one-bits; cut to 32 bits it is -1 again.
    EXPECT_EQ(DecodeHex<TNotice>("48 FF FF FF FF FF FF FF FF FF 01").id, -1);
    EXPECT_EQ(DecodeHex<ReadMail>("08 FF FF FF FF FF FF FF FF FF 01").mailID, -1);
    // The run is three bytes long but holds two ids, because 300 takes two bytes: 2 * 128 + 44.
    EXPECT_EQ(DecodeHex<SearchExchangeItems>("0A 03 05 AC 02").itemDataID, (std::vector<int32_t>{5, 300}));
    EXPECT_EQ(DecodeHex<TItemOption>("15 00 00 C0 3F").value, 1.5f);
    EXPECT_EQ(DecodeHex<TMail>("").item, nullptr);
    // A record of length zero must create the item, in contrast to the empty body above, which
    // leaves it null.
    TMail mail = DecodeHex<TMail>("32 00");
    // Must be an ASSERT: the next line dereferences the pointer, and EXPECT would carry on into a
    // null one.
    ASSERT_NE(mail.item, nullptr);
    EXPECT_EQ(mail.item->dataID, 0);
    EXPECT_EQ(DecodeHex<AchievementUpdated>("").achievement, nullptr);
    EXPECT_NE(DecodeHex<AchievementUpdated>("0A 00").achievement, nullptr);
    EXPECT_TRUE(DecodeHex<GetMailbox::Result>("").mails.empty());
    TNotice notice = DecodeHex<TNotice>("");
    // Missing strings of this class come back empty, not null, so they compare directly with "".
    EXPECT_EQ(notice.name, "");
    EXPECT_EQ(notice.imageURL, "");
    TradeCommand command = DecodeHex<TradeCommand>("12 00 12 01 78");
    // The empty argument keeps its place. Losing it would shift "x" to the front and change which
    // argument it is.
    EXPECT_EQ(command.args, (std::vector<std::string>{"", "x"}));
}

}  // namespace
