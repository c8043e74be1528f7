#include "ReferencePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

namespace {

using wire_reference_test::KeyedTypeNames;
using wire_reference_test::ReferenceTypeNames;

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

TEST(TypeKeysTest, FollowCaseInsensitiveNameOrderWithNestedTypesAfterTheirOuterType) {
  const std::vector<std::string> names = KeyedTypeNames();
  ASSERT_EQ(names.size(), 321u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), LessIgnoringCase));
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

TEST(TypeKeysTest, ReferenceSchemaDefinesOnlyKeyedTypes) {
  const std::vector<std::string> keyed = KeyedTypeNames();
  const std::set<std::string> keyedSet(keyed.begin(), keyed.end());
  for (const std::string& name : ReferenceTypeNames()) {
    EXPECT_TRUE(keyedSet.contains(name)) << name;
  }
}

}  // namespace
