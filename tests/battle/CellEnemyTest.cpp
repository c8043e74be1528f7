#include "battle/Cell_Enemy.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../data/TempResources.h"
#include "FieldTestSupport.h"
#include "battle/FieldTypes.h"
#include "battle/Panel_GameDeck.h"
#include "data/ResourceBuff.h"
#include "data/ResourceMap.h"
#include "data/ResourceUnit.h"
#include "engine/Engine.h"
#include "engine/Template.h"
#include "engine/Tween.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/SpriteRenderer.h"
#include "engine/widgets/WidgetTypes.h"

namespace {

using field_test::FieldEffects;
using field_test::Store;

constexpr int kPictureUnit = 9301, kModelUnit = 9302, kBuff = 9401;

// Board 1 walks down, left (towards smaller x), then down again; board 2's
// path is short and ends at y -0.5.
const ResourceMap& TestMap() {
    return Store(ResourceManager::Get().maps, 9001, "Map",
                 R"(<MovePath ID="1"><Point X="0" Y="0"/><Point X="0" Y="-100"/><Point X="-200" Y="-100"/><Point X="-200" Y="-300"/></MovePath>
                    <MovePath ID="2"><Point X="0" Y="10"/><Point X="0" Y="20"/><Point X="0" Y="-0.5"/></MovePath>)");
}

class CellEnemyTest : public ::testing::Test {
protected:
    CellEnemyTest() {
        engine::RegisterWidgetTypes();
        files_.Write("Units/Monsters/Prefab/monster_9302.json",
                     R"({"name": "Model", "components": [{"type": "SpriteRenderer"}],
                         "children": [{"name": "Arm", "components": [{"type": "SpriteRenderer"}]}]})");
        Store(ResourceManager::Get().units, kPictureUnit, "Unit", "<Height>80</Height>");
        Store(ResourceManager::Get().units, kModelUnit, "Unit",
              "<Height>100</Height><Prefab>Units/Monsters/Prefab/monster_9302.prefab</Prefab>");
        Store(ResourceManager::Get().buffs, kBuff, "Buff", "<Name>Slow</Name>");
        map_ = &TestMap();
        for (const int localID : {1, 2}) {
            // Inactive: the boards here only name the path.
            engine::SceneObject& holder = engine::SceneObject::Create("Deck" + std::to_string(localID));
            holder.SetActive(false);
            decks_[localID - 1] = &holder.AddComponent<Panel_GameDeck>();
            decks_[localID - 1]->localID = static_cast<std::uint32_t>(localID);
        }
    }

    // A view as the scene's template makes it: contents, picture, shadow and
    // a hit-point panel with its sliders and label anchors.
    Cell_Enemy& MakeView(int localDeckID = 1) {
        // Built inactive, so that the fields are in place when it comes to
        // life, as a template's are.
        engine::SceneObject& root = engine::SceneObject::Create("Enemy");
        root.SetActive(false);
        Cell_Enemy& view = root.AddComponent<Cell_Enemy>();
        view.contents = &engine::SceneObject::Create("Contents", &root);
        view.imgSprite = &engine::SceneObject::Create("Sprite", &root).AddComponent<engine::Image>();
        view.imgShadow = &engine::SceneObject::Create("Shadow", &root);
        engine::SceneObject& panel = engine::SceneObject::Create("PanelHP", &root);
        view.panelHP = &panel;
        view.sliderHP1 = &engine::SceneObject::Create("HP1", &panel).AddComponent<engine::Slider>();
        view.sliderHP2 = &engine::SceneObject::Create("HP2", &panel).AddComponent<engine::Slider>();
        view.trPanelHP = &engine::SceneObject::Create("Labels", &panel);
        view.trPanelHPGauge = &engine::SceneObject::Create("Damage", &panel);
        view.serverClock = [this] { return now_; };
        view.Initialize(*decks_[localDeckID - 1]);
        view.resMap = map_;
        root.SetActive(true);
        return view;
    }

    static TUnit Unit(int dataID, float posX, std::int32_t hp = 100) {
        TUnit unit;
        unit.id = 77;
        unit.type = 2;
        unit.dataID = dataID;
        unit.posX = posX;
        unit.hp = hp;
        unit.maxHP = 100;
        return unit;
    }
    static UnitMove Move(float posX, double timestamp, float velX) {
        UnitMove move;
        move.unitID = 77;
        move.posX = posX;
        move.timestamp = timestamp;
        move.velX = velX;
        return move;
    }
    void Frames(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) engine_.Step(1.0f / 60);
    }

    engine::Engine engine_;
    TempResources files_;
    FieldEffects effects_;
    const ResourceMap* map_ = nullptr;
    Panel_GameDeck* decks_[2] = {};
    double now_ = 1000.0;
};

