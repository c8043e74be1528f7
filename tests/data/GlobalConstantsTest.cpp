/*
 * Checks when one card may be merged onto another, given the two cards and their item definitions.
 * Definitions are built from tags through the real XML reading, and a table of cases feeds them to
 * CanMergeCard, with a label that names the failing row. Because the rules are applied in order,
 * many rows break or meet a single rule and leave the rest of the pair mergeable.
 */
#include "data/GlobalConstants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XmlTestSupport.h"
#include "data/ResourceItem.h"

namespace {

// Builds a definition whose only children are Tag elements, so tags are the one thing that sets
// the definitions below apart, besides their ids.
ResourceItem Definition(int id, const std::vector<std::string>& tags) {
    std::string children;
    for (const std::string& tag : tags) children += "<Tag>" + tag + "</Tag>";
    return ResourceItem(*ReadRecord("<Item ID=\"" + std::to_string(id) + "\">" + children + "</Item>"));
}

TItem Card(std::int64_t id, int dataID, int level, std::vector<int> buffs = {}) {
    TItem item;
    item.id = id;
    item.dataID = dataID;
    item.level = level;
    for (int buff : buffs) {
        TBuff b;
        b.dataID = buff;
        item.buffs.push_back(std::move(b));
    }
    return item;
}

// These live for the whole run, so the cases can hold plain pointers to them.
const ResourceItem plain = Definition(1001, {});
const ResourceItem plainOther = Definition(1002, {});
const ResourceItem hero = Definition(1003, {"AVATAR_CARD"});
const ResourceItem lowA = Definition(1004, {"MERGE_LOW_LEVEL"});
const ResourceItem lowB = Definition(1005, {"MERGE_LOW_LEVEL"});
const ResourceItem cloverA = Definition(1006, {"CLOVER_CARD"});
const ResourceItem cloverB = Definition(1007, {"CLOVER_CARD"});
const ResourceItem anything = Definition(1008, {"MERGE_ANYTHING"});
const ResourceItem upgrade = Definition(1009, {"MERGE_AND_UPGRADE"});
const ResourceItem duplicate = Definition(1010, {"MERGE_AND_DUPLICATE"});
const ResourceItem switcher = Definition(1011, {"SWITCH_ANYTHING"});

struct Case {
    const char* what;
    TItem source;
    TItem target;
    // Not owned, and may be null to show a card whose definition was not found.
    const ResourceItem* sourceData;
    const ResourceItem* targetData;
    bool expected;
};

TEST(GlobalConstantsTest, CanMergeCardFollowsItsRulesInOrder) {
    std::vector<Case> cases;
    cases.push_back({"same data id and level", Card(1, 1001, 3), Card(2, 1001, 3), &plain, &plain, true});
    cases.push_back({"no source definition", Card(1, 1001, 3), Card(2, 1001, 3), nullptr, &plain, false});
    cases.push_back({"no target definition", Card(1, 1001, 3), Card(2, 1001, 3), &plain, nullptr, false});
    cases.push_back({"the hero card is never dragged", Card(1, 1003, 3), Card(2, 1001, 3), &hero, &plain, false});
    // The target's level 1 differs from the source's 3, so a merge onto the hero needs no equal
    // levels.
    cases.push_back({"onto the hero card", Card(1, 1001, 3), Card(2, 1003, 1), &plain, &hero, true});
    cases.push_back({"a top-level card onto the hero card", Card(1, 1001, 7), Card(2, 1003, 1), &plain, &hero, true});
    // Id 0 fails in the next row with a plain target, which shows that the hero rule is decided
    // before the ownership check.
    cases.push_back({"onto the hero card, even unowned", Card(0, 1001, 3), Card(0, 1003, 1), &plain, &hero, true});
    cases.push_back({"an unowned source", Card(0, 1001, 3), Card(2, 1001, 3), &plain, &plain, false});
    cases.push_back({"a negative target id", Card(1, 1001, 3), Card(-2, 1001, 3), &plain, &plain, false});
    // Level 7 is the top and cannot merge further, while the level 6 pair below still can.
    cases.push_back({"two level-7 cards", Card(1, 1001, 7), Card(2, 1001, 7), &plain, &plain, false});
    cases.push_back({"a level-6 pair", Card(1, 1001, 6), Card(2, 1001, 6), &plain, &plain, true});
    cases.push_back({"locked source", Card(1, 1001, 3, {1005}), Card(2, 1001, 3), &plain, &plain, false});
    // Buff 1005 is the lock. Here it is second in the list, so looking at the first buff alone
    // would miss it; the next row shows that 1004 does not lock.
    cases.push_back({"locked target", Card(1, 1001, 3), Card(2, 1001, 3, {7, 1005}), &plain, &plain, false});
    cases.push_back({"another buff", Card(1, 1001, 3, {1004}), Card(2, 1001, 3), &plain, &plain, true});
    cases.push_back({"different cards, same level", Card(1, 1001, 3), Card(2, 1002, 3), &plain, &plainOther, false});
    // Different data ids merge when both carry the clover tag; one clover is not enough, as the
    // next row shows.
    cases.push_back({"two clovers", Card(1, 1006, 2), Card(2, 1007, 2), &cloverA, &cloverB, true});
    cases.push_back({"one clover", Card(1, 1006, 2), Card(2, 1001, 2), &cloverA, &plain, false});
    cases.push_back({"merge-anything target", Card(1, 1001, 2), Card(2, 1008, 2), &plain, &anything, true});
    // This tag works from the dragged card only: the same tag on the target, in the next row,
    // gives false. The duplicate tag behaves the same way, while merge-anything is shown on the
    // target.
    cases.push_back({"merge-and-upgrade source", Card(1, 1009, 2), Card(2, 1001, 2), &upgrade, &plain, true});
    cases.push_back({"merge-and-upgrade target only", Card(1, 1001, 2), Card(2, 1009, 2), &plain, &upgrade, false});
    cases.push_back({"merge-and-duplicate source", Card(1, 1010, 2), Card(2, 1001, 2), &duplicate, &plain, true});
    cases.push_back({"merge-and-duplicate target only", Card(1, 1001, 2), Card(2, 1010, 2), &plain, &duplicate, false});
    cases.push_back({"switch-anything target", Card(1, 1001, 2), Card(2, 1011, 2), &plain, &switcher, true});
    cases.push_back({"same card, other level", Card(1, 1001, 3), Card(2, 1001, 4), &plain, &plain, false});
    // Two low-level cards may be one level apart in either direction: 3 and 4 merge, 2 and 4 do
    // not. Both sides need the tag.
    cases.push_back({"low level 3 onto 4", Card(1, 1004, 3), Card(2, 1005, 4), &lowA, &lowB, true});
    cases.push_back({"low level 4 onto 3", Card(1, 1004, 4), Card(2, 1005, 3), &lowA, &lowB, true});
    cases.push_back({"low level 2 onto 4", Card(1, 1004, 2), Card(2, 1005, 4), &lowA, &lowB, false});
    cases.push_back({"low level, one side only", Card(1, 1004, 3), Card(2, 1001, 4), &lowA, &plain, false});
    // The smallest int against 6: the gap does not fit in 32 bits, so a plain int subtraction
    // would overflow. It is written as a difference because 2147483648 is too large for an int
    // literal.
    cases.push_back({"extreme levels", Card(1, 1004, -2147483647 - 1), Card(2, 1005, 6), &lowA, &lowB, false});
    for (const Case& c : cases) {
        EXPECT_EQ(GlobalConstants::CanMergeCard(&c.source, &c.target, c.sourceData, c.targetData), c.expected)
            << c.what;
    }
}

TEST(GlobalConstantsTest, ACardNeverMergesWithItselfNorWithNothing) {
    const TItem card = Card(1, 1001, 3);
    // The same object on both sides has equal data id and level, so it would pass the first row's
    // rule if identity were not checked.
    EXPECT_FALSE(GlobalConstants::CanMergeCard(&card, &card, &plain, &plain));
    EXPECT_FALSE(GlobalConstants::CanMergeCard(nullptr, nullptr, &plain, &plain));
    EXPECT_FALSE(GlobalConstants::CanMergeCard(&card, nullptr, &plain, &plain));
    EXPECT_TRUE(GlobalConstants::CanMergeCard(&card, nullptr, &plain, &hero))
        << "the hero rule comes before the card check";
}

}  // namespace
