/*
 * Tests how developer overrides get from a Debug.xml file into the static fields of Config, and
 * how Constants picks its server addresses. Both depend on the process-wide development flag, and
 * the overrides also on the resource root. The fixture therefore points that root at a temporary
 * folder and clears the static state before and after its tests.
 */
#include "app/core/Config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/Constants.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace {

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() / ("config-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_);
        previousRoot_ = engine::Resources::Root();
        engine::Resources::SetRoot(root_);
        ClearOverrides();
    }
    void TearDown() override {
        // The old root is put back first, so the resource root does not point at a deleted folder.
        engine::Resources::SetRoot(previousRoot_);
        std::filesystem::remove_all(root_);
        Constants::SetDevelopmentRun(false);
        ClearOverrides();
    }
    static void ClearOverrides() {
        // These fields are static and would carry over into the next test; an override field added
        // to Config belongs in this list too.
        for (auto* field : {&Config::fixHost, &Config::fixWebHost, &Config::startMap, &Config::snsID,
                            &Config::defaultLanguage}) {
            field->reset();
        }
        Config::INITIALIZED = false;
    }
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete when Init reads it.
    void WriteDebugXml(const std::string& content) { std::ofstream(root_ / "Debug.xml") << content; }

    std::filesystem::path root_;
    std::filesystem::path previousRoot_;
};

// In this raw string the \n of SNSID is a backslash and an n, while the test expects a real
// newline, so loading has to unescape it. FixHost is nested two levels deeper than the other
// fields.
constexpr const char* kDebugXml = R"(<Debug>
  <Servers><Local><FixHost>127.0.0.1:24001</FixHost></Local></Servers>
  <FixWebHost>http://127.0.0.1:8080</FixWebHost>
  <SNSID>tester\n1</SNSID>
  <Language>Korean</Language>
</Debug>)";

TEST_F(ConfigTest, AReleaseRunNeverReadsTheOverrides) {
    Constants::SetDevelopmentRun(false);
    WriteDebugXml(kDebugXml);
    Config::Init();
    EXPECT_TRUE(Config::INITIALIZED);
    EXPECT_FALSE(Config::fixHost);
    EXPECT_FALSE(Config::snsID);
}

TEST_F(ConfigTest, ADevelopmentRunTakesTheOverridesAtAnyDepth) {
    Constants::SetDevelopmentRun(true);
    WriteDebugXml(kDebugXml);
    engine::LogCapture log;
    Config::Init();
    EXPECT_EQ(Config::fixHost, "127.0.0.1:24001");
    EXPECT_EQ(Config::fixWebHost, "http://127.0.0.1:8080");
    EXPECT_EQ(Config::snsID, "tester\n1");
    EXPECT_EQ(Config::defaultLanguage, "Korean");
    EXPECT_FALSE(Config::startMap);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Loaded Debug.xml."));
}

TEST_F(ConfigTest, EveryInitReadsTheFileAgain) {
    Constants::SetDevelopmentRun(true);
    WriteDebugXml("<Debug><StartMap>Map_1</StartMap></Debug>");
    Config& first = Config::Init();
    WriteDebugXml("<Debug><StartMap>Map_2</StartMap></Debug>");
    // INITIALIZED is already true here, yet the second Init picks up Map_2 and returns the same
    // object.
    EXPECT_EQ(&Config::Init(), &first);
    EXPECT_EQ(Config::startMap, "Map_2");
}

TEST_F(ConfigTest, AMissingOrMalformedFileIsAWarning) {
    Constants::SetDevelopmentRun(true);
    engine::LogCapture log;
    Config::Init();
    EXPECT_TRUE(Config::INITIALIZED);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Debug.xml"));

    log.Clear();
    Config::INITIALIZED = false;
    // FixHost is not closed, so the file is refused and its value is not taken over.
    WriteDebugXml("<Debug><FixHost>1.2.3.4:1</Debug>");
    Config::Init();
    EXPECT_TRUE(Config::INITIALIZED);
    EXPECT_FALSE(Config::fixHost);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "not valid XML"));
}

TEST(ConstantsTest, EndpointsAreLoopbackInDevelopmentRuns) {
    Constants::SetDevelopmentRun(true);
    EXPECT_EQ(Constants::SERVER_HOST(), "127.0.0.1:24001");
    EXPECT_TRUE(Constants::UPDATE_URL_PREFIX().starts_with("http://127.0.0.1:"));
    EXPECT_TRUE(Constants::UPDATE_ORIGIN_URL_PREFIX().ends_with("/"));

    Constants::SetDevelopmentRun(false);
    EXPECT_TRUE(Constants::SERVER_HOST().ends_with(":24001"));
    EXPECT_FALSE(Constants::SERVER_HOST().starts_with("127."));

    // Explicit endpoints win over the release ones, and the third entry is the origin prefix.
    // Passing nullopt drops them again.
    Constants::SetEndpoints(Constants::Endpoints{"127.0.0.1:5000", "http://127.0.0.1:5001/", "http://127.0.0.1:5002/"});
    EXPECT_EQ(Constants::SERVER_HOST(), "127.0.0.1:5000");
    EXPECT_EQ(Constants::UPDATE_ORIGIN_URL_PREFIX(), "http://127.0.0.1:5002/");
    Constants::SetEndpoints(std::nullopt);
    EXPECT_NE(Constants::SERVER_HOST(), "127.0.0.1:5000");
}

}  // namespace
