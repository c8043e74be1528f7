/*
 * Builds a temporary resource directory for the run and points the global text, word filter and
 * popup type services at it. GoogleTest calls SetUp once before the first test and TearDown after
 * the last. The files must be in place and the root set before the services are initialized.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/BadWordFilter.h"
#include "data/Localizer.h"
#include "engine/Resources.h"
#include "ui/UiTypes.h"

namespace {

// The built-in resources of a test run: the real popup templates, and in
// place of the game's texts and banned words a small fixture of them.
class UiTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // The process id keeps runs going on at the same time apart.
        root_ = std::filesystem::temp_directory_path() / ("ui-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "EmbeddedResources");
        // Throws if the link already exists, so the root has to be a new directory.
        std::filesystem::create_directory_symlink(std::filesystem::path(CLIENT_SOURCE_DIR) / "resources" / "Popups",
                                                  root_ / "Popups");
        std::filesystem::create_directory_symlink(std::filesystem::path(CLIENT_SOURCE_DIR) / "resources" / "UI",
                                                  root_ / "UI");
        Write("BannedKeywords.txt", "stupid, idiot ,");
        Write("Strings.xml", R"(<Strings>
  <String Key="AlertContainsBadWord">That contains a word we do not allow.</String>
  <String Key="NameColor_1">FFFF0000</String><String Key="NameColor_2">FF00FF00</String>
  <String Key="NameColor_3">FF0000FF</String><String Key="NameColor_4">FFFFFF00</String>
  <String Key="NameColor_5">80FFFFFF</String>
  <String Key="TimeLeft_F">{0} left</String><String Key="TextTimeLeft_End">Ended</String>
  <String Key="TimeAgo_Day">d</String><String Key="TimeAgo_Hour">h</String>
  <String Key="TimeAgo_Minute">m</String><String Key="TimeAgo_Second">s</String>
  <String Key="Title_Key">Translated</String>
</Strings>)");
        engine::Resources::SetRoot(root_);
        BadWordFilter::Init();
        Localizer::Get().Initialize(true);
        RegisterUiTypes();
    }
    // Removes the links themselves without following them, so the templates in the source tree
    // stay.
    void TearDown() override { std::filesystem::remove_all(root_); }

private:
    void Write(const std::string& name, const std::string& text) const {
        // The temporary stream is flushed and closed at the end of this statement.
        std::ofstream(root_ / "EmbeddedResources" / name, std::ios::binary) << text;
    }

    std::filesystem::path root_;
};

// GoogleTest owns and deletes the environment.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new UiTestEnvironment);

}  // namespace
