/*
 * Holds the key list against its sorting rule and against the types the reference schema defines.
 * A type's key is its index in the list, so an entry added or lost shifts those after it. The
 * first test looks for this by size, order and landmarks, the second by comparing names in both
 * directions.
 */
#include "ReferencePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

namespace {

using wire_reference_test::KeyedTypeNames;
using wire_reference_test::ReferenceTypeNames;

// Lowercasing puts TakeStorage between TAchievement and TArgument, where a plain comparison would
// put it after both. A prefix sorts first and a dot before letters, so TChat.Type comes ahead of
// TChatMessage.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

TEST(TypeKeysTest, FollowCaseInsensitiveNameOrderWithNestedTypesAfterTheirOuterType) {
  const std::vector<std::string> names = KeyedTypeNames();
  // Has to stop the test on failure, because the landmarks below index up to 320.
  ASSERT_EQ(names.size(), 321u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), LessIgnoringCase));
  // The order check lets equal neighbours pass, so repeats are looked for separately.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());

  const std::vector<std::pair<size_t, std::string>> landmarks = {
      {0, "AchievementUpdated"}, {3, "AddFriend"},       {4, "AddFriend.Result"},
      {10, "ArgumentType"},      {69, "FPSShootItem"},   {149, "MatchingState"},
      {157, "Packet"},           {158, "Packet.Type"},   {159, "PacketGathering"},
      {231, "TAchievement"},     {232, "TakeStorage"},   {234, "TArgument"},
      {240, "TChat.Type"},       {241, "TChatMessage"},  {320, "WriteChat.Result"}};
  for (const auto& [key, name] : landmarks) {
    EXPECT_EQ(names[key], name) << "key " << key;
  }
}

TEST(TypeKeysTest, ReferenceSchemaDefinesExactlyTheKeyedTypes) {
  const std::vector<std::string> keyed = KeyedTypeNames();
  const std::vector<std::string> defined = ReferenceTypeNames();
  const std::set<std::string> keyedSet(keyed.begin(), keyed.end());
  const std::set<std::string> definedSet(defined.begin(), defined.end());
  EXPECT_EQ(defined.size(), definedSet.size());
  for (const std::string& name : defined) {
    EXPECT_TRUE(keyedSet.contains(name)) << name << " is defined but has no key";
  }
  for (const std::string& name : keyed) {
    EXPECT_TRUE(definedSet.contains(name)) << name << " has a key but is not defined";
  }
}

}  // namespace
