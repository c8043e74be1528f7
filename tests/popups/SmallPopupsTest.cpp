/*
 * Covers four small popups: the wave and boss banners, which close by themselves, the tutorial
 * skip, which closes on confirmation, and the channel list. Time is simulated: Seconds runs frames
 * of fixed length, so banner lifetimes do not depend on the real clock. Banner sounds go through a
 * static hook into sounds_, and a second static hook stands in for the lobby's tutorial. Both
 * hooks outlive a test, so the fixture's destructor clears them.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "RoomsFixture.h"
#include "engine/Preferences.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Label.h"
#include "popups/BannerSound.h"
#include "popups/Popup_SelectBoss.h"
#include "popups/Popup_SelectChannel.h"
#include "popups/Popup_SelectWave.h"
#include "popups/Popup_Tutorial_Skip.h"

namespace rooms_test {
namespace {

class SmallPopupsTest : public RoomsTest {
protected:
    SmallPopupsTest() {
        // The hook captures this fixture, so leaving it set after destruction would let a later
        // banner write into a dead object.
        BannerSound::play = [this](int type, int id) { sounds_.emplace_back(type, id); };
    }
    ~SmallPopupsTest() override {
        BannerSound::play = nullptr;
        Popup_Tutorial_Skip::skipTutorial = nullptr;
    }

    // Frames of a tenth of a second.
    void Seconds(float seconds) {
        // Adding 0.5 rounds to the nearest frame count, as a product just under a whole number
        // would otherwise lose a frame: 1.8 gives 18.5, so 18 frames.
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5f); ++i) Frame(0.1f);
    }

    // A popup is closed once hidden; its object goes at the end of that frame.
    template <class T>
    static bool Closed(const engine::Handle<T>& popup) {
        // The handle is tested first because it goes empty once the object is destroyed, and only
        // a live popup can be asked whether it is hidden.
        return !popup || popup->IsHidden();
    }

    std::vector<std::pair<int, int>> sounds_;
};

TEST_F(SmallPopupsTest, WaveBannersCloseTwoSecondsAfterEachOpens) {
    // Held by handle, not raw pointer, since the popup may be destroyed during the frames below.
    engine::Handle<Popup_SelectWave> first(GameManager::Get().ShowPopup<Popup_SelectWave>());
    ASSERT_TRUE(first);
    first->Initialize(3);
    EXPECT_EQ(first->txtWave.Get()->text, "WAVE 3");
    Seconds(1);
    engine::Handle<Popup_SelectWave> second(GameManager::Get().ShowPopup<Popup_SelectWave>());
    second->Initialize(4);
    Seconds(0.8f);
    // The first banner has been open for 1 + 0.8 = 1.8 seconds here. The next 0.4 take it to 2.2,
    // past its limit, while the second is only at 1.2.
    EXPECT_FALSE(Closed(first));
    Seconds(0.4f);
    EXPECT_TRUE(Closed(first));
    EXPECT_FALSE(Closed(second));
    Seconds(1);
    // The second is now at 2.2 seconds too, so each banner counts from its own opening.
    EXPECT_TRUE(Closed(second));
    EXPECT_EQ(sounds_, (std::vector<std::pair<int, int>>{{BannerSound::BANNER_NEW_WAVE, 0}, {BannerSound::BANNER_NEW_WAVE, 0}}));
}

TEST_F(SmallPopupsTest, ABossBannerShowsItsPictureForTwoSecondsAndAnUnknownBossStaysSilent) {
    for (const int unit : {101, 999999}) {
        SCOPED_TRACE(unit);
        // The recorder is shared by both passes, so the first boss's sound must not count for the
        // second.
        sounds_.clear();
        engine::Handle<Popup_SelectBoss> banner(GameManager::Get().ShowPopup<Popup_SelectBoss>());
        ASSERT_TRUE(banner);
        banner->Initialize(unit);
        if (unit != 101) {
            EXPECT_FALSE(banner->imgIcon.Get()->sprite);
        }
        Frame(0.1f);  // its first frame: the fade is set up
        const engine::Handle<engine::CanvasGroup> group(banner->Owner().GetComponent<engine::CanvasGroup>());
        ASSERT_TRUE(group);
        Seconds(1.8f);
        // About 1.9 seconds in, the banner is still fully opaque. The 1.3 seconds that follow
        // leave room for it to fade and close.
        EXPECT_FLOAT_EQ(group->Alpha(), 1.0f);
        EXPECT_FALSE(Closed(banner));
        Seconds(1.3f);
        EXPECT_TRUE(Closed(banner));
        using Sounds = std::vector<std::pair<int, int>>;
        const Sounds expected = unit == 101 ? Sounds{{BannerSound::BANNER_BOSS, 101}} : Sounds{};
        EXPECT_EQ(sounds_, expected);
    }
}

TEST_F(SmallPopupsTest, TheTutorialSkipClosesOnlyOnceTheSkipIsConfirmed) {
    std::function<void()> confirm;
    // Keeps the continuation instead of running it, so the test decides when the skip counts as
    // confirmed.
    Popup_Tutorial_Skip::skipTutorial = [&](std::function<void()> onSkipped) { confirm = std::move(onSkipped); };
    engine::Handle<Popup_Tutorial_Skip> popup(GameManager::Get().ShowPopup<Popup_Tutorial_Skip>());
    ASSERT_TRUE(popup);
    popup->OnOK();
    ASSERT_TRUE(confirm);
    EXPECT_FALSE(Closed(popup));
    confirm();
    EXPECT_TRUE(Closed(popup));

    // Without the lobby's tutorial the popup asks the world server itself.
    Popup_Tutorial_Skip::skipTutorial = nullptr;
    // The handler reads this flag by reference, so changing it later changes the next answer
    // without installing a new handler.
    bool refuse = true;
    world_.SetHandler([&refuse](const Packet& request) {
        std::vector<Packet> answer;
        if (request.type != Packet::Type::TutorialSkip) return answer;
        TutorialSkip::Result result;
        result.status = refuse ? -1 : 0;
        result.message = refuse ? "Not now." : "";
        Packet reply = scene_test::MakePacket(Packet::Type::TutorialSkipResult, result);
        reply.id = request.id;
        answer.push_back(std::move(reply));
        return answer;
    });
    popup = engine::Handle<Popup_Tutorial_Skip>(GameManager::Get().ShowPopup<Popup_Tutorial_Skip>());
    popup->OnOK();
    ASSERT_TRUE(FramesUntil([&] { return AlertText().has_value(); }));
    EXPECT_EQ(AlertText(), "Not now.");
    // A refusal shows the server's message and leaves the popup open, so the same popup can try
    // again.
    EXPECT_FALSE(Closed(popup));
    // The alert is dismissed before the second attempt, which should end with the popup closed.
    GameManager::Get().GetPopup<Popup_Alert>()->Hide();
    refuse = false;
    popup->OnOK();
    EXPECT_TRUE(FramesUntil([&] { return Closed(popup); }));
}

TEST_F(SmallPopupsTest, AChannelIsStoredAndTheLoginSceneLoadsAgain) {
    LoginResult lr;
    for (const auto& [id, name] : {std::pair{4, "East"}, {7, "West"}}) {
        TEdgeServer server;
        server.id = id;
        server.name = name;
        lr.edgeServers.push_back(std::move(server));
    }
    // Stored before the popup is shown, because the channel names it lists come from this result.
    GameManager::Get().loginResult = std::make_unique<LoginResult>(std::move(lr));
    auto* popup = GameManager::Get().ShowPopup<Popup_SelectChannel>();
    ASSERT_NE(popup, nullptr);
    Frame();
    // The cells are siblings of the template, so the list is reached through its parent.
    engine::SceneObject* list = popup->cellTemplate.Get()->Parent();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < list->ChildCount(); ++i) {
        engine::SceneObject& cell = list->GetChild(i);
        // Inactive children are skipped; the template must not appear among the channel names.
        if (cell.ActiveSelf()) names.push_back(cell.Search("Name")->GetComponent<engine::Label>()->text);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"East", "West"}));

    Popup_SelectChannel::Choose(7);
    // The fallback of -1 is no server's id here, so a missing preference cannot pass for a stored
    // choice.
    EXPECT_EQ(engine::Preferences::Get().GetInt(Popup_SelectChannel::kSelectedServerKey, -1), 7);
    ASSERT_TRUE(FramesUntil([this] { return Current() && Current()->Name() == "Scene_Login"; }));
    // The login result lives in the global GameManager and would otherwise carry over into later
    // tests.
    GameManager::Get().loginResult.reset();
}

}  // namespace
}  // namespace rooms_test
