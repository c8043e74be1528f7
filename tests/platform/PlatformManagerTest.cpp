/*
 * Checks the platform layer on Linux: locale parsing, the stored device id, and the manager that
 * passes events and screens to analytics. The locale tests change environment variables of the
 * whole process and unset them when done. The scene tests run a real engine, step it by hand and
 * read back what RecordingAnalytics collected. The manager is reached through a static Get, so
 * these tests also check that one instance lives on across scene loads.
 */
#include "platform/PlatformManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "data/InterfaceLanguage.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Scenes.h"
#include "platform/DeviceLocale.h"
#include "platform/LinuxServices.h"
#include "platform/RecordingAnalytics.h"

namespace {

using Parameter = AnalyticsService::Parameter;

TEST(DeviceLocaleTest, NamesTheLanguageAndCountryOfEveryLocaleForm) {
    struct Case {
        const char* locale;
        const char* language;
        const char* country;
    };
    // For Chinese a script tag outranks the country, so zh-Hans-HK is simplified although plain
    // zh_HK is traditional, and with neither it is simplified. An unknown language still yields
    // its country, and C, POSIX and an empty locale count as English without a country.
    const Case cases[] = {
        {"ko_KR.UTF-8", "Korean", "KR"},
        {"en_US", "English", "US"},
        {"de_DE.UTF-8@euro", "German", "DE"},
        {"zh_CN.UTF-8", "ChineseSimplified", "CN"},
        {"zh_TW.UTF-8", "ChineseTraditional", "TW"},
        {"zh_HK", "ChineseTraditional", "HK"},
        {"zh-Hant-SG", "ChineseTraditional", "SG"},
        {"zh-Hans-HK", "ChineseSimplified", "HK"},
        {"zh", "ChineseSimplified", ""},
        {"pt-BR", "Portuguese", "BR"},
        {"ja", "Japanese", ""},
        {"xx_YY", "Unknown", "YY"},
        {"C.UTF-8", "English", ""},
        {"POSIX", "English", ""},
        {"", "English", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceLocale::LanguageName(c.locale), c.language) << c.locale;
        EXPECT_EQ(DeviceLocale::CountryCode(c.locale), c.country) << c.locale;
    }
}

TEST(DeviceLocaleTest, TheLocaleVariablesCountInTheirPosixOrder) {
    setenv("LANG", "ko_KR.UTF-8", 1);
    setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
    // A variable that is set but empty counts as unset, so the choice falls to LC_MESSAGES, which
    // comes before LANG.
    setenv("LC_ALL", "", 1);
    EXPECT_EQ(DeviceLocale::Current(), "ja_JP.UTF-8");
    setenv("LC_ALL", "fr_FR", 1);
    EXPECT_EQ(DeviceLocale::Current(), "fr_FR");
    EXPECT_EQ(PlatformManager::GetCountry(), "FR");
    // Unsetting all three checks the case without a locale, and also keeps these values from
    // reaching later tests in the same process.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANG");
    EXPECT_EQ(DeviceLocale::Current(), "");
    EXPECT_EQ(PlatformManager::GetCountry(), "");
}

TEST(PlatformManagerTest, TheLanguageIsWorkedOutOnceForTheProcess) {
    const std::string first = PlatformManager::GetLanguage();
    EXPECT_FALSE(first.empty());
    // The new locale is picked to differ from the language already found, so a manager that worked
    // it out again would give another answer.
    setenv("LC_ALL", first == "Korean" ? "en_US" : "ko_KR", 1);
    EXPECT_EQ(PlatformManager::GetLanguage(), first);
    unsetenv("LC_ALL");
}

TEST(LinuxDeviceTest, TheDeviceIdIsAUuidKeptInTheDataFolderAndAFileWithoutOneIsReplaced) {
    // A new UUID in the name gives each run its own folder, so an id left by an earlier run cannot
    // be read back.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("device-" + NewUuid());
    const std::string first = LinuxDevice(folder).UniqueID();
    EXPECT_TRUE(IsUuid(first)) << first;
    // A second LinuxDevice on the same folder stands for a restart and has to read the id from
    // disk.
    EXPECT_EQ(LinuxDevice(folder).UniqueID(), first);  // the next run
    EXPECT_NE(LinuxDevice(folder / "other").UniqueID(), first);

    std::ofstream(folder / "DeviceID", std::ios::trunc) << "not an id\n";
    const std::string replaced = LinuxDevice(folder).UniqueID();
    EXPECT_TRUE(IsUuid(replaced));
    EXPECT_NE(replaced, first);
    // The replacement must be written back as well, or each run would make up a new id.
    EXPECT_EQ(LinuxDevice(folder).UniqueID(), replaced);
    std::filesystem::remove_all(folder);
}

TEST(LinuxDeviceTest, UuidsAreRandomVersionFourTexts) {
    const std::string a = NewUuid();
    EXPECT_TRUE(IsUuid(a));
    // The groups before it take 8 + 1 + 4 + 1 characters, so index 14 is the first digit of the
    // third group, where a UUID carries its version.
    EXPECT_EQ(a[14], '4');
    EXPECT_NE(NewUuid(), a);
    // In turn: empty, too short, the right shape without hex digits, and one character too long.
    for (const char* text : {"", "0123", "zzzzzzzz-zzzz-4zzz-8zzz-zzzzzzzzzzzz", "01234567-89ab-4cde-8f01-23456789abcd0"}) {
        EXPECT_FALSE(IsUuid(text)) << text;
    }
}

// Gives each test an engine, two small scenes and fresh analytics. The analytics are static, so
// they are reset both before and after a test to keep recorded events from leaking into the next.
// The engine is a member and therefore exists before the constructor body registers the scenes.
class PlatformManagerSceneTest : public ::testing::Test {
protected:
    PlatformManagerSceneTest() {
        PlatformManager::SetAnalytics(nullptr);
        engine::Scenes::Get().Register("Scene_A", [] { engine::SceneObject::Create("A"); });
        engine::Scenes::Get().Register("Scene_B", [] { engine::SceneObject::Create("B"); });
    }
    ~PlatformManagerSceneTest() override { PlatformManager::SetAnalytics(nullptr); }

