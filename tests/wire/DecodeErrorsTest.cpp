// Input that must be refused: every case ends in a WireError of a known kind,
// never in a crash, a hang or an over-sized allocation.
#include "WireTestSupport.h"

#include <functional>

using namespace wire_test;

namespace {

// One row of the error table. The decode call is stored as a function, so rows for different
// message types fit in one array and each runs only when the loop reaches it.
struct BadInput {
    const char* what;
    std::function<WireErrorKind()> decode;
    WireErrorKind expected;
};

// T cannot be deduced from the arguments, so each row names its message type.
template <class T>
BadInput Bad(const char* what, std::string hex, WireErrorKind expected) {
    // The hex string is captured by copy because the parameter is gone by the time the row is run.
    return {what, [hex] { return DecodeError<T>(hex); }, expected};
}

// hex of a TItem whose cards nest depth levels below it.
std::vector<uint8_t> NestedCards(int depth) {
    // Starting from no bytes gives the innermost item, since an empty body is a valid record.
    std::vector<uint8_t> bytes;
    // Wrapping works from the inside out, as each length must be known before its record is
    // written. Depth 1 gives 52 00 and depth 2 gives 52 02 52 00, where 52 is field 10,
    // length-delimited.
    for (int level = 0; level < depth; ++level) {
        ProtoWriter writer;
        writer.WriteFieldHeader(10, WireType::LengthDelimited);
        writer.WriteVarint(bytes.size());
        writer.WriteRaw(bytes.data(), bytes.size());
        // The old bytes are replaced only after the writer has copied them in as the content of
        // the new level.
        bytes = writer.TakeBytes();
    }
    return bytes;
}

TEST(DecodeErrors, Table) {
    // Truncated means the bytes of the input or of the enclosing record run out; Malformed means
    // they are there but form no valid value. In 42 02 08 FF 01 the inner record ends after FF, so
    // the 01 behind it must not complete the varint as 255. Undeclared fields are checked as well:
    // F3 01 is field 30 with a group type.
    const BadInput cases[] = {
        Bad<TItem>("input ends in a varint", "08", WireErrorKind::Truncated),
        Bad<TItem>("input ends inside a varint", "08 80", WireErrorKind::Truncated),
        Bad<TItem>("input ends in a header", "80", WireErrorKind::Truncated),
        Bad<TItem>("input ends in a fixed value", "8D 01 00 00", WireErrorKind::Truncated),
        Bad<TItem>("varint of eleven bytes", "08 FF FF FF FF FF FF FF FF FF FF 01", WireErrorKind::Malformed),
        Bad<TRoom>("string past the end", "12 05 61 62", WireErrorKind::Truncated),
        Bad<TRoom>("record past the end", "42 10 08 01", WireErrorKind::Truncated),
        Bad<TRoom>("huge length", "12 FF FF FF FF 0F", WireErrorKind::Truncated),
        Bad<TRoom>("length past the end of its record", "42 03 12 05 61", WireErrorKind::Truncated),
        // The outer record goes on, so the bytes behind the inner one are there to be misread.
        Bad<TRoom>("varint past the end of its record", "42 02 08 FF 01 48 01 48 01 48 01",
                   WireErrorKind::Truncated),
        Bad<TRoom>("long varint past the end of its record", "42 03 08 FF FF 7F 48 01 48 01 48 01",
                   WireErrorKind::Truncated),
        Bad<TRoom>("header past the end of its record", "42 01 A0 01 48 01 48 01 48 01 48 01",
                   WireErrorKind::Truncated),
        Bad<TItem>("field number 0", "00 01", WireErrorKind::Malformed),
        Bad<TItem>("integer sent length-delimited", "0A 01 00", WireErrorKind::WrongWireType),
        Bad<TRoom>("string sent as a varint", "10 01", WireErrorKind::WrongWireType),
        Bad<TRoom>("float sent as a varint", "50 01", WireErrorKind::WrongWireType),
        Bad<LoginResult>("record sent as a varint", "18 01", WireErrorKind::WrongWireType),
        Bad<TItem>("kept field of group type", "F3 01", WireErrorKind::WrongWireType),
        Bad<TItem>("kept field of wire type 7", "F7 01 00", WireErrorKind::WrongWireType),
        Bad<TItem>("bool of 2", "48 02", WireErrorKind::Malformed),
        Bad<TItem>("8-byte value past a 32-bit field", "11 00 00 00 00 01 00 00 00", WireErrorKind::Malformed),
        Bad<GetStats::Result>("packed floats cut inside a value", "1A 03 00 00 80", WireErrorKind::Truncated),
        Bad<TRoom>("packed varints cut inside a value", "6A 01 80", WireErrorKind::Truncated),
        Bad<Packet>("envelope type 0", "10 00", WireErrorKind::NotAMember),
        Bad<Packet>("envelope type 103", "10 67", WireErrorKind::NotAMember),
        Bad<MatchingUpdated>("matching state 0", "08 00", WireErrorKind::NotAMember),
        Bad<TChat>("chat type 5", "10 05", WireErrorKind::NotAMember),
        Bad<TChat>("negative chat type", "10 FF FF FF FF FF FF FF FF FF 01", WireErrorKind::NotAMember),
        Bad<TArgument>("argument kind 5", "08 05", WireErrorKind::NotAMember),
        Bad<TArgument>("negative argument kind", "08 FF FF FF FF FF FF FF FF FF 01", WireErrorKind::NotAMember),
        Bad<UnitComponentMessage>("argument kind 5 inside a message", "08 01 2A 02 08 05", WireErrorKind::NotAMember),
        Bad<SearchExchangeItems>("packed item ids cut inside a value", "0A 02 05 80", WireErrorKind::Truncated),
        Bad<WelcomeField>("map data past the end", "2A 03 AA", WireErrorKind::Truncated),
        Bad<GetClan::Result>("clan sent as a varint", "18 01", WireErrorKind::WrongWireType),
        Bad<TTrade>("bool of 2", "50 02", WireErrorKind::Malformed),
        {"cards nested past the bound",
         [] {
             try {
                 // This row builds its bytes with NestedCards instead of hex, one level beyond the
                 // bound.
                 Decode<TItem>(NestedCards(kMaxRecordDepth + 1));
             } catch (const WireError& error) {
                 return error.Kind();
             }
             // Reached only if the decode succeeds; any kind other than TooDeep makes the row
             // fail.
             return WireErrorKind::Malformed;
         },
         WireErrorKind::TooDeep},
    };
    for (const BadInput& c : cases) {
        // EXPECT lets the remaining rows run after a mismatch, and the label tells which row it
        // was.
        EXPECT_EQ(c.decode(), c.expected) << c.what;
    }
}

TEST(DecodeErrors, NestingUpToTheBoundIsFine) {
    // Exactly at the bound, so this together with the table row one level deeper pins the limit
    // from both sides.
    TItem item = Decode<TItem>(NestedCards(kMaxRecordDepth));
    const TItem* level = &item;
    int depth = 0;
    // Follows the first card of each level down to the item without cards, counting the steps.
    while (!level->cards.empty()) {
        level = &level->cards[0];
        ++depth;
    }
    EXPECT_EQ(depth, kMaxRecordDepth);
    EXPECT_EQ(Encode(item), NestedCards(kMaxRecordDepth));

    // The writer refuses what the reader would refuse.
    TItem deeper;
    // The item already nests to the bound, so placing it inside another goes one level over. It is
    // moved from here, which is why the checks on it come first.
    deeper.cards.push_back(std::move(item));
    EXPECT_EQ(EncodeError(deeper), WireErrorKind::TooDeep);
}

// Numeric fields accept varint, four-byte and eight-byte forms, whatever width the writer uses, as
// long as the value fits. A 64-bit FE FF .. FF is -2 and fits a 32-bit field, while 2^32 in field
// 12 does not. Four bytes of FF widen to 4294967295 in an unsigned 64-bit id, without sign
// extension.
TEST(DecodeErrors, ReaderToleratesOtherNumericWidths) {
    EXPECT_EQ(DecodeHex<TItem>("15 FF FF FF FF").dataID, -1);
    EXPECT_EQ(DecodeHex<TItem>("11 FE FF FF FF FF FF FF FF").dataID, -2);
    EXPECT_EQ(DecodeHex<TItem>("0D FF FF FF FF").id, -1);
    EXPECT_EQ(DecodeHex<TItem>("65 FF FF FF FF").untilAt, 4294967295u);
    EXPECT_EQ(DecodeHex<CardShotSkill>("1D FF FF FF FF").targetUnitID, 4294967295u);
    EXPECT_EQ(DecodeHex<CardShotSkill>("19 FF FF FF FF FF FF FF FF").targetUnitID, UINT64_MAX);
    EXPECT_EQ(DecodeError<TItem>("61 00 00 00 00 01 00 00 00"), WireErrorKind::Malformed);
    EXPECT_TRUE(DecodeHex<TItem>("4D 01 00 00 00").locked);
    // Floating-point widths convert in both directions: here a double narrows to a float, and in
    // the next check a float widens to a double.
    EXPECT_EQ(DecodeHex<TRoom>("51 00 00 00 00 00 00 00 40").timer, 2.0f);
    EXPECT_EQ(DecodeHex<TRoom>("5D 00 00 80 3F").timerUntilAt, 1.0);
    EXPECT_EQ(DecodeHex<MatchingUpdated>("0D 02 00 00 00").state, MatchingState::Done);
}

TEST(EncodeErrors, UnlistedEnumerationValuesFailTheWrite) {
    MatchingUpdated matching;
    // The cast is needed to put a value outside the enumeration into the field; the write must
    // fail rather than send it.
    matching.state = static_cast<MatchingState>(0);
    EXPECT_EQ(EncodeError(matching), WireErrorKind::NotAMember);
    TChat chat;
    chat.type = static_cast<TChat::Type>(9);
    EXPECT_EQ(EncodeError(chat), WireErrorKind::NotAMember);
    // Quaternion is 4, so 5 lies just above the listed kinds and -1 just below them.
    for (int32_t kind : {5, -1}) {
        TArgument argument;
        argument.type = static_cast<ArgumentType>(kind);
        EXPECT_EQ(EncodeError(argument), WireErrorKind::NotAMember) << kind;
        UnitComponentMessage message;
        // The same argument is then nested in a list, to show that the error also comes out of an
        // inner record. It is moved, so its own check has to come first.
        message.args.push_back(std::move(argument));
        EXPECT_EQ(EncodeError(message), WireErrorKind::NotAMember) << kind;
    }
    // A default-constructed packet has no listed type, so a type must be set before it can be
    // written.
    EXPECT_EQ(EncodeError(Packet()), WireErrorKind::NotAMember);
}

}  // namespace
