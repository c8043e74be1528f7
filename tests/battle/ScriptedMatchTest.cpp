#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "MatchSceneFixture.h"
#include "battle/Cell_Enemy.h"
#include "battle/MatchDisplay.h"
#include "battle/Panel_GameDeck.h"
#include "engine/platform/Offscreen.h"
#include "engine/widgets/Button.h"
#include "state/RoomState.h"
#include "ui/Cell_Card.h"

namespace battle_test {
namespace {

class ScriptedMatchTest : public MatchSceneTest {};

bool Contains(const std::vector<Packet::Type>& types, Packet::Type type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// The whole road of a match over loopback: the join, the scene change with
// the packets held across it, the map, a spawn, an upgrade, the waves and
// the end with its result popup.
TEST_F(ScriptedMatchTest, PlaysTheScenarioFromTheJoinToTheResult) {
    engine::LogCapture log;
    Scene_Game* scene = JoinMatch();
    ASSERT_NE(scene, nullptr);

    // The room's first packets arrived during the scene change and were replayed.
    ASSERT_NE(Room::Get(), nullptr);
    EXPECT_EQ(Room::Get()->mode, 1);
    ASSERT_NE(scene->resMap, nullptr);
    EXPECT_EQ(scene->resMap->id, 1);
    EXPECT_TRUE(StepUntil([] { return MapRoot::Current() != nullptr; }));
    EXPECT_TRUE(engine::Scenes::Get().IsLoaded("Map_Forest"));
    const auto& events = Recorded().events;
    const auto begin = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.name == "Game_Begin"; });
    ASSERT_NE(begin, events.end());
    ASSERT_EQ(begin->parameters.size(), 1u);
    EXPECT_EQ(begin->parameters[0].name, "Mode");
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.name == "Game_Begin"; }), 1);

    // The boards show the player below and the bot above, each on its own deck.
    Panel_GameDeck* lower = scene->myDeck.Get();
    Panel_GameDeck* upper = scene->otherDeck.Get();
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower->tplayer(), nullptr);
    EXPECT_EQ(lower->tplayer()->id, kPlayerID);
    EXPECT_EQ(lower->id, 1u);
    ASSERT_NE(upper->tplayer(), nullptr);
    EXPECT_EQ(upper->id, 2u);
    EXPECT_TRUE(scene->initted) << "a room already playing skips the opening";

    // A spawn goes out as the spawn request and the unpause, in that order.
    scene->OnRollCard();
    Step();
    EXPECT_TRUE(StepUntil([&] { return Contains(SentTypes(), Packet::Type::PauseGame); }, 40));
    const std::vector<Packet::Type> sent = SentTypes();
    const auto roll = std::find(sent.begin(), sent.end(), Packet::Type::GameRollNewCard);
    ASSERT_NE(roll, sent.end());
    EXPECT_NE(std::find(roll, sent.end(), Packet::Type::PauseGame), sent.end());

    // An upgrade card's press asks for the upgrade of its card.
    ASSERT_NE(lower->cards[0].Get(), nullptr);
    ASSERT_NE(lower->cards[0]->titem(), nullptr);
    lower->OnUpgradeCard(0);
    EXPECT_TRUE(StepUntil([&] { return Contains(SentTypes(), Packet::Type::GameUpgradeCard); }, 40));

    // Waves bring monsters onto the map and take them away.
    EXPECT_TRUE(StepUntil([&] { return !scene->units().empty(); }));
    if (const char* shot = std::getenv("BATTLE_SCREENSHOT")) {
        for (int i = 0; i < 20; ++i) Step();
        engine::platform::SaveScreenshot(engine_, shot);
    }
    EXPECT_TRUE(StepUntil([&] { return Room::Get() && Room::Get()->state == RoomState::ENDED; }));
    // The room asks for its result popup, whether the popup exists yet or not.
    EXPECT_TRUE(!GameManager::Get().popups.Named("Popup_GameResult").empty() ||
                log.Contains(engine::LogLevel::Warning, "Failed to ShowPopup(Popup_GameResult)"));
    // Before the join only the scene's tracking went out.
    const std::vector<Packet::Type> all = SentTypes();
    const auto join = std::find(all.begin(), all.end(), Packet::Type::JoinRoom);
    EXPECT_TRUE(std::all_of(all.begin(), join, [](Packet::Type t) { return t == Packet::Type::TrackScene; }));
}

}  // namespace
}  // namespace battle_test
