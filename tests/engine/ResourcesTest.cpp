/*
 * Checks lookup of files by extensionless name under a process-wide root folder, and an index that
 * remembers folder listings while it lives. The fixture points the root at a temporary folder and
 * restores the old one afterwards, as the setting is shared. The index tests compare its answers
 * with those of a direct scan, which sees the folder as it is now.
 */
#include "engine/Resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <vector>

namespace engine {
namespace {

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() / ("resources-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "Texts");
        previous_ = Resources::Root();
        Resources::SetRoot(root_);
    }
    void TearDown() override {
        Resources::SetRoot(previous_);
        std::filesystem::remove_all(root_);
    }
    void Write(const std::string& relative, const std::string& content) {
        std::ofstream(root_ / relative, std::ios::binary) << content;
    }
    std::filesystem::path root_;
    std::filesystem::path previous_;
};

TEST_F(ResourcesTest, FindsByNameWithoutExtensionAndStripsEveryByteOrderMark) {
    Write("Texts/Greeting.txt", "\xEF\xBB\xBFhello\xEF\xBB\xBF world");
    EXPECT_EQ(Resources::LoadText("Texts/Greeting"), "hello world");
    // The raw bytes keep both marks: 3 + 5 + 3 + 6 = 17. Only the text form drops them, including
    // the one in the middle.
    EXPECT_EQ(Resources::LoadBytes("Texts/Greeting")->size(), 17u);
}

TEST_F(ResourcesTest, MissingOrEscapingNamesFindNothing) {
    Write("Outside.txt", "x");
    // Both files outside the allowed names really exist, so the lookups below fail because the
    // names are refused and not because nothing is there.
    const std::filesystem::path beside = root_.string() + "-beside";
    std::ofstream(beside.string() + ".txt") << "x";
    EXPECT_FALSE(Resources::LoadText("Texts/Missing"));
    EXPECT_FALSE(Resources::LoadText("NoFolder/Missing"));
    EXPECT_FALSE(Resources::LoadText(""));
    EXPECT_FALSE(Resources::LoadText("Texts/../Outside"));
    EXPECT_FALSE(Resources::LoadText(beside.string()));  // an absolute name would replace the root
    std::filesystem::remove(beside.string() + ".txt");
    EXPECT_TRUE(Resources::LoadText("Outside"));
}

TEST_F(ResourcesTest, AFolderIndexListsEachFolderOnceWhileItLives) {
    Write("Texts/Old.txt", "o");
    {
        const Resources::FolderIndex index;
        const Resources::FolderIndex inner;  // nested scopes share the outer listings
        // This lookup makes the index list the folder; the file written next is therefore unknown
        // to it until the scope ends.
        EXPECT_TRUE(Resources::Find("Texts/Old"));
        Write("Texts/New.txt", "n");
        EXPECT_FALSE(Resources::Find("Texts/New")) << "the folder was listed before the file came";
        Resources::SetRoot(root_ / "Texts");
        EXPECT_TRUE(Resources::Find("New")) << "an index made for another root does not answer";
        Resources::SetRoot(root_);
    }
    EXPECT_TRUE(Resources::Find("Texts/New")) << "without an index every Find scans again";
}

TEST_F(ResourcesTest, AFolderIndexFindsWhatTheScanFinds) {
    // Two files share one name without extension, and the ".json" one must win with or without the
    // index.
    Write("Texts/Same.txt", "t");
    Write("Texts/Same.json", "j");
    Write("Texts/a.b.txt", "x");
    Write("Top.txt", "x");
    const char* names[] = {"Texts/Same", "Top", "Texts/a.b", "Texts/a", "Texts/Missing", "NoFolder/Missing",
                           "Texts/../Top", "Texts//Same", "./Top", "Texts/", "/Top"};
    std::vector<std::optional<std::filesystem::path>> scanned;
    // Scanned before the index exists, so these are the plain answers. The names mix missing
    // files, doubled slashes, dots and a leading slash, where a listing could easily differ from a
    // scan.
    for (const char* name : names) scanned.push_back(Resources::Find(name));
    const Resources::FolderIndex index;
    for (std::size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(Resources::Find(names[i]), scanned[i]) << names[i];
    EXPECT_EQ(scanned[0]->filename(), "Same.json");
}

}  // namespace
}  // namespace engine
