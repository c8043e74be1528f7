/*
 * Builds ConditionValue tables from small XML records and checks what Get answers for a level and
 * a grade. The parameterized cases run each record as int and as float; the single tests cover
 * what takes several calls. Timing matters throughout: a bad MaxGrade throws in the constructor,
 * while the values are read at the first Get or at Init. On bad values Init throws, whereas Get
 * logs the error and still answers.
 */
#include "data/ConditionValue.h"

#include <gtest/gtest.h>

#include <string>

#include "XmlTestSupport.h"
#include "engine/Log.h"

namespace {

struct Case {
    const char* data;  // children of the record
    int level;
    int grade;
    double expected;
};

class ConditionValueCases : public ::testing::TestWithParam<Case> {};

TEST_P(ConditionValueCases, AnswersTheLevelAndGrade) {
    const Case& c = GetParam();
    const auto node = ReadRecord(std::string("<R ID=\"1\">") + c.data + "</R>");
    // The default of -7 appears in none of the records, so an answer of -7 can only mean the
    // fallback.
    const ConditionValue<int> integers(*node, "Damage", -7);
    const ConditionValue<float> floats(*node, "Damage", -7.0f);
    EXPECT_EQ(integers.Get(c.level, c.grade), static_cast<int>(c.expected)) << c.data;
    EXPECT_EQ(floats.Get(c.level, c.grade), static_cast<float>(c.expected)) << c.data;
}

constexpr const char* kThreeLevels = R"(<Damage Level="1">10</Damage><Damage Level="2">20</Damage><Damage Level="3">30</Damage>)";

// A key is grade * 1000 + level. Level 1000 of grade 0 and level 0 of grade 1 therefore share key
// 1000, which is why the last case finds the 4.
INSTANTIATE_TEST_SUITE_P(
    StepLookup, ConditionValueCases,
    ::testing::Values(Case{kThreeLevels, 5, 0, 30},                                    // past the last: the last
                      Case{kThreeLevels, 0, 0, 10},                                    // below 1: the smallest key
                      Case{kThreeLevels, 2, 0, 20},                                    // exact
                      Case{R"(<Damage>10</Damage><Damage Level="5">50</Damage>)", 3, 0, 10},  // between: the lower
                      Case{kThreeLevels, 7, 1, 0},    // past the last of another grade: zero, not the default
                      Case{"", 4, 0, -7},             // no data: the default
                      Case{R"(<DamageList Type="in">1,2,3</DamageList>)", 3, 0, -7},  // below the lowest grade
                      Case{R"(<Damage> 8 </Damage><Damage>9</Damage>)", 1, 0, 9},      // a later one wins
                      Case{R"(<Damage Level="1000">4</Damage>)", 0, 1, 4}));          // shared key 1000

// Past its end a list grows by Increment: 10,20,30 covers levels 1 to 3, so level 5 gives 30 + 2 *
// 5 = 40. In the last case the list wins over a single value that follows it, so the order of
// elements decides only among lists.
INSTANTIATE_TEST_SUITE_P(
    Lists, ConditionValueCases,
    ::testing::Values(Case{R"(<DamageList Level="1" Increment="5">10,20,30</DamageList>)", 5, 0, 40},
                      Case{R"(<DamageList Level="1" Increment="5">10,20,30</DamageList>)", 2, 0, 20},
                      Case{R"(<DamageList Level="2" Grade="1"> 1, 2</DamageList>)", 3, 1, 2},
                      Case{R"(<DamageRepeat MaxGrade="2"/><Damage Grade="9">6</Damage>)", 1, 2, 6},
                      // Interleaved lists: the later list wins where they overlap.
                      Case{R"(<DamageList Level="3">1,2</DamageList><DamageList>5,6,7</DamageList>)", 3, 0, 7},
                      Case{R"(<DamageList Level="3">1,2</DamageList><DamageList>5,6,7</DamageList>)", 4, 0, 2},
                      Case{R"(<DamageList Level="3">1,2</DamageList><Damage Level="3">9</Damage>)", 3, 0, 1}));

TEST(ConditionValueTest, AKeyLongerThanRealOnesFindsItsListAndRepeat) {
    const std::string key(70, 'K');
    const auto node = ReadRecord("<R ID=\"1\"><" + key + "List>4,5</" + key + "List><" + key + "Repeat MaxGrade=\"x\"/></R>");
    // The bad MaxGrade is a probe: the constructor can throw over it only if it found the element
    // under the long name.
    EXPECT_THROW(ConditionValue<int>(*node, key, 0), DataFormatError) << "the repeat was found";
    const auto listOnly = ReadRecord("<R ID=\"1\"><" + key + "List>4,5</" + key + "List></R>");
    EXPECT_EQ(ConditionValue<int>(*listOnly, key, 0).Get(2, 0), 5);
}

TEST(ConditionValueTest, IntegerExtrapolationRoundsHalvesToEven) {
    // Level 4 is 30 + 0.5 and level 6 is 30 + 3 * 0.5. Rounding halves up would give 31 for the
    // first and truncating 31 for the second, so the pair admits only halves to even.
    const auto node = ReadRecord(R"(<R ID="1"><DamageList Increment="0.5">10,20,30</DamageList></R>)");
    const ConditionValue<int> table(*node, "Damage", 0);
    EXPECT_EQ(table.Get(4, 0), 30);  // 30.5
    EXPECT_EQ(table.Get(6, 0), 32);  // 31.5
    const ConditionValue<float> floats(*node, "Damage", 0);
    EXPECT_EQ(floats.Get(4, 0), 30.5f);
}

TEST(ConditionValueTest, RepeatStoresEveryGradeAndCountWaitsForTheFirstGet) {
    const auto node = ReadRecord(R"(<R ID="1"><DamageRepeat MaxGrade="2"/><Damage>5</Damage></R>)");
    const ConditionValue<int> table(*node, "Damage", 0);
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(table.Get(1, 1), 5);
    // One value stored for grades 0, 1 and 2.
    EXPECT_EQ(table.count(), 3);
    EXPECT_EQ(table.Get(1, 2), 5);
    EXPECT_EQ(table.Get(3, 0), 5);
}

TEST(ConditionValueTest, ARepeatUpToTheBoundKeepsEveryGradeAndOnePastItIsABadTable) {
    constexpr std::size_t bound = ConditionValue<int>::kMaxEntries;
    // Grades start at 0, so a MaxGrade of bound - 1 fills exactly bound entries.
    const std::string largest = std::to_string(bound - 1);
    const auto full = ReadRecord(R"(<R ID="1"><Damage>5</Damage><DamageRepeat MaxGrade=")" + largest + R"("/></R>)");
    const ConditionValue<int> table(*full, "Damage", -1);
    EXPECT_EQ(table.Get(1, 0), 5);
    EXPECT_EQ(table.count(), static_cast<int>(bound));
    for (const int grade : {1, 2, static_cast<int>(bound) - 1}) {
        EXPECT_EQ(table.Get(1, grade), 5) << grade;  // keys 1, 1001, 2001 ...
    }

    // Two value elements double the repeat.
    const auto twice =
        ReadRecord(R"(<R ID="1"><Damage>5</Damage><Damage Level="2">6</Damage><DamageRepeat MaxGrade=")" + largest +
                   R"("/></R>)");
    // Construction succeeds, since the number of entries shows only when the table is built.
    const ConditionValue<int> past(*twice, "Damage", -1);
    EXPECT_THROW(ConditionValue<int>(*twice, "Damage", -1).Init(), DataFormatError);
    engine::LogCapture log;
    EXPECT_EQ(past.Get(1, 0), -1);
    // Nothing is kept of a table that is too large, unlike one with a bad value, which keeps the
    // entries read before it.
    EXPECT_EQ(past.count(), 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "more than the"));
}

