/*
 * Checks a typed key-value store kept in a JSON file: values live in memory and reach the disk
 * only through Save. Most tests write through one object or straight into the file, then open the
 * same path with a new object, so what they read comes from disk. The failure cases expect a
 * logged error and a store that remains usable. Each test has a folder of its own.
 */
#include "engine/Preferences.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "engine/Log.h"

namespace engine {
namespace {

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep parallel runs apart, and the removal clears what an
        // interrupted run with the same id left behind. The "data" folder is not made here, so the
        // first Save has to create it.
        folder_ = std::filesystem::temp_directory_path() /
                  ("preferences-test-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        file_ = folder_ / "data" / "preferences.json";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    void WriteFile(const std::string& text) {
        std::filesystem::create_directories(file_.parent_path());
        std::ofstream(file_, std::ios::binary) << text;
    }
    // Reads in binary, so the bytes can be compared exactly. A file that cannot be opened gives an
    // empty string.
    std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path folder_;
    std::filesystem::path file_;
};

TEST_F(PreferencesTest, ValuesSurviveASaveWithTheirTypesAndTheFileIsTheUsersOnly) {
    {
        Preferences preferences(file_);
        EXPECT_FALSE(preferences.HasKey("LOGIN_TYPE"));
        preferences.SetInt("LOGIN_TYPE", 2);
        preferences.SetFloat("VOLUME", 0.1f);
        // A whole number stored as a float must come back as a float, although its text could look
        // like an integer's.
        preferences.SetFloat("WHOLE", 1);
        preferences.SetString("SNS_ID", "guest-\xEC\x95\x88");
        ASSERT_TRUE(preferences.Save());
    }
    Preferences reread(file_);
    EXPECT_EQ(reread.GetInt("LOGIN_TYPE"), 2);
    EXPECT_EQ(reread.GetFloat("VOLUME"), 0.1f);
    EXPECT_EQ(reread.GetFloat("WHOLE"), 1.0f);
    EXPECT_EQ(reread.GetString("SNS_ID"), "guest-\xEC\x95\x88");
    // Another type than the stored one reads as the fallback.
    EXPECT_EQ(reread.GetInt("VOLUME", -1), -1);
    EXPECT_EQ(reread.GetFloat("LOGIN_TYPE", -1), -1);
    EXPECT_EQ(reread.GetString("LOGIN_TYPE", "none"), "none");
    // The float is written in its short form, not as the longer digits of the nearest double, and
    // still reads back as exactly 0.1f.
    EXPECT_NE(ReadFile(file_).find("0.1"), std::string::npos);

    struct stat status {};
    ASSERT_EQ(::stat(file_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(file_.string() + ".tmp"));
}

TEST_F(PreferencesTest, DeletingAndUnsavedChangesOnlyReachTheFileOnSave) {
    Preferences preferences(file_);
    preferences.SetInt("A", 1);
    preferences.SetInt("B", 2);
    preferences.Save();
    preferences.DeleteKey("A");
    EXPECT_FALSE(preferences.HasKey("A"));
    // A second object on the same path still sees the key, because the deletion so far exists only
    // in the first one's memory.
    EXPECT_EQ(Preferences(file_).GetInt("A"), 1);
    preferences.DeleteAll();
    preferences.Save();
    Preferences reread(file_);
    EXPECT_FALSE(reread.HasKey("A"));
    EXPECT_FALSE(reread.HasKey("B"));
}

TEST_F(PreferencesTest, ASaveReplacesAWiderModeFileAndALeftoverTemporaryFile) {
    WriteFile("{\"OLD\": 1}");
    ::chmod(file_.c_str(), 0644);
    std::ofstream(file_.string() + ".tmp") << "half a write from a crash";
    ::chmod((file_.string() + ".tmp").c_str(), 0666);
    Preferences preferences(file_);
    EXPECT_EQ(preferences.GetInt("OLD"), 1);
    // Nothing was changed since loading, yet Save must still write: the file goes from mode 0644
    // to 0600, and the leftover with mode 0666 must not pass its own mode on.
    ASSERT_TRUE(preferences.Save());
    struct stat status {};
    ::stat(file_.c_str(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(PreferencesTest, ACorruptFileIsLoggedKeptAsideAndReadAsEmpty) {
    // A cut-off object, valid JSON that is not an object, an empty file and bytes that are no JSON
    // are handled alike. Every round must replace the previous round's ".corrupt" copy, as its
    // content is compared with the current text.
    for (const std::string text : {"{\"LOGIN_TYPE\": 2", "[1, 2]", "", "\xFF\xFE garbage"}) {
        SCOPED_TRACE(text);
        WriteFile(text);
        LogCapture log;
        Preferences preferences(file_);
        EXPECT_FALSE(preferences.HasKey("LOGIN_TYPE"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "is corrupt; kept as"));
        EXPECT_EQ(ReadFile(file_.string() + ".corrupt"), text);
        preferences.SetInt("LOGIN_TYPE", 1);
        EXPECT_TRUE(preferences.Save());
    }
}

TEST_F(PreferencesTest, AFileNestedTooDeepIsCorruptAndASaveStaysShallow) {
    // Deep enough to overflow the stack of every later save once loaded.
    const std::string deep = "{\"LOGIN_TYPE\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    // The outer object counts as one level, so depth - 1 brackets give the depth asked for. The
    // argument must be at least 1, or the unsigned subtraction wraps. One level above the limit is
    // refused, and the limit itself still loads.
    auto nested = [](std::size_t depth) {
        return "{\"LOGIN_TYPE\": " + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
    };
    for (const std::string& text : {deep, nested(Preferences::kMaxDepth + 1)}) {
        WriteFile(text);
        LogCapture log;
        Preferences preferences(file_);
        EXPECT_FALSE(preferences.HasKey("LOGIN_TYPE"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "is corrupt; kept as"));
        EXPECT_EQ(ReadFile(file_.string() + ".corrupt"), text);
        EXPECT_TRUE(preferences.Save());
    }
    WriteFile(nested(Preferences::kMaxDepth));
    EXPECT_TRUE(Preferences(file_).HasKey("LOGIN_TYPE"));
}

TEST_F(PreferencesTest, ANumberBeyondItsTypeGivesTheFallback) {
    // The first two lie outside a float's range, which ends near 3.4e38. 4294967296 is 2^32 and
    // would narrow to 0 in a 32-bit int, and the last is 2^64 - 1 and would become -1, so a plain
    // cast would give believable but wrong values.
    WriteFile(R"({"VOLUME": 1e300, "LOW": -1e39, "COUNT": 4294967296, "HUGE": 18446744073709551615})");
    const Preferences preferences(file_);
    EXPECT_EQ(preferences.GetFloat("VOLUME", 0.5f), 0.5f);
    EXPECT_EQ(preferences.GetFloat("LOW", 0.5f), 0.5f);
    EXPECT_EQ(preferences.GetInt("COUNT", 7), 7);
    EXPECT_EQ(preferences.GetInt("HUGE", 7), 7);
}

TEST_F(PreferencesTest, AnUnreadableOrUnwritablePlaceIsLoggedAndNothingCrashes) {
    std::filesystem::create_directories(file_);  // a folder where the file should be
    LogCapture log;
    Preferences preferences(file_);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Preferences: cannot read"));
    preferences.SetString("KEY", "value");
    // Saving fails because a directory stands at the file's path. The value stays readable from
    // memory, and the directory is left in place.
    EXPECT_FALSE(preferences.Save());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Preferences: cannot save"));
    EXPECT_EQ(preferences.GetString("KEY"), "value");
    EXPECT_TRUE(std::filesystem::is_directory(file_));
}

}  // namespace
}  // namespace engine
