/*
 * Checks how Utility::LoadResource turns a path into text or raw bytes, and where it looks. The
 * files come from a TempResources root, so that object must exist before the first load. A source
 * installed through SetResourceSource is asked ahead of those files and stays installed until it
 * is replaced, which ties its lifetime to the test that sets it.
 */
#include "app/core/UtilityResources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    // Both marks are still there: 3 + 7 + 3 + 8 = 21 bytes, where the text read above returns 15
    // characters.
    EXPECT_EQ(Utility::LoadResource<Utility::Bytes>("Units.xml")->size(), 21u) << "bytes come unchanged";
}

// The folders and the name without its extension, as the path parser cuts
// them, whether the path is plain or not.
TEST(UtilityResourcesTest, APathFindsItsFileByFoldersAndStem) {
    TempResources files;
    files.Write("Units/Items/item_7.txt", "7");
    files.Write("Units/a.b.txt", "ab");
    files.Write("Units/.hidden", "h");
    files.Write("Units/dot.txt", "d");
    files.Write("Top.txt", "t");
    // Only the last extension is cut, so "a.b.c" looks for the stem "a.b" and finds a.b.txt, while
    // the leading dot of ".hidden" belongs to the name. The empty content in the last pair stands
    // for a failed load: ".." is not resolved to the parent folder.
    const std::pair<const char*, const char*> cases[] = {
        {"Units/Items/item_7.png", "7"}, {"Units/a.b.c", "ab"}, {"Units/.hidden", "h"}, {"Units/dot.", "d"},
        {"Top.png", "t"},                {"Units//dot.png", "d"}, {"./Top.x", "t"},     {"Units/Items/../dot.png", ""},
    };
    engine::LogCapture log;
    for (const auto& [path, content] : cases) {
        EXPECT_EQ(Utility::LoadResource<std::string>(path).value_or(""), content) << path;
    }
}

TEST(UtilityResourcesTest, AnEmptyPathIsSilentAndAMissingOneIsLogged) {
    TempResources files;
    engine::LogCapture log;
    EXPECT_FALSE(Utility::LoadResource<std::string>(""));
    // Must come before the missing paths below, which add lines to the same capture.
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(Utility::LoadResource<std::string>("Missing.xml"));
    EXPECT_FALSE(Utility::LoadResource<Utility::Bytes>("../Missing.png"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Utility::LoadResource() Failed to load Missing.xml"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Utility::LoadResource() Failed to load ../Missing.png"));
}

TEST(UtilityResourcesTest, TheInstalledSourceIsAskedFirstByFileNameAndTheBuiltInCopyAnswersTheRest) {
    struct Packs : Utility::ResourceSource {
        std::vector<std::string> asked;
        std::optional<Utility::Bytes> FindDataFile(std::string_view fileName) override {
            asked.emplace_back(fileName);
            // Having no answer here is what sends Items.xml on to the built-in copy.
            if (fileName != "Units.xml") return std::nullopt;
            const std::string text = "\xEF\xBB\xBF<Units pack=\"1\">\xEF\xBB\xBF</Units>";
            return Utility::Bytes(text.begin(), text.end());
        }
    } packs;
    TempResources files;
    files.Write("Units.xml", "<Units/>");
    files.Write("Items.xml", "<Items/>");
    Utility::SetResourceSource(&packs);

    EXPECT_EQ(Utility::LoadResource<std::string>("Data/Units.xml"), "<Units pack=\"1\"></Units>");
    EXPECT_EQ(Utility::LoadResource<Utility::Bytes>("Units.xml")->size(), 30u) << "bytes come unchanged";
    EXPECT_EQ(Utility::LoadResource<std::string>("Items.xml"), "<Items/>");
    EXPECT_FALSE(Utility::LoadResource<std::string>(""));
    // Four loads leave three entries, since the empty path never reaches the source, and
    // "Data/Units.xml" arrives without its folder.
    EXPECT_EQ(packs.asked, (std::vector<std::string>{"Units.xml", "Units.xml", "Items.xml"}));

    // The source is a local object held by pointer, so it has to be taken out before the test
    // returns. The same name then reads the built-in file again.
    Utility::SetResourceSource(nullptr);
    EXPECT_EQ(Utility::LoadResource<std::string>("Units.xml"), "<Units/>");
}

}  // namespace
