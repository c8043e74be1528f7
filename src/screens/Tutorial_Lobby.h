#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/core/UtilityFormat.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Sprite.h"

class AnimatedButton;
class Tab_Home;
class Tab_Items;
class TabView;
class UICursor;

namespace engine {
class Animator;
class Button;
class CanvasGroup;
class Image;
class Label;
}  // namespace engine

// The lobby tutorial: a character speaks in a panel over a full-screen mask,
// a tap on the mask moves the script on, pointing cursors lead to buttons,
// the lobby pager is narrowed to the pages a lesson needs, and at chosen
// moments the guide starts the tutorial matches on the edge server.
//
// The server decides how far a player is (rank points and the first
// co-operative reward, which give the level); the device keeps only the step
// reached inside each level, so an interrupted level resumes where it
// stopped. Each level's script is a chain of short runs, one per step: a run
// does its set-up, then its one thing (a talk that arms the mask, an armed
// button, an open popup or a request), and its continuation saves the next
// step and runs it. The component lives in the lobby scene and dies with it,
// taking its routines, held pushes and cursors along. Main thread only.
class Tutorial_Lobby : public engine::Component {
public:
    // The achievement whose reward marks the first co-operative match as done.
    static constexpr int kFirstCoopAchievementID = 4033;
    // Rank points from which the lobby is no longer guided.
    static constexpr int kTutorialRankPoints = 100;
    // The reward box whose art frames the items the tutorial hands out.
    static constexpr int DEFAULT_BOX_ID = 7201;
    // The co-operative ticket the co-operative lesson buys.
    static constexpr int kCoopTicketID = 8001;
    static constexpr int kPvpTutorialMode = 500;
    static constexpr int kCoopTutorialMode = 501;
    // Seconds between two accepted presses of a play action.
    static constexpr std::int64_t kClickGuardSeconds = 3;

    // The lobby scene's tutorial; null outside the lobby scene.
    static Tutorial_Lobby* Get();

    // The signed-in player's rank points are below 100; false without a player.
    static bool IsAvailable();
    // The first co-operative reward is not taken (or its achievement is missing).
    static bool IsFirstCoop();
    // 1, 3 or 4 at exactly 0, 50 or 99 rank points; else 5 while the first
    // co-operative match is due; else -1 (no tutorial), as without a player.
    // There is no level 2.
    static int GetTutorialLevel();

    // The step of the level to run next: 1 when none was saved.
    static int LoadTutorial(int level);
    // Saves the level's next step and reports it as the analytics event
    // "Tutorial" with "level" = level * 1000 + step.
    static void SaveTutorial(int level, int step);

    // The speech of a step: "Tutorial_Lobby_{level}_{step}" formatted with
    // the arguments by the tolerant formatter, so a text whose placeholders
    // do not fit shows as it stands.
    static std::string GetTutorialMessage(int level, int step, std::vector<Utility::FormatArg> messageArgs = {});

    // --- Scene parts (set up with the layout; the pages are found in the
    // scene when the layout leaves them out) ---------------------------------
    engine::Handle<engine::SceneObject> goCanvas;
    engine::Handle<engine::CanvasGroup> cgMask;
    engine::Handle<engine::Button> btMask;
    engine::Handle<engine::SceneObject> goPanel;
    engine::Handle<engine::Label> txtChat;
    engine::Handle<engine::Label> txtChatName;
    engine::Handle<engine::Image> imgChat;
    engine::Handle<engine::Animator> animator;
    // The pointing cursor the guides copy; the template "UI/UICursor" when
    // the layout names none.
    engine::Handle<UICursor> cursor;
    engine::Handle<TabView> tabBar;
    engine::Handle<Tab_Home> tabHome;
    engine::Handle<Tab_Items> tabItems;
    std::vector<engine::Sprite> tutoCharacter;

    // --- Commands --------------------------------------------------------------
    // Starts the script of the level that is due, unless it is the one
    // already started in this lobby; level 2 starts nothing.
    void Initialize();
    // Runs `callback` now when neither the tutorial nor the first
    // co-operative match is pending, else holds it until the tutorial ends.
    void OnTutorialEnd(std::function<void()> callback);
    std::size_t HeldCallbackCount() const { return tutorialEndCallbacks_.size(); }
    // Plays the home page's guide-quest highlight, once per device.
    void ShowGuideQuest();
    // Asks the server to skip the tutorial; `callback` runs on success.
    void SkipTutorial(std::function<void()> callback);

    // --- Building blocks of the scripts ---------------------------------------
    // Arms the mask for one tap that runs `callback`.
    void HandleTouch(std::function<void()> callback);
    engine::Routine ShowCharacterPanel(std::string chat, int form);
    engine::Routine UpdateCharacterChat(std::string chat, int form);
    engine::Routine HideCharacterPanel();
    // The panel is up.
    bool PanelShown() const;
    void OnPlayPVP();
    void OnPlayCoop(std::function<void()> endAction);
    // The closing routine of the last level: hides the panel, runs the held
    // actions, reports the scene and highlights the guide quests.
    void StartEnding();

    // The level scripts, each run with the step to run.
    void Introduction(int step);
    void GuideForAchievementsAndUpgrade(int step);
    void End(int step, std::string nickname);
    void Coop(int step);

    // Whole seconds of a clock that only goes forward; the click guard reads
    // it. Tests set their own.
    using Clock = std::function<std::int64_t()>;
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    int level() const { return level_; }
    bool tutorialSkipped() const { return tutorialSkipped_; }
    const std::vector<engine::Handle<UICursor>>& cursors() const { return cursors_; }

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    // How a talking step brings its text: with the panel coming up, or into
    // the panel that is up.
    enum class Panel { Show, Update };
    // Talks, then arms the mask with `then`.
    void Talk(int messageLevel, int step, int form, Panel panel, std::function<void()> then,
              std::vector<Utility::FormatArg> args = {});
    engine::Routine TalkRoutine(std::string text, int form, Panel panel, std::function<void()> then);
    engine::Routine TypeOut(std::string chat);
    engine::Routine EndingRoutine();
    engine::Routine RunLevel(int level, int step);
    // Takes down what the level started so far left on the scene.
    void LeaveLevel();
    void RemoveCursors();
    // Runs `first` to its end, then `then`.
    engine::Routine After(engine::Routine first, std::function<void()> then);
    void StartHide();
    // A continuation that saves `step` of `level` and runs `script` with it.
    std::function<void()> Next(int level, int step, std::function<void(int)> script);
    // The play cursor on the home page's tutorial play button.
    void ShowPlayCursor();
    UICursor* ShowCursor(engine::SceneObject& target, bool flipX);
    // Locks the pager when it shows `page`, else points at its tab and locks
    // it once the player goes there.
    void HoldPagerOn(int page);
    void SetAction(AnimatedButton* button, std::function<void()> action);
    AnimatedButton* PlayButton() const;
    AnimatedButton* AchievementsButton() const;
    engine::SceneObject* HomeDeck() const;
    // Finds the pages the layout leaves out.
    void FindParts();
    bool ClickGuard();
    void SetMaskShown(bool shown);

    int level_ = -1;
    bool tutorialSkipped_ = false;
    std::vector<std::function<void()>> tutorialEndCallbacks_;
    std::vector<engine::Handle<UICursor>> cursors_;
    bool isHoldShowGuide_ = false;
    // Whole seconds of the last accepted play press; -1 before any.
    std::int64_t clickedAt_ = -1;
    Clock clock_;
    engine::RoutineId typing_ = 0;

    // Cache of Get; empty once the object is gone.
    static inline engine::Handle<Tutorial_Lobby> singleton_;
};
