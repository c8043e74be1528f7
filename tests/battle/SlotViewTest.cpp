#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "BoardTestSupport.h"
#include "battle/BoardTypes.h"
#include "battle/Cell_Enemy.h"
#include "battle/Cell_GameSlot.h"
#include "battle/GameDrag.h"
#include "engine/widgets/CanvasGroup.h"
#include "battle/Panel_GameDeck.h"
#include "data/ResourceBuff.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/Faces.h"
#include "engine/Input.h"
#include "engine/Screen.h"
#include "engine/widgets/Canvas.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/WidgetTypes.h"

namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// The Animator and particle tests count in these steps: 15 frames make half a second, 30 a whole
// one.
constexpr float kFrame = 1.0f / 30;

// A resource root of its own: the source tree's UI templates, and the
// models, near objects and effects the test cards name.
class SlotResources {
public:
    // The process id in the folder name keeps test processes that run at the same time apart.
    // Whatever an earlier process with the same id left there is removed first, and the root in
    // use is remembered so that the destructor can put it back.
    SlotResources() : previous_(engine::Resources::Root()) {
        root_ = std::filesystem::temp_directory_path() / ("board-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "EmbeddedResources");
        // Links the UI folder instead of copying it, so the tests always read the current
        // templates. The root folder has to exist by now, which the line above sees to.
        std::filesystem::create_directory_symlink(std::filesystem::path(CLIENT_SOURCE_DIR) / "resources" / "UI",
                                                  root_ / "UI");
        // The controller has one state, Idle, of 0.5 seconds. The hero test depends on that length
        // when it decides how many frames to wait before an attack may animate.
        Write("Animations/Param.json",
              R"({"entry": "Idle", "parameters": {"Param1": "int", "Param2": "int", "Attack": "trigger",
                  "SpecialAttack": "trigger", "Spawn": "trigger"}, "states": [{"name": "Idle", "length": 0.5}]})");
        Write("EmbeddedResources/Units/Test/model.json",
              R"({"name": "Model",
                  "components": [{"type": "Animator", "fields": {"controller": "Animations/Param"}}]})");
        // The card definitions name this object as Units/Test/near.prefab. It is stored under
        // EmbeddedResources with the ending .json, so a new test object needs both forms of the
        // name.
        Write("EmbeddedResources/Units/Test/near.json", R"({"name": "Near"})");
        // The effect starts by itself and its particles live 0.3 seconds, which is why 30 frames
        // are enough for it to finish and be taken away.
        Write("EmbeddedResources/Units/VFX/Prefab/fx_levelup.json",
              R"({"name": "fx_levelup", "components": [{"type": "ParticleSystem",
                  "fields": {"playOnAwake": true, "startLifetime": 0.3, "burstCount": 3}}]})");
        engine::Resources::SetRoot(root_);
    }
    ~SlotResources() {
        // The root is put back before the folder is deleted, so the engine is not left pointing at
        // a missing directory. Deleting removes the UI link itself and does not follow it into the
        // source tree.
        engine::Resources::SetRoot(previous_);
        std::filesystem::remove_all(root_);
    }

private:
    void Write(const std::string& name, const std::string& text) const {
        // Creates the missing folders first, because opening a file for writing does not create
        // them and would fail without a word.
        const std::filesystem::path path = root_ / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    std::filesystem::path previous_;
    std::filesystem::path root_;
};

constexpr int kPlain = 2201;
constexpr int kHero = 2202;
constexpr int kCaster = 2203;
constexpr int kTwin = 2204;
constexpr int kOther = 2205;
constexpr int kHeroModel = 2206;

// Each definition differs in what the slot must react to: kHero is a hero without a model,
// kHeroModel one with a model, kCaster puts an object on its neighbours, and kTwin reacts to a
// neighbour of its own kind. The experience steps of kHero are per level, and the 0 at level 4
// stands for a level without a step.
void StoreDefinitions() {
    board_test::StoreItem(kPlain, "<Type>CARD</Type>");
    board_test::StoreItem(kOther, "<Type>CARD</Type>");
    board_test::StoreItem(kHero, "<Tag>AVATAR_CARD</Tag><HeroEXP Level=\"1\">100</HeroEXP>"
                                 "<HeroEXP Level=\"2\">100</HeroEXP>"
                                 "<HeroEXP Level=\"3\">300</HeroEXP><HeroEXP Level=\"4\">0</HeroEXP>");
    board_test::StoreItem(kCaster, "<NearPrefab>Units/Test/near.prefab</NearPrefab>");
    board_test::StoreItem(kTwin, "<Tag>NEAR_SAME_CARD_SET_PARAM1</Tag><Prefab>Units/Test/model.prefab</Prefab>");
    board_test::StoreItem(kHeroModel, "<Tag>AVATAR_CARD</Tag><Prefab>Units/Test/model.prefab</Prefab>");
}

// An id of 0 makes a card that nobody owns, which a slot shows as empty. Experience, buffs and the
// two parameters keep their defaults until a test sets them.
TItem Card(std::int64_t id, int dataID, int level) {
    TItem item;
    item.id = id;
    item.dataID = dataID;
    item.level = level;
    return item;
}

