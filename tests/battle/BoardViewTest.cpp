/*
 * Checks what the boards and panels of a running match show: upgrade effects, the hit point bar,
 * board buffs, speech, the enemy count, card information and the opening deal. JoinMatch brings up
 * the scripted match, and Start hands out the lower board once it has a player. Some tests act
 * through the scene and step until the server's answer shows; others use Show to refresh the board
 * with a changed copy of its player. Expected values are read after enough steps for animations to
 * finish.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "MatchSceneFixture.h"
#include "app/components/GlobalData.h"
#include "battle/Cell_Enemy.h"
#include "battle/Cell_GameSlot.h"
#include "battle/Panel_GameDeck.h"
#include "battle/Scene_Game.h"
#include "data/ResourceItem.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/ParticleSystem.h"
#include "net/schema/RecordCopy.h"
#include "ui/Cell_Card.h"

namespace battle_test {
namespace {

// The player's own board in the scripted match, refreshed by hand with
// copies of the player the server reported.
class BoardViewTest : public MatchSceneTest {
protected:
    // Returns null if the scene, its board or the board's player is missing, so a test can stop
    // with one assertion before it uses the board.
    Panel_GameDeck* Start() {
        Scene_Game* scene = JoinMatch();
        if (scene == nullptr) return nullptr;
        Panel_GameDeck* lower = scene->myDeck.Get();
        if (lower == nullptr || lower->tplayer() == nullptr) return nullptr;
        return lower;
    }
    // Changes a copy, so the board's own record keeps the old values until Refresh receives the
    // new ones. A change made in the record itself would leave no difference between the two.
    static void Show(Panel_GameDeck& board, const std::function<void(TPlayer&)>& change) {
        auto player = std::make_shared<TPlayer>(CopyRecord(*board.tplayer()));
        change(*player);
        board.Refresh(std::move(player), true);
    }
    static std::size_t LevelUpEffects(const Cell_GameSlot& slot) {
        std::size_t count = 0;
        // Matches by prefix, so effects with something added to the name count too; each match
        // adds 1.
        for (const engine::SceneObject* child : slot.Owner().Children()) count += child->Name().starts_with("fx_levelup");
        return count;
    }
    // Hangs a particle system of its own below the board, so a test can watch it without relying
    // on one from the template.
    engine::ParticleSystem& Effect(Panel_GameDeck& board, const char* name) {
        return engine::SceneObject::Create(name, &board.Owner()).AddComponent<engine::ParticleSystem>();
    }
};

TEST_F(BoardViewTest, ASuccessfulUpgradeLightsEverySlotOfThatCardOnly) {
    Panel_GameDeck* lower = Start();
    ASSERT_NE(lower, nullptr);
    Scene_Game* scene = Scene_Game::Get();
    // Three spawns: cards 1000 in places 0 and 1, card 1001 in place 2.
    for (int k = 0; k < 3; ++k) {
        // Waits for each card to arrive before rolling the next, so the places fill in the order
        // the checks below rely on.
        scene->OnRollCard();
        const int want = k + 1;
        ASSERT_TRUE(StepUntil([&] {
            int cards = 0;
            // A slot without an item and a slot whose item has id 0 both count as empty.
            for (const auto& slot : lower->slots) cards += slot->titem() && slot->titem()->id != 0;
            return cards >= want;
        }));
    }
    // Only the board the player controls shows its upgrade buttons' states.
    for (const auto& card : lower->cards) EXPECT_EQ(card->bt->transition, engine::Button::Transition::ColorTint);
    for (const auto& card : scene->otherDeck->cards) EXPECT_EQ(card->bt->transition, engine::Button::Transition::None);
    lower->OnUpgradeCard(0);  // the upgrade card of data id 1000
    // The effects appear only after the upgrade has come back, so the first slot is waited for and
    // the others are then read at the same moment.
    ASSERT_TRUE(StepUntil([&] { return LevelUpEffects(*lower->SlotAtPlace(0)) > 0; }));
    EXPECT_EQ(LevelUpEffects(*lower->SlotAtPlace(0)), 1u);
    EXPECT_EQ(LevelUpEffects(*lower->SlotAtPlace(1)), 1u);
    EXPECT_EQ(LevelUpEffects(*lower->SlotAtPlace(2)), 0u) << "another card";
    EXPECT_EQ(LevelUpEffects(*lower->SlotAtPlace(3)), 0u) << "an empty slot";
}

TEST_F(BoardViewTest, OnlyAFallOfTheHitPointsShrinksTheBarAndHurts) {
    Panel_GameDeck* lower = Start();
    ASSERT_NE(lower, nullptr);
    engine::ParticleSystem& hurt = Effect(*lower, "Hurt");
    hurt.Stop(true);
    lower->fxHurt = &hurt;
    engine::SceneObject& bar = *lower->hpBar;
    const float full = bar.Transform().SizeDelta().x;
    struct Case {
        std::uint32_t hp;
        float width;  // of 506 for the whole bar
        bool hurts;
    };
    // The order matters, since each case starts from the one before. A fall to 2 of 3 shrinks the
    // bar to about 337.3; the rise to 3 leaves it at that width and does not hurt; the fall to 1
    // shrinks it to about 168.7.
    for (const Case& c : {Case{2, 506.0f * 2 / 3, true}, Case{3, 506.0f * 2 / 3, false}, Case{1, 506.0f / 3, true}}) {
        // Clears the effect of the previous case, so emission afterwards can come only from this
        // refresh.
        hurt.Stop(true, engine::ParticleSystem::StopBehavior::StopEmittingAndClear);
        Show(*lower, [&](TPlayer& p) {
            p.game->hp = c.hp;
            p.game->maxHP = 3;
        });
        EXPECT_EQ(hurt.IsEmitting(), c.hurts) << c.hp;
        // The width is compared only after the bar has had time to move.
        Step(0.3f);
        EXPECT_NEAR(bar.Transform().SizeDelta().x, c.width, 0.01f) << c.hp;
    }
    EXPECT_NE(full, bar.Transform().SizeDelta().x);
}

TEST_F(BoardViewTest, BoardBuffsPlayWhileTheServerSetsThem) {
    Panel_GameDeck* lower = Start();
    ASSERT_NE(lower, nullptr);
    engine::ParticleSystem& blizzard = Effect(*lower, "Blizzard");
    engine::ParticleSystem& headwind = Effect(*lower, "Headwind");
    // The position in the list ties an effect to its buff: blizzard first, headwind second.
    lower->deckFXs = {engine::Handle<engine::ParticleSystem>(blizzard), engine::Handle<engine::ParticleSystem>(headwind)};
    struct Case {
        bool blizzard, headwind;
    };
    // The steps switch one buff on, add the other, take the first away and then clear both, so
    // starting and stopping are each seen while the other buff is both on and off.
    for (const Case& c : {Case{true, false}, Case{true, true}, Case{false, true}, Case{false, false}}) {
        Show(*lower, [&](TPlayer& p) {
            p.game->buffBlizzard = c.blizzard;
            p.game->buffHeadwind = c.headwind;
        });
        EXPECT_EQ(blizzard.IsEmitting(), c.blizzard);
        EXPECT_EQ(headwind.IsEmitting(), c.headwind);
    }
}

TEST_F(BoardViewTest, SpeechSkillsAndTheEnemyCount) {
    Panel_GameDeck* lower = Start();
    ASSERT_NE(lower, nullptr);
    engine::SceneObject& speech = *lower->panelSpeech;
    // A known text, so that an ignored empty speech can be told from one that cleared the label.
    lower->txtSpeech->text = "before";
    lower->SayCharacter("");
    EXPECT_EQ(lower->txtSpeech->text, "before") << "an empty text says nothing";
    lower->SayCharacter("Hello");
    EXPECT_TRUE(speech.ActiveSelf());
    EXPECT_EQ(lower->txtSpeech->text, "Hello");
    const engine::CanvasGroup& group = *speech.GetComponent<engine::CanvasGroup>();
    EXPECT_FLOAT_EQ(group.Alpha(), 0.9f);
    Step(2.9f);
    EXPECT_FLOAT_EQ(group.Alpha(), 0.9f) << "shown for 3 s";
    // 2.9 s and 1.2 s make 4.1 s, which covers the 3 s of display and the fade after it.
    Step(1.2f);
    EXPECT_FLOAT_EQ(group.Alpha(), 0);

    engine::SceneObject& inUse = *lower->fxSkillInUse;
    // Switched off first, so that being active afterwards is the result of the cast.
    inUse.SetActive(false);
    UnitShotSkill cast;
    cast.unitID = 201;
    lower->HandleUseSkill(cast);
    EXPECT_TRUE(inUse.ActiveSelf());

    // "X " and the live monsters of other teams.
    const std::uint32_t team = lower->tplayer()->game->team;
    const auto live = [team] {
        int count = 0;
        for (const auto& [id, view] : Scene_Game::Get()->units()) {
            // A shared bit between teamTag and the player's team marks a unit as his own; only
            // living units without one are counted.
            count += view && !view->tunit().dead && (view->tunit().teamTag & team) == 0;
        }
        return count;
    };
    // Waits for at least one enemy, so the label is not compared for an empty field. The extra
    // step lets the label take in the latest count.
    ASSERT_TRUE(StepUntil([&] { return live() > 0; }));
    Step();
    EXPECT_EQ(lower->txtEnemy->text, "X " + std::to_string(live()));
}

TEST_F(BoardViewTest, TheCardDescriptionTakesTheLevelAndTheStatParametersAtThatLevel) {
    struct Case {
        int dataID;
        std::int32_t level;
        const char* text;
    };
    // "#.##" writes no leading zero: 0.9 is ".9".
    const Case cases[] = {
        {1000, 1, "Deals 20 damage every .9 s. Level 1."},
        {1000, 3, "Deals 24 damage every .9 s. Level 3."},
        {-1, 1, ""},  // no description
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Scene_Game::CardInfoText(ResourceItem::Get(c.dataID), c.level), c.text) << c.dataID << "/" << c.level;
    }
    EXPECT_EQ(Scene_Game::CardInfoText(nullptr, 1), "");
}

TEST_F(BoardViewTest, TheCardInformationPanelShowsTheDraggedCardAtItsUpgradeLevel) {
    Panel_GameDeck* lower = Start();
    ASSERT_NE(lower, nullptr);
    Scene_Game* scene = Scene_Game::Get();
    engine::SceneObject& panel = *scene->panelCardInfo;
    EXPECT_FALSE(panel.ActiveSelf());
    TItem dragged;
    dragged.id = 42;
    dragged.dataID = 1000;
    dragged.level = 4;  // the merge level on the board; the panel shows the upgrade level
    // Read from the board, because the panel must show this level and not the 4 that the dragged
    // item carries.
    const int level = lower->GetOutUpgradeLevel(1000);
    scene->ShowPanelCardInfo(lower, &dragged);
    ASSERT_TRUE(panel.ActiveSelf());
    const ResourceItem& card = *ResourceItem::Get(1000);
    EXPECT_EQ(scene->txtCardInfoName->text, card.name.value_or(""));
    // The grade colours live in the client's global data, which this test
    // binary does not build.
    if (const GlobalData* global = GlobalData::Get()) {
        EXPECT_EQ(scene->txtCardInfoName->color, global->GetGradeColor(card.grade));
    }
    EXPECT_EQ(scene->txtCardInfoDesc->text, Scene_Game::CardInfoText(&card, level));
    ASSERT_NE(scene->cellCardInfo.Get(), nullptr);
    const TItem* shown = scene->cellCardInfo->titem();
    ASSERT_NE(shown, nullptr);
    // The shown item keeps the id and data id of the dragged one; only its level is replaced.
    EXPECT_EQ(shown->id, 42);
    EXPECT_EQ(shown->dataID, 1000);
    EXPECT_EQ(shown->level, level);

    scene->ShowPanelCardInfo(nullptr, &dragged);
    EXPECT_TRUE(panel.ActiveSelf()) << "without a board the card shows at level 1";
    EXPECT_EQ(scene->cellCardInfo->titem()->level, 1);
    // A null item is the request to hide the panel, even when a board is given.
    scene->ShowPanelCardInfo(lower, nullptr);
    EXPECT_FALSE(panel.ActiveSelf());
}

// The cards come in from the middle of the screen: the lower board's from
// 3 world units (300 layout pixels, y up) above their places, the upper
// board's from as far below; each starts 0.2 s after the one before.
TEST_F(BoardViewTest, TheOpeningDealsTheCardsInFromTheMiddleOfTheScreen) {
    Panel_GameDeck* lower = Start();
    ASSERT_NE(lower, nullptr);
    Panel_GameDeck* upper = Scene_Game::Get()->otherDeck.Get();
    ASSERT_NE(upper, nullptr);
    struct Board {
        Panel_GameDeck* deck;
        bool lower;
        float from;  // offset from the place at the start
    };
    for (const Board& b : {Board{lower, true, 300}, Board{upper, false, -300}}) {
        std::vector<float> homes;
        // The resting heights are noted before the deal, since dealing moves the cards away at
        // once.
        for (const auto& card : b.deck->cards) homes.push_back(card->Owner().Transform().Position().y);
        b.deck->DealCardsIn(b.lower);
        // Right after the call, before a frame has run, each card already stands at its starting
        // offset: 300 above its place on the lower board, 300 below on the upper.
        for (std::size_t i = 0; i < homes.size(); ++i) {
            EXPECT_NEAR(b.deck->cards[i]->Owner().Transform().Position().y, homes[i] + b.from, 0.01f) << i;
        }
        Step(0.3f);  // the first card is home, the last still waits
        EXPECT_NEAR(b.deck->cards.front()->Owner().Transform().Position().y, homes.front(), 0.01f);
        EXPECT_NEAR(b.deck->cards.back()->Owner().Transform().Position().y, homes.back() + b.from, 0.01f);
        // 1.3 s after the start, the last card has had its delay and its move as well, so the
        // whole row is home.
        Step(1.0f);
        for (std::size_t i = 0; i < homes.size(); ++i) {
            EXPECT_NEAR(b.deck->cards[i]->Owner().Transform().Position().y, homes[i], 0.01f) << i;
        }
    }
}

}  // namespace
}  // namespace battle_test
