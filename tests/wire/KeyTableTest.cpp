/*
 * Checks the table that maps integer keys to wire types, and the serializer calls that pick a type
 * by its key at run time. The first tests pin the keys by name order and by sample entries, then
 * the lookup from a C++ type back to its key. The next ones send objects and enumeration values
 * through Serialize, Deserialize and DeserializeEnum, including keys out of range and values that
 * do not fit the key. The last ones compare the table with the JSON schema and take each key
 * through a round trip. Keys are positions in a sorted name list, so a new type shifts the keys
 * behind it and the numbers used here.
 */
#include "WireTestSupport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>

using namespace wire_test;

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF, which a plain char can hold.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The order ignores case, and that matters: FollowFriend.Result (68) comes before FPSShootItem
// (69) because o sorts before p, whereas a plain byte comparison would put the capital P first.
TEST(TypeKeys, TableHasEveryWireTypeInCaseInsensitiveNameOrder) {
    // This is an ASSERT since the loop and the later range checks rest on the count; valid keys
    // run from 0 to 320.
    ASSERT_EQ(networkSerializer::kKeyCount, 321);
    for (int32_t key = 1; key < networkSerializer::kKeyCount; ++key) {
        // Strictly less also rules out two entries with the same name.
        EXPECT_LT(Lower(networkSerializer::KeyName(key - 1)), Lower(networkSerializer::KeyName(key)))
            << networkSerializer::KeyName(key);
    }
    // A key outside the table gives an empty string and not a null pointer, so the result can go
    // straight into a std::string.
    EXPECT_STREQ(networkSerializer::KeyName(-1), "");
    EXPECT_STREQ(networkSerializer::KeyName(321), "");
}

// The order test would still pass if one name were swapped for another that sorts into the same
// place. These fixed pairs catch that, and they sit where sorting is delicate: Packet.Type (158)
// precedes PacketGathering (159) because a dot sorts before a letter.
TEST(TypeKeys, Anchors) {
    const std::pair<int32_t, const char*> anchors[] = {
        {0, "AchievementUpdated"},  {3, "AddFriend"},         {4, "AddFriend.Result"},    {5, "Alert"},
        {10, "ArgumentType"},       {64, "FieldUpdated"},     {68, "FollowFriend.Result"}, {69, "FPSShootItem"},
        {143, "Login"},             {146, "LoginResult"},     {149, "MatchingState"},     {157, "Packet"},
        {158, "Packet.Type"},       {159, "PacketGathering"}, {162, "Ping"},              {231, "TAchievement"},
        {232, "TakeStorage"},       {233, "TakeStorage.Result"}, {234, "TArgument"},       {239, "TChat"},
        {240, "TChat.Type"},        {241, "TChatMessage"},    {254, "TItem"},             {259, "TPlayer"},
        {260, "TPlayerClan"},       {280, "TRoom"},           {288, "TUnit"},             {320, "WriteChat.Result"},
    };
    for (const auto& [key, name] : anchors) {
        EXPECT_STREQ(networkSerializer::KeyName(key), name) << key;
    }
}

// The lookup goes by the exact type and does not climb to a base class: SubRoom is a TRoom, yet it
// gets -1 and not 280. Nested types and enumerations have keys of their own, and 0 is a real key,
// so callers must test for -1 and not for zero.
TEST(TypeKeys, LookupIsByExactType) {
    struct SubRoom : TRoom {};
    EXPECT_EQ(networkSerializer::GetKeyImpl(typeid(Packet)), 157);
    EXPECT_EQ(networkSerializer::GetKeyImpl(typeid(JoinRoom::Result)), 127);
    EXPECT_EQ(networkSerializer::GetKeyImpl(typeid(WriteChat::Result)), 320);
    EXPECT_EQ(networkSerializer::GetKeyImpl(typeid(Packet::Type)), 158);
    EXPECT_EQ(networkSerializer::GetKeyImpl(typeid(MatchingState)), 149);
    EXPECT_EQ(networkSerializer::GetKeyImpl(typeid(AchievementUpdated)), 0);
    EXPECT_EQ(networkSerializer::GetKeyImpl(typeid(AddFriend::Result)), 4);
    EXPECT_EQ(networkSerializer::GetKeyImpl(typeid(TArgument)), 234);
    EXPECT_EQ(networkSerializer::GetKeyImpl(typeid(UseSpawnCard)), 316);
    EXPECT_EQ(networkSerializer::GetKeyImpl(typeid(SubRoom)), -1);
    EXPECT_EQ(networkSerializer::GetKeyImpl(typeid(int)), -1);
}