class SlotViewTest : public ::testing::Test {
protected:
    // The types must be registered before the template is loaded, since its components are created
    // by type name. The definitions are stored here as well, before any slot is refreshed with a
    // card that needs them.
    SlotViewTest() {
        engine::RegisterWidgetTypes();
        RegisterBoardTypes();
        StoreDefinitions();
        board.isLocalPlayer = true;
        const auto layout = engine::Template::Load("UI/Cell_GameSlot");
        for (int i = 0; i < Panel_GameDeck::kSlots; ++i) {
            engine::SceneObject& cell = layout->Instantiate(&boardObject);
            Cell_GameSlot* slot = cell.GetComponent<Cell_GameSlot>();
            // The link back to the board is what lets a slot find its neighbours, and the entry in
            // board.slots is what lets them find it. Both are needed, or near objects and
            // same-card flags would not appear.
            slot->deck = board;
            board.slots[static_cast<std::size_t>(i)] = slot;
        }
        // The template stays inactive, so it is not taken for a floating label. Both kinds of text
        // share it, and the copies carry its name, by which the label test finds them.
        labels.SetActive(false);
        labels.AddComponent<engine::Label>();
        effects.texts.SetTemplate(TextKind::Cp, &labels);
        effects.texts.SetTemplate(TextKind::Mp, &labels);
        player->id = 70;
        engine.Step(kFrame);
    }

    Cell_GameSlot& Slot(int i) { return *board.slots[static_cast<std::size_t>(i)].Get(); }
    // The slot is handed the address of the card and neighbours read it later, so the record must
    // live as long as it is shown. Without an explicit player the card belongs to the one with id
    // 70, and repeated refreshes count as the same owner.
    void Show(int i, const TItem* card, bool animated = false, std::shared_ptr<const TPlayer> who = nullptr) {
        Slot(i).Refresh(who ? who : player, i, card, animated);
    }
    // The path must exist in the slot template, because the result is used without a check.
    static engine::SceneObject& Child(Cell_GameSlot& slot, const char* path) { return *slot.Owner().FindChild(path); }
    // Counts only pips that can be seen. A pip destroyed in this frame can still be reached until
    // the next step, so a live handle alone would count the old pips along with the new ones.
    static std::size_t PipCount(Cell_GameSlot& slot) {
        std::size_t shown = 0;
        for (const auto& pip : slot.renderedIcons()) shown += pip && !pip->IsDestroyed() && pip->ActiveSelf();
        return shown;
    }

    // The order of these members matters. The resource root must be set before the engine and the
    // templates need it, the engine must exist before objects are created in it, and destruction
    // in reverse order puts the old root back last.
    SlotResources resources;
    engine::Engine engine;
    board_test::FakeEffects effects;
    engine::SceneObject& boardObject = engine::SceneObject::Create("Board");
    Panel_GameDeck& board = boardObject.AddComponent<Panel_GameDeck>();
    engine::SceneObject& labels = engine::SceneObject::Create("LabelTemplate");
    std::shared_ptr<TPlayer> player = std::make_shared<TPlayer>();
};

TEST_F(SlotViewTest, ACardShowsOnePipPerLevelUpToTheFivePipLayout) {
    struct Case {
        int level;
        std::size_t pips;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {7, 5}};
    // The slots read each other's cards: every one lives through the test.
    std::vector<TItem> cards;
    // Reserves room for every case and the one extra card added after the loop. If the vector had
    // to grow, its cards would move and the slots would be left with addresses of freed memory.
    cards.reserve(std::size(cases) + 1);
    int i = 0;
    for (const Case& c : cases) {
        const TItem& card = cards.emplace_back(Card(10 + i, kPlain, c.level));
        Show(i, &card);
        Cell_GameSlot& slot = Slot(i);
        EXPECT_EQ(PipCount(slot), c.pips) << "level " << c.level;
        EXPECT_TRUE(Child(slot, "Contents").ActiveSelf());
        EXPECT_FALSE(Child(slot, "Contents/Card/Level").ActiveSelf()) << "only hero cards show a level";
        // The layouts are children named after their number of pips, and level 7 uses the one
        // named 5. The first pip must stand where the first child of that layout stands.
        const engine::SceneObject& layout =
            *Child(slot, "Contents/IconPos").FindChild(std::to_string(std::min(c.level, 5)));
        EXPECT_EQ(slot.renderedIcons().front()->Transform().Position().x, layout.GetChild(0).Transform().Position().x);
        ++i;
    }
    // The id 0 marks a card that nobody owns. It has a known definition and a level, so only the
    // id can be the reason for the hidden contents.
    const TItem& unowned = cards.emplace_back(Card(0, kPlain, 1));
    Show(i, &unowned);
    EXPECT_FALSE(Child(Slot(i), "Contents").ActiveSelf()) << "a card without an id shows no contents";
}

// A card without art shows a face drawn at run time: a picture no template
// names, which a pip cloned from the icon template would lose.
TEST_F(SlotViewTest, EveryPipShowsTheCardsPictureDrawnAtRunTime) {
    // Two by two pixels of four bytes each make the 16 bytes given here.
    const auto face = std::make_shared<engine::Texture>(2, 2, engine::PixelFormat::RGBA32, std::vector<std::uint8_t>(16, 255));
    engine::SetFaceProvider([face](const engine::FaceSpec&) { return face; });
    board_test::StoreItem(kOther, "<Type>CARD</Type>");  // asks for its face afresh
    const TItem card = Card(10, kOther, 3);
    Show(0, &card);
    // The provider is global, so it is taken out again as soon as the slot has its picture.
    // Otherwise later tests in this process would get this texture for their cards.
    engine::SetFaceProvider(nullptr);
    ASSERT_EQ(PipCount(Slot(0)), 3u);
    for (const auto& pip : Slot(0).renderedIcons()) {
        const auto* image = pip->GetComponent<engine::Image>();
        ASSERT_NE(image, nullptr);
        // Compares the texture object itself, not its pixels, so a pip with a picture that merely
        // looks alike would fail.
        EXPECT_EQ(image->sprite.texture, face);
    }
}

