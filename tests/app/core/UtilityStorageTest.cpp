/*
 * Checks the storage helpers against a real preferences file in a temporary folder. The fixture
 * creates the folder, directs the user data and the preferences to it before each test, and
 * deletes it afterwards, so that stored values do not carry over. Both targets are process-wide,
 * which is why each test sets them again.
 */
#include "app/core/UtilityStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/UserData.h"

namespace {

class UtilityStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id separates test processes that run at the same time.
        folder_ = std::filesystem::temp_directory_path() / ("storage-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        engine::UserData::SetFolder(folder_);
        engine::Preferences::Get().Open(folder_ / "preferences.json");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

TEST_F(UtilityStorageTest, DoublesSurviveTheStoreExactly) {
    Utility::SetDouble("LastSeen", 1712345678.123456789);
    Utility::SetDouble("Ratio", 0.1);
    ASSERT_TRUE(engine::Preferences::Get().Save());
    // Reopened after the save so that the round trip includes the text in the file. Equality is
    // exact, so storing too few digits would fail.
    engine::Preferences::Get().Open(folder_ / "preferences.json");
    EXPECT_EQ(Utility::GetDouble("LastSeen"), 1712345678.123456789);
    EXPECT_EQ(Utility::GetDouble("Ratio"), 0.1);
    EXPECT_EQ(Utility::GetDouble("Missing"), 0.0);
    EXPECT_EQ(Utility::GetDouble("Missing", -2.5), -2.5);
}

TEST_F(UtilityStorageTest, AStoredTextThatIsNoNumberGivesTheFallback) {
    // Written as a string under the key that GetDouble reads, since doubles are kept as text in
    // the preferences.
    engine::Preferences::Get().SetString("LastSeen", "yesterday");
    engine::LogCapture log;
    EXPECT_EQ(Utility::GetDouble("LastSeen", 7), 7.0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "yesterday"));
    engine::Preferences::Get().SetString("Empty", "");
    EXPECT_EQ(Utility::GetDouble("Empty", 7), 0.0);
}

TEST_F(UtilityStorageTest, PatchResourcesLiveInTheUserDataFolder) {
    EXPECT_EQ(Utility::GetPatchResourcesPath(), folder_ / "PatchResources");
}

}  // namespace