TEST(TypeKeys, SerializeDispatchesToTheKeysClass) {
    JoinRoom room;
    room.id = 7;
    room.mode = 5;
    ProtoWriter writer;
    // 126 is JoinRoom and 127 its Result. The bytes must equal those of encoding the class
    // directly, so the key itself leaves no mark in the output.
    networkSerializer::Serialize(126, &room, writer);
    EXPECT_EQ(ToHex(writer.TakeBytes()), "08 07 20 05");
}

// An unknown key is ignored without an exception. The caller sees it only as an empty writer, a
// null result and a reader that has not moved.
TEST(TypeKeys, KeysWithoutATypeDoNothing) {
    Ping ping;
    ping.latency = 1;
    // These are the two values just outside the range 0 to 320; -1 is also what a failed type
    // lookup returns.
    for (int32_t key : {-1, 321}) {
        ProtoWriter writer;
        networkSerializer::Serialize(key, &ping, writer);
        EXPECT_EQ(writer.Size(), 0u);
        // The input is well formed, so an offset of 0 shows that the key stopped the read and not
        // the bytes.
        std::vector<uint8_t> input = Hex("08 01");
        ProtoReader reader(input);
        EXPECT_EQ(networkSerializer::Deserialize(key, nullptr, reader), nullptr);
        EXPECT_EQ(reader.Offset(), 0u);
    }
}

// Each failure has its own error kind. FAIL() leaves the test when no exception comes, and it must
// stay inside the try block, directly after the call that should throw.
TEST(TypeKeys, WrongClassIsAnInvalidCastAndASubclassIsRefused) {
    struct SubRoom : TRoom {};
    ProtoWriter writer;
    // A class unrelated to the key's class gives InvalidCast.
    LoginEdge::Result result;
    try {
        networkSerializer::Serialize(143, &result, writer);
        FAIL();
    } catch (const WireError& error) {
        EXPECT_EQ(error.Kind(), WireErrorKind::InvalidCast);
    }
    SubRoom sub;
    try {
        // Here the cast would succeed, as SubRoom is a TRoom, but the exact type differs. Writing
        // it as a TRoom would silently drop whatever the subclass adds.
        networkSerializer::Serialize(280, &sub, writer);
        FAIL();
    } catch (const WireError& error) {
        EXPECT_EQ(error.Kind(), WireErrorKind::UnexpectedSubtype);
    }
    try {
        networkSerializer::Serialize(280, nullptr, writer);
        FAIL();
    } catch (const WireError& error) {
        EXPECT_EQ(error.Kind(), WireErrorKind::NullReference);
    }
    AddFriend::Result added;
    try {
        // AddFriend::Result is only nested in AddFriend and does not derive from it, so it counts
        // as an unrelated class.
        networkSerializer::Serialize(3, &added, writer);
        FAIL();
    } catch (const WireError& error) {
        EXPECT_EQ(error.Kind(), WireErrorKind::InvalidCast);
    }
    // One writer served all four calls, so a size of 0 shows that the object is checked before the
    // first byte is written.
    EXPECT_EQ(writer.Size(), 0u);
    // A subclass inside a record is refused as well.
    JoinRoom::Result joined;
    joined.room = std::make_unique<SubRoom>();
    EXPECT_EQ(EncodeError(joined), WireErrorKind::UnexpectedSubtype);
}

// With a null object Deserialize makes one with the class defaults; with an object it takes
// ownership, reads into it and hands the same one back.
TEST(TypeKeys, DeserializeMergesIntoTheGivenObjectOrMakesOne) {
    std::vector<uint8_t> empty;
    ProtoReader emptyReader(empty);
    std::unique_ptr<WireObject> made = networkSerializer::Deserialize(143, nullptr, emptyReader);
    auto* login = dynamic_cast<Login*>(made.get());
    ASSERT_NE(login, nullptr);
    // No bytes were read, so -1 is the default of the class and not a zeroed member.
    EXPECT_EQ(login->useMapSlot, -1);
    ProtoReader secondEmptyReader(empty);
    // Key 0 is the first type of the table and must not be taken for a missing key.
    std::unique_ptr<WireObject> update = networkSerializer::Deserialize(0, nullptr, secondEmptyReader);
    auto* achievement = dynamic_cast<AchievementUpdated*>(update.get());
    ASSERT_NE(achievement, nullptr);
    EXPECT_EQ(achievement->achievement, nullptr);

    auto existing = std::make_unique<JoinRoom>();
    existing->mode = 5;
    // The pointer is kept because existing is null after the move; it stays valid as long as
    // merged owns the object.
    JoinRoom* raw = existing.get();
    std::vector<uint8_t> input = Hex("08 07");
    ProtoReader reader(input);
    std::unique_ptr<WireObject> merged = networkSerializer::Deserialize(126, std::move(existing), reader);
    EXPECT_EQ(merged.get(), raw);
    EXPECT_EQ(raw->id, 7);
    // The input holds only field 1, so the mode set beforehand must survive the merge.
    EXPECT_EQ(raw->mode, 5);

    // The first reader has used up its input, so this call needs a new one over the same bytes.
    ProtoReader again(input);
    EXPECT_THROW(networkSerializer::Deserialize(143, std::make_unique<Ping>(), again), WireError);
}

