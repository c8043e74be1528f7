// The field policies that every class follows: constructor defaults, what is
// left out, how repeated occurrences combine, and the fields a class keeps
// without declaring them.
#include "WireTestSupport.h"

#include <cmath>
#include <limits>

using namespace wire_test;

namespace {

// Checks the rules that decoding and encoding share, using a few messages as samples. An object
// starts with its constructor defaults, decoding changes only what the input names, and encoding
// leaves out values equal to the default. The later tests cover repeated fields, where numbers and
// strings take the last value, byte strings join, records merge and lists append, and the bytes of
// undeclared fields, which are kept and written after the declared ones.
TEST(ConstructorDefaults, NonZeroDefaultsAndNullStrings) {
    EXPECT_EQ(Login().useMapSlot, -1);
    EXPECT_EQ(JoinChannel().fieldDataID, -1);
    EXPECT_EQ(MatchingUpdated().state, MatchingState::Failed);
    EXPECT_EQ(CreateRoom().speedRatio, 1.0f);
    EXPECT_EQ(JoinRoom().speedRatio, 1.0f);
    EXPECT_EQ(TRoom().speedRatio, 1.0f);
    EXPECT_EQ(StartMatching().speedRatio, 1.0f);
    EXPECT_EQ(RoomPlayerDeckUpdated().sourceIndex, -1);
    EXPECT_EQ(TSkill().initLevel, 1);

    EXPECT_FALSE(WriteChat::Result().message.has_value());
    EXPECT_FALSE(TChatMessage().senderName.has_value());
    EXPECT_FALSE(TChatMessage().text.has_value());
    TChat chat;
    EXPECT_FALSE(chat.lastMessage.has_value());
    EXPECT_EQ(chat.senderName, "");
    EXPECT_EQ(chat.type, TChat::Type::Direct);

    TPlayer player;
    EXPECT_TRUE(!player.public_ && !player.private_ && !player.game && !player.details && !player.clan &&
                !player.clothes && !player.privateBag && !player.gameDeck);
    LoginResult result;
    EXPECT_TRUE(result.edgeServers.empty() && result.achievements.empty());
}

// Decoding starts from a constructed object and touches only fields found in the input, so a
// missing field reads as its default and not as 0.
TEST(ConstructorDefaults, MissingFieldsKeepThemOnDecode) {
    EXPECT_EQ(DecodeHex<Login>("").useMapSlot, -1);
    // Another field being present makes no difference: this body holds only field 2, and the slot
    // stays -1.
    EXPECT_EQ(DecodeHex<Login>("12 01 61").useMapSlot, -1);
    EXPECT_EQ(DecodeHex<MatchingUpdated>("").state, MatchingState::Failed);
    EXPECT_EQ(DecodeHex<JoinChannel>("08 01").fieldDataID, -1);
    TRoom room = DecodeHex<TRoom>("08 01");
    EXPECT_EQ(room.speedRatio, 1.0f);
    EXPECT_EQ(room.secret, "");
    EXPECT_EQ(room.name, "");
}

// Passing false only looks and may return null, while true creates the object on first use. The
// pointer must stay the same afterwards, since a second creation would lose whatever the first one
// held.
TEST(ExtensionObject, CreatedOnlyWhenAskedAndThenKept) {
    Login login;
    EXPECT_EQ(login.GetExtensionObject(false), nullptr);
    EXPECT_EQ(login.extensionObject, nullptr);
    ExtensionData* created = login.GetExtensionObject(true);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(login.GetExtensionObject(true), created);
    EXPECT_EQ(login.GetExtensionObject(false), created);
}

// A value is left out when it compares equal to the default. Negative zero equals 0, so it is
// dropped and its sign is lost; NaN equals nothing, itself included, so it is written.
TEST(OmissionRules, FloatingPointZeroAndNaN) {
    TUnit unit;
    unit.posX = -0.0f;
    EXPECT_EQ(EncodeHex(unit), "");
    CreateRoom room;
    room.speedRatio = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(EncodeHex(room), "2D 00 00 C0 7F");
    // The default speed is 1, so 0 is a real value here and must be sent. Left out, it would read
    // back as 1.
    room.speedRatio = 0.0f;
    EXPECT_EQ(EncodeHex(room), "2D 00 00 00 00");
    TRoom record;
    record.timerUntilAt = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(EncodeHex(record), "59 00 00 00 00 00 00 F8 7F");
}

TEST(OmissionRules, IntegerWidths) {
    TItem item;
    item.dataID = -1;
    EXPECT_EQ(EncodeHex(item), "10 FF FF FF FF FF FF FF FF FF 01");
    // Resets dataID to its default so that only the next field appears in the bytes.
    item.dataID = 0;
    // The largest uint32 takes five bytes. Widened as a signed number it would be -1 and take ten.
    item.untilAt = 4294967295u;
    EXPECT_EQ(EncodeHex(item), "60 FF FF FF FF 0F");
}

TEST(VarintWidths, EveryLengthReadsBackAmidOtherFields) {
    std::vector<int64_t> values{-1, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
    // Each step adds the last value of one varint length and the first of the next: 127 takes one
    // byte, 128 takes two. The last round has bits at 63, where the shift is still defined for
    // uint64_t but would not fit int64_t.
    for (int bits = 7; bits < 64; bits += 7) {
        values.push_back(static_cast<int64_t>((uint64_t{1} << bits) - 1));
        values.push_back(static_cast<int64_t>(uint64_t{1} << bits));
    }
    for (int64_t value : values) {
        TItem item;
        item.id = value;
        // A value following the id shows whether exactly the right number of bytes was consumed; a
        // wrong length would garble this field.
        item.dataID = 3;
        // A card behind it: the value is read both with and without input to spare after it.
        item.cards.emplace_back().id = value;
        TItem decoded = Decode<TItem>(Encode(item));
        EXPECT_EQ(decoded.id, value);
        EXPECT_EQ(decoded.dataID, 3);
        ASSERT_EQ(decoded.cards.size(), 1u);
        EXPECT_EQ(decoded.cards[0].id, value);
    }
}

TEST(NumericLists, PackedAndUnpackedFormsReadAlike) {
    struct Case {
        const char* hex;
        std::vector<int32_t> scores;
    };
    // 68 is field 13 as a single varint and 6A the same field as a packed run. A run's length
    // counts bytes, not elements, so ten bytes can hold just one -1. In the fourth case an
    // unrelated field lies between the pieces, and the list still reads 1, 3, 5, 7.
    const Case cases[] = {
        {"6A 02 03 05", {3, 5}},
        {"68 03 68 05", {3, 5}},
        {"6A 03 01 02 03", {1, 2, 3}},
        {"68 01 6A 02 03 05 08 09 68 07", {1, 3, 5, 7}},
        {"6A 0A FF FF FF FF FF FF FF FF FF 01", {-1}},
        {"6A 00", {}},
    };
    for (const Case& c : cases) {
        TRoom room = DecodeHex<TRoom>(c.hex);
        EXPECT_EQ(room.teamScoers, c.scores) << c.hex;
    }
    // Reading takes both forms, but writing uses one tag per element, so a packed list does not
    // return as the same bytes.
    EXPECT_EQ(EncodeHex(DecodeHex<TRoom>("6A 02 03 05")), "68 03 68 05");

    // Field 3 once as a packed run of two floats, field 5 as one float and a run.
    GetStats::Result stats = DecodeHex<GetStats::Result>(
        "1A 08 00 00 80 3F 00 00 00 40 2D 00 00 40 40 2A 04 00 00 80 40");
    EXPECT_EQ(stats.stats, (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(stats.customStats, (std::vector<float>{3.0f, 4.0f}));
    // A run of 8 bytes held two floats of 4 bytes, and each now gets its own tag: 1D for field 3,
    // 2D for field 5.
    EXPECT_EQ(EncodeHex(stats), "1D 00 00 80 3F 1D 00 00 00 40 2D 00 00 40 40 2D 00 00 80 40");
}

TEST(RepeatedOccurrences, BytesConcatenate) {
    // Three pieces, the middle one empty: AA, nothing, BB CC. An empty piece adds nothing and must
    // not clear what came before.
    DoEventCommand command = DecodeHex<DoEventCommand>("0A 01 AA 0A 00 0A 02 BB CC");
    ASSERT_TRUE(command.data);
    EXPECT_EQ(ToHex(*command.data), "AA BB CC");
    EXPECT_EQ(ToHex(*DecodeHex<DoEventCommand>("0A 00").data), "");
    FireGameEvent event = DecodeHex<FireGameEvent>("12 01 01 0A 01 74 12 01 02");
    EXPECT_EQ(ToHex(*event.args), "01 02");
    EXPECT_EQ(event.topic, "t");
}

TEST(RepeatedOccurrences, ScalarsAndStringsTakeTheLast) {
    TItem item = DecodeHex<TItem>("10 01 10 02");
    EXPECT_EQ(item.dataID, 2);
    // The later empty name replaces "a". Unlike a byte string, a text field does not join its
    // pieces.
    TRoom room = DecodeHex<TRoom>("1A 01 61 1A 00");
    EXPECT_EQ(room.name, "");
}

TEST(RepeatedOccurrences, RecordsMerge) {
    // Two rooms in one reply: the second's scalars overwrite, its lists append.
    JoinRoom::Result result = DecodeHex<JoinRoom::Result>("1A 06 08 01 42 02 08 01 1A 05 1A 01 78 42 00 28 09");
    ASSERT_TRUE(result.room);
    // The second room carries no id, so the 1 of the first stands. Building a new room for the
    // second occurrence would lose it.
    EXPECT_EQ(result.room->id, 1);
    EXPECT_EQ(result.room->name, "x");
    ASSERT_EQ(result.room->players.size(), 2u);
    EXPECT_EQ(result.room->players[0].id, 1);
    EXPECT_EQ(result.roomID, 9);

    TPlayer player = DecodeHex<TPlayer>("12 02 18 05 12 03 0A 01 6E");
    ASSERT_TRUE(player.public_);
    EXPECT_EQ(player.public_->level, 5);
    EXPECT_EQ(player.public_->name, "n");

    // An empty record is present with its defaults, not null.
    EXPECT_NE(DecodeHex<LoginResult>("1A 00").player, nullptr);
}

TEST(RepeatedOccurrences, ReadingIntoAnExistingObjectMerges) {
    TPlayerGame game;
    game.rewards.emplace_back().dataID = 1;
    game.kills = 4;
    std::vector<uint8_t> bytes = Hex("BA 01 02 10 02 DA 01 00");
    ProtoReader reader(bytes);
    // Reads into an object that already has content: the reward in the input is appended behind
    // the existing one, and kills stays 4 because the input does not mention it.
    networkSerializer::Read(game, reader);
    ASSERT_EQ(game.rewards.size(), 2u);
    EXPECT_EQ(game.rewards[1].dataID, 2);
    EXPECT_EQ(game.stats.size(), 1u);
    EXPECT_EQ(game.kills, 4u);
}

TEST(RepeatedOccurrences, ListElementsArrivingApartAllAppend) {
    JoinRoom join = DecodeHex<JoinRoom>("2A 02 10 01 08 07 2A 02 10 02 2A 00");
    ASSERT_EQ(join.bonusCards.size(), 3u);
    EXPECT_EQ(join.bonusCards[0].dataID, 1);
    EXPECT_EQ(join.bonusCards[1].dataID, 2);
    EXPECT_EQ(join.bonusCards[2].dataID, 0);
    EXPECT_EQ(join.id, 7);
    Alert alert = DecodeHex<Alert>("1A 01 61 08 02 1A 00");
    EXPECT_EQ(alert.args, (std::vector<std::string>{"a", ""}));
}

// A list takes its room from this count, so a miscount wastes memory or
// grows the list element by element without any value going wrong.
TEST(RepeatedOccurrences, CountedFromTheFieldToTheEndOfItsRecord) {
    struct Case {
        const char* name;
        const char* hex;
        size_t count;
    };
    // The count covers the field just read and later ones with the same number and wire type.
    // Values are skipped whole, so the 08 07 inside a length-delimited field 3 does not count, and
    // a cut or overlong value ends the count without an error.
    const Case cases[] = {
        {"alone", "08 01", 1},
        {"between other fields", "08 01 10 05 08 02 18 00 08 03", 3},
        {"not inside another field's value", "08 01 1A 02 08 07 08 02", 2},
        {"not under another wire type", "08 01 0D 00 00 00 00 08 02", 2},
        {"behind a long field number", "08 01 F8 FF FF FF 0F 01 08 02", 2},
        {"up to a cut value", "08 01 08 02 08 FF", 2},
        {"up to a length past the end", "08 01 08 02 1A 09 00", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = Hex(c.hex);
        ProtoReader reader(bytes);
        ASSERT_EQ(reader.ReadFieldHeader(), 1u);
        EXPECT_EQ(reader.CountOccurrences(), c.count);
    }
    // Within a record the count ends where the record does.
    const std::vector<uint8_t> nested = Hex("12 04 08 01 08 02 08 03");
    ProtoReader reader(nested);
    // Reads the header of outer field 2; StartSubItem then limits reading to its four bytes. The
    // closing 08 03 lies outside them, so the count is 2 and not 3.
    reader.ReadFieldHeader();
    reader.StartSubItem();
    ASSERT_EQ(reader.ReadFieldHeader(), 1u);
    EXPECT_EQ(reader.CountOccurrences(), 2u);
}

TEST(KeptFields, EveryWireTypeBeforeBetweenAfterAndNested) {
    // Unknown fields 30 (varint), 31 (64-bit), 32 (length-delimited) around
    // the declared ones, and 33 (32-bit) inside a nested card.
    const std::string varint = "F0 01 05";
    const std::string fixed64 = "F9 01 01 02 03 04 05 06 07 08";
    const std::string delimited = "82 02 02 AB CD";
    const std::string fixed32 = "8D 02 11 22 33 44";
    // The card's length 06 is a two-byte tag plus four value bytes. The undeclared fields stand
    // before, between and after the declared ones to show that position does not matter.
    std::string input = varint + " 10 07 " + fixed64 + " 52 06 " + fixed32 + " 18 02 " + delimited;

    TItem item = DecodeHex<TItem>(input);
    EXPECT_EQ(item.dataID, 7);
    EXPECT_EQ(item.count, 2);
    ASSERT_EQ(item.cards.size(), 1u);
    // Undeclared bytes stay with the record they arrived in. If the outer item took them, they
    // would be written back at the wrong level.
    EXPECT_EQ(KeptHex(item.cards[0]), fixed32);
    EXPECT_EQ(KeptHex(item), varint + " " + fixed64 + " " + delimited);
    EXPECT_EQ(EncodeHex(item), "10 07 18 02 52 06 " + fixed32 + " " + varint + " " + fixed64 + " " + delimited);
}

TEST(KeptFields, UndeclaredNumbersOfTheTables) {
    // Field 1 looks like a list of empty records, but this class does not declare it, so both
    // occurrences are kept as raw bytes and the item list stays empty.
    TPlayerDeck deck = DecodeHex<TPlayerDeck>("0A 00 0A 00");
    EXPECT_TRUE(deck.items.empty());
    EXPECT_EQ(KeptHex(deck), "0A 00 0A 00");
    TField field = DecodeHex<TField>("28 01 98 01 02");
    EXPECT_EQ(field.channelID, 2);
    EXPECT_EQ(KeptHex(field), "28 01");
    // Field 5 arrived first but is undeclared, so it moves behind field 19.
    EXPECT_EQ(EncodeHex(field), "98 01 02 28 01");
}

}  // namespace
