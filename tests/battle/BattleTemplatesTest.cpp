/*
 * Instantiates the match scene and the map scenes from their templates and checks that the
 * components and references which the battle code uses are present. Build loads a template by name
 * under a log capture and turns each error line into a test failure that carries the template's
 * name. The battle types are registered in the fixture's constructor, before a template that names
 * them is loaded.
 */
#include <gtest/gtest.h>

#include <string>

#include "../app/scene/SceneTestSupport.h"
#include "battle/BattleTypes.h"
#include "battle/MatchDisplay.h"
#include "battle/Panel_GameDeck.h"
#include "battle/Scene_Game.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/InputField.h"

namespace {

class BattleTemplatesTest : public scene_test::SceneTest {
protected:
    BattleTemplatesTest() { RegisterBattleTypes(); }

    // Instantiates the template; every type and reference it names resolves.
    engine::SceneObject& Build(const std::string& name) {
        // Opened before loading, so that errors from both loading and instantiating are caught.
        engine::LogCapture log;
        const auto layout = engine::Template::Load(name);
        EXPECT_TRUE(layout) << name;
        engine::SceneObject& root = layout->Instantiate();
        for (const auto& line : log.Lines()) {
            EXPECT_NE(line.level, engine::LogLevel::Error) << name << ": " << line.text;
        }
        return root;
    }
};

TEST_F(BattleTemplatesTest, TheMatchSceneNamesOnlyWhatItHas) {
    engine::SceneObject& root = Build("Scenes/Scene_Game");
    Scene_Game* scene = root.GetComponent<Scene_Game>();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->myDeck);
    ASSERT_TRUE(scene->otherDeck);
    // The ids tell the boards apart: 1 is the player's own, 2 the other one.
    EXPECT_EQ(scene->myDeck->localID, 1u);
    EXPECT_EQ(scene->otherDeck->localID, 2u);
    for (const Panel_GameDeck* deck : {scene->myDeck.Get(), scene->otherDeck.Get()}) {
        EXPECT_TRUE(deck->trSlots && deck->trCards && deck->trUnits && deck->hpBar);
    }
    EXPECT_TRUE(scene->tplEnemy && scene->inputChat && scene->btSpawnCard && scene->trPopup);
}

TEST_F(BattleTemplatesTest, EveryMapSceneCarriesItsAnchors) {
    for (const char* name : {"Map_Fixture", "Map_Forest", "Map_Harbour", "Map_Desert", "Map_Tutorial", "Map_Arena",
                             "Map_IceCave"}) {
        engine::SceneObject& root = Build(std::string("Scenes/") + name);
        EXPECT_NE(root.GetComponent<MapRoot>(), nullptr) << name;
    }
}

}  // namespace