TEST_F(CellEnemyTest, ThePredictionFollowsTheServerOnAFakeClock) {
    struct Step {
        float posX;
        double timestamp;
        float velX;
        bool fix;
    };
    struct Case {
        const char* name;
        float recordPos;
        bool recordFix;
        std::vector<Step> moves;
        std::vector<double> frames;  // the clock at each frame after the moves
        float distance;              // shown afterwards
        engine::Vec2 point;
    };
    const std::vector<Case> cases{
        {"a record shows at its posX at once", 120, true, {}, {1000.0}, 120, {-20, -100}},
        // Aim 200 + 100 x 0.5 = 250: half the gap from 100 in the first frame;
        // the aim moves on with the clock (260) and half the gap closes again.
        {"a late move", 100, true, {{200, 999.5, 100, false}}, {1000.0, 1000.1}, 217.5f, {-117.5f, -100}},
        {"past the path's end", 450, true, {{900, 1000.0, 0, false}}, {1000.0}, 675, {-200, -300}},
        {"a fixed position snaps to the record, not the move", 100, true, {{300, 1000.0, 0, true}}, {1000.0}, 100, {0, -100}},
        {"the first move of a view never fixed snaps to the record", 100, false, {{300, 1000.0, 0, false}}, {1000.0}, 100, {0, -100}},
        {"a dead unit stands still", 100, true, {{400, 1000.0, 100, false}}, {1001.0}, 100, {0, -100}},
    };
    for (const Case& c : cases) {
        now_ = 1000.0;
        Cell_Enemy& view = MakeView();
        TUnit unit = Unit(kPictureUnit, c.recordPos);
        unit.dead = std::string_view(c.name) == "a dead unit stands still";
        ASSERT_TRUE(view.HandleTUnit(unit, c.recordFix, false)) << c.name;
        for (const Step& step : c.moves) view.HandleUnitMove(Move(step.posX, step.timestamp, step.velX), step.fix);
        for (const double at : c.frames) {
            now_ = at;
            view.Step();
        }
        EXPECT_NEAR(view.localDistance(), c.distance, 1e-3) << c.name;
        const engine::Vec3 at = view.Transform().LocalPosition();
        EXPECT_NEAR(at.x, c.point.x, 1e-3) << c.name;
        EXPECT_NEAR(at.y, c.point.y, 1e-3) << c.name;
        view.Owner().Destroy();
    }
}

TEST_F(CellEnemyTest, TheModelFacesItsWayAndLowerUnitsDrawInFront) {
    struct Case {
        int board;
        float distance;
        float facing;  // the sign of the model's x scale
        int order;
    };
    const std::vector<Case> cases{
        {1, 50, -1, -950},   // a vertical stretch takes the next segment's way: towards smaller x
        {1, 150, -1, -900},  // on that segment
        {1, 450, 1, -750},   // only vertical stretches remain: the way stays as it was
        {2, 0, 1, -1010},    // y 10
        {2, 10, 1, -1020},   // y 20
        {2, 99, 1, -999},    // past the end, y -0.5: the order truncates towards zero
    };
    for (const Case& c : cases) {
        Cell_Enemy& view = MakeView(c.board);
        ASSERT_TRUE(view.HandleTUnit(Unit(kModelUnit, c.distance), true, false));
        engine::SceneObject* model = view.contents->FindChild("Model");
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(std::signbit(model->Transform().LocalScale().x), c.facing < 0) << c.board << "/" << c.distance;
        const std::vector<engine::SpriteRenderer*> renderers = model->GetComponentsInChildren<engine::SpriteRenderer>(true);
        ASSERT_EQ(renderers.size(), 2u);
        for (const engine::SpriteRenderer* renderer : renderers) EXPECT_EQ(renderer->sortingOrder, c.order) << c.distance;
        EXPECT_FALSE(view.imgSprite->Enabled());
        view.Owner().Destroy();
    }
}

