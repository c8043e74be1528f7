/*
 * Checks the helpers that find the definition behind a reported item or buff and make its display
 * name and remaining time. They look in the shared ResourceManager and Localizer, so SetUp writes
 * the files first and then reloads both.
 */
#include "data/ResourceItemExtensions.h"

#include <gtest/gtest.h>

#include "TempResources.h"
#include "app/core/UtilityTime.h"
#include "data/Localizer.h"
#include "data/ResourceManager.h"

namespace {

class ResourceItemExtensionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A reload reads all five definition files, so those that play no part here are written as
        // empty roots.
        files.Write("Units.xml", "<Units/>");
        files.Write("Items.xml", R"(<Items><Item ID="7"><Name>Sword</Name></Item><Item ID="8"/></Items>)");
        files.Write("Maps.xml", "<Maps/>");
        files.Write("Buffs.xml", R"(<Buffs><Buff ID="3"><Name>Haste</Name></Buff></Buffs>)");
        files.Write("Achievements.xml", "<Achievements/>");
        files.Write("Strings.xml", R"(<Strings><String Key="DayLeft_F">{0} days</String><String Key="HourLeft_F">{0} hours</String></Strings>)");
        ResourceManager::Get().Reload();
        Localizer::Get().Initialize(true);
    }
    static TItem Item(int dataID, int level = 0) {
        TItem item;
        item.dataID = dataID;
        item.level = level;
        return item;
    }
    TempResources files;
};

TEST_F(ResourceItemExtensionsTest, FindsTheDefinitionsOfReportedRecords) {
    const TItem sword = Item(7);
    EXPECT_EQ(ResourceItemExtensions::GetData(&sword)->name, "Sword");
    // The cast picks the overload; a bare nullptr would fit the item and the buff version alike.
    EXPECT_FALSE(ResourceItemExtensions::GetData(static_cast<const TItem*>(nullptr)));
    const TItem unknown = Item(99);
    EXPECT_FALSE(ResourceItemExtensions::GetData(&unknown));
    TBuff buff;
    buff.dataID = 3;
    EXPECT_EQ(ResourceItemExtensions::GetData(&buff)->name, "Haste");
    EXPECT_FALSE(ResourceItemExtensions::GetData(static_cast<const TBuff*>(nullptr)));
}

TEST_F(ResourceItemExtensionsTest, NamesCarryTheLevelAboveZero) {
    EXPECT_EQ(ResourceItemExtensions::GetName(Item(7)), "Sword");
    EXPECT_EQ(ResourceItemExtensions::GetName(Item(7, 3)), "Sword Lv.3");
    // Item 8 has no Name, so only the level suffix is left, with its leading space.
    EXPECT_EQ(ResourceItemExtensions::GetName(Item(8, 2)), " Lv.2");
    EXPECT_EQ(ResourceItemExtensions::GetName(Item(99, 2)), "") << "no definition, no name";
}

TEST_F(ResourceItemExtensionsTest, TimeLeftShowsWholeDaysElseWholeHours) {
    const auto at = [](double hoursFromNow) {
        TItem item;
        // The odd fractions leave room for the seconds that pass before the text is made: 23.7
        // hours still gives 23.
        item.untilAt = static_cast<std::uint32_t>(Utility::GetTime() + hoursFromNow * 3600);
        return ResourceItemExtensions::GetTimeLeftText(item);
    };
    EXPECT_EQ(at(36.2), "1 days");
    EXPECT_EQ(at(23.7), "23 hours");
    // Past times are cut towards zero: -5.5 gives -5 and not -6.
    EXPECT_EQ(at(-5.5), "-5 hours");
}

}  // namespace