TEST_F(SlotViewTest, PipsAreRebuiltOnlyWhenTheIconOrThePipLevelChanges) {
    TItem card = Card(1, kPlain, 3);
    Show(0, &card);
    // This is a copy of the list of handles, so the comparison below tells whether the very same
    // pip objects are still in use, which an equal number of pips would not show.
    const auto first = Slot(0).renderedIcons();
    Show(0, &card);
    EXPECT_EQ(Slot(0).renderedIcons(), first) << "the same card twice rebuilds nothing";
    EXPECT_TRUE(effects.sounds.empty());
    // The record is changed in place, as the slot already knows its address. The slot has to
    // compare with values it remembered, because a look through the old pointer would show the new
    // id on both sides.
    card.fakeDataID = kOther;
    Show(0, &card);
    EXPECT_NE(Slot(0).renderedIcons(), first) << "a changed fake id alone rebuilds";
    card.level = 4;
    Show(0, &card);
    // The three pips of the former level are destroyed by the rebuild and are gone after a frame,
    // which leaves the four new ones.
    engine.Step(kFrame);
    EXPECT_EQ(PipCount(Slot(0)), 4u);
}

TEST_F(SlotViewTest, AMergeOnTheSamePlayersCellPlaysTheSpawnSoundAndAChangeOfHandsDoesNot) {
    const TItem before = Card(1, kPlain, 1);
    const TItem merged = Card(2, kOther, 2);
    Show(0, &before);
    EXPECT_TRUE(effects.sounds.empty()) << "the first refresh has no player before it";
    Show(0, &merged);
    EXPECT_THAT(effects.sounds, ElementsAre(Pair(GameSoundTypes::SHURIKEN_SPAWN, kOther)));
    effects.sounds.clear();
    // The same cell and a different card again, but now the owner's id is 71 instead of 70. What
    // changes is whose board is shown, so it does not count as a merge.
    auto other = std::make_shared<TPlayer>();
    other->id = 71;
    Show(0, &before, false, other);
    EXPECT_TRUE(effects.sounds.empty());
}

TEST_F(SlotViewTest, AHeroCardShowsItsLevelAndExperienceAndPlaysItsEffects) {
    TItem hero = Card(5, kHero, 2);
    hero.exp = 40;
    Show(7, &hero);
    Cell_GameSlot& slot = Slot(7);
    EXPECT_EQ(Child(slot, "Contents/Card/Level").GetComponent<engine::Label>()->text, "2");
    EXPECT_TRUE(Child(slot, "Contents/Card/EXP").ActiveSelf());
    // Level 2 needs 100 points, so 40 points fill 40 / 100 = 0.4 of the bar.
    EXPECT_FLOAT_EQ(Child(slot, "Contents/Card/EXP/Fill").GetComponent<engine::Image>()->FillAmount(), 0.4f);
    auto* levelUp = Child(slot, "FxLevelUp").GetComponent<engine::ParticleSystem>();
    auto* expUp = Child(slot, "FxExpUp").GetComponent<engine::ParticleSystem>();
    EXPECT_TRUE(levelUp->IsPlaying()) << "an empty cell counts as level 1";
    // Stops the effect and clears its particles, so that a later IsPlaying can only come from a
    // later refresh. The next check relies on this when it expects no level-up for a mere gain of
    // experience.
    levelUp->Stop(true, engine::ParticleSystem::StopBehavior::StopEmittingAndClear);
    effects.sounds.clear();

    // From 40 to 55 on the same level is a gain of experience only, so the other effect plays,
    // with its own sound.
    hero.exp = 55;
    Show(7, &hero);
    EXPECT_TRUE(expUp->IsPlaying());
    EXPECT_FALSE(levelUp->IsPlaying());
    EXPECT_THAT(effects.sounds, ElementsAre(Pair(GameSoundTypes::HERO_SHURIKEN_EXP_UP, kHero)));

    // The experience stays at 55 while the step grows from 100 to 300, so the bar falls from 0.55
    // to about 0.18 although the hero has risen a level.
    hero.level = 3;
    Show(7, &hero);
    EXPECT_TRUE(levelUp->IsPlaying());
    EXPECT_FLOAT_EQ(Child(slot, "Contents/Card/EXP/Fill").GetComponent<engine::Image>()->FillAmount(), 55.0f / 300);

    effects.sounds.clear();
    // The board now belongs to someone else, which silences the level-up. The same refresh also
    // moves to level 4, whose step is 0, so the fill must be set to 0 without a division.
    board.isLocalPlayer = false;
    hero.level = 4;
    engine::LogCapture log;
    Show(7, &hero);
    EXPECT_TRUE(effects.sounds.empty()) << "the level-up sound only on a board the player controls";
    EXPECT_FLOAT_EQ(Child(slot, "Contents/Card/EXP/Fill").GetComponent<engine::Image>()->FillAmount(), 0)
        << "a level without an experience step divides nothing";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no experience step at level 4"));

    const std::size_t played = effects.sounds.size();
    hero.exp = 10;
    Show(7, &hero);
    EXPECT_EQ(effects.sounds.size(), played) << "a drop in experience plays nothing";
}