TEST_F(CellEnemyTest, AUnitWithoutDefinitionIsNotBuiltAndAMaximumOfZeroShowsAnEmptyBar) {
    Cell_Enemy& unknown = MakeView();
    EXPECT_FALSE(unknown.HandleTUnit(Unit(424242, 10), true, true));
    EXPECT_EQ(unknown.resUnit(), nullptr);
    EXPECT_TRUE(effects_.sounds.empty());

    Cell_Enemy& view = MakeView();
    TUnit unit = Unit(kPictureUnit, 10, 30);
    unit.maxHP = 0;
    ASSERT_TRUE(view.HandleTUnit(unit, true, true));
    EXPECT_EQ(view.sliderHP1->Value(), 0.0f);
    // A joining unit plays its spawn sound; one loaded with the map does not.
    EXPECT_EQ(effects_.sounds, (std::vector<std::pair<int, int>>{{Cell_Enemy::Sound::MONSTER_SPAWN, kPictureUnit}}));
}

TEST_F(CellEnemyTest, BuffsFollowTheRecordsAndARecordWithoutAListKeepsThem) {
    Cell_Enemy& view = MakeView();
    TUnit unit = Unit(kPictureUnit, 0);
    unit.buffs = std::make_unique<TUnitBuffs>();
    for (const auto& [id, dataID] : {std::pair{1u, kBuff}, std::pair{2u, 424242}}) {
        TBuff buff;
        buff.id = id;
        buff.dataID = dataID;
        unit.buffs->buffs.push_back(std::move(buff));
    }
    ASSERT_TRUE(view.HandleTUnit(unit, true, false));
    EXPECT_EQ(view.buffCount(), 1u);  // the buff without a definition shows nothing
    ASSERT_TRUE(view.HandleTUnit(Unit(kPictureUnit, 0), false, false));
    EXPECT_EQ(view.buffCount(), 1u);
    ASSERT_TRUE(view.tunit().buffs);
    EXPECT_EQ(view.tunit().buffs->buffs.size(), 2u);
    TUnit cleared = Unit(kPictureUnit, 0);
    cleared.buffs = std::make_unique<TUnitBuffs>();
    view.HandleTUnit(cleared, false, false);
    EXPECT_EQ(view.buffCount(), 0u);
}

TEST_F(CellEnemyTest, HitsShowThePanelAndLabelsThatGoBackToTheirPools) {
    Cell_Enemy& view = MakeView();
    ASSERT_TRUE(view.HandleTUnit(Unit(kPictureUnit, 0), true, false));
    EXPECT_FALSE(view.panelHP->ActiveSelf());
    UnitAttacked hit;
    hit.damage = 40;
    hit.hp = 60;
    view.HandleAttacked(hit);
    hit.critical = true;
    hit.damage = 1234;
    hit.hp = 10;
    view.HandleAttacked(hit);
    EXPECT_TRUE(view.panelHP->ActiveSelf());
    EXPECT_FLOAT_EQ(view.sliderHP1->Value(), 0.1f);
    EXPECT_EQ(effects_.out[TextKind::Damage], 1);
    EXPECT_EQ(effects_.out[TextKind::Critical], 1);
    for (int k = 0; k < 3; ++k) view.ShowCpLabel(5);
    EXPECT_EQ(view.stacked, 4);  // the critical label and three card-point labels

    Frames(0.5f);
    EXPECT_EQ(view.stacked, 0);  // the first label's rise is over
    EXPECT_EQ(effects_.out[TextKind::Damage], 0);
    Frames(0.4f);
    EXPECT_EQ(effects_.out[TextKind::Critical], 0);
    EXPECT_EQ(effects_.out[TextKind::Cp], 0);
    EXPECT_EQ(effects_.returned[TextKind::Cp], 3);
    EXPECT_FLOAT_EQ(view.sliderHP2->Value(), 0.1f);  // the trailing bar has caught up
    Frames(1.2f);
    EXPECT_FALSE(view.panelHP->ActiveSelf());  // 2 s after the last hit
}