    // The cast is to a reference, so it throws std::bad_cast if analytics of another kind are
    // installed.
    RecordingAnalytics& recorded() { return dynamic_cast<RecordingAnalytics&>(PlatformManager::Analytics()); }
    void Frame() { engine_.Step(1.0f / 60); }

    engine::Engine engine_;
};

TEST_F(PlatformManagerSceneTest, OneInstanceOnItsOwnObjectSurvivesSceneLoads) {
    engine::Scenes::Get().Load("Scene_A");
    Frame();
    // Cleared first, so that the comparison below shows that the language was filled in by Get.
    InterfaceLanguage::Set("");
    PlatformManager& first = PlatformManager::Get();
    EXPECT_EQ(first.Owner().Name(), "[PlatformManager]");
    EXPECT_EQ(InterfaceLanguage::Get(), PlatformManager::GetLanguage());  // the texts follow the device
    EXPECT_EQ(&PlatformManager::Get(), &first);

    engine::Scenes::Get().Load("Scene_B");
    Frame();
    EXPECT_EQ(&PlatformManager::Get(), &first);
    // The pointer check alone would miss a second object created beside the first, so the root
    // objects with that name are counted too.
    std::size_t instances = 0;
    for (engine::SceneObject* root : engine_.RootObjects()) instances += root->Name() == "[PlatformManager]" ? 1 : 0;
    EXPECT_EQ(instances, 1u);
}

TEST_F(PlatformManagerSceneTest, EventValuesAreTypedAsIntegersNumbersOrText) {
    // A value becomes an integer if it fits 64 bits, else a finite number, else it stays text.
    // 9223372036854775808 is one above INT64_MAX and turns into a double, while 1e999 is too large
    // for a double and stays text, as does an empty value.
    PlatformManager::Get().LogEvent("Game_End", {{"Wave", "42"},
                                                 {"Ratio", "4.5"},
                                                 {"IsWin", "True"},
                                                 {"Big", "-9223372036854775808"},
                                                 {"Huge", "9223372036854775808"},
                                                 {"Blank", ""},
                                                 {"Overflow", "1e999"}});
    ASSERT_EQ(recorded().events.size(), 1u);
    const RecordingAnalytics::Event& event = recorded().events[0];
    EXPECT_EQ(event.name, "Game_End");
    const std::vector<Parameter> expected{
        {"Wave", std::int64_t{42}},
        {"Ratio", 4.5},
        {"IsWin", std::string("True")},
        {"Big", std::int64_t{INT64_MIN}},
        {"Huge", 9223372036854775808.0},
        {"Blank", std::string()},
        {"Overflow", std::string("1e999")},
    };
    // The vectors are compared whole, so the order of the pairs and the type held by each value
    // must match, not just the contents.
    EXPECT_EQ(event.parameters, expected);
}

TEST_F(PlatformManagerSceneTest, AnEventWithoutPairsHasNoParametersAndScreensAreOfClassScene) {
    PlatformManager::Get().LogEvent("Change_Name");
    // An explicit empty list must act just like leaving the argument out.
    PlatformManager::Get().LogEvent("Reset_Data", {});
    PlatformManager::Get().LogScreen("Scene_Lobby");
    ASSERT_EQ(recorded().events.size(), 2u);
    EXPECT_TRUE(recorded().events[0].parameters.empty());
    EXPECT_TRUE(recorded().events[1].parameters.empty());
    ASSERT_EQ(recorded().screens.size(), 1u);
    EXPECT_EQ(recorded().screens[0].name, "Scene_Lobby");
    EXPECT_EQ(recorded().screens[0].screenClass, "Scene");
}

}  // namespace