TEST_F(SlotViewTest, AHeroCardWithoutItsModelShowsItsPictureOnceInPlaceOfThePipsBefore) {
    const TItem plain = Card(1, kPlain, 3);
    Show(9, &plain);
    engine.Step(kFrame);
    ASSERT_EQ(PipCount(Slot(9)), 3u);
    const TItem hero = Card(2, kHero, 1);
    Show(9, &hero);
    // Lets the three pips of the plain card go. The picture is the only one left; if it had been
    // added beside them the count would be 4.
    engine.Step(kFrame);
    EXPECT_EQ(PipCount(Slot(9)), 1u);
}

// Builds a definition from text and puts it in the shared store, replacing what was kept under
// that id. The reference returned belongs to the store and not to the caller.
const ResourceBuff& StoreBuff(int id, const std::string& children) {
    const std::string text = "<Root><Buff ID=\"" + std::to_string(id) + "\">" + children + "</Buff></Root>";
    XmlStreamReader reader(text);
    // This first read takes the Root element. The loop stops at the next element it meets, so
    // without this line it would stop at Root and the definition would be built from the wrong
    // node.
    reader.Read();
    while (reader.Read() && reader.nodeType() != XmlStreamReader::NodeType::Element) {
    }
    ResourceManager::Get().buffs.Store(id, std::make_unique<ResourceBuff>(SmartXmlNode(reader)));
    return *ResourceManager::Get().GetBuffByID(id);
}

TEST_F(SlotViewTest, BuffsFollowTheCardsListAndKeepTheirEffectOnlyWhenTaggedSo) {
    // Both buffs use the same effect object and differ in their tag. Only the first has a sound,
    // which is why a single entry is expected in effects.fx after both are shown.
    StoreBuff(2301, "<Prefab>Units/Test/near.prefab</Prefab><Sound>in_buff_on</Sound>");
    StoreBuff(2302, "<Prefab>Units/Test/near.prefab</Prefab><Tag>MANUAL_DESTROY_PREFAB</Tag>");
    TItem card = Card(1, kPlain, 1);
    // The first number is the definition, the second the id of this one buff, by which the slot
    // keeps it. The definition 999999 does not exist, so that buff is left out without stopping
    // the other two.
    for (const auto& [dataID, id] : {std::pair{2301, 7u}, std::pair{2302, 8u}, std::pair{999999, 9u}}) {
        TBuff buff;
        buff.dataID = dataID;
        buff.id = id;
        card.buffs.push_back(std::move(buff));
    }
    Show(11, &card);
    ASSERT_EQ(Slot(11).buffs().size(), 2u) << "a buff the data does not know waits for a later refresh";
    EXPECT_THAT(effects.fx, ElementsAre("in_buff_on"));
    // The handles are taken while the buffs are shown, since the slot drops its entries together
    // with the buffs and the effects could not be reached through it afterwards.
    const engine::Handle<engine::SceneObject> plainEffect = Slot(11).buffs().at(7).go;
    const engine::Handle<engine::SceneObject> keptEffect = Slot(11).buffs().at(8).go;
    ASSERT_TRUE(plainEffect && keptEffect);
    Show(11, &card);
    EXPECT_EQ(effects.fx.size(), 1u) << "a buff already shown is not added again";
    // An empty list means that both buffs have ended. The slot removes what it shows and the list
    // no longer names, and the tag decides what happens to the effect object.
    card.buffs.clear();
    Show(11, &card);
    engine.Step(kFrame);
    EXPECT_TRUE(Slot(11).buffs().empty());
    ASSERT_TRUE(plainEffect) << "the effect goes back to its pool, not away";
    EXPECT_FALSE(plainEffect->ActiveSelf());
    EXPECT_NE(plainEffect->Parent(), &Slot(11).Owner());
    EXPECT_TRUE(keptEffect && keptEffect->ActiveSelf()) << "MANUAL_DESTROY_PREFAB keeps it";
    EXPECT_EQ(keptEffect->Parent(), &Slot(11).Owner());

    TBuff again;
    again.dataID = 2301;
    again.id = 10;
    card.buffs.push_back(std::move(again));
    // A different slot is used on purpose: the returned effect must be given a new parent and its
    // position reset. The effect kept by slot 11 was not returned, so only one object is there to
    // be reused.
    Show(4, &card);
    ASSERT_EQ(Slot(4).buffs().size(), 1u);
    EXPECT_EQ(Slot(4).buffs().at(10).go.Get(), plainEffect.Get()) << "the next buff reuses the returned effect";
    EXPECT_TRUE(plainEffect->ActiveSelf());
    EXPECT_EQ(plainEffect->Parent(), &Slot(4).Owner());
    EXPECT_EQ(plainEffect->Transform().LocalPosition(), (engine::Vec3{0, 0, 0}));
}