// An enumeration has no record around it, so it is written as field 1 with a varint: Ping is 102
// and gives 08 66, and Failed is -1 and gives the ten-byte form.
TEST(TypeKeys, EnumerationsStandAlone) {
    auto serialized = [](int32_t key, auto value) {
        ProtoWriter writer;
        networkSerializer::Serialize(key, value, writer);
        return ToHex(writer.TakeBytes());
    };
    EXPECT_EQ(serialized(10, ArgumentType::Vector3), "08 03");
    EXPECT_EQ(serialized(149, MatchingState::Failed), "08 FF FF FF FF FF FF FF FF FF 01");
    EXPECT_EQ(serialized(158, Packet::Type::Ping), "08 66");
    EXPECT_EQ(serialized(240, TChat::Type::Room), "08 04");

    ProtoWriter writer;
    // 7 is not a listed chat type, and the cast is the only way to produce it.
    EXPECT_THROW(networkSerializer::Serialize(240, static_cast<TChat::Type>(7), writer), WireError);
    EXPECT_EQ(ToHex(writer.TakeBytes()), "08");  // the header goes first; callers drop the writer
    // The enumeration must be the one the key names, even when its number would be valid there; a
    // class key such as 143 refuses enumeration values too.
    EXPECT_THROW(networkSerializer::Serialize(10, MatchingState::Done, writer), WireError);
    EXPECT_THROW(networkSerializer::Serialize(143, ArgumentType::Float, writer), WireError);
}

TEST(TypeKeys, EnumerationReadersRefuseUnlistedValues) {
    // The tag argument only carries the enumeration type into the template; its value is not used.
    auto read = [](int32_t key, auto tag, const std::string& hex) {
        std::vector<uint8_t> bytes = Hex(hex);
        ProtoReader reader(bytes);
        // DeserializeEnum reads the bare value, so the field header has to be consumed first.
        reader.ReadFieldHeader();
        return networkSerializer::DeserializeEnum<decltype(tag)>(key, reader);
    };
    EXPECT_EQ(read(149, MatchingState{}, "08 02"), MatchingState::Done);
    EXPECT_EQ(read(10, ArgumentType{}, "08 04"), ArgumentType::Quaternion);
    EXPECT_EQ(read(158, Packet::Type{}, "08 E9 07"), Packet::Type::JoinUseMapRoom);
    // The listed values have gaps: 1001 (E9 07) is a packet type while 1000 (E8 07) is not. A
    // range check would therefore let wrong numbers through.
    EXPECT_THROW(read(158, Packet::Type{}, "08 E8 07"), WireError);
    EXPECT_THROW(read(149, MatchingState{}, "08 00"), WireError);
    EXPECT_THROW(read(10, ArgumentType{}, "08 FF FF FF FF FF FF FF FF FF 01"), WireError);
    EXPECT_THROW(read(240, TChat::Type{}, "08 05"), WireError);
    EXPECT_THROW(read(158, Packet::Type{}, "08 67"), WireError);
    // An unknown key gives an empty optional and does not throw, unlike an unlisted value under a
    // known key.
    EXPECT_EQ(read(321, MatchingState{}, "08 01"), std::nullopt);
}

// The schema file's path comes from the build as a macro. The file is a second description of the
// same types, so a key added on one side only fails here.
TEST(TypeKeys, SchemaDescriptionMatchesTheKeys) {
    std::ifstream file(WIRE_SCHEMA_JSON);
    ASSERT_TRUE(file) << WIRE_SCHEMA_JSON;
    nlohmann::json schema = nlohmann::json::parse(file);
    ASSERT_EQ(schema["keys"].size(), 321u);
    for (int32_t key = 0; key < networkSerializer::kKeyCount; ++key) {
        EXPECT_EQ(schema["keys"][key].get<std::string>(), networkSerializer::KeyName(key));
    }
    EXPECT_TRUE(schema["keyed"].empty());
    // The 317 classes and 4 enumerations add up to the 321 keys.
    EXPECT_EQ(schema["classes"].size(), 317u);
    EXPECT_EQ(schema["enums"].size(), 4u);
    const auto& room = schema["classes"]["TRoom"];
    EXPECT_EQ(room["key"], 280);
    // 11 is the position in the field list, not the field number; the scores are field 13 on the
    // wire (tag 68).
    EXPECT_EQ(room["fields"][11]["name"], "teamScoers");
    EXPECT_EQ(room["fields"][11]["repeated"], true);
    EXPECT_EQ(room["fields"][11]["packed"], true);
}

