#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "MatchSceneFixture.h"
#include "battle/Cell_GameSlot.h"
#include "battle/Panel_GameDeck.h"
#include "battle/Scene_Game.h"
#include "battle/Tutorial_InGame.h"
#include "engine/Screen.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/platform/Offscreen.h"
#include "engine/widgets/Button.h"
#include "state/MyPlayer.h"

namespace battle_test {
namespace {

// A new player's first match: the tutorial scenario, rank points 0, and the
// device clock on the match's clock so that the spawn tip's 4 s are the
// match's own.
class TutorialMatchTest : public MatchSceneTest {
protected:
    TutorialMatchTest() : MatchSceneTest(CLIENT_SOURCE_DIR "/tools/devmatch/tutorial.json") {
        engine::Time::SetWallClock([this] { return now_.load(); });
        MyPlayer::Get()->tplayer().public_->rankEXP = 0;
    }
    ~TutorialMatchTest() override { engine::Time::SetWallClock({}); }

    std::vector<bool> PausesSent() const {
        std::vector<bool> pauses;
        for (const auto& packet : edge_.ReceivedPackets()) {
            if (packet->type != Packet::Type::PauseGame) continue;
            if (const std::optional<PauseGame> pause = Utility::Get<PauseGame>(*packet)) pauses.push_back(pause->pause);
        }
        return pauses;
    }
    std::size_t Count(Packet::Type type) const {
        const std::vector<Packet::Type> types = SentTypes();
        return static_cast<std::size_t>(std::count(types.begin(), types.end(), type));
    }
};

TEST_F(TutorialMatchTest, TheSpawnTipHoldsTheMatchUntilThePlayerSpawns) {
    Scene_Game* scene = JoinMatch(500);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(Room::Get()->mode, 500);
    Tutorial_InGame* tutorial = Tutorial_InGame::Get();
    ASSERT_NE(tutorial, nullptr);
    ASSERT_TRUE(StepUntil([&] { return scene->initted; }));

    // The first refresh with card points for a spawn shows the tip; one 4 s
    // later holds the match, once.
    ASSERT_TRUE(StepUntil([&] { return tutorial->spawnCardTip->ActiveSelf(); }));
    ASSERT_TRUE(StepUntil([&] { return !PausesSent().empty(); }));
    EXPECT_EQ(PausesSent(), std::vector<bool>{true});
    EXPECT_TRUE(tutorial->paused());
    if (const char* shot = std::getenv("TUTORIAL_SCREENSHOT")) engine::platform::SaveScreenshot(engine_, shot);
    struct Arrivals : EventListener {
        void HandleEvent(GameEvent& e) override {
            if (e.type == GameEventType::SOCKET_GOT_PACKET) ++count;
        }
        int count = 0;
    } arrivals;
    EdgeClient::Get().AddListener(arrivals);
    for (int k = 0; k < 60; ++k) Step();  // 3 s of the match's clock: the edge server holds
    EdgeClient::Get().RemoveListener(arrivals);
    EXPECT_EQ(arrivals.count, 0);

    // The player presses the spawn button: the spawn, then the match runs on.
    engine::Button* spawn = scene->btSpawnCard.Get();
    ASSERT_NE(spawn, nullptr);
    const engine::Vec2 at = engine::WorldToScreenPoint(nullptr, spawn->Owner().Transform().Position().xy());
    engine::Input::Get().Click(at);
    ASSERT_TRUE(StepUntil([&] { return PausesSent().size() == 2; }));
    EXPECT_EQ(PausesSent(), (std::vector<bool>{true, false}));
    EXPECT_FALSE(tutorial->paused());
    EXPECT_EQ(Count(Packet::Type::GameRollNewCard), 1u);
    const std::vector<Packet::Type> sent = SentTypes();
    const auto roll = std::find(sent.begin(), sent.end(), Packet::Type::GameRollNewCard);
    ASSERT_NE(roll, sent.end());
    EXPECT_NE(std::find(roll, sent.end(), Packet::Type::PauseGame), sent.end()) << "the resume follows the spawn";
}

// The merge tip on the match's own lower board: the slots' world positions
// start at the screen's lower-left corner, so the tip's side is decided
// against the screen's centre.
TEST_F(TutorialMatchTest, TheMergeTipEntersFromTheSideOfTheLowerCardOnTheRealBoard) {
    Scene_Game* scene = JoinMatch(500);
    ASSERT_NE(scene, nullptr);
    Tutorial_InGame* tutorial = Tutorial_InGame::Get();
    ASSERT_NE(tutorial, nullptr);
    ASSERT_TRUE(StepUntil([&] { return scene->initted; }));
    MyPlayer::Get()->tplayer().public_->rankEXP = 99;  // the merge tip alone, from four cards
    Panel_GameDeck* board = scene->myDeck.Get();
    ASSERT_NE(board, nullptr);
    const float centre = engine::Screen::Size().x * 0.5f;
    const auto xOf = [board](int position) {
        return board->slots[static_cast<std::size_t>(position)]->Owner().Transform().Position().x;
    };
    ASSERT_GT(xOf(0), 0) << "no slot lies left of world x 0";
    ASSERT_LT(xOf(0), centre);
    ASSERT_GT(xOf(4), centre);

    struct Case {
        const char* name;
        std::array<int, 2> pair;  // array positions of the two equal cards
        std::array<int, 2> others;
        bool fromLeft;
    };
    const Case cases[] = {
        {"a pair in the left column", {0, 5}, {2, 8}, true},
        {"a pair in the right column", {4, 9}, {2, 6}, false},
    };
    for (const Case& c : cases) {
        std::vector<TItem> cards(4);
        cards[0].dataID = cards[1].dataID = 1001;
        cards[2].dataID = 1002;
        cards[3].dataID = 1003;
        for (TItem& card : cards) card.level = 1;
        const std::array<int, 4> at{c.pair[0], c.pair[1], c.others[0], c.others[1]};
        const Tutorial_InGame::SlotReader read = [&] {
            std::vector<Tutorial_InGame::MergeSlot> slots(board->slots.size());
            for (std::size_t k = 0; k < slots.size(); ++k) slots[k].view = engine::Handle<engine::SceneObject>(board->slots[k]->Owner());
            for (std::size_t k = 0; k < at.size(); ++k) slots[static_cast<std::size_t>(at[k])].titem = &cards[k];
            return slots;
        };
        tutorial->ShowMergeCardTip(read);
        engine::SceneObject& tip = *tutorial->mergeCardTip;
        ASSERT_TRUE(tip.ActiveSelf()) << c.name;
        EXPECT_EQ(tutorial->mergeCards(), c.pair) << c.name;
        EXPECT_EQ(tip.FindChild("Left")->ActiveSelf(), c.fromLeft) << c.name;
        EXPECT_EQ(tip.FindChild("Right")->ActiveSelf(), !c.fromLeft) << c.name;
        EXPECT_FLOAT_EQ(tip.Transform().AnchoredPosition().x, c.fromLeft ? -389.2f : 389.2f) << c.name;
    }
}

}  // namespace
}  // namespace battle_test