TEST_F(SlotViewTest, NearObjectsFollowTheNeighboursCardsAtEachRefresh) {
    const TItem plain = Card(1, kPlain, 1);
    const TItem caster = Card(2, kCaster, 1);
    const TItem casterBelow = Card(3, kCaster, 1);
    // Places 1 and 5 are the right and the lower neighbour of place 0. They are shown first
    // because slot 0 looks at them during its own refresh. They hold two different cards of one
    // definition, which gives one object and not two.
    Show(1, &caster);
    Show(5, &casterBelow);
    Show(0, &plain);
    EXPECT_EQ(Slot(0).nearObjectCount(), 1u) << "one object per distinct neighbouring definition";
    const TItem replaced = Card(4, kOther, 1);
    // Slot 0 is refreshed again after each change of a neighbour, as the neighbour's refresh does
    // not update it. Only when place 5 has changed as well is no caster left, and the object goes.
    Show(1, &replaced);
    Show(0, &plain);
    EXPECT_EQ(Slot(0).nearObjectCount(), 1u) << "the card below still casts it";
    Show(5, &replaced);
    Show(0, &plain);
    EXPECT_EQ(Slot(0).nearObjectCount(), 0u);
}

TEST_F(SlotViewTest, ASlotKeepsTheRecordItShowsAliveForItsNeighboursAfterTheBoardLetsGoOfIt) {
    auto before = std::make_shared<TPlayer>();
    before->id = 70;
    before->gameDeck = std::make_unique<TPlayerDeck>();
    before->gameDeck->items.push_back(Card(1, kCaster, 1));
    // The card lies inside the player's record, so the slot must hold on to the record and not
    // just to the card's address. The pointer is taken after the last card is added, since a
    // growing list would move it.
    Show(1, &before->gameDeck->items[0], false, before);
    // Gives up the test's own reference, as a room does when it replaces a player's record. From
    // here on only slot 1 keeps the card alive, and slot 0 reads it from there.
    before.reset();
    const TItem plain = Card(2, kPlain, 1);
    Show(0, &plain);
    ASSERT_NE(Slot(1).titem(), nullptr);
    EXPECT_EQ(Slot(1).titem()->dataID, kCaster) << "the neighbour is read before its own refresh";
    EXPECT_EQ(Slot(0).nearObjectCount(), 1u);
}

TEST_F(SlotViewTest, ASameNeighbourFlagGoesToTheModelsButNeverIntoTheServersCard) {
    TItem twin = Card(1, kTwin, 1);
    // The 7 is a value that the flag cannot have. If the model showed 7, the server's number would
    // have been passed on; if the card no longer held 7, the flag would have been written into the
    // record.
    twin.param1 = 7;
    twin.param2 = 3;
    TItem neighbour = Card(2, kTwin, 1);
    // The neighbour comes first, because slot 5 sets its flag from the cards around it at its own
    // refresh. With the two calls exchanged, place 6 would still be empty at that moment.
    Show(6, &neighbour);
    Show(5, &twin);
    engine.Step(kFrame);
    auto* animator = Child(Slot(5), "Contents/Card/Model").GetComponentInChildren<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->GetInteger("Param1"), 1);
    EXPECT_EQ(animator->GetInteger("Param2"), 3);
    EXPECT_EQ(twin.param1, 7) << "the room's record keeps the server's param1";
    const TItem alone = Card(3, kOther, 1);
    // The neighbour is now a card of another kind, and slot 5 has to be refreshed to notice it.
    // The flag goes to 0 and not back to the server's 7.
    Show(6, &alone);
    Show(5, &twin);
    EXPECT_EQ(animator->GetInteger("Param1"), 0);
}

TEST_F(SlotViewTest, CardAndMagicPointLabelsFloatUpFromTheSlotAndGoBackToTheirPools) {
    const TItem card = Card(1, kPlain, 1);
    Show(2, &card);
    Slot(2).ShowCpLabel(5);
    Slot(2).ShowMpLabel(12);
    ASSERT_EQ(effects.texts.FloatingCount(), 2u);
    std::vector<std::string> shown;
    // The labels float free of the board as root objects, so they are looked for there by the
    // template's name. The template has that name too and is left out by its address.
    for (engine::SceneObject* child : engine::Engine::Get().RootObjects()) {
        if (child != &labels && child->Name() == labels.Name() && child->ActiveSelf()) {
            shown.push_back(child->GetComponent<engine::Label>()->text);
            EXPECT_NEAR(child->Transform().Position().y, Child(Slot(2), "Label").Transform().Position().y, 1e-3f);
        }
    }
    EXPECT_THAT(shown, ElementsAre("CP +5", "MP +12"));
    // Goes to the end of the rise in one step. The label stays at that height for the rest of its
    // life, and the step after the checks covers just what remains, so both labels end and return
    // to their pools.
    effects.texts.Step(FloatingTexts::kRiseTime);
    const float start = Child(Slot(2), "Label").Transform().Position().y;
    for (engine::SceneObject* child : engine::Engine::Get().RootObjects()) {
        if (child != &labels && child->Name() == labels.Name() && child->ActiveSelf()) {
            // 0.2 world units of 100 layout pixels each.
            EXPECT_NEAR(child->Transform().Position().y, start + 20, 1e-3f);
        }
    }
    effects.texts.Step(FloatingTexts::kLife - FloatingTexts::kRiseTime);
    EXPECT_EQ(effects.texts.IdleCount(TextKind::Cp), 1u);
    EXPECT_EQ(effects.texts.IdleCount(TextKind::Mp), 1u);
}