// The bytes of a default object of every class key whose writer puts fields
// down even at their defaults; every other default object encodes to nothing.
const std::map<std::string, std::string> kWrittenAtDefaults = {
    {"CancelMatching", "08 00"},
    {"CloseChat", "08 00"},
    {"CloseChat.Result", "08 00"},
    {"JoinChat.Result", "08 00"},
    {"LeaveChat.Result", "08 00"},
    {"ListChat.Result", "08 00"},
    {"Packet", "10 66"},  // the walk gives the envelope a type; 0 is no message id
    {"TChat", "08 00 10 00 18 00 28 00"},
    {"TChatMessage", "08 00 10 00 28 00"},
    {"WriteChat", "08 00"},
    {"WriteChat.Result", "08 00 10 00 18 00"},
};

std::vector<uint8_t> SerializeByKey(int32_t key, const WireObject& value) {
    ProtoWriter writer;
    networkSerializer::Serialize(key, &value, writer);
    return writer.TakeBytes();
}

std::unique_ptr<WireObject> DeserializeByKey(int32_t key, const std::vector<uint8_t>& bytes) {
    ProtoReader reader(bytes);
    return networkSerializer::Deserialize(key, nullptr, reader);
}

// Writes the value under its key, compares the bytes and reads them back with the header consumed
// first, as a caller must do.
template <class E>
void CheckEnumerationKey(int32_t key, E value, const std::string& hex) {
    ProtoWriter writer;
    networkSerializer::Serialize(key, value, writer);
    std::vector<uint8_t> bytes = writer.TakeBytes();
    EXPECT_EQ(ToHex(bytes), hex) << networkSerializer::KeyName(key);
    ProtoReader reader(bytes);
    reader.ReadFieldHeader();
    EXPECT_EQ(networkSerializer::DeserializeEnum<E>(key, reader), value) << networkSerializer::KeyName(key);
}

// Enumeration values need their C++ type at compile time, so each one has a small function here,
// found by name. All other keys are classes and go through one generic path.
TEST(TypeKeys, EveryKeyEncodesAndDecodesADefaultValue) {
    const std::map<std::string, std::function<void(int32_t)>> enumerations = {
        {"ArgumentType", [](int32_t key) { CheckEnumerationKey(key, ArgumentType::Integer, "08 00"); }},
        {"MatchingState",
         [](int32_t key) { CheckEnumerationKey(key, MatchingState::Failed, "08 FF FF FF FF FF FF FF FF FF 01"); }},
        {"Packet.Type", [](int32_t key) { CheckEnumerationKey(key, Packet::Type::Login, "08 64"); }},
        {"TChat.Type", [](int32_t key) { CheckEnumerationKey(key, TChat::Type::Direct, "08 00"); }},
    };
    int classes = 0;
    int enums = 0;
    for (int32_t key = 0; key < networkSerializer::kKeyCount; ++key) {
        const std::string name = networkSerializer::KeyName(key);
        SCOPED_TRACE(name);
        if (auto enumeration = enumerations.find(name); enumeration != enumerations.end()) {
            enumeration->second(key);
            ++enums;
            continue;
        }
        // Empty input makes a default object of the key's class without naming that class.
        std::unique_ptr<WireObject> made = DeserializeByKey(key, {});
        ASSERT_NE(made, nullptr);
        const WireObject& object = *made;
        // typeid on a reference to a polymorphic object gives the class it was made as, so this
        // checks that the key and the type lookup are inverses of each other.
        EXPECT_EQ(networkSerializer::GetKeyImpl(typeid(object)), key);
        // object refers to the same instance, so the type set here is part of the bytes written
        // below.
        if (auto* packet = dynamic_cast<Packet*>(made.get())) {
            packet->type = Packet::Type::Ping;
        }
        std::vector<uint8_t> bytes = SerializeByKey(key, object);
        auto written = kWrittenAtDefaults.find(name);
        // A class missing from the map must encode to nothing; one that starts writing a field at
        // its default has to be added there.
        EXPECT_EQ(ToHex(bytes), written == kWrittenAtDefaults.end() ? "" : written->second);
        std::unique_ptr<WireObject> again = DeserializeByKey(key, bytes);
        ASSERT_NE(again, nullptr);
        // The second object is compared through its bytes, which works for every class without an
        // equality operator.
        EXPECT_EQ(SerializeByKey(key, *again), bytes);
        ++classes;
    }
    // The totals catch an enumeration whose name no longer matches the map and so falls into the
    // class path.
    EXPECT_EQ(classes, 317);
    EXPECT_EQ(enums, 4);
}

}  // namespace
