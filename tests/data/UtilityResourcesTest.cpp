#include "app/core/UtilityResources.h"

#include <gtest/gtest.h>

#include "TempResources.h"
#include "engine/Log.h"

namespace {

TEST(UtilityResourcesTest, ReadsTheBuiltInCopyByFoldersAndNameWithoutByteOrderMarks) {
    TempResources files;
    files.Write("Units.xml", "\xEF\xBB\xBF<Units>\xEF\xBB\xBF</Units>");
    files.Write("Units/Items/item_7.png", "\x89PNG");
    EXPECT_EQ(Utility::LoadResource<std::string>("Units.xml"), "<Units></Units>");
    const auto bytes = Utility::LoadResource<Utility::Bytes>("Units/Items/item_7.png");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 4u);
    EXPECT_EQ(Utility::LoadResource<Utility::Bytes>("Units.xml")->size(), 21u) << "bytes come unchanged";
}

TEST(UtilityResourcesTest, AnEmptyPathIsSilentAndAMissingOneIsLogged) {
    TempResources files;
    engine::LogCapture log;
    EXPECT_FALSE(Utility::LoadResource<std::string>(""));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(Utility::LoadResource<std::string>("Missing.xml"));
    EXPECT_FALSE(Utility::LoadResource<Utility::Bytes>("../Missing.png"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Utility::LoadResource() Failed to load Missing.xml"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Utility::LoadResource() Failed to load ../Missing.png"));
}

}  // namespace
