/*
 * Checks pools that reuse scene objects (projectile renderers and floating texts), and the battle
 * helpers around them: particle speed, the spawn control and the plan for card shots. The tests
 * drive time by hand: they pass seconds to the `Step` of each pool, and step the engine separately
 * after objects are destroyed. An object goes from a pool to its user and back by timeout, by an
 * explicit return or by losing its target or scene. The recurring rule is that an object is idle
 * at most once, since a duplicate entry would give one object to two users. The spawn and plan
 * tests work on plain inputs and recorded packets instead of a clock.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "battle/BattleParts.h"
#include "battle/FloatingTexts.h"
#include "battle/IdleQueue.h"
#include "battle/ParticleSpeed.h"
#include "battle/Projectiles.h"
#include "battle/SpawnControl.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/WidgetTypes.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/SpriteRenderer.h"
#include "state/RoomMode.h"

namespace {

using ::testing::ElementsAre;

// Seconds per step, so the loops read as time: 5 steps are 0.5 s and 12 are 1.2 s.
constexpr float kFrame = 0.1f;

// Shared base for the tests that need a live engine and a target. Members are initialised in
// declaration order, so `engine` must stay above `monster`, whose object is created while the
// engine already exists.
class PoolsTest : public ::testing::Test {
protected:
    // Runs before the constructor body of a derived fixture, so such a fixture can add widget
    // components in its own constructor.
    PoolsTest() { engine::RegisterWidgetTypes(); }

    engine::Engine engine;
    engine::SceneObject& monster = engine::SceneObject::Create("Monster");

    // A shot of the plain test card from the origin to the monster.
    Projectiles::Shot ShotAt(engine::SceneObject& target, float time) {
        // Start point, scale and alpha keep the defaults of `Shot`; a test that cares about them
        // sets them on the returned value.
        Projectiles::Shot shot;
        shot.target = target;
        shot.itemDataID = 2101;
        shot.projectileTime = time;
        return shot;
    }
};

// ---------------------------------------------------------------- projectiles

TEST_F(PoolsTest, AShotFliesStraightToItsTargetAndGoesBackToThePoolWhenItsTimeIsUp) {
    board_test::StoreItem(2101, "");
    Projectiles projectiles;
    monster.Transform().SetPosition({100, 50, 0});
    // The flight takes 1 s to (100, 50). After 5 frames of 0.1 s half the time is gone, so the
    // renderer is expected at (50, 25); 5 more frames end the flight and hide it.
    Projectiles::Shot shot = ShotAt(monster, 1.0f);
    shot.scale = 2;
    shot.alpha = 0.5f;
    engine::SpriteRenderer& renderer = projectiles.ShootSkill(shot);
    // The shot's scale multiplies the base scale and does not replace it.
    EXPECT_FLOAT_EQ(renderer.Owner().Transform().LocalScale().x, 2 * Projectiles::kBaseScale);
    EXPECT_FLOAT_EQ(renderer.color.a, 0.5f);
    for (int i = 0; i < 5; ++i) projectiles.Step(kFrame);
    EXPECT_NEAR(renderer.Owner().Transform().Position().x, 50, 1e-3f);
    EXPECT_NEAR(renderer.Owner().Transform().Position().y, 25, 1e-3f);
    EXPECT_TRUE(renderer.Owner().ActiveSelf());
    for (int i = 0; i < 5; ++i) projectiles.Step(kFrame);
    EXPECT_FALSE(renderer.Owner().ActiveSelf());
    EXPECT_EQ(projectiles.FlyingCount(), 0u);
    EXPECT_EQ(projectiles.IdleCount(), 1u);
}

TEST_F(PoolsTest, TwoShotsInFlightUseTwoRenderersAndThePoolGivesThemOutFirstInFirstOut) {
    board_test::StoreItem(2101, "");
    Projectiles projectiles;
    // The flight times differ so that the return order is known: `first` comes back at 0.2 s and
    // `second` at 0.4 s, both within the 0.5 s stepped below. The next two shots must then receive
    // them in that same order.
    engine::SpriteRenderer& first = projectiles.ShootSkill(ShotAt(monster, 0.2f));
    engine::SpriteRenderer& second = projectiles.ShootSkill(ShotAt(monster, 0.4f));
    EXPECT_NE(&first, &second);
    for (int i = 0; i < 5; ++i) projectiles.Step(kFrame);
    EXPECT_EQ(projectiles.IdleCount(), 2u);
    EXPECT_EQ(&projectiles.ShootSkill(ShotAt(monster, 1)), &first);
    EXPECT_EQ(&projectiles.ShootSkill(ShotAt(monster, 1)), &second);
}

TEST_F(PoolsTest, AnEarlierShotsTimerNeverRecyclesTheRendererALaterShotReused) {
    board_test::StoreItem(2101, "");
    engine::SceneObject& other = engine::SceneObject::Create("Other");
    Projectiles projectiles;
    // The first shot loses its target at once and gives its renderer back
    // long before its own time (1 s) is up; the next shot takes it over.
    engine::SpriteRenderer& first = projectiles.ShootSkill(ShotAt(other, 1.0f));
    other.Destroy();
    // The engine steps between the destruction and the projectiles' own step, so the shot meets a
    // target that is already gone and gives up its renderer after 0.1 s instead of 1 s.
    engine.Step(kFrame);
    projectiles.Step(kFrame);
    EXPECT_EQ(projectiles.IdleCount(), 1u);
    engine::SpriteRenderer& reused = projectiles.ShootSkill(ShotAt(monster, 2.0f));
    ASSERT_EQ(&reused, &first);
    // The 12 frames put the second shot 1.2 s into its 2 s, and 1.3 s after the first shot was
    // fired. A timer left over from the first shot would have run out at 1 s, about 0.9 s into
    // this flight, and hidden a renderer that is in use.
    for (int i = 0; i < 12; ++i) projectiles.Step(kFrame);
    EXPECT_TRUE(reused.Owner().ActiveSelf()) << "1.3 s in, the second shot is still on its way";
    EXPECT_EQ(projectiles.FlyingCount(), 1u);
}

TEST_F(PoolsTest, ARecycledRendererIsKeptOnceHoweverOftenItIsRecycled) {
    board_test::StoreItem(2101, "");
    Projectiles projectiles;
    engine::SpriteRenderer& renderer = projectiles.ShootSkill(ShotAt(monster, 1.0f));
    // The shot is still in flight here, so the first call must end the flight as well as store the
    // renderer. The second call finds it idle already and must add nothing, and the following step
    // must not return it a third time.
    projectiles.RecycleSkill(renderer);
    projectiles.RecycleSkill(renderer);
    projectiles.Step(kFrame);
    EXPECT_EQ(projectiles.FlyingCount(), 0u);
    EXPECT_EQ(projectiles.IdleCount(), 1u);
    EXPECT_FALSE(renderer.Owner().ActiveSelf());
}

TEST_F(PoolsTest, AShotWithAHeadingTurnsToItsTargetAndOneWithoutSpins) {
    board_test::StoreItem(2102, "<ProjectileAngle>90</ProjectileAngle>");
    board_test::StoreItem(2101, "");
    // Both values fit the angle of the vector from target to start, plus 180, plus the item's own
    // angle: 180 + 180 + 90 = 450 here, and -90 + 180 + 0 = 90 below. The result is not wrapped
    // into 0 to 360, and the arrow's rotation further down is compared with 450 too.
    EXPECT_FLOAT_EQ(Projectiles::Heading({0, 0, 0}, {10, 0, 0}, 90), 450);
    EXPECT_FLOAT_EQ(Projectiles::Heading({0, 0, 0}, {0, 10, 0}, 0), 90) << "atan2(-10, 0) is -90 degrees";
    monster.Transform().SetPosition({10, 0, 0});
    Projectiles projectiles;
    Projectiles::Shot headed = ShotAt(monster, 1);
    headed.itemDataID = 2102;
    engine::SpriteRenderer& arrow = projectiles.ShootSkill(headed);
    engine::SpriteRenderer& star = projectiles.ShootSkill(ShotAt(monster, 1));
    // One short step is enough for both: the arrow has its full heading, while the star has turned
    // by 22.5 degrees from its starting rotation.
    projectiles.Step(0.008f);
    EXPECT_FLOAT_EQ(arrow.Owner().Transform().Rotation(), 450);
    EXPECT_NEAR(star.Owner().Transform().Rotation(), 22.5f, 1e-3f);
}

TEST(IdleQueueTest, AQueueThatNeverRunsEmptyKeepsItsOrderAndItsStorageBounded) {
    IdleQueue<int> queue;
    for (int i = 0; i < 10; ++i) queue.push_back(i);
    // Each round takes one value and adds one, so ten stay queued: round 10 pops 0, and the last
    // round pops 9989 and leaves 9990 to 9999. The queue is never empty, so storage cleanup that
    // waits for emptiness would never happen.
    for (int i = 10; i < 10'000; ++i) {
        ASSERT_EQ(queue.pop_front(), i - 10);
        queue.push_back(i);
    }
    EXPECT_EQ(queue.size(), 10u);
    // `stored()` may exceed `size()` because popped entries can linger, but here by no more than
    // the ten live ones. `contains` must not count those leftovers.
    EXPECT_LE(queue.stored(), 20u) << "a pool in steady use must not grow without end";
    EXPECT_TRUE(queue.contains(9'999));
    EXPECT_FALSE(queue.contains(0));
}

// ---------------------------------------------------------------- floating texts

class TextPoolsTest : public PoolsTest {
protected:
    TextPoolsTest() {
        // The template stays hidden, so a pop has to activate the clone it makes. Just the `Cp`
        // kind gets a template; the test of a kind without one relies on that.
        source.SetActive(false);
        source.AddComponent<engine::Label>();
        texts.SetTemplate(TextKind::Cp, &source);
    }
    engine::SceneObject& holder = engine::SceneObject::Create("Texts");
    // Created under `holder`, which therefore has to be declared first; clones are expected under
    // this same parent.
    engine::SceneObject& source = engine::SceneObject::Create("TxtCp", &holder);
    FloatingTexts texts;
};

TEST_F(TextPoolsTest, APopClonesTheTemplateBesideItUntilCopiesComeBack) {
    engine::SceneObject* first = texts.Pop(TextKind::Cp);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_EQ(first->Parent(), &holder);
    engine::SceneObject* second = texts.Pop(TextKind::Cp);
    EXPECT_NE(first, second);
    texts.Push(TextKind::Cp, *first);
    // The repeated push must leave a single idle entry; otherwise two later pops would return the
    // same object.
    texts.Push(TextKind::Cp, *first);
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_EQ(texts.IdleCount(TextKind::Cp), 1u) << "a text kept twice would go to two users";
    EXPECT_EQ(texts.Pop(TextKind::Cp), first);
    EXPECT_EQ(texts.Pop(TextKind::Mp), nullptr) << "a kind without a template has nothing to give";
}

TEST_F(TextPoolsTest, AFloatingLabelRisesFadesAndGoesBackToItsPoolOnAFakeClock) {
    engine::SceneObject* label = texts.Pop(TextKind::Cp);
    ASSERT_NE(label, nullptr);
    auto* text = label->GetComponent<engine::Label>();
    // Stands for a label that comes back from the pool partly faded. `Float` has to restore full
    // alpha, or the text would start dim.
    text->SetAlpha(0.2f);
    texts.Float(TextKind::Cp, *label, {10, 20, 0});
    EXPECT_FLOAT_EQ(text->Alpha(), 1);
    struct Moment {
        float at;
        float y;
        float alpha;
        bool shown;
    };
    // The label rises until 0.4 s, then fades, and is pooled at 0.5 s. At 0.45 s it has been
    // fading for 0.05 s, and at 0.5 s for 0.1 s. Pooling hides the object but leaves its last
    // position and alpha in place, which is why the final row can still check them.
    const Moment moments[] = {
        {0.2f, 20 + FloatingTexts::kRise / 2, 1, true},
        {0.45f, 20 + FloatingTexts::kRise, 1 - 0.05f / FloatingTexts::kFadeTime, true},
        {0.5f, 20 + FloatingTexts::kRise, 1 - 0.1f / FloatingTexts::kFadeTime, false},
    };
    float now = 0;
    for (const Moment& m : moments) {
        // `Step` takes elapsed time, so the calls are 0.2, 0.25 and 0.05 s. The second one crosses
        // the end of the rise, and its remaining 0.05 s must count towards the fade.
        texts.Step(m.at - now);
        now = m.at;
        EXPECT_NEAR(label->Transform().Position().y, m.y, 1e-4f) << m.at;
        EXPECT_NEAR(text->Alpha(), m.alpha, 1e-4f) << m.at;
        EXPECT_EQ(label->ActiveSelf(), m.shown) << m.at;
    }
    EXPECT_EQ(texts.FloatingCount(), 0u);
    EXPECT_EQ(texts.IdleCount(TextKind::Cp), 1u);
}

TEST_F(TextPoolsTest, APushedLabelStopsFloatingAndALabelThatWentWithItsSceneIsDropped) {
    engine::SceneObject* pushed = texts.Pop(TextKind::Cp);
    engine::SceneObject* gone = texts.Pop(TextKind::Cp);
    texts.Float(TextKind::Cp, *pushed, {});
    texts.Float(TextKind::Cp, *gone, {});
    texts.Push(TextKind::Cp, *pushed);
    gone->Destroy();
    engine.Step(kFrame);
    // One second is longer than a label's whole float. The pushed label must not be returned a
    // second time, and the destroyed one must be dropped without reaching the pool, which leaves
    // one idle text.
    texts.Step(1);
    EXPECT_EQ(texts.FloatingCount(), 0u);
    EXPECT_EQ(texts.IdleCount(TextKind::Cp), 1u);
    EXPECT_EQ(texts.Pop(TextKind::Cp), pushed);
}

// ---------------------------------------------------------------- particle speed

TEST_F(PoolsTest, TheRoomsSpeedRatioScalesEveryActiveEffectFromItsOwnSpeedOnce) {
    engine::SceneObject& effect = engine::SceneObject::Create("Effect");
    auto& outer = effect.AddComponent<engine::ParticleSystem>();
    outer.simulationSpeed = 1.5f;
    engine::SceneObject& inner = engine::SceneObject::Create("Inner", &effect);
    auto& child = inner.AddComponent<engine::ParticleSystem>();
    engine::SceneObject& off = engine::SceneObject::Create("Off", &effect);
    auto& hidden = off.AddComponent<engine::ParticleSystem>();
    off.SetActive(false);
    ParticleSpeed speed;
    // The ratio reaches child objects too: the outer system goes from 1.5 to 3 and the child from
    // its default 1 to 2. Repeating the call must not give 6, so the same `ParticleSpeed` has to
    // remember each system's own speed; that also lets ratio 1 bring back 1.5 below.
    speed.Apply(effect, 2);
    EXPECT_FLOAT_EQ(outer.simulationSpeed, 3);
    EXPECT_FLOAT_EQ(child.simulationSpeed, 2);
    EXPECT_FLOAT_EQ(hidden.simulationSpeed, 1) << "inactive systems are left alone";
    speed.Apply(effect, 2);
    EXPECT_FLOAT_EQ(outer.simulationSpeed, 3) << "ratios never compound";
    speed.Apply(effect, 1);
    EXPECT_FLOAT_EQ(outer.simulationSpeed, 1.5f);
    EXPECT_FLOAT_EQ(child.simulationSpeed, 1);
}

// ---------------------------------------------------------------- spawn control

TEST_F(PoolsTest, TheSpawnControlShowsThePriceAndIsOffWithoutASpawnDefinition) {
    const ResourceItem& spawn = board_test::StoreItem(
        2110, "<InUpgradeSPPrice Level=\"0\">10</InUpgradeSPPrice><InUpgradeSPPrice Level=\"1\">20</InUpgradeSPPrice>"
              "<InUpgradeSPPrice Level=\"2\">-5</InUpgradeSPPrice>");
    engine::SceneObject& panel = engine::SceneObject::Create("Spawn");
    SpawnControl::View view{engine::SceneObject::Create("CP", &panel).AddComponent<engine::Label>(),
                            engine::SceneObject::Create("Price", &panel).AddComponent<engine::Label>(),
                            engine::SceneObject::Create("Button", &panel).AddComponent<engine::Button>()};
    struct Case {
        std::uint32_t spawns;
        std::uint32_t spMoney;
        const ResourceItem* definition;
        const char* price;
        bool pressable;
    };
    // The number of spawns so far picks the price level: none costs 10, one costs 20. Exactly
    // enough money is enough (10 for 10), and 9 is not. The price -5 needs a signed comparison,
    // since as an unsigned number it would be huge and lock the button at 0 money. Without a
    // definition the button is off even with 99.
    const Case cases[] = {
        {0, 10, &spawn, "CP 10", true},  {0, 9, &spawn, "CP 10", false}, {1, 25, &spawn, "CP 20", true},
        {2, 0, &spawn, "CP -5", true},   {0, 99, nullptr, "", false},
    };
    for (const Case& c : cases) {
        TPlayer me;
        me.game = std::make_unique<TPlayerGame>();
        me.game->spawnCards = c.spawns;
        me.game->spMoney = c.spMoney;
        SpawnControl::Refresh(view, &me, c.definition);
        EXPECT_EQ(view.txtCardPoint->text, std::to_string(c.spMoney));
        EXPECT_EQ(view.txtSpawnCard->text, c.price);
        EXPECT_EQ(view.btSpawnCard->interactable, c.pressable) << c.price;
    }
    SpawnControl::Refresh(view, nullptr, &spawn);
    EXPECT_EQ(view.txtCardPoint->text, "0");
    EXPECT_FALSE(view.btSpawnCard->interactable) << "no player, no spawn";
}

TEST_F(PoolsTest, ASpawnSendsTheRollThenLetsTheMatchGoOnAndTheSkillAndSpawnCardRequestsCarryTheirFields) {
    board_test::FakeEffects effects;
    bool resumed = false;
    // The callback runs inside the call, after the packet is sent; the check within it would see
    // an empty list if the match resumed first.
    SpawnControl::OnRollCard(effects, [&] {
        resumed = true;
        EXPECT_EQ(effects.sent.size(), 1u) << "the roll goes first";
    });
    SpawnControl::UseSkill(effects);
    SpawnControl::UseSpawnCard(effects, 3);
    EXPECT_TRUE(resumed);
    ASSERT_EQ(effects.sent.size(), 3u);
    EXPECT_EQ(effects.sent[0].type, Packet::Type::GameRollNewCard);
    EXPECT_TRUE(effects.sent[0].body.empty());
    EXPECT_EQ(effects.sent[1].type, Packet::Type::UnitShotSkill);
    // A field holding zero is not written, so this request has no body although it carries a skill
    // ID.
    EXPECT_TRUE(effects.sent[1].body.empty()) << "dataSkillID 0 and nothing else";
    EXPECT_EQ(effects.sent[2].type, Packet::Type::UseSpawnCard);
    // The last byte is the 3 passed to `UseSpawnCard`.
    EXPECT_THAT(effects.sent[2].body, ElementsAre(0x08, 0x03));
}

TEST_F(PoolsTest, TheSpawnableCardsGetACellEachWhileUnknownOnesStillCountTheirPlace) {
    board_test::StoreItem(2111, "<UnitID>-1</UnitID><SpawnCount Level=\"2\">4</SpawnCount>");
    engine::SceneObject& holder = engine::SceneObject::Create("Spawnable");
    engine::SceneObject& cell = engine::SceneObject::Create("Cell", &holder);
    engine::SceneObject::Create("Level", &cell).AddComponent<engine::Label>();
    engine::SceneObject::Create("Count", &cell).AddComponent<engine::Label>();
    engine::SceneObject::Create("Image", &cell).AddComponent<engine::Image>();
    cell.SetActive(false);
    // Plays a cell left from an earlier refresh, which the new refresh must remove while keeping
    // the hidden template in first place.
    engine::SceneObject::Create("Old", &holder);
    std::vector<TItem> cards(2);
    cards[0].dataID = 999999;
    cards[1].dataID = 2111;
    cards[1].level = 2;
    std::vector<int> clicked;
    // The first card has no stored item and gets no cell, yet the callback index is the position
    // in `cards`. The one visible cell must therefore report 1, not 0, or a click would ask for
    // the wrong card.
    SpawnControl::RefreshSpawnableCards(holder, cards, [&](int idx) { clicked.push_back(idx); });
    // Lets the removal of the old cell take effect before the children are counted, so that child
    // 1 is the new cell.
    engine.Step(kFrame);
    ASSERT_EQ(holder.ChildCount(), 2u) << "the template and one cell";
    engine::SceneObject& made = holder.GetChild(1);
    EXPECT_TRUE(made.ActiveSelf());
    EXPECT_EQ(made.FindChild("Level")->GetComponent<engine::Label>()->text, "2");
    EXPECT_EQ(made.FindChild("Count")->GetComponent<engine::Label>()->text, "4");
    // The template has no button of its own, so the refresh must have added one to the clone.
    made.GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_THAT(clicked, ElementsAre(1));
}

// ---------------------------------------------------------------- card shots

TEST(CardShotPlanTest, ShotsOfPlayersOnNeitherBoardAreFaintOnlyInPvP) {
    struct Case {
        int mode;
        std::int64_t shooter;
        std::uint32_t deckID;
        std::uint32_t slotID;
        bool lowerBoard;
        bool hero;
        float alpha;
    };
    // The viewer is player 7 on deck 1 and the opponent shown is player 8. Deck 1 maps to the
    // lower board and deck 2 to the other, whoever shoots. Player 9 is neither of the two, which
    // halves the alpha in PvP but leaves it at 1 in the other modes. Slot 255 means the hero,
    // while slot 0 is an ordinary slot.
    const Case cases[] = {
        {RoomMode::PVP, 7, 1, 3, true, false, 1},      {RoomMode::PVP, 8, 2, 3, false, false, 1},
        {RoomMode::PVP, 9, 2, 3, false, false, 0.5f},  {RoomMode::COOPERATIVE, 9, 1, 3, true, false, 1},
        {RoomMode::TUTORIAL, 9, 1, 255, true, true, 1}, {RoomMode::SINGLE, 9, 2, 0, false, false, 1},
    };
    for (const Case& c : cases) {
        CardShotSkill shot;
        shot.playerID = c.shooter;
        shot.deckID = c.deckID;
        shot.slotID = c.slotID;
        const BattleParts::CardShotPlan plan = BattleParts::PlanCardShot(shot, 1, 7, 8, c.mode);
        EXPECT_EQ(plan.lowerBoard, c.lowerBoard) << c.mode << " " << c.shooter;
        EXPECT_EQ(plan.hero, c.hero) << c.mode << " " << c.shooter;
        EXPECT_FLOAT_EQ(plan.alpha, c.alpha) << c.mode << " " << c.shooter;
    }
}

}  // namespace
