/*
 * Checks how the language variant of a resource is named and loaded: the language becomes a suffix
 * of the file name, and a variant that cannot be loaded gives way to the plain resource.
 */
#include "app/UtilityLocalizedResource.h"

#include <gtest/gtest.h>

#include "HubFixture.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace {

TEST(UtilityLocalizedResourceTest, TheLanguageGoesBetweenNameAndExtension) {
    // Only a dot after the last slash starts an extension, so "Texts.v2/Help" gets its suffix at
    // the end; of several dots the last one counts.
    const std::pair<const char*, const char*> cases[] = {
        {"Strings.xml", "Strings_Korean.xml"},
        {"Texts/Help.txt", "Texts/Help_Korean.txt"},
        {"Texts.v2/Help", "Texts.v2/Help_Korean"},
        {"Archive.tar.gz", "Archive.tar_Korean.gz"},
    };
    for (const auto& [path, localized] : cases) EXPECT_EQ(Utility::LocalizedPath(path, "Korean"), localized) << path;
}

TEST(UtilityLocalizedResourceTest, AMissingVariantFallsBackToTheResourceItself) {
    engine::Resources::SetRoot(hub_testing::TestResources());
    engine::LogCapture log;
    const std::optional<std::string> text = Utility::LoadLocalizedResource<std::string>("BannedKeywords.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, *Utility::LoadResource<std::string>("BannedKeywords.txt"));
    // The failed first try still leaves its warning.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "Utility::LoadResource() Failed to load BannedKeywords_" + PlatformManager::GetLanguage()));
    EXPECT_FALSE(Utility::LoadLocalizedResource<std::string>(""));
}

}  // namespace