// The rises and the stack are world distances, 100 layout pixels a unit:
// a rise of 0.15 units must carry the label 15 pixels, not 0.15.
TEST_F(CellEnemyTest, LabelsRiseAndStackByWorldDistancesInLayoutPixels) {
    Cell_Enemy& view = MakeView();
    ASSERT_TRUE(view.HandleTUnit(Unit(kPictureUnit, 0), true, false));
    UnitAttacked hit;
    hit.damage = 7;
    hit.hp = 93;
    view.HandleAttacked(hit);
    for (int k = 0; k < 3; ++k) view.ShowCpLabel(5);
    ASSERT_EQ(effects_.popped.size(), 4u);
    const auto y = [this](std::size_t k) { return effects_.popped[k]->Transform().Position().y; };
    const float stackBase = view.trPanelHP->Transform().Position().y;
    const float damageBase = view.trPanelHPGauge->Transform().Position().y;
    const engine::Label& text = *effects_.popped[1]->GetComponent<engine::Label>();
    // Each label takes 70 % of its text's height, at 0.005 units a text pixel.
    const float half = text.PreferredHeight(text.Transform().Size().x) * 0.7f * 0.005f * 100 * 0.5f;
    ASSERT_GT(half, 1.0f);
    for (std::size_t k = 1; k <= 3; ++k) EXPECT_NEAR(y(k), stackBase + (2 * k - 1) * half, 1e-3f) << k;
    EXPECT_NEAR(view.stackedHeight, 6 * half, 1e-3f);

    Frames(0.42f);  // both rises are over, the fades not yet
    EXPECT_NEAR(y(0), damageBase + 30, 1e-3f);
    for (std::size_t k = 1; k <= 3; ++k) EXPECT_NEAR(y(k), stackBase + (2 * k - 1) * half + 15, 1e-3f) << k;
    EXPECT_EQ(view.stacked, 0);
    view.ShowCpLabel(6);
    EXPECT_NEAR(y(4), stackBase + half, 1e-3f) << "a new stack starts at the base";
}

TEST_F(CellEnemyTest, AMonsterKilledMidFadeTakesItsTweensRoutinesAndLabelsWithIt) {
    Cell_Enemy& view = MakeView();
    ASSERT_TRUE(view.HandleTUnit(Unit(kPictureUnit, 0), true, false));
    const engine::Handle<engine::SceneObject> object(view.Owner());
    const engine::TweenId carried = engine::TweenIdOf(view);
    view.Destroy(true);
    EXPECT_TRUE(view.dying());
    EXPECT_FALSE(view.imgShadow->ActiveSelf());
    Frames(0.5f);
    ASSERT_TRUE(object);  // still fading

    UnitAttacked hit;
    hit.damage = 10;
    hit.hp = 0;
    view.HandleAttacked(hit);
    view.ShowMpLabel(3);
    EXPECT_TRUE(engine::Tweens::Get().IsTweeningId(carried));
    EXPECT_EQ(effects_.out[TextKind::Damage] + effects_.out[TextKind::Mp], 2);

    // The scene goes mid-fade: nothing the view started outlives it.
    object->Destroy();
    engine_.Step(1.0f / 60);
    EXPECT_FALSE(object);
    EXPECT_FALSE(engine::Tweens::Get().IsTweeningId(carried));
    EXPECT_EQ(effects_.out[TextKind::Damage], 0);
    EXPECT_EQ(effects_.out[TextKind::Mp], 0);
    Frames(1.5f);  // the fade's timer and the label tweens would have run here

    // Left alone, the fade ends the view after its second.
    Cell_Enemy& fading = MakeView();
    ASSERT_TRUE(fading.HandleTUnit(Unit(kPictureUnit, 0), true, false));
    const engine::Handle<engine::SceneObject> other(fading.Owner());
    fading.Destroy(true);
    Frames(0.9f);
    EXPECT_TRUE(other);
    Frames(0.2f);
    EXPECT_FALSE(other);
}

TEST(CellEnemyTemplateTest, TheMonsterViewLayoutWiresEveryPart) {
    engine::Engine engine;
    BuiltInResources resources;
    engine::RegisterWidgetTypes();
    RegisterFieldTypes();
    const std::shared_ptr<const engine::Template> layout = engine::Template::Load("UI/Cell_Enemy");
    ASSERT_NE(layout, nullptr);
    engine::SceneObject& object = layout->Instantiate(nullptr);
    Cell_Enemy* view = object.GetComponent<Cell_Enemy>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->fxDie && view->contents && view->imgSprite && view->panelHP && view->trPanelHP &&
                view->trPanelHPGauge && view->sliderHP1 && view->sliderHP2 && view->imgShadow);
    EXPECT_FALSE(view->panelHP->ActiveSelf());  // until the first hit
}

}  // namespace
