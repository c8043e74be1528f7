/*
 * Checks the in-battle tutorial tips by building the tutorial on a small hand-made scene, giving
 * it a player and a room, and stepping the engine frame by frame. The fixture replaces the
 * tutorial's world clock, scene check and pause sender with lambdas, and the engine's wall clock
 * with another, so a test moves time by adding to its own fields and reads back the pauses sent.
 * Each fixture test first calls Play, then triggers a tip, then runs frames so that slides, fades
 * and removals can finish. Three tests outside the fixture cover the level and pair rules, the
 * lookup and the real layout.
 */
#include "battle/Tutorial_InGame.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "app/core/UtilityTime.h"

#include "../data/TempResources.h"
#include "FieldTestSupport.h"
#include "battle/FieldTypes.h"
#include "engine/Template.h"
#include "data/Localizer.h"
#include "engine/Tween.h"
#include "app/GameManager.h"
#include "data/ResourceItem.h"
#include "data/ResourceUnit.h"
#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/WidgetTypes.h"
#include "net/schema/UtilityPacket.h"
#include "state/MyPlayer.h"
#include "state/Room.h"
#include "ui/SmallWidgets.h"
#include "ui/UICursor.h"
#include "ui/UiTypes.h"

namespace {

using field_test::Store;
using MergePair = Tutorial_InGame::MergePair;

// The card's ID lies above 1000, so when the pair test leaves this card out, the rule for IDs
// below 1000 cannot be the reason.
constexpr int kHeroCard = 9150, kHeroUnit = 9250;

// Two calls with the same ID give cards that can merge, unless the levels differ: Card(1001) pairs
// with another Card(1001), but not with Card(1001, 2).
TItem Card(int dataID, int level = 1) {
    TItem item;
    item.dataID = dataID;
    item.level = level;
    return item;
}

// A hero card whose unit's skill costs 100 points.
void StoreHero() {
    // The card leads to the price only through its UnitID, so both records must be stored before a
    // gauge of 100 can count as full.
    Store(ResourceManager::Get().units, kHeroUnit, "Unit", "<SkillHeroPrice>100</SkillHeroPrice>");
    Store(ResourceManager::Get().items, kHeroCard, "Item",
          "<Type>CARD</Type><UnitID>" + std::to_string(kHeroUnit) + "</UnitID><Tag>AVATAR_CARD</Tag>");
}

// Slot pictures laid out as the lower board draws them: 5 columns from x
// -200 to 200, rows at y 100, 0, -100.
// A board of 100-pixel cells centred on the screen: world positions start at
// the screen's lower-left corner, so every x is positive.
engine::Vec3 SlotPosition(int position) {
    // Position 1 is column 1, row 0, so it lies at centre.x - 100, centre.y + 100. Position 11 is
    // column 1, row 2 (11 / 5 = 2), so it has the same x but lies at centre.y - 100, 200 pixels
    // lower.
    const engine::Vec2 centre = engine::Screen::Size() * 0.5f;
    return {centre.x - 200.0f + 100.0f * static_cast<float>(position % 5),
            centre.y + 100.0f - 100.0f * static_cast<float>(position / 5), 0};
}

class TutorialInGameTest : public ::testing::Test {
protected:
    // The order matters: BuildTutorial wakes the tutorial and runs a frame, so the widget types,
    // resources and wall clock must be in place before it.
    TutorialInGameTest() {
        engine::RegisterWidgetTypes();
        RegisterUiTypes();
        // The first price listed is 10, so 100 card points are enough for a spawn and 5 are too
        // few; the spawn tip test relies on both.
        const ResourceItem& spawn =
            Store(ResourceManager::Get().items, -10, "Item", R"(<InUpgradeSPPriceList Level="0" Increment="10">10,20,30</InUpgradeSPPriceList>)");
        // resSpawn is a shared pointer outside the fixture, so the old value is kept here and put
        // back in the destructor for whatever test runs next.
        previousSpawn_ = std::exchange(ResourceManager::Get().resSpawn, &spawn);
        StoreHero();
        engine::Time::SetWallClock([this] { return wall_; });
        BuildTutorial();
    }
    // The wall clock goes first because its lambda reads this fixture, which is about to end. The
    // room and the player are destroyed while engine_ still exists, since members outlive the
    // destructor's body.
    ~TutorialInGameTest() override {
        engine::Time::SetWallClock({});
        ResourceManager::Get().resSpawn = previousSpawn_;
        GameManager::Get().DestroyRoom();
        GameManager::Get().DestroyMyPlayer();
    }

