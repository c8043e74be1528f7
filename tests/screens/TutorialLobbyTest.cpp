/*
 * Plays the lobby tutorial through a real lobby scene against the development server, one lesson
 * step or hand-over at a time. A test enters the lobby with a Start, which gives the rank points,
 * the state of the first co-operative achievement, and the level and step to resume at. It then
 * runs frames until a speech, cursor, popup or packet appears, taps, and checks the saved step and
 * what the server was sent. Steps finish over several frames, so a result is waited for before the
 * next tap. Tests that loop over cases leave the lobby at the end of each one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "DevLobbyTest.h"
#include "data/LocalizerUtility.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/InputField.h"
#include "engine/widgets/Label.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "net/schema/StatusCode.h"
#include "app/UtilitySceneGraph.h"
#include "data/ResourceAchievement.h"
#include "popups/Popup_Achievements.h"
#include "popups/Popup_GotItems.h"
#include "popups/Popup_GotItems_Simple.h"
#include "popups/Popup_RankTierChanged.h"
#include "popups/Popup_SelectMode.h"
#include "screens/Scene_Lobby.h"
#include "screens/Tab_Home.h"
#include "screens/Tutorial_Lobby.h"
#include "social/Popup_CreateAccount.h"
#include "state/MyPlayer.h"
#include "state/RoomMode.h"
#include "ui/Popup_Alert.h"
#include "ui/TabView.h"
#include "ui/UICursor.h"

namespace {

using namespace std::chrono_literals;
using scene_test::Speech;
using scene_test::Start;
using LocalizerUtility::L;

class TutorialLobbyTest : public scene_test::DevLobbyTest {
protected:
    TutorialLobbyTest() : DevLobbyTest("tutorial_lobby") {}

    // The co-operative lesson opens the mode picker in its tutorial form; the
    // player, holding a ticket, picks co-operative play, and the picker hands the
    // choice back to the lesson after its edge sign-in.
    void ChooseCoopInThePicker() {
        Popup_SelectMode* picker = nullptr;
        // The picker may take some frames to appear, and the lookup can give no list or an empty
        // one; both are ruled out before front() is read.
        ASSERT_TRUE(FramesUntil([&] {
            const auto shown = GameManager::Get().GetPopups<Popup_SelectMode>();
            picker = shown && !shown->empty() ? shown->front() : nullptr;
            return picker != nullptr;
        }));
        picker->TryJoinRoom(RoomMode::COOPERATIVE);
    }
};

TEST_F(TutorialLobbyTest, ATalkingStepShowsItsSpeechOnTheMaskAndATapRunsTheNextStep) {
    struct Case {
        const char* what;
        Start start;
        std::string speech, speaker, next;
        // The lock mode expected while the step talks; -1 is also what a skipped tutorial leaves
        // behind, with the pager unlocked.
        int pagerLockMode;
    };
    // The saved step goes by the player's level, the text by the message level. The row
    // "achievements 1" starts at level 3, step 1 and shows Speech(2, 1); the tap saves 2 under
    // level 3 and brings Speech(2, 2).
    const Case cases[] = {
        {"introduction 1", {0, std::nullopt, 1, 1}, Speech(1, 1), L("Tutorial_Lobby_Character_Lucy"), Speech(1, 2), 1},
        {"introduction 2", {0, std::nullopt, 1, 2}, Speech(1, 2), L("Tutorial_Lobby_Character_Lucy"), Speech(1, 3), 1},
        // Level 3 speaks with the texts of message level 2.
        {"achievements 1", {50, std::nullopt, 3, 1}, Speech(2, 1), L("Tutorial_Lobby_Character_Lucy"), Speech(2, 2), 1},
        {"end 1", {99, std::nullopt, 4, 1}, Speech(4, 1), L("Tutorial_Lobby_Character_Lucy"), Speech(4, 2), -1},
        {"coop 1", {150, std::nullopt, 5, 1}, Speech(5, 1), L("Tutorial_Lobby_Character_Shiba"), Speech(5, 2), -1},
        {"coop 4", {120, 100, 5, 4}, Speech(5, 4), L("Tutorial_Lobby_Character_Shiba"), Speech(5, 5), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnterLobby(c.start);
        ASSERT_TRUE(FramesUntil([&] { return Says(c.speech); }));
        EXPECT_TRUE(MaskBlocks());
        EXPECT_EQ(Tutorial()->txtChatName->text, c.speaker);
        EXPECT_EQ(Tutorial()->level(), c.start.level);
        EXPECT_EQ(Pager().lockMode(), c.pagerLockMode);
        // The mask holds the pointer: the pager behind it stays where it is.
        const int page = Pager().selected();
        TapMask();
        // Checked ahead of the wait for the next speech: "coop 4" must already have 5 stored under
        // level 5 by then.
        EXPECT_EQ(Saved(c.start.level), c.start.step + 1);
        ASSERT_TRUE(FramesUntil([&] { return Says(c.next); }));
        EXPECT_EQ(Pager().selected(), page);
        LeaveLobby();
    }
}

TEST_F(TutorialLobbyTest, TheIntroductionHandsOutFiveCardsAndHasSavedTheNextStepBeforeTheRevealCloses) {
    EnterLobby({0, std::nullopt, 1, 3});
    ASSERT_TRUE(FramesUntil([&] { return Says(Speech(1, 3)); }));
    TapMask();
    Popup_GotItems* reveal = nullptr;
    ASSERT_TRUE(FramesUntil([&] { return (reveal = GameManager::Get().GetPopup<Popup_GotItems>()) != nullptr; }));
    // The saved step goes from 3 to 5 because step 4 is the hand-out itself and has no speech to
    // wait for. With 5 stored while the reveal is still open, a lobby entered again at this moment
    // would resume after the hand-out instead of repeating it.
    EXPECT_EQ(Saved(1), 5);
    EXPECT_FALSE(Tutorial()->PanelShown());
    std::vector<int> cards;
    for (const TItem& item : reveal->Items()) cards.push_back(item.dataID);
    EXPECT_EQ(cards, (std::vector<int>{1000, 1001, 1002, 1003, 1004}));
    // Closing the reveal is what lets the lesson go on; until then the speech panel stays hidden.
    reveal->OnOK();
    ASSERT_TRUE(FramesUntil([&] { return Says(Speech(1, 5)); }));
    // Step 5's tap hides the panel and points at the tutorial's play button.
    TapMask();
    EXPECT_EQ(Saved(1), 6);
    ASSERT_TRUE(FramesUntil([&] { return MaskGone(); }));
    ASSERT_EQ(Tutorial()->cursors().size(), 1u);
    UICursor* cursor = Tutorial()->cursors().front().Get();
    ASSERT_NE(cursor, nullptr);
    // A cursor carries two ripple effects, and on the play button the special one replaces the
    // general one, so exactly one of them may be active.
    EXPECT_TRUE(cursor->rippleEffectForPlayBtn->ActiveSelf());
    EXPECT_FALSE(cursor->rippleEffect->Owner().ActiveSelf());
}

TEST_F(TutorialLobbyTest, PlayStepsJoinTheTutorialMatchOnceWithinTheClickGuard) {
    struct Case {
        const char* what;
        Start start;
        // Only step 6 moves on when pressed, to 7. Steps 7 and 8 keep their number, so a player
        // who comes back without having played finds the same play button again.
        int savedAfterPress;
        bool pagerLocked;
    };
    const Case cases[] = {
        {"introduction 6", {0, std::nullopt, 1, 6}, 7, false},
        {"introduction 7", {0, std::nullopt, 1, 7}, 7, false},
        {"achievements 8", {50, std::nullopt, 3, 8}, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list of joined modes keeps growing over the cases, so each case counts from the
        // length it finds here.
        const std::size_t joinedBefore = JoinedModes().size();
        EnterLobby(c.start);
        ASSERT_TRUE(FramesUntil([&] { return !Tutorial()->cursors().empty(); }));
        EXPECT_EQ(Pager().locked(), c.pagerLocked);
        TapPlay();
        EXPECT_EQ(Saved(c.start.level), c.savedAfterPress);
        ASSERT_TRUE(FramesUntil([&] { return JoinedModes().size() == joinedBefore + 1; }));
        EXPECT_EQ(JoinedModes().back(), Tutorial_Lobby::kPvpTutorialMode);
        EXPECT_EQ(Sent<JoinRoom>(edge_, Packet::Type::JoinRoom).back().speedRatio, 1.0f);
        // Within the same and the next two whole seconds a press starts nothing.
        for (const std::int64_t later : {0, 1, 2}) {
            // The first press happened at second 1000, so presses at 1000, 1001 and 1002 fall
            // inside the guard and the one at 1003 is the first to count again.
            now_ = 1000 + later;
            TapPlay();
        }
        // An unwanted join would need some frames to reach the server, so the count is only
        // trusted after these have run.
        for (int i = 0; i < 30; ++i) Frame();
        EXPECT_EQ(JoinedModes().size(), joinedBefore + 1);
        now_ = 1003;
        TapPlay();
        ASSERT_TRUE(FramesUntil([&] { return JoinedModes().size() == joinedBefore + 2; }));
        // The next case again measures its presses from second 1000.
        now_ = 1000;
        LeaveLobby();
    }
}

TEST_F(TutorialLobbyTest, TheCoopLessonBuysItsTicketWithTheServerTimeThenJoinsTheCoopMatch) {
    EnterLobby({150, std::nullopt, 5, 3});
    ASSERT_TRUE(FramesUntil([&] { return Says(Speech(5, 3)); }));
    TapMask();
    ASSERT_TRUE(FramesUntil([&] { return MaskGone() && !Tutorial()->cursors().empty(); }));
    // Read just before the press, because the purchase carries the server time as text in its
    // productID; the check further down allows five seconds between the two.
    const double before = WorldClient::Get().serverTime();
    TapPlay();
    ChooseCoopInThePicker();
    ASSERT_TRUE(FramesUntil([&] { return !JoinedModes().empty(); }));
    // Comparing the whole list also proves that a single press led to a single join.
    EXPECT_EQ(JoinedModes(), (std::vector<int>{Tutorial_Lobby::kCoopTutorialMode}));
    const std::vector<BuyCashItem> bought = Sent<BuyCashItem>(world_, Packet::Type::BuyCashItem);
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought[0].itemID, Tutorial_Lobby::kCoopTicketID);
    EXPECT_TRUE(bought[0].receipt.empty());
    EXPECT_NEAR(std::stod(bought[0].productID), before, 5.0);
    // The lesson moves from step 3 to 4 once the ticket is bought; a refused purchase leaves it at
    // 3.
    EXPECT_EQ(Saved(5), 4);
}

TEST_F(TutorialLobbyTest, ARefusedTicketIsReportedOnceAndTheLessonWaitsAtItsButton) {
    // Names the packet type that the development server turns down; other requests are answered as
    // usual, so the lobby itself still loads.
    refuse_ = Packet::Type::BuyCashItem;
    EnterLobby({150, std::nullopt, 5, 3});
    ASSERT_TRUE(FramesUntil([&] { return Says(Speech(5, 3)); }));
    TapMask();
    ASSERT_TRUE(FramesUntil([&] { return MaskGone(); }));
    TapPlay();
    ChooseCoopInThePicker();
    ASSERT_TRUE(FramesUntil([&] { return AlertText().has_value(); }));
    // A second alert could turn up a little later than the first, so these frames give it the
    // chance before the alerts are counted.
    for (int i = 0; i < 30; ++i) Frame();
    const auto alerts = GameManager::Get().GetPopups<Popup_Alert>();
    ASSERT_TRUE(alerts);
    EXPECT_EQ(alerts->size(), 1u);
    EXPECT_EQ(AlertText(), "Refused");
    EXPECT_TRUE(JoinedModes().empty());
    // The step is unchanged, so the player can try the purchase again from the same place.
    EXPECT_EQ(Saved(5), 3);
}

TEST_F(TutorialLobbyTest, TheNameStepFormatsTheNextSpeechWithTheAcceptedNameAndThePromotionStartsTheCoopLesson) {
    EnterLobby({99, std::nullopt, 4, 3});
    Popup_CreateAccount* dialog = nullptr;
    ASSERT_TRUE(FramesUntil([&] { return (dialog = GameManager::Get().GetPopup<Popup_CreateAccount>()) != nullptr; }));
    ASSERT_TRUE(dialog->input);
    // The blanks around the name are there on purpose: both the packet and the next speech must
    // carry the trimmed "Ann".
    dialog->input->SetText("  Ann ");
    dialog->OnOK();
    ASSERT_TRUE(FramesUntil([&] { return Says("Nice to meet you, Ann!"); }));
    EXPECT_EQ(Saved(4), 4);
    EXPECT_EQ(Sent<SetName>(world_, Packet::Type::SetName).back().name, "Ann");
    TapMask();
    ASSERT_TRUE(FramesUntil([&] { return Says(Speech(4, 5)); }));
    TapMask();
    Popup_RankTierChanged* promotion = nullptr;
    ASSERT_TRUE(FramesUntil([&] { return (promotion = GameManager::Get().GetPopup<Popup_RankTierChanged>()) != nullptr; }));
    // The promotion is the client's own: nothing is asked of the server.
    promotion->OnOK();
    // Level 4 is left at step 6, which has nothing to run, so a reload at this level does not
    // repeat the promotion. The level 5 lesson then starts in the same lobby, without a new login.
    EXPECT_EQ(Saved(4), 6);
    ASSERT_TRUE(FramesUntil([&] { return Says(Speech(5, 1)); }));
    EXPECT_EQ(Tutorial()->txtChatName->text, L("Tutorial_Lobby_Character_Shiba"));
}

TEST_F(TutorialLobbyTest, WithoutTheNicknameDialogTheNameStepGoesOnWithTheCurrentName) {
    // The game's resources without the dialog's layout.
    const std::filesystem::path root = folder_ / "resources";
    const std::filesystem::path real = CLIENT_SOURCE_DIR "/resources";
    std::filesystem::create_directories(root / "Popups");
    // Everything but Popups is linked whole. Popups has to be a real folder filled file by file,
    // since a link to the folder would bring the dialog's layout along with the rest.
    for (const auto& entry : std::filesystem::directory_iterator(real)) {
        if (entry.path().filename() != "Popups") std::filesystem::create_symlink(entry.path(), root / entry.path().filename());
    }
    for (const auto& entry : std::filesystem::directory_iterator(real / "Popups")) {
        if (entry.path().filename() == "Popup_CreateAccount.json") continue;
        std::filesystem::create_symlink(entry.path(), root / "Popups" / entry.path().filename());
    }
    // The root has to change before the lobby is entered, so that the layouts are looked up in the
    // reduced copy.
    engine::Resources::SetRoot(root);
    // Set up ahead of the lobby, because the warning is logged while the name step runs.
    engine::LogCapture log;
    EnterLobby({99, std::nullopt, 4, 3}, [](nlohmann::json& record) { record["name"] = "Ann"; });
    ASSERT_TRUE(FramesUntil([&] { return Says("Nice to meet you, Ann!"); }));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no nickname dialog"));
    EXPECT_EQ(Saved(4), 4);
    // The name was only read from the player and not changed, so there is nothing to send.
    EXPECT_TRUE(Sent<SetName>(world_, Packet::Type::SetName).empty());
}

TEST_F(TutorialLobbyTest, ALevelTheServerMovesPastLeavesNothingOfItBehind) {
    // The lobby starts the second match's play step from the device's step...
    EnterLobby({50, std::nullopt, 3, 8});
    ASSERT_TRUE(FramesUntil([&] { return Tutorial()->cursors().size() == 1; }));
    EXPECT_TRUE(Pager().locked());
    // ...and then hears that the server moved the player on, as a tutorial
    // match's join does, with the answer to its next GetFriends.
    JoinRoom join;
    join.mode = Tutorial_Lobby::kPvpTutorialMode;
    // Handed straight to the server's edge side, past the client's own connection: the player's
    // record moves on while the client still believes it is at level 3. This join does not count
    // in JoinedModes, which is why that list can be expected empty at the end.
    dev_.AnswerEdge(scene_test::MakePacket(Packet::Type::JoinRoom, join));
    WorldClient::Get().SendPacket(Packet::Type::GetFriends, GetFriends{});
    ASSERT_TRUE(FramesUntil([&] { return Tutorial()->level() == 4; }));
    EXPECT_TRUE(Tutorial()->cursors().empty());
    ASSERT_TRUE(FramesUntil([&] { return Says(Tutorial_Lobby::GetTutorialMessage(4, 1, {Utility::FormatArg(std::string())})); }));
    // Looks on the button itself, since a cursor could be dropped from the tutorial's list and
    // still hang in the scene.
    EXPECT_EQ(UICursor::Find(Home().btTutorialPlay->Owner()), nullptr);
    EXPECT_FALSE(Pager().locked());
    // The old play step's action is gone with it.
    Home().btTutorialPlay->InvokeOnClickAction();
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_TRUE(JoinedModes().empty());
}

TEST_F(TutorialLobbyTest, TheLastLevelsRewardEndsTheTutorialAndReleasesTheHeldPushes) {
    // The co-operative match is played: the achievement is done, its reward open.
    EnterLobby({120, 100, 5, 5});
    Scene_Lobby* lobby = dynamic_cast<Scene_Lobby*>(GameManager::Get().scene());
    ASSERT_NE(lobby, nullptr);
    int shownAfterTheEnd = 0;
    // While the tutorial runs the callback is held, not called; the count of one shows that it is
    // waiting.
    lobby->OnTutorialEnd([&] { ++shownAfterTheEnd; });
    EXPECT_EQ(lobby->HeldPushCount(), 1u);
    ASSERT_TRUE(FramesUntil([&] { return Says(Speech(5, 5)); }));
    TapMask();
    ASSERT_TRUE(FramesUntil([&] { return Says(Speech(5, 6)); }));
    EXPECT_EQ(Sent<GetAchievementReward>(world_, Packet::Type::GetAchievementReward).back().id,
              Tutorial_Lobby::kFirstCoopAchievementID);
    EXPECT_EQ(Saved(5), 6);
    // Claiming the reward is not yet the end: the callback has to wait until the last talk, step
    // 6, is tapped away.
    EXPECT_EQ(shownAfterTheEnd, 0);
    GameManager::Get().HideAllPopups<Popup_GotItems>();
    TapMask();
    ASSERT_TRUE(FramesUntil([&] { return shownAfterTheEnd == 1 && MaskGone(); }));
    ASSERT_TRUE(FramesUntil([&] { return !Sent<TrackScene>(world_, Packet::Type::TrackScene).empty(); }));
    EXPECT_EQ(Sent<TrackScene>(world_, Packet::Type::TrackScene).back().name, "Scene_Lobby");
    // A push held in this lobby kept the highlight from the ending.
    for (int i = 0; i < 30; ++i) Frame();
    // Showing the guide quest highlight would have saved step 7, so a 6 after these frames means
    // it did not appear.
    EXPECT_EQ(Saved(5), 6);
    EXPECT_EQ(lobby->HeldPushCount(), 0u);
}

TEST_F(TutorialLobbyTest, AnEmptyRewardStillLeadsToTheLastTalkAndTheEnd) {
    // The server's reward holds nothing: the player has no card it could add one of.
    EnterLobby({120, 100, 5, 5}, [](nlohmann::json& record) {
        // No cards and no hero leave the reward empty. The usual reveal is then missing, and the
        // lesson must reach Speech(5, 6) without a popup to close.
        record["items"] = nlohmann::json::array();
        record["hero"] = 0;
    });
    ASSERT_TRUE(FramesUntil([&] { return Says(Speech(5, 5)); }));
    TapMask();
    ASSERT_TRUE(FramesUntil([&] { return Says(Speech(5, 6)); }));
    EXPECT_EQ(Saved(5), 6);
    EXPECT_EQ(GameManager::Get().GetPopup<Popup_GotItems>(), nullptr);
    TapMask();
    ASSERT_TRUE(FramesUntil([&] { return MaskGone() && !Sent<TrackScene>(world_, Packet::Type::TrackScene).empty(); }));
}

TEST_F(TutorialLobbyTest, ARefusedRewardThatIsStillOpenStartsTheCoopLessonOver) {
    // The match was not played: the server has nothing to give.
    EnterLobby({120, 0, 5, 5});
    ASSERT_TRUE(FramesUntil([&] { return Says(Speech(5, 5)); }));
    TapMask();
    ASSERT_TRUE(FramesUntil([&] { return Says(Speech(5, 1)); }));
    EXPECT_EQ(Saved(5), 1);
}

TEST_F(TutorialLobbyTest, ASkipAsksTheServerRemovesTheCursorsAndResumesAtTheNameStep) {
    EnterLobby({0, std::nullopt, 1, 6});
    ASSERT_TRUE(FramesUntil([&] { return !Tutorial()->cursors().empty(); }));
    // Kept as a handle and not a pointer, so that it can be asked after the skip whether the
    // cursor still exists; it turns false once the object is gone.
    engine::Handle<UICursor> cursor = Tutorial()->cursors().front();
    bool skipped = false;
    Tutorial()->SkipTutorial([&] { skipped = true; });
    // The flag is up as soon as the skip is requested, while the callback has to wait for the
    // server's answer.
    EXPECT_TRUE(Tutorial()->tutorialSkipped());
    ASSERT_TRUE(FramesUntil([&] { return skipped; }));
    EXPECT_EQ(Sent<TutorialSkip>(world_, Packet::Type::TutorialSkip).size(), 1u);
    EXPECT_FALSE(cursor);
    EXPECT_EQ(Pager().lockMode(), -1);
    EXPECT_FALSE(Pager().locked());
    // The server moved the player to the name level; its first talk is passed over.
    ASSERT_TRUE(FramesUntil([&] { return Says(Speech(4, 2)); }));
    EXPECT_EQ(Tutorial()->level(), 4);
}

TEST_F(TutorialLobbyTest, AStartedLevelIsNotStartedAgainAndAnUnknownStepShowsNothing) {
    EnterLobby({0, std::nullopt, 1, 6});
    ASSERT_TRUE(FramesUntil([&] { return Tutorial()->cursors().size() == 1; }));
    // Two further calls on a level already under way must change nothing; starting step 6 again
    // would add another cursor to the play button.
    Tutorial()->Initialize();
    Tutorial()->Initialize();
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(Tutorial()->cursors().size(), 1u);

    // After the hand-over a reload at level 4 finds step 6: nothing to run.
    WorldClient::Get().CloseSilently();
    EdgeClient::Get().CloseSilently();
    GameManager::Get().DestroyMyPlayer();
    Enter("Scene_Login");
    EnterLobby({99, std::nullopt, 4, 6});
    // Nothing is expected to appear, so there is no condition to wait for; a fixed number of
    // frames gives a wrong speech or cursor time to show.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_FALSE(Tutorial()->PanelShown());
    EXPECT_FALSE(MaskBlocks());
    EXPECT_TRUE(Tutorial()->cursors().empty());
}

TEST_F(TutorialLobbyTest, TheGuideQuestHighlightIsShownOncePerDevice) {
    EnterLobby({500, 101, 5, 6});
    // Entering the lobby may report events of its own; clearing them leaves only those of the two
    // calls below.
    Analytics().events.clear();
    Tutorial()->ShowGuideQuest();
    EXPECT_EQ(Saved(5), 7);
    // The first call moved the saved step from 6 to 7, and that stored 7 is what keeps the second
    // one quiet, so the total stays at one event.
    Tutorial()->ShowGuideQuest();
    EXPECT_EQ(Analytics().events.size(), 1u);
}

TEST_F(TutorialLobbyTest, TheAchievementsStepPointsAtTheButtonOnlyWhileTheRewardIsOpen) {
    struct Case {
        const char* what;
        std::optional<int> guideAchievement;  // the state of achievement 3901; none: missing
        bool pointsAtAchievements;
    };
    const Case cases[] = {
        {"reward open", 100, true}, {"reward taken", 101, false}, {"no achievement", std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnterLobby({50, std::nullopt, 3, 4}, [&c](nlohmann::json& record) {
            // A missing achievement means no entry at all in the record, not an entry with state
            // 0.
            if (c.guideAchievement) record["achievements"]["3901"] = *c.guideAchievement;
        });
        if (c.pointsAtAchievements) {
            ASSERT_TRUE(FramesUntil([&] { return Tutorial()->cursors().size() == 1; }));
            EXPECT_TRUE(Home().btAchievements->Owner().ActiveSelf());
            // Pointing at the button saves nothing; step 5 is stored only after the reward has
            // been claimed in the popup.
            EXPECT_EQ(Saved(3), 4);
            Tap(Home().btAchievements->Owner());
            // The achievements' guide: to the list, claim the tutorial goal, close.
            auto* achievements = GameManager::Get().GetPopup<Popup_Achievements>();
            ASSERT_NE(achievements, nullptr);
            ASSERT_TRUE(achievements->isGuideMode);
            Tap(achievements->tab->animatedButtons[1]->Owner());
            engine::SceneObject* goal = nullptr;
            ASSERT_TRUE(FramesUntil([&] {
                const std::vector<const ResourceAchievement*>& rows = achievements->Rows();
                const std::vector<engine::SceneObject*> cells = achievements->table->cells();
                // Row i of the data belongs to cell i of the table. The two lists can differ in
                // length while the table fills, so the index is checked against both.
                for (std::size_t i = 0; i < rows.size() && i < cells.size(); ++i) {
                    if (rows[i]->id == 3901) goal = Utility::Get(*cells[i], "Complete");
                }
                return goal != nullptr;
            }));
            Tap(*goal);
            ASSERT_TRUE(FramesUntil([&] { return !achievements->isGuideMode; }));
            EXPECT_EQ(Saved(3), 5);
            // The claim may be shown by either kind of reward popup. Both are put away, and a
            // frame is run, before the achievements are closed.
            GameManager::Get().HideAllPopups<Popup_GotItems>();
            GameManager::Get().HideAllPopups<Popup_GotItems_Simple>();
            Frame();
            Tap(achievements->btClose->Owner());
        }
        // On to the cards page: a cursor on its tab, the pager open to cards and home.
        ASSERT_TRUE(FramesUntil([&] { return Saved(3) == 5 && Pager().lockMode() == 2; }));
        // With the reward open, the cursor on the achievements button is counted along with the
        // one on the cards tab, which makes two. In the other cases that first cursor was not
        // created.
        ASSERT_TRUE(FramesUntil([&] { return Tutorial()->cursors().size() == (c.pointsAtAchievements ? 2u : 1u); }));
        EXPECT_FALSE(Pager().locked());
        LeaveLobby();
    }
}

TEST_F(TutorialLobbyTest, SpeechIsFormattedTolerantly) {
    EXPECT_EQ(Tutorial_Lobby::GetTutorialMessage(4, 4, {"Ann"}), "Nice to meet you, Ann!");
    // A placeholder without its argument shows the text as it stands.
    EXPECT_EQ(Tutorial_Lobby::GetTutorialMessage(4, 4), "Nice to meet you, {0}!");
    // A text that does not exist comes back as its key, built from level and step.
    EXPECT_EQ(Tutorial_Lobby::GetTutorialMessage(9, 9), "Tutorial_Lobby_9_9");
}

}  // namespace
