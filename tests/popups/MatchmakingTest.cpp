#include <gtest/gtest.h>

#include "RoomsFixture.h"
#include "engine/Engine.h"
#include "engine/widgets/Slider.h"
#include "popups/Popup_Matching.h"
#include "popups/Popup_SelectMode.h"

namespace rooms_test {
namespace {

class MatchmakingTest : public RoomsTest {
protected:
    // The picker joins `mode` after its edge sign-in and opens the wait.
    Popup_Matching& Join(int mode) {
        auto* picker = GameManager::Get().ShowPopup<Popup_SelectMode>();
        EXPECT_NE(picker, nullptr);
        picker->Initialize({}, std::nullopt, false);
        Frame();
        picker->TryJoinRoom(mode);
        EXPECT_TRUE(FramesUntil([] { return IsOpen<Popup_Matching>(); }));
        return *GameManager::Get().GetPopup<Popup_Matching>();
    }
};

TEST_F(MatchmakingTest, ACancelAtOnceLeavesTheQueueWithJoinRoomIdZero) {
    SignIn({});
    Popup_Matching& matching = Join(1);
    const auto joins = EdgeGot(Packet::Type::JoinRoom, 1);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(Body<JoinRoom>(joins[0]).mode, 1);
    EXPECT_EQ(Body<JoinRoom>(joins[0]).speedRatio, 1.0f);

    EXPECT_TRUE(GameManager::Get().BackPopup());
    EXPECT_TRUE(matching.IsHidden());
    const auto both = EdgeGot(Packet::Type::JoinRoom, 2);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(Body<JoinRoom>(both[1]).id, 0);
    EXPECT_EQ(Body<JoinRoom>(both[1]).mode, 0);
}

// Going to the background cancels as the back key does, once per change and
// only while a cancel is honoured; coming back does nothing.
TEST_F(MatchmakingTest, TheApplicationGoingToTheBackgroundLeavesTheQueue) {
    SignIn({});
    Popup_Matching& matching = Join(1);
    engine::Engine::Get().SetApplicationPaused(true);
    engine::Engine::Get().SetApplicationPaused(true);
    EXPECT_TRUE(matching.IsHidden());
    engine::Engine::Get().SetApplicationPaused(false);
    const auto both = EdgeGot(Packet::Type::JoinRoom, 2);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(Body<JoinRoom>(both[1]).id, 0);
    EdgeRoundTrip();
    EXPECT_EQ(edge_.WaitForPackets(Packet::Type::JoinRoom, 3, 0s).size(), 2u) << "one cancel per change";

    Popup_Matching& late = Join(2);
    for (int i = 0; i < 75; ++i) Frame(0.1f);
    ASSERT_FALSE(late.CanCancel());
    engine::Engine::Get().SetApplicationPaused(true);
    EXPECT_FALSE(late.IsHidden()) << "past the cancel window only the server ends the wait";
    engine::Engine::Get().SetApplicationPaused(false);
}

TEST_F(MatchmakingTest, TheCancelWindowClosesWhenTheSliderFallsBelowATenth) {
    SignIn({});
    Popup_Matching& matching = Join(2);
    ASSERT_NE(matching.cancelSlider.Get(), nullptr);
    // 7.1 s of game time in all: the slider, from 1 over 8 s, is still above 0.1.
    for (int i = 0; i < 70; ++i) Frame(0.1f);
    EXPECT_TRUE(matching.CanCancel());
    for (int i = 0; i < 3; ++i) Frame(0.1f);
    EXPECT_LT(matching.cancelSlider.Get()->Value(), Popup_Matching::kLastCancelValue);

    matching.OnCancel();
    EXPECT_TRUE(GameManager::Get().BackPopup());  // the back key: taken, but nothing happens
    EXPECT_FALSE(matching.IsHidden());
    EdgeRoundTrip();
    EXPECT_EQ(edge_.WaitForPackets(Packet::Type::JoinRoom, 2, 0s).size(), 1u);
}

TEST_F(MatchmakingTest, TheWaitNamesTheModeKindAndCyclesItsDots) {
    SignIn({});
    struct Case {
        int mode;
        const char* sprite;  // as the template names them; "" keeps the template's own
    };
    auto* probe = GameManager::Get().ShowPopup<Popup_Matching>();
    ASSERT_NE(probe, nullptr);
    const std::string pvp = probe->spritePVP.name, coop = probe->spriteCoop.name, single = probe->spriteSingle.name;
    const std::string own = probe->imgType.Get()->sprite.name;
    probe->Hide();
    for (const auto& [mode, expected] : {std::pair{1, pvp}, {8, coop}, {9, single}, {6, own}}) {
        SCOPED_TRACE(mode);
        auto* matching = GameManager::Get().ShowPopup<Popup_Matching>();
        matching->Initialize(mode, {});
        EXPECT_EQ(matching->imgType.Get()->sprite.name, expected);
        const std::string title = matching->txtTitle.Get()->text;
        // The title as it changes over 3.5 s, in quarters of a second: every half
        // second, give or take the frame in which the wait ends.
        std::vector<std::string> titles{title};
        int lastChange = 0;
        for (int i = 1; i <= 14 && titles.size() < 6; ++i) {
            Frame(0.25f);
            if (matching->txtTitle.Get()->text == titles.back()) continue;
            titles.push_back(matching->txtTitle.Get()->text);
            if (titles.size() > 2) {
                EXPECT_GE(i - lastChange, 2) << titles.back();
                EXPECT_LE(i - lastChange, 3) << titles.back();
            }
            lastChange = i;
        }
        EXPECT_EQ(titles, (std::vector<std::string>{title, title + ".", title + "..", title + "...", title, title + "."}));
        matching->Hide();
    }
}

}  // namespace
}  // namespace rooms_test