    // The signed-in player at these rank points, in a playing room with
    // these card points.
    void Play(int rankEXP, std::uint32_t spMoney) {
        // Login comes before the room, and both use player ID 5, so the room's player is the
        // signed-in one. A test may call Play again to move on to other rank points, as the
        // hit-point test does.
        LoginResult login;
        login.player = std::make_unique<TPlayer>();
        login.player->id = 5;
        login.player->public_ = std::make_unique<TPlayerPublic>();
        login.player->public_->rankEXP = rankEXP;
        GameManager::Get().HandleLoginResult(std::move(login));
        JoinRoom::Result joined;
        joined.room = std::make_unique<TRoom>();
        joined.room->state = 1000;
        joined.room->mode = 500;
        joined.me = std::make_unique<TPlayer>();
        joined.me->id = 5;
        joined.me->game = std::make_unique<TPlayerGame>();
        joined.me->game->spMoney = spMoney;
        GameManager::Get().HandleJoinedRoom(std::move(joined));
    }
    // Needs Play first, because it dereferences the current room. It returns a reference into the
    // room's own data, so a write here is what the tutorial reads at its next call.
    TPlayerGame& MyGame() { return *Room::Get()->myTRoomPlayer()->game; }

    static engine::SceneObject& Tip(const char* name, engine::SceneObject& under) {
        engine::SceneObject& tip = engine::SceneObject::Create(name, &under);
        tip.AddComponent<engine::CanvasGroup>();
        return tip;
    }

    // The root stays inactive while the fields are filled in, because a component on an inactive
    // object has not come to life yet. Activating it earlier would wake the tutorial with empty
    // handles.
    void BuildTutorial() {
        engine::SceneObject& root = engine::SceneObject::Create("Tutorial");
        root.SetActive(false);
        tutorial_ = &root.AddComponent<Tutorial_InGame>();
        tutorial_->spawnCardTip = &Tip("SpawnTip", root);
        Tip("Mask", *tutorial_->spawnCardTip);
        tutorial_->spawnCardCursorPoint = &engine::SceneObject::Create("SpawnPoint", &root);
        tutorial_->heroSkillTip = &Tip("HeroTip", root);
        tutorial_->heroSkillCursorPoint = &engine::SceneObject::Create("HeroPoint", &root);
        tutorial_->mergeCardTip = &Tip("MergeTip", root);
        engine::SceneObject::Create("Left", tutorial_->mergeCardTip.Get());
        engine::SceneObject::Create("Right", tutorial_->mergeCardTip.Get());
        tutorial_->mergeCardCursorPoint = &engine::SceneObject::Create("MergePoint", &root);
        for (engine::Handle<engine::SceneObject>* hp : {&tutorial_->myHPTip, &tutorial_->opHPTip}) {
            engine::SceneObject& tip = Tip("HPTip", root);
            // The height of 250 is there to be preserved: the hit-point test checks that a tip
            // placed for its slide changes x and keeps this y.
            tip.Transform().SetAnchoredPosition({0, 250});
            engine::SceneObject& chat = engine::SceneObject::Create("Chat", &tip);
            engine::SceneObject::Create("Text", &chat).AddComponent<UITranslator>();
            *hp = &tip;
        }
        tutorial_->bossTimerTip = &Tip("BossTip", root);
        tutorial_->txtbossTimer = &engine::SceneObject::Create("BossText", &root).AddComponent<engine::Label>();
        engine::SceneObject& pointer = engine::SceneObject::Create("Cursor", &root);
        pointer.SetActive(false);
        UICursor& cursor = pointer.AddComponent<UICursor>();
        cursor.image = &pointer.AddComponent<engine::Image>();
        tutorial_->cursor = &cursor;
        tutorial_->sceneReady = [] { return true; };
        tutorial_->worldClock = [this] { return world_; };
        // Records each pause message in order, so {true, false} means one pause followed by one
        // resume, and a repeated message would show up as an extra entry.
        tutorial_->sendPause = [this](const PauseGame& pause) { pauses_.push_back(pause.pause); };
        root.SetActive(true);
        Frame();
    }

