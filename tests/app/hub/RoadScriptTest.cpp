#include <gtest/gtest.h>

#include <string>

#include "app/RoadScript.h"

namespace {

using Kind = RoadStep::Kind;

struct GoodLine {
    const char* text;
    Kind kind;
    const char* argument;
    // The wait a repeated tap ends on, if any.
    bool until = false;
    Kind untilKind = Kind::Scene;
    const char* untilArgument = "";
};

TEST(RoadScriptTest, ReadsEveryKindOfStep) {
    const GoodLine lines[] = {
        {"scene Scene_Lobby", Kind::Scene, "Scene_Lobby"},
        {"popup Popup_GameResult", Kind::Popup, "Popup_GameResult"},
        {"no-popup Popup_GotItems", Kind::NoPopup, "Popup_GotItems"},
        {"object Scene_Lobby/Tutorial/Mask", Kind::Object, "Scene_Lobby/Tutorial/Mask"},
        {"shown Scene_Lobby/Pager/Content/Page_Items", Kind::Shown, "Scene_Lobby/Pager/Content/Page_Items"},
        {"tap Scene_Game/Spawn", Kind::Tap, "Scene_Game/Spawn"},
        {"tap @hand", Kind::Tap, "@hand"},
        {"tap Scene_Game/Spawn until popup Popup_GameResult", Kind::Tap, "Scene_Game/Spawn", true, Kind::Popup,
         "Popup_GameResult"},
        {"  tap  Mask   until  shown Page_Items  # the talk", Kind::Tap, "Mask", true, Kind::Shown, "Page_Items"},
        {"drag Scene_Lobby/Pager/Content/Page_Shop -40 600", Kind::Drag, "Scene_Lobby/Pager/Content/Page_Shop"},
        {"key back", Kind::Key, "back"},
        {"key return", Kind::Key, "return"},
        {"type Newcomer the Second", Kind::Type, "Newcomer the Second"},
        {"shot 01_lobby", Kind::Shot, "01_lobby"},
        {"timeout 2.5", Kind::Timeout, "2.5"},
    };
    for (const GoodLine& line : lines) {
        SCOPED_TRACE(line.text);
        const auto steps = ReadRoadScript(line.text);
        ASSERT_TRUE(steps.has_value());
        ASSERT_EQ(steps->size(), 1u);
        const RoadStep& step = steps->front();
        EXPECT_EQ(step.kind, line.kind);
        EXPECT_EQ(step.argument, line.argument);
        EXPECT_EQ(step.line, 1);
        ASSERT_EQ(step.until != nullptr, line.until);
        if (line.until) {
            EXPECT_EQ(step.until->kind, line.untilKind);
            EXPECT_EQ(step.until->argument, line.untilArgument);
        }
    }
}

TEST(RoadScriptTest, KeepsLineNumbersAcrossCommentsAndBlankLines) {
    const auto steps = ReadRoadScript("# a road\n\nscene Scene_Login\r\n   \n# next\nshot first\n");
    ASSERT_TRUE(steps.has_value());
    ASSERT_EQ(steps->size(), 2u);
    EXPECT_EQ((*steps)[0].line, 3);
    EXPECT_EQ((*steps)[1].line, 6);
    EXPECT_EQ(ReadRoadScript("timeout 3")->front().seconds, 3.0f);
    const engine::Vec2 by = ReadRoadScript("drag Shop -40 600.5")->front().by;
    EXPECT_EQ(by.x, -40.0f);
    EXPECT_EQ(by.y, 600.5f);
    EXPECT_TRUE(ReadRoadScript("")->empty());
}

// A road that cannot be read is not half played: the whole script is refused.
TEST(RoadScriptTest, RefusesTheScriptAtItsFirstUnreadableLine) {
    const char* bad[] = {
        "walk Scene_Lobby",            // no such step
        "scene",                       // a wait names what it waits for
        "tap",                         // and a tap what it taps
        "tap Spawn until",             // an until names its wait
        "tap Spawn until tap Town",    // which is one of the waits
        "drag Shop 0",                 // a drag moves by two numbers
        "drag Shop up 600",
        "drag 0 600",
        "key escape",                  // only the back and return keys
        "type",                        // nothing to type
        "shot ../outside",             // pictures stay in their folder
        "timeout 0",                   // a wait has a limit above zero
        "timeout soon",
        "timeout 5s",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(ReadRoadScript(std::string("scene Scene_Lobby\n") + line).has_value());
    }
}

}  // namespace