TEST_F(SlotViewTest, EachShotStartsAtTheNextPipAndNoTargetMeansNoShot) {
    const TItem card = Card(1, kPlain, 3);
    Show(3, &card);
    engine::SceneObject& monster = engine::SceneObject::Create("Monster");
    Cell_Enemy& enemy = monster.AddComponent<Cell_Enemy>();
    Cell_GameSlot& slot = Slot(3);
    // Level 3 gives three pips, so four shots start at pips 0, 1, 2 and 0 again. The shot without
    // a target adds neither to the recorded shots nor to the count of used skills.
    for (int shot = 0; shot < 4; ++shot) slot.UseSkill(&enemy, kPlain, 0.5f, 0, 1);
    slot.UseSkill(nullptr, kPlain, 0.5f, 0, 1);
    ASSERT_EQ(effects.shots.size(), 4u);
    EXPECT_EQ(slot.useSkillCount(), 4);
    const auto& pips = slot.renderedIcons();
    for (int shot = 0; shot < 4; ++shot) {
        EXPECT_EQ(effects.shots[shot].from.x, pips[shot % 3]->Transform().Position().x) << shot;
    }
    EXPECT_EQ(effects.shots[0].target, &enemy);
}

TEST_F(SlotViewTest, AHeroAttacksOnlyOnceItsStateHasPlayedAndTurnsTowardsItsTarget) {
    const TItem hero = Card(1, kHeroModel, 1);
    Show(10, &hero);
    // A negative scale on x mirrors the model, so the sign tells which way the hero faces. It is
    // asserted before the attack so that the positive sign at the end proves a turn.
    ASSERT_LT(Child(Slot(10), "Contents/Card/Model").Transform().LocalScale().x, 0);
    auto* animator = Child(Slot(10), "Contents/Card/Model").GetComponentInChildren<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    std::vector<std::string> triggers;
    // Records the triggers at the moment they are set, because a trigger may be used up by the
    // time the test could read it from the animator.
    animator->onCall.Connect([&](const engine::AnimatorCall& call) {
        if (call.kind == engine::AnimatorCall::Kind::SetTrigger) triggers.emplace_back(call.name);
    });
    engine::SceneObject& monster = engine::SceneObject::Create("Monster");
    Cell_Enemy& enemy = monster.AddComponent<Cell_Enemy>();
    // Puts the enemy 100 units to the right at the same height, so only the horizontal side can
    // decide the turn.
    monster.Transform().SetPosition(Slot(10).Owner().Transform().Position() + engine::Vec3{100, 0, 0});
    engine.Step(kFrame);
    Slot(10).UseSkill(&enemy, kHeroModel, 0.5f, 1, 1);
    EXPECT_TRUE(triggers.empty()) << "the state has not got that far yet";
    // Twenty frames are about 0.67 seconds, more than the 0.5 seconds of the Idle state, so the
    // hero may attack now. Fewer than 15 would not play the state to its end.
    for (int i = 0; i < 20; ++i) engine.Step(kFrame);
    // The fourth argument selects the animation: 1 gives SpecialAttack and 0 gives Attack. Both
    // calls come in the same frame and both must set their trigger.
    Slot(10).UseSkill(&enemy, kHeroModel, 0.5f, 1, 1);
    Slot(10).UseSkill(&enemy, kHeroModel, 0.5f, 0, 1);
    EXPECT_THAT(triggers, ElementsAre("SpecialAttack", "Attack"));
    EXPECT_GT(Child(Slot(10), "Contents/Card/Model").Transform().LocalScale().x, 0)
        << "the lower board's hero starts turned round and faces a target on its right";
    EXPECT_EQ(effects.shots.size(), 3u) << "the hero shoots whether it animates or not";
}

TEST_F(SlotViewTest, AnUpgradeEffectReplacesTheOneStillPlayingAndGoesWhenItHasPlayed) {
    const TItem card = Card(1, kPlain, 1);
    Show(4, &card);
    Slot(4).ShowFX("fx_levelup");
    // One frame passes, so the first effect is truly playing when the second arrives. It is far
    // from over, as its particles live 0.3 seconds, or nine frames.
    engine.Step(kFrame);
    Slot(4).ShowFX("fx_levelup");
    Slot(4).ShowFX("");
    EXPECT_EQ(Slot(4).effectCount(), 1u) << "one per upgrade per slot no longer piles up";
    // One second is enough for the effect to finish. The slot must then drop its entry and the
    // object must be gone from under it, which the two checks below test separately.
    for (int i = 0; i < 30; ++i) engine.Step(kFrame);
    EXPECT_EQ(Slot(4).effectCount(), 0u);
    EXPECT_EQ(Slot(4).Owner().FindChild("fx_levelup"), nullptr);
}

}  // namespace

// ---------------------------------------------------------------- drag and drop