    void Frame() { engine_.Step(1.0f / 60); }
    // Moves engine time only; wall_ and world_ stay where they are. Running frames therefore
    // finishes slides and fades but brings neither the spawn tip's pause nor the boss deadline any
    // closer.
    void Frames(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) Frame();
    }
    // A destroyed pointer counts as gone even if the lookup still finds it. The point's handle
    // must be live, since it is dereferenced.
    static UICursor* CursorAt(const engine::Handle<engine::SceneObject>& point) {
        UICursor* cursor = UICursor::Find(*point.Get());
        return cursor && !cursor->IsDestroyed() ? cursor : nullptr;
    }

    // Declared first, so it is built before the constructor's body creates scene objects and is
    // destroyed after the other members.
    engine::Engine engine_;
    // Not owned here: the component belongs to its scene object.
    Tutorial_InGame* tutorial_ = nullptr;
    const ResourceItem* previousSpawn_ = nullptr;
    // The two clocks start at different values, so a time taken from the wrong one would show: a
    // spawn timer of 5000 can only have come from this clock.
    double wall_ = 5000.0;
    double world_ = 7000.0;
    std::vector<bool> pauses_;
};

// The level is -1 for rank points outside the table, which happens between levels (30) as well as
// past the end (100).
TEST(TutorialLevelTest, TheRankPointsChooseTheLevelAndTheMergeTipsCardCount) {
    EXPECT_EQ(Tutorial_InGame::TutorialLevelOf(0), 1);
    EXPECT_EQ(Tutorial_InGame::TutorialLevelOf(50), 3);
    EXPECT_EQ(Tutorial_InGame::TutorialLevelOf(99), 4);
    EXPECT_EQ(Tutorial_InGame::TutorialLevelOf(30), -1);
    EXPECT_EQ(Tutorial_InGame::TutorialLevelOf(100), -1);

    // Card d matches a in both ID and level, while d2 matches it in ID alone.
    const TItem a = Card(1001), b = Card(1002), c = Card(1003), d = Card(1001), d2 = Card(1001, 2), e = Card(1004);
    const TItem low = Card(999), hero = Card(kHeroCard);
    StoreHero();
    struct Case {
        const char* name;
        std::vector<const TItem*> cards;
        int level;
        MergePair want;
    };
    // The numbers in the wanted pair are slot indices, with empty slots counted: in the first case
    // the equal cards sit at 0 and 4 although only four cards are present. An empty {} means no
    // pair.
    const std::vector<Case> cases{
        {"four mergeable cards with a pair, above level 1", {&a, &b, nullptr, &c, &d}, 3, {true, 0, 4}},
        {"level 1 needs five", {&a, &b, nullptr, &c, &d}, 1, {}},
        {"five at level 1", {&a, &b, &c, &d, &e}, 1, {true, 0, 3}},
        {"another level is no pair", {&a, &b, &c, &d2}, 4, {}},
        {"cards below 1000 and hero cards never count", {&a, &low, &hero, &d}, 3, {}},
        {"empty slots between four cards without an equal pair", {nullptr, &a, &b, &c, nullptr, &d2}, 3, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Tutorial_InGame::IsMergeCardAvailable(c.cards, c.level), c.want) << c.name;
}

// The wait runs on the wall clock from the first call at 5000. At 5003.9 nothing is sent, at
// 5004.1 one pause goes out, and the call right after it adds no second one.
TEST_F(TutorialInGameTest, TheSpawnTipWaitsPausesOnceAndTheSpawnButtonLetsTheMatchRunOn) {
    Play(0, 100);
    tutorial_->ShowSpawnCardTip();
    EXPECT_TRUE(tutorial_->spawnCardTip->ActiveSelf());
    EXPECT_NE(CursorAt(tutorial_->spawnCardCursorPoint), nullptr);
    EXPECT_DOUBLE_EQ(tutorial_->spawnTimer(), 5000.0);
    Frames(1.4f);  // slid in after its second
    EXPECT_FLOAT_EQ(tutorial_->spawnCardTip->Transform().AnchoredPosition().x, 0);

    wall_ += 3.9;
    tutorial_->ShowSpawnCardTip();
    EXPECT_TRUE(pauses_.empty());
    wall_ += 0.2;
    tutorial_->ShowSpawnCardTip();
    tutorial_->ShowSpawnCardTip();
    EXPECT_EQ(pauses_, std::vector<bool>{true});
    EXPECT_TRUE(tutorial_->paused());

    // The spawn button, pressed by a pointer, lets the match run on.
    engine::SceneObject& button = engine::SceneObject::Create("SpawnButton");
    // The size and the image give the click an area to land on. One frame runs before the click
    // and one after, so the button is in place when pressed and its listener has run before the
    // checks.
    button.Transform().SetSizeDelta({120, 120});
    button.AddComponent<engine::Image>();
    button.AddComponent<engine::Button>().onClick.AddListener([this] { tutorial_->PauseGame(false); });
    Frame();
    engine::Input::Get().Click(button.Transform().Position().xy());
    Frame();
    EXPECT_EQ(pauses_, (std::vector<bool>{true, false}));
    EXPECT_FALSE(tutorial_->paused());

    // The card points are spent: the tip leaves and its pointer goes.
    MyGame().spMoney = 5;
    tutorial_->ShowSpawnCardTip();
    EXPECT_EQ(tutorial_->spawnTimer(), 0);
    Frames(0.5f);
    EXPECT_FALSE(tutorial_->spawnCardTip->ActiveSelf());
    EXPECT_EQ(CursorAt(tutorial_->spawnCardCursorPoint), nullptr);
    // The tip left after the match had already resumed, so its going sends no further message.
    EXPECT_EQ(pauses_.size(), 2u);
}

// Rank points 30 and 100 both give level -1, yet the tip shows at 30 and not at 100, so the level
// alone does not decide it.
TEST_F(TutorialInGameTest, NoSpawnTipPastTheFirstLevelOrTheTutorial) {
    for (const int rankEXP : {50, 99, 100}) {
        Play(rankEXP, 100);
        tutorial_->ShowSpawnCardTip();
        EXPECT_FALSE(tutorial_->spawnCardTip->ActiveSelf()) << rankEXP;
    }
    Play(30, 100);  // outside the table the spawn tip still shows
    tutorial_->ShowSpawnCardTip();
    EXPECT_TRUE(tutorial_->spawnCardTip->ActiveSelf());
}

TEST_F(TutorialInGameTest, TheMergePointerSlidesUpwardsBetweenTheSlotPicturesAndTheTipComesFromThatSide) {
    Play(0, 0);
    std::vector<TItem> cards;
    // Level 1 needs five cards for a merge tip, and these five already meet that count without
    // forming a pair.
    for (const int dataID : {1001, 1002, 1003, 1004, 1005}) cards.push_back(Card(dataID));
    cards.push_back(Card(1002));  // the pair: positions 1 (upper row) and 11 (lower row)
    std::vector<engine::SceneObject*> views;
    for (int k = 0; k < 15; ++k) {
        views.push_back(&engine::SceneObject::Create("Slot" + std::to_string(k)));
        views.back()->Transform().SetPosition(SlotPosition(k));
    }
    // Entry i is the board position of cards[i]. Leaving out entry 5 removes the second 1002 but
    // keeps five cards, so the tip then leaves for lack of a pair and not for lack of cards.
    const std::vector<int> placed{0, 1, 2, 3, 4, 11};
    bool pairShown = true;
    // Builds the slots anew at each call and captures by reference, so flipping pairShown changes
    // the next reading. The slots point into cards, which must not grow from here on or those
    // pointers would dangle.
    const Tutorial_InGame::SlotReader read = [&] {
        std::vector<Tutorial_InGame::MergeSlot> slots(15);
        for (int k = 0; k < 15; ++k) slots[static_cast<std::size_t>(k)].view = views[static_cast<std::size_t>(k)];
        for (std::size_t i = 0; i < placed.size(); ++i) {
            if (i == 5 && !pairShown) continue;
            slots[static_cast<std::size_t>(placed[i])].titem = &cards[i];
        }
        return slots;
    };
    tutorial_->ShowMergeCardTip(read);
    engine::SceneObject& tip = *tutorial_->mergeCardTip;
    EXPECT_EQ(tutorial_->mergeCards(), (std::array<int, 2>{1, 11}));
    // From the lower picture, 100 left of the screen's centre: the tip enters from the left.
    EXPECT_TRUE(tip.FindChild("Left")->ActiveSelf());
    EXPECT_FALSE(tip.FindChild("Right")->ActiveSelf());
    EXPECT_FLOAT_EQ(tip.Transform().AnchoredPosition().x, -389.2f);
    Frames(0.4f);
    EXPECT_FLOAT_EQ(tip.Transform().AnchoredPosition().x, 0);  // slid in from the next frame on

    UICursor* pointer = CursorAt(tutorial_->mergeCardCursorPoint);
    ASSERT_NE(pointer, nullptr);
    // The handle turns false once the pointer is destroyed, so the later checks can ask about it
    // without touching a dead object.
    const engine::Handle<UICursor> held(pointer);
    Frames(1.0f);
    ASSERT_TRUE(held);
    EXPECT_NEAR(held->Transform().Position().y, SlotPosition(1).y, 1.0f);  // arrived at the upper picture
    EXPECT_NEAR(held->Transform().Position().x, SlotPosition(1).x, 1.0f);

    // The same pair again changes nothing; without a pair the tip leaves to its side.
    tutorial_->ShowMergeCardTip(read);
    EXPECT_TRUE(held);
    pairShown = false;
    tutorial_->ShowMergeCardTip(read);
    Frames(0.5f);
    EXPECT_FALSE(tip.ActiveSelf());
    EXPECT_FLOAT_EQ(tip.Transform().AnchoredPosition().x, -389.2f);
    EXPECT_FALSE(held);  // the pointer went, and its slide with it
    // The last pair stays recorded after the tip has gone, so these numbers do not tell whether a
    // tip is showing.
    EXPECT_EQ(tutorial_->mergeCards(), (std::array<int, 2>{1, 11}));
}

// The first argument chooses the player's own tip or the opponent's, and the second says whether
// the boss is concerned. At level 1 an ordinary fall is enough; at level 3 the same call shows
// nothing until the second argument is true.
TEST_F(TutorialInGameTest, HitPointTipsShowForAnyFallAtLevelOneAndForTheBossAtLevelThree) {
    Play(0, 0);
    tutorial_->ShowHPTip(true, false);
    engine::SceneObject& mine = *tutorial_->myHPTip;
    EXPECT_TRUE(mine.ActiveSelf());
    EXPECT_FLOAT_EQ(mine.Transform().AnchoredPosition().x, 800);
    tutorial_->ShowHPTip(false, false);  // one hit-point tip at a time
    EXPECT_FALSE(tutorial_->opHPTip->ActiveSelf());
    Frames(0.4f);
    EXPECT_FLOAT_EQ(mine.Transform().AnchoredPosition().x, 0);
    // No further call is made: the tip leaves by itself within these two seconds, which also frees
    // the way for the next hit-point tip.
    Frames(2.0f);
    EXPECT_FALSE(mine.ActiveSelf());

    Play(50, 0);
    tutorial_->ShowHPTip(false, false);
    EXPECT_FALSE(tutorial_->opHPTip->ActiveSelf());
    tutorial_->ShowHPTip(false, true);
    engine::SceneObject& theirs = *tutorial_->opHPTip;
    EXPECT_TRUE(theirs.ActiveSelf());
    EXPECT_EQ(theirs.FindChild("Chat/Text")->GetComponent<UITranslator>()->key, "In_Tutorial_Boss_End");
    // The opponent's tip comes from the other side: it starts at -400 and rests at 389.2, where
    // the player's own goes from 800 to 0.
    EXPECT_FLOAT_EQ(theirs.Transform().AnchoredPosition().x, -400);
    EXPECT_FLOAT_EQ(theirs.Transform().AnchoredPosition().y, 250);
    Frames(0.4f);
    EXPECT_FLOAT_EQ(theirs.Transform().AnchoredPosition().x, 389.2f);
}

TEST_F(TutorialInGameTest, TheBossTimerShowsItsTipForTheLastFifteenSeconds) {
    TempResources files;
    files.Write("Strings.xml", R"(<Strings><String Key="In_Tutorial_Boss_Timer">{0} s</String></Strings>)");
    // The strings file must be written before this call for its text to be found; {0} takes the
    // number of seconds.
    Localizer::Get().Initialize(true);
    Play(50, 0);
    // The deadline is a time on the world clock. With 16.5 seconds left the text drops the
    // fraction and reads 16, and the tip stays hidden. One second later 15.5 are left, which
    // already counts as fifteen, so the tip appears.
    Room::Get()->troom.timerUntilAt = world_ + 16.5;
    Frame();
    engine::SceneObject& tip = *tutorial_->bossTimerTip;
    EXPECT_FALSE(tip.ActiveSelf());
    EXPECT_EQ(tutorial_->txtbossTimer->text, "16 s");
    world_ += 1.0;
    Frames(0.4f);
    EXPECT_TRUE(tip.ActiveSelf());
    EXPECT_FLOAT_EQ(tip.GetComponent<engine::CanvasGroup>()->Alpha(), 1);
    // The deadline is now 4.5 seconds past, and the count stops at 0 instead of going negative.
    world_ += 20.0;
    Frames(0.4f);
    EXPECT_TRUE(tip.ActiveSelf());  // faded out, still active
    EXPECT_FLOAT_EQ(tip.GetComponent<engine::CanvasGroup>()->Alpha(), 0);
    EXPECT_EQ(tutorial_->txtbossTimer->text, "0 s");
    EXPECT_FALSE(engine::Tweens::Get().IsTweening(*tip.GetComponent<engine::CanvasGroup>()));  // no fade per frame

    // A server's time that is not a number, or an endless one, still reads as a count.
    Room::Get()->troom.timerUntilAt = std::nan("");
    Frame();
    EXPECT_EQ(tutorial_->txtbossTimer->text, "0 s");
    // An endless deadline is capped at kMostSecondsLeft, so the text still shows a finite whole
    // number.
    Room::Get()->troom.timerUntilAt = std::numeric_limits<double>::infinity();
    Frame();
    EXPECT_EQ(tutorial_->txtbossTimer->text, std::to_string(Utility::kMostSecondsLeft) + " s");
    Room::Get()->troom.timerUntilAt = world_ - 1;
    Frame();
    EXPECT_EQ(tutorial_->txtbossTimer->text, "0 s");

    // The room goes before the scene (the result's town button): the timer reads no room that is gone.
    GameManager::Get().DestroyRoom();
    Frames(0.1f);
    EXPECT_EQ(tutorial_->txtbossTimer->text, "0 s");
}

TEST_F(TutorialInGameTest, TheHeroSkillTipWaitsForTheGaugeAtLevelThree) {
    Play(50, 0);
    // This player is separate from the room's own, and only its gauge changes during the test, so
    // the tip must follow the player passed in. A gauge of 99 is too little for the price of 100,
    // and exactly 100 is enough.
    TPlayer board;
    board.id = 5;
    board.public_ = std::make_unique<TPlayerPublic>();
    board.public_->avatar = std::make_unique<TItem>(Card(kHeroCard));
    board.game = std::make_unique<TPlayerGame>();
    board.game->heroMoney = 99;
    tutorial_->ShowHeroSkillTip(board);
    EXPECT_FALSE(tutorial_->heroSkillTip->ActiveSelf());
    board.game->heroMoney = 100;
    tutorial_->ShowHeroSkillTip(board);
    EXPECT_TRUE(tutorial_->heroSkillTip->ActiveSelf());
    ASSERT_NE(CursorAt(tutorial_->heroSkillCursorPoint), nullptr);
    EXPECT_LT(CursorAt(tutorial_->heroSkillCursorPoint)->Transform().LocalScale().x, 0);  // mirrored
    board.game->heroMoney = 0;
    tutorial_->ShowHeroSkillTip(board);
    // The tip is still active while it leaves, so frames must run before it can be seen as hidden.
    Frames(0.5f);
    EXPECT_FALSE(tutorial_->heroSkillTip->ActiveSelf());
}

// Get answers only between activation and Destroy. The object still exists until the frame ends,
// but callers must already see no tutorial from the moment Destroy is called.
TEST(TutorialLookupTest, GetFindsTheLiveTutorialOnly) {
    engine::Engine engine;
    EXPECT_EQ(Tutorial_InGame::Get(), nullptr);
    engine::SceneObject& object = engine::SceneObject::Create("Tutorial");
    object.SetActive(false);
    Tutorial_InGame& tutorial = object.AddComponent<Tutorial_InGame>();
    EXPECT_EQ(Tutorial_InGame::Get(), nullptr);  // not come to life yet
    object.SetActive(true);
    EXPECT_EQ(Tutorial_InGame::Get(), &tutorial);
    object.Destroy();
    EXPECT_EQ(Tutorial_InGame::Get(), nullptr);  // going at the end of the frame already counts
    engine.Step(1.0f / 60);
    EXPECT_EQ(Tutorial_InGame::Get(), nullptr);
}

TEST(TutorialLayoutTest, TheTipsLayoutWiresEveryTipHiddenAtTheStart) {
    engine::Engine engine;
    BuiltInResources resources;
    // The component types must be registered before the layout is loaded and instantiated, since
    // it names them.
    engine::RegisterWidgetTypes();
    RegisterUiTypes();
    RegisterFieldTypes();
    const std::shared_ptr<const engine::Template> layout = engine::Template::Load("UI/Tutorial_InGame");
    ASSERT_NE(layout, nullptr);
    Tutorial_InGame* tutorial = layout->Instantiate(nullptr).GetComponent<Tutorial_InGame>();
    ASSERT_NE(tutorial, nullptr);
    for (const engine::Handle<engine::SceneObject>* tip : {&tutorial->spawnCardTip, &tutorial->heroSkillTip, &tutorial->mergeCardTip,
                                                            &tutorial->myHPTip, &tutorial->opHPTip, &tutorial->bossTimerTip}) {
        // Stops the test on an empty handle, because the next lines dereference it.
        ASSERT_TRUE(*tip);
        EXPECT_FALSE((*tip)->ActiveSelf()) << (*tip)->Name();
        EXPECT_NE((*tip)->GetComponent<engine::CanvasGroup>(), nullptr) << (*tip)->Name();
    }
    // These child names, and Chat/Text below, are the ones BuildTutorial creates by hand. Renaming
    // one in the layout means changing it there too, or the fixture no longer matches the real
    // scene.
    EXPECT_NE(tutorial->spawnCardTip->FindChild("Mask"), nullptr);
    EXPECT_NE(tutorial->mergeCardTip->FindChild("Left"), nullptr);
    EXPECT_NE(tutorial->mergeCardTip->FindChild("Right"), nullptr);
    for (const engine::Handle<engine::SceneObject>* hp : {&tutorial->myHPTip, &tutorial->opHPTip}) {
        const engine::SceneObject* text = (*hp)->FindChild("Chat/Text");
        ASSERT_NE(text, nullptr);
        EXPECT_NE(text->GetComponent<UITranslator>(), nullptr);
    }
    EXPECT_TRUE(tutorial->txtbossTimer);
    EXPECT_TRUE(tutorial->cursor);
    EXPECT_TRUE(tutorial->mergeCardCursorPoint);
    EXPECT_TRUE(tutorial->cursor->image);
}

}  // namespace