TEST(ConditionValueTest, ABadValueIsReportedOnceAndThePartialTableAnswers) {
    const auto node = ReadRecord(R"(<R ID="7"><Damage Level="1">3</Damage><Damage Level="2"></Damage><Damage Level="3">9</Damage></R>)");
    const ConditionValue<int> table(*node, "Damage", 0);
    // Uses a separate object, so that the table above still has its first build, and its report,
    // ahead of it.
    EXPECT_THROW(ConditionValue<int>(*node, "Damage", 0).Init(), DataFormatError);
    engine::LogCapture log;
    // Reading stops at the empty level 2, so the 9 is never stored and level 3 steps down to level
    // 1.
    EXPECT_EQ(table.Get(3, 0), 3);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Damage"));
    log.Clear();
    EXPECT_EQ(table.Get(1, 0), 3);
    EXPECT_EQ(table.count(), 1);
    // The second Get does not read the record again, so the error is not repeated.
    EXPECT_TRUE(log.Lines().empty());
}

TEST(ConditionValueTest, ExtrapolationBeyondThirtyTwoBitsIsReportedAndGivesTheDefault) {
    const auto node = ReadRecord(R"(<R ID="1"><Damage Increment="1e12">1</Damage></R>)");
    const ConditionValue<int> table(*node, "Damage", -1);
    engine::LogCapture log;
    // Level 5 would be 1 + 4 * 1e12. The stored 1 is valid; only the extrapolated answer falls
    // back to the default.
    EXPECT_EQ(table.Get(5, 0), -1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "out of range"));
}

TEST(ConditionValueTest, ABadMaxGradeFailsTheConstruction) {
    const auto node = ReadRecord(R"(<R ID="1"><DamageRepeat MaxGrade="x"/></R>)");
    // Throws without any Get, because the constructor already reads the repeat.
    EXPECT_THROW(ConditionValue<int>(*node, "Damage", 0), DataFormatError);
    // Grades past what a key can hold would wrap the keys, and the largest
    // would never end the repeat.
    const auto huge = ReadRecord(R"(<R ID="1"><Damage>5</Damage><DamageRepeat MaxGrade="2147483647"/></R>)");
    EXPECT_THROW(ConditionValue<int>(*huge, "Damage", 0), DataFormatError);
}

}  // namespace
