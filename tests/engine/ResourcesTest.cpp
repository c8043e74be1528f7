#include "engine/Resources.h"

#include <gtest/gtest.h>

#include <fstream>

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
    EXPECT_EQ(Resources::LoadBytes("Texts/Greeting")->size(), 17u);
}

TEST_F(ResourcesTest, MissingOrEscapingNamesFindNothing) {
    Write("Outside.txt", "x");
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

}  // namespace
}  // namespace engine
