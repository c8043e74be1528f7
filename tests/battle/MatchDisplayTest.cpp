/*
 * Checks what a match shows on screen: the timer text, wave banners, the emoticon picker and the
 * fading centre label. Tests put a room or a login result into the shared GameManager, build the
 * panel, then run frames and read the labels and popups. Changes to the room are seen only when a
 * frame runs, so each change is followed by frames before anything is checked. The fixture removes
 * the room and player afterwards, because the manager outlives a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../app/scene/SceneTestSupport.h"
#include "app/GameManager.h"
#include "app/core/GameEvent.h"
#include "battle/BattleTypes.h"
#include "battle/MatchDisplay.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "engine/Log.h"
#include "popups/Popup_SelectWave.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "state/Room.h"
#include "state/RoomMode.h"
#include "state/RoomState.h"

namespace {

class MatchDisplayTest : public scene_test::SceneTest {
protected:
    MatchDisplayTest() {
        // The types have to be registered before a template that names them is loaded.
        RegisterBattleTypes();
        ResourceManager::Get().Reload();
    }
    ~MatchDisplayTest() override {
        GameManager::Get().DestroyRoom();
        GameManager::Get().DestroyMyPlayer();
    }

    void Join(int wave) {
        JoinRoom::Result result;
        result.room = std::make_unique<TRoom>();
        result.room->mode = RoomMode::COOPERATIVE;
        result.room->state = RoomState::PLAYING;
        result.room->wave = wave;
        result.room->timer = -1;
        result.me = std::make_unique<TPlayer>();
        GameManager::Get().HandleJoinedRoom(std::move(result));
    }

    // The object is active from the start, so the fields must be set before the next frame updates
    // the panel.
    Panel_GameSystem& Panel(bool showSelectWave) {
        engine::SceneObject& object = engine::SceneObject::Create("System");
        engine::Label& wave = engine::SceneObject::Create("Wave", &object).AddComponent<engine::Label>();
        Panel_GameSystem& panel = object.AddComponent<Panel_GameSystem>();
        panel.txtWave = &wave;
        panel.showSelectWave = showSelectWave;
        return panel;
    }

    // Banners opened so far: each one seen is counted and put away, so the
    // next count sees only banners opened after it.
    int WaveBanners() {
        if (const auto shown = GameManager::Get().GetPopups<Popup_SelectWave>()) {
            for (Popup_SelectWave* banner : *shown) {
                // A banner already put away may still be in the list, and counting it again would
                // report a wave twice.
                if (banner->IsHidden()) continue;
                ++bannersSeen_;
                banner->Hide();
            }
        }
        return bannersSeen_;
    }
    int bannersSeen_ = 0;
};

// Fractions are cut, not rounded: 125.7 is 125 seconds, or 2:05. Negative values and NaN read
// 0:00. The top is 5939:59, which is 5939 x 60 + 59 = 356399 seconds, so 356398.9 still reads
// 5939:58 and anything larger stays at the top.
TEST_F(MatchDisplayTest, TheTimerReadsMinutesAndTwoDigitSeconds) {
    struct Case {
        double left;
        const char* text;
    };
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // A server's time is a double: whatever it holds, the text is defined.
    for (const Case& c : {Case{125.7, "2:05"}, Case{0, "0:00"}, Case{-3, "0:00"}, Case{59.99, "0:59"},
                          Case{600, "10:00"}, Case{std::nan(""), "0:00"}, Case{-kInfinity, "0:00"},
                          Case{kInfinity, "5939:59"}, Case{1e300, "5939:59"}, Case{3e9, "5939:59"},
                          Case{356399.5, "5939:59"}, Case{356398.9, "5939:58"}}) {
        EXPECT_EQ(Panel_GameSystem::TimerText(c.left), c.text) << c.left;
    }
}

TEST_F(MatchDisplayTest, EachWaveIsAnnouncedOnceAndNotAfterItsBossBanner) {
    Join(1);
    Panel_GameSystem& shown = Panel(true);
    Panel_GameSystem& silent = Panel(false);
    Frame();
    Frame();
    // The wave found on joining is taken as known and opens no banner.
    EXPECT_EQ(WaveBanners(), 0);
    EXPECT_EQ(shown.txtWave->text, "WAVE 1");

    Room::Get()->troom.wave = 2;
    Frame();
    // A second frame with the same wave shows that the banner is not opened again.
    Frame();
    // Taken before WaveBanners runs, since that call hides the banner.
    const engine::Handle<Popup_SelectWave> banner(GameManager::Get().GetPopup<Popup_SelectWave>());
    ASSERT_TRUE(banner && banner->txtWave);
    EXPECT_EQ(banner->txtWave->text, "WAVE 2") << "filled as it opens";
    EXPECT_EQ(WaveBanners(), 1) << "one banner, from the panel that shows them";
    EXPECT_EQ(silent.lastWave(), 1) << "a panel without banners does not follow the waves";

    // The boss banner stands for the wave it opens in.
    Room::Get()->troom.wave = 3;
    // Sent before a frame has seen wave 3, so the panel takes that wave as announced. The count
    // stays at 1 while lastWave and the label still move on to 3.
    GameManager::Get().DispatchEvent(GameEventType::BOSS_POPUP_SHOWED);
    Frame();
    Frame();
    EXPECT_EQ(WaveBanners(), 1);
    EXPECT_EQ(shown.lastWave(), 3);
    EXPECT_EQ(shown.txtWave->text, "WAVE 3");
}

TEST_F(MatchDisplayTest, AWaveBannerReadsItsWaveAndClosesItselfOnceFaded) {
    Join(1);
    Panel(true);
    Frame();
    Room::Get()->troom.wave = 2;
    Frame();
    Frame();
    const engine::Handle<Popup_SelectWave> banner(GameManager::Get().GetPopup<Popup_SelectWave>());
    ASSERT_TRUE(banner && banner->txtWave);
    EXPECT_EQ(banner->txtWave->text, "WAVE 2");
    const float open = Popup_SelectWave::kShownSeconds + Popup_SelectWave::kFadeSeconds;
    // Half a second beyond the shown and fade times leaves room for the steps of 0.1 s.
    for (float t = 0; t < open + 0.5f; t += 0.1f) Frame(0.1f);
    // Closing may destroy the banner or only hide it, and either counts.
    EXPECT_TRUE(!banner || banner->IsHidden());
}

TEST_F(MatchDisplayTest, ThePickerListsTheVisibleEmoticonsOfTheBagByID) {
    LoginResult lr;
    lr.player = std::make_unique<TPlayer>();
    lr.player->privateBag = std::make_unique<TPlayerPrivateBag>();
    // Out of order on purpose, and 1000 is an item the picker must leave out.
    for (int dataID : {3002, 3000, 1000, 3001}) {
        TItem item;
        item.id = dataID;
        item.dataID = dataID;
        lr.player->privateBag->items.push_back(std::move(item));
    }
    GameManager::Get().HandleLoginResult(std::move(lr));
    engine::SceneObject& picker = engine::SceneObject::Create("Emotions");
    // Kept inactive until cellTemplate is set, because the cells are made when the picker comes to
    // life.
    picker.SetActive(false);
    engine::SceneObject& cell = engine::SceneObject::Create("Cell", &picker);
    cell.AddComponent<engine::Button>();
    picker.AddComponent<Panel_Emotions>().cellTemplate = &cell;
    picker.SetActive(true);
    // The template stays, hidden; one copy per emoticon, in id order.
    ASSERT_EQ(picker.ChildCount(), 4u);
    EXPECT_FALSE(picker.GetChild(0).ActiveSelf());
    const char* names[] = {"Emotion_3000", "Emotion_3001", "Emotion_3002"};
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_TRUE(picker.GetChild(i).ActiveSelf());
        EXPECT_EQ(picker.GetChild(i).Name(), names[i - 1]);
    }
}

TEST_F(MatchDisplayTest, ThePickersTemplateShowsEachEmoticonsPictureOnAButton) {
    LoginResult lr;
    lr.player = std::make_unique<TPlayer>();
    lr.player->privateBag = std::make_unique<TPlayerPrivateBag>();
    for (int dataID : {3001, 3000}) {
        TItem item;
        item.id = dataID;
        item.dataID = dataID;
        lr.player->privateBag->items.push_back(std::move(item));
    }
    // The bag must be in place before the template is instantiated, as the cells are built from
    // it.
    GameManager::Get().HandleLoginResult(std::move(lr));
    const auto loaded = engine::Template::Load("UI/Panel_Emotions");
    ASSERT_TRUE(loaded);
    engine::SceneObject& picker = loaded->Instantiate();
    // The template cell and two emoticons; the loop starts at 1 to pass over the template.
    ASSERT_EQ(picker.ChildCount(), 3u);
    for (std::size_t i = 1; i < 3; ++i) {
        const engine::SceneObject& cell = picker.GetChild(i);
        EXPECT_NE(cell.GetComponent<engine::Button>(), nullptr) << cell.Name();
        // The expected picture is looked up by the cell's name, so a right picture on the wrong
        // cell fails.
        EXPECT_EQ(cell.GetComponent<engine::Image>()->sprite, *ResourceItem::Get(cell.Name() == "Emotion_3000" ? 3000 : 3001)->sprite.Get());
    }
    EXPECT_EQ(picker.GetChild(1).Name(), "Emotion_3000");
}

TEST_F(MatchDisplayTest, ACentreLabelFadesInDriftsUpAndGoes) {
    engine::SceneObject& object = engine::SceneObject::Create("Label");
    engine::CanvasGroup& group = object.AddComponent<engine::CanvasGroup>();
    engine::SceneObject& contents = engine::SceneObject::Create("Contents", &object);
    engine::Label& text = engine::SceneObject::Create("Text", &contents).AddComponent<engine::Label>();
    Panel_GameCenterLabel& label = object.AddComponent<Panel_GameCenterLabel>();
    label.text = &text;
    label.canvasGroup = &group;
    label.contentsRT = &contents;
    Frame();
    label.Initialize("Combo!", engine::Color{1, 1, 1, 1});
    EXPECT_EQ(text.text, "Combo!");
    // Still fully transparent, since no frame has run after Initialize.
    EXPECT_FLOAT_EQ(group.Alpha(), 0);
    // 20 frames of 0.02 s make 0.4 s, enough for the fade in to end and the rise to reach kRise.
    for (int i = 0; i < 20; ++i) Frame(0.02f);
    EXPECT_FLOAT_EQ(group.Alpha(), 1);
    EXPECT_TRUE(label.drifting());
    // The label lies over the match, so it must let touches through.
    EXPECT_FALSE(group.blocksRaycasts);
    const float risen = contents.Transform().AnchoredPosition().y;
    EXPECT_GE(risen, Panel_GameCenterLabel::kRise);
    // The label destroys its own object, so a handle is needed to ask whether it still exists; the
    // reference would dangle.
    const engine::Handle<engine::SceneObject> handle(&object);
    // At most 4 s more, and the loop ends as soon as the object is gone.
    for (int i = 0; i < 40 && handle; ++i) Frame(0.1f);
    EXPECT_FALSE(handle) << "gone after its 3 s and the fade out";
}

}  // namespace