namespace {

using DragDropTest = SlotViewTest;

// Only the dragged object matters to these tests, for a drop target learns from it what is being
// dropped. The position is any point on the screen.
engine::PointerEvent Dragging(engine::SceneObject& source) {
    engine::PointerEvent event;
    event.dragged = source;
    event.position = {300, 200};
    return event;
}

// The drag source sits on the card inside the slot, while the drop target sits on the slot itself.
// The path and the component must exist in the template, since neither is checked.
GameDragObject& DragSourceOf(Cell_GameSlot& slot) {
    return *slot.Owner().FindChild("Contents/Card")->GetComponent<GameDragObject>();
}

TEST_F(DragDropTest, DroppingACardOnAnotherPlaceSendsTheMergeRequestWithTheServersCard) {
    // Both cards have the same definition and level, which is what makes them fit for a merge.
    // Their ids differ, so the request shows which of the two was sent.
    TItem dragged = Card(11, kPlain, 2);
    dragged.param1 = 7;
    const TItem target = Card(12, kPlain, 2);
    Show(0, &dragged);
    Show(3, &target);
    GameDragObject& source = DragSourceOf(Slot(0));
    const engine::PointerEvent event = Dragging(source.Owner());
    source.OnPointerDown(event);
    source.OnBeginDrag(event);
    ASSERT_TRUE(DragObject::draggingItem);
    EXPECT_EQ(DragObject::draggingIndex, 0);
    engine::SceneObject* copy = DragObject::draggingObject.Get();
    ASSERT_NE(copy, nullptr);
    // The copy is made from a card that is itself a drag source, so that component must be gone,
    // even from inactive children. Otherwise the copy could start a drag of its own.
    EXPECT_EQ(copy->GetComponentInChildren<DragObject>(true), nullptr);
    EXPECT_FLOAT_EQ(copy->GetComponent<engine::CanvasGroup>()->Alpha(), DragObject::kCopyAlpha);
    // The copy lies under the pointer during the drag. If it blocked raycasts, the slot beneath it
    // would not receive the drop.
    EXPECT_FALSE(copy->GetComponent<engine::CanvasGroup>()->blocksRaycasts);

    EXPECT_FLOAT_EQ(Slot(0).canvasGroup->Alpha(), 0.5f) << "the dragged card's own place is dimmed";
    EXPECT_FLOAT_EQ(Slot(3).canvasGroup->Alpha(), 1) << "a card it merges with";
    EXPECT_FLOAT_EQ(Slot(4).canvasGroup->Alpha(), 0.5f) << "an empty place";

    DropObject& drop = *Slot(3).Owner().GetComponent<DropObject>();
    drop.OnPointerEnter(event);
    EXPECT_TRUE(Child(Slot(3), "DropBorder").ActiveSelf()) << "same card, same level";
    // The drop comes before the end of the drag, as with real input. It reads the static drag
    // state that OnEndDrag clears, so in the opposite order there would be no card left to send.
    drop.OnDrop(event);
    EXPECT_FALSE(Child(Slot(3), "DropBorder").ActiveSelf());
    source.OnEndDrag(event);
    EXPECT_FLOAT_EQ(Slot(0).canvasGroup->Alpha(), 1) << "the dimming goes with the drag";

    ASSERT_EQ(effects.sent.size(), 1u);
    EXPECT_EQ(effects.sent[0].type, Packet::Type::RoomPlayerDeckUpdated);
    // sourceIndex 0 is written: the field's default is -1.
    EXPECT_THAT(effects.sent[0].body, ElementsAre(0x08, 0x00, 0x10, 0x03, 0x1A, 0x09, 0x08, 0x0B, 0x10, 0x99, 0x11,
                                                  0x20, 0x02, 0x70, 0x07, 0x20, 0x46));
    EXPECT_TRUE(effects.sent[0].waitsForReply);
    EXPECT_THAT(effects.sounds, ElementsAre(Pair(GameSoundTypes::SHURIKEN_MERGE, 0)));
    EXPECT_FALSE(DragObject::draggingItem);
    EXPECT_EQ(DragObject::draggingIndex, -1);
    // The end of the drag only marks the copy for destruction. The handle turns false after the
    // next frame.
    engine.Step(kFrame);
    EXPECT_FALSE(DragObject::draggingObject);
    EXPECT_THAT(effects.cardInfo, ElementsAre(true, true, false))
        << "shown by the press and the drag, hidden at the end";
}

TEST_F(DragDropTest, ADropOnItsOwnPlaceOrOnTheOtherBoardSendsNothing) {
    // Both cards have the same definition and level, and both boards below show the same player.
    // Only the board differs, so it alone can be the reason for the missing border and request.
    const TItem dragged = Card(11, kPlain, 7);
    const TItem otherCard = Card(21, kPlain, 7);
    Show(0, &dragged);
    engine::SceneObject& upperObject = engine::SceneObject::Create("Upper");
    Panel_GameDeck& upper = upperObject.AddComponent<Panel_GameDeck>();
    upper.localID = 2;
    Cell_GameSlot& upperSlot =
        *engine::Template::Load("UI/Cell_GameSlot")->Instantiate(&upperObject).GetComponent<Cell_GameSlot>();
    upperSlot.deck = upper;
    engine.Step(kFrame);
    upperSlot.Refresh(player, 3, &otherCard, false);

    GameDragObject& source = DragSourceOf(Slot(0));
    const engine::PointerEvent event = Dragging(source.Owner());
    source.OnBeginDrag(event);
    // The drag starts and ends on place 0. The card matches itself in kind and level, so the
    // places must be compared as well, or it would ask to be merged with itself.
    Slot(0).Owner().GetComponent<DropObject>()->OnDrop(event);
    upperSlot.Owner().GetComponent<DropObject>()->OnPointerEnter(event);
    EXPECT_FALSE(upperSlot.Owner().FindChild("DropBorder")->ActiveSelf());
    upperSlot.Owner().GetComponent<DropObject>()->OnDrop(event);
    EXPECT_TRUE(effects.sent.empty());
    source.OnEndDrag(event);
}

TEST_F(DragDropTest, APressThatNeverBecomesADragLeavesNoCopyBehind) {
    const TItem card = Card(11, kPlain, 1);
    Show(0, &card);
    GameDragObject& source = DragSourceOf(Slot(0));
    engine::PointerEvent tap;
    source.OnPointerDown(tap);
    ASSERT_TRUE(DragObject::draggingObject) << "a press alone starts the drag";
    // The raw pointer is kept because the static handle may be cleared by the release. It is read
    // again before the next frame, while the destroyed object can still be asked for its state.
    engine::SceneObject* copy = DragObject::draggingObject.Get();
    source.OnPointerUp(tap);
    EXPECT_FALSE(DragObject::draggingItem);
    EXPECT_TRUE(copy->IsDestroyed());
    EXPECT_FLOAT_EQ(Slot(0).canvasGroup->Alpha(), 1);
}

TEST_F(DragDropTest, TheHeroCardAndAnUnknownCardCannotBeDraggedAndAChangedCardEndsItsDrag) {
    const TItem hero = Card(5, kHero, 1);
    const TItem unknown = Card(6, 999999, 1);
    Show(7, &hero);
    Show(8, &unknown);
    // Two refusals with different reasons: the hero has a known definition but carries the
    // AVATAR_CARD tag, the other card has a definition that does not exist. Neither may set the
    // shared drag state.
    DragSourceOf(Slot(7)).OnBeginDrag(Dragging(Slot(7).Owner()));
    DragSourceOf(Slot(8)).OnBeginDrag(Dragging(Slot(8).Owner()));
    EXPECT_FALSE(DragObject::draggingItem);
    EXPECT_EQ(Slot(8).Owner().GetComponent<DropObject>()->titem(), nullptr);

    const TItem card = Card(11, kPlain, 1);
    Show(0, &card);
    DragSourceOf(Slot(0)).OnBeginDrag(Dragging(Slot(0).Owner()));
    ASSERT_TRUE(DragObject::draggingItem);
    const TItem merged = Card(13, kOther, 2);
    // This refresh stands for a server update that arrives in mid-drag. Without ending the drag, a
    // later drop would send card 11, which place 0 no longer holds.
    Show(0, &merged);
    EXPECT_FALSE(DragObject::draggingItem) << "the card under the drag changed";
}

// Real pointer input over a board on a canvas: the press, the drag across
// two places and the release reach the drag source and the drop target.
TEST_F(DragDropTest, APointerDraggedFromOnePlaceToAnotherSendsTheMerge) {
    engine::SceneObject& canvas = engine::SceneObject::Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.Transform().SetSizeDelta({720, 1280});
    // The board has to hang below a canvas for pointer input to find its slots. The other drag
    // tests call the handlers directly and do without it.
    boardObject.SetParent(&canvas, false);
    for (int i = 0; i < Panel_GameDeck::kSlots; ++i) {
        // Lays the slots out in rows of five, 90 units apart, with y going down. Slot 7, for
        // instance, lands at (180, -90). Without this they would lie on top of each other and the
        // pointer could not tell them apart.
        const engine::Vec2 place{static_cast<float>(i % 5) * 90, -static_cast<float>(i / 5) * 90};
        Slot(i).Owner().Transform().SetAnchoredPosition(place);
    }
    const TItem first = Card(11, kPlain, 1);
    const TItem second = Card(12, kPlain, 1);
    Show(1, &first);
    Show(2, &second);
    engine.Step(kFrame);
    // Turns the slot's position into screen coordinates, so the test keeps working if the layout
    // above or the canvas changes.
    const auto screenOf = [&](int i) {
        return engine::WorldToScreenPoint(nullptr, Slot(i).Owner().Transform().Position().xy());
    };
    engine::Input& input = engine::Input::Get();
    input.PointerDown(screenOf(1));
    // Each pointer change gets a frame of its own, so the press, the two moves and the release are
    // handled one after the other and the drop target sees the pointer arrive before the release.
    engine.Step(kFrame);
    ASSERT_TRUE(DragObject::draggingItem) << "the press starts the drag";
    input.PointerMove((screenOf(1) + screenOf(2)) * 0.5f);
    engine.Step(kFrame);
    input.PointerMove(screenOf(2));
    engine.Step(kFrame);
    input.PointerUp(screenOf(2));
    engine.Step(kFrame);
    ASSERT_EQ(effects.sent.size(), 1u);
    // Reads the request back from its bytes and checks the fields by name: the card comes from
    // place 1, goes to place 2, and is the dragged one with id 11, not the target with id 12.
    const auto request = Utility::DeserializeProtobuf<RoomPlayerDeckUpdated>(effects.sent[0].body);
    EXPECT_EQ(request.sourceIndex, 1);
    EXPECT_EQ(request.targetIndex, 2);
    ASSERT_NE(request.card, nullptr);
    EXPECT_EQ(request.card->id, 11);
    EXPECT_FALSE(DragObject::draggingItem) << "the end of the drag clears it";
}

}  // namespace
