/*
 * Runs the lobby's guided lessons. The player's rank points select a level, the stored progress
 * selects a step, and a script for the level plays that step: it talks through the masked
 * character panel, points a cursor at a button, or waits for a popup or a server reply.
 * Continuations store the next step and call the script again, so a restart resumes there.
 * Routines carry the waits, and stopping them together ends one level before another begins.
 * Callbacks that may outlive the lobby hold it by handle and test it first.
 */
#include "screens/Tutorial_Lobby.h"

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "app/GameManager.h"
#include "app/Scene_Base.h"
#include "data/LocalizerUtility.h"
#include "engine/Animator.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Scenes.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/ParticleSystem.h"
#include "net/EdgeClient.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"
#include "platform/PlatformManager.h"
#include "popups/Popup_GotItems.h"
#include "popups/Popup_RankTierChanged.h"
#include "screens/Tab_Home.h"
#include "screens/Tab_Items.h"
#include "social/Popup_CreateAccount.h"
#include "state/MyPlayer.h"
#include "ui/AnimatedButton.h"
#include "ui/RichText.h"
#include "ui/TabView.h"
#include "ui/TutorialGuide.h"
#include "ui/UICursor.h"
#include "ui/UIPopup.h"

namespace {

using engine::Routine;
using engine::WaitSeconds;
using engine::WaitUntil;

// Level 3 gives "Tutorial_Lobby_3". Changing this format would lose the progress already stored on
// a device.
std::string ProgressKey(int level) { return "Tutorial_Lobby_" + std::to_string(level); }

// None without a signed-in player or a public record.
const TPlayerPublic* PlayerPublic() {
    // The pointer is borrowed from the player's record: callers read it at once and do not keep it
    // across a wait.
    const MyPlayer* player = MyPlayer::Get();
    return player != nullptr ? player->tplayer().public_.get() : nullptr;
}

// The pages of the lobby pager the lessons name.
constexpr int kPageItems = 1;
constexpr int kPageHome = 2;
// The lock modes of the pager: the home page alone, the cards and home pages, every page.
constexpr int kLockHomeOnly = 1;
constexpr int kLockItemsAndHome = 2;
constexpr int kLockNone = -1;

// Step 4 of the level 3 lesson sends the player to this achievement.
constexpr int kAchievementGuideID = 3901;
// The highest state that still leads to the achievements guide: 100 opens it, 101 skips it.
constexpr int kRewardOpenMaxState = 100;

// Shorter than the waits that follow a fade, kPanelShowWait (0.5) and kMaskGoneWait (0.25), so the
// fade has run out when the next step starts. Raise those along with it.
constexpr float kMaskFadeSeconds = 0.2f;
constexpr float kPanelShowWait = 0.5f;
// Used both as the length of TypeOut's loop and as the time UpdateCharacterChat waits for it, so
// the two stay in step.
constexpr float kTypingSeconds = 0.5f;
constexpr float kHideWait = 0.2f;
constexpr float kMaskGoneWait = 0.25f;

// The steady clock does not follow changes to the device's time, which could otherwise hold the
// click guard shut. Its zero point is arbitrary, so only differences between two readings mean
// anything.
std::int64_t MonotonicSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Callers take false as a refusal and leave their normal path; the alert options are set here once
// so their replies are reported alike.
bool CommonStatus(int status, const std::string& message) {
    return GameManager::Get().HandleCommonStatus(status, message,
                                                 {.showAnotherAlert = true, .showCenterLabel = false, .verbose = true});
}

// Joins in two stages: the scene logs in to the edge server, and only a successful login sends the
// room request, over that connection. The function returns before the login is answered, so
// callers can't tell from it whether the room was reached.
void JoinTutorialRoom(int mode) {
    Scene_Base* scene = GameManager::Get().scene();
    if (scene == nullptr) return;
    scene->LoginEdgeServer(
        [mode](bool success) {
            if (!success) return;
            JoinRoom join;
            join.mode = mode;
            join.speedRatio = 1;
            EdgeClient::Get().SendPacket(Packet::Type::JoinRoom, join);
        },
        true);
}

// Waits for a routine that has already been started by its id. The inner routine thus belongs to
// the component like the outer one, and StopAllRoutines reaches both.
engine::WaitUntil Finished(engine::RoutineId routine) {
    return engine::WaitUntil([routine] { return !engine::Routines::Get().IsRunning(routine); });
}

}  // namespace

// --- The gate ------------------------------------------------------------------------

Tutorial_Lobby* Tutorial_Lobby::Get() {
    // The handle gives null once its object is gone, so a new scene leads to a new search. A
    // failed search stores null and is tried again on the next call.
    if (Tutorial_Lobby* cached = singleton_.Get()) return cached;
    if (!GameManager::Has()) return nullptr;
    Scene_Base* scene = GameManager::Get().scene();
    if (scene == nullptr) return nullptr;
    Tutorial_Lobby* found = scene->Owner().GetComponentInChildren<Tutorial_Lobby>(true);
    singleton_ = found;
    return found;
}

// False without a player record, whereas IsFirstCoop answers true without a player; code that
// combines the two depends on that difference.
bool Tutorial_Lobby::IsAvailable() {
    const TPlayerPublic* player = PlayerPublic();
    return player != nullptr && player->rankEXP < kTutorialRankPoints;
}

// Stays true until the reward of the first co-operative achievement has been collected; finishing
// the match alone does not change it.
bool Tutorial_Lobby::IsFirstCoop() {
    const MyPlayer* player = MyPlayer::Get();
    return player == nullptr || !player->IsAchievementGotReward(kFirstCoopAchievementID);
}

// Matches exact rank points, not ranges: 0, 50 and 99 start levels 1, 3 and 4. Other values, 30 as
// well as 120, give level 5 until the co-operative reward is collected, then -1 for no lesson.
int Tutorial_Lobby::GetTutorialLevel() {
    const TPlayerPublic* player = PlayerPublic();
    if (player == nullptr) return -1;
    switch (player->rankEXP) {
        case 0: return 1;
        case 50: return 3;
        case 99: return 4;
        default: return IsFirstCoop() ? 5 : -1;
    }
}

// A level with no stored entry starts at step 1.
int Tutorial_Lobby::LoadTutorial(int level) { return engine::Preferences::Get().GetInt(ProgressKey(level), 1); }

// The stored step is the one to resume at, not the last one finished. The logged number joins both
// values: level 3, step 5 is sent as 3005.
void Tutorial_Lobby::SaveTutorial(int level, int step) {
    engine::Preferences& preferences = engine::Preferences::Get();
    preferences.SetInt(ProgressKey(level), step);
    preferences.Save();
    PlatformManager::Get().LogEvent("Tutorial", {{"level", std::to_string(level * 1000 + step)}});
}

std::string Tutorial_Lobby::GetTutorialMessage(int level, int step, std::vector<Utility::FormatArg> messageArgs) {
    // Texts are numbered by message level, which can differ from the progress level: the level 3
    // lesson reads its first text from "Tutorial_Lobby_2_1".
    const std::string key = "Tutorial_Lobby_" + std::to_string(level) + "_" + std::to_string(step);
    // Formatted even without arguments: a text with a placeholder and nothing
    // to put there shows as it stands.
    return LocalizerUtility::L(key, std::span<const Utility::FormatArg>(messageArgs));
}

// --- Life cycle ------------------------------------------------------------------------

void Tutorial_Lobby::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("goCanvas", goCanvas);
    fields.Field("cgMask", cgMask);
    fields.Field("btMask", btMask);
    fields.Field("goPanel", goPanel);
    fields.Field("txtChat", txtChat);
    fields.Field("txtChatName", txtChatName);
    fields.Field("imgChat", imgChat);
    fields.Field("animator", animator);
    fields.Field("cursor", cursor);
    fields.Field("tabBar", tabBar);
    fields.Field("tabHome", tabHome);
    fields.Field("tabItems", tabItems);
    fields.Field("tutoCharacter", tutoCharacter);
}

void Tutorial_Lobby::OnCreate() {
    // A clock set beforehand is kept, so the click guard can run on another time source.
    if (!clock_) clock_ = MonotonicSeconds;
    if (engine::SceneObject* canvas = goCanvas.Get()) canvas->SetActive(false);
    if (engine::SceneObject* panel = goPanel.Get()) panel->SetActive(false);
    // Input and opacity are separate: a mask with alpha 0 would still catch taps unless its
    // raycasts were switched off too.
    SetMaskShown(false);
    if (engine::CanvasGroup* mask = cgMask.Get()) mask->SetAlpha(0);
}

void Tutorial_Lobby::OnDestroy() { RemoveCursors(); }

// Destroys the copies themselves rather than hiding them. Handles to copies already gone give null
// and are passed over.
void Tutorial_Lobby::RemoveCursors() {
    // A cursor copy lives on its target, which may outlive this scene part.
    for (const auto& shown : cursors_) {
        if (UICursor* left = shown.Get()) left->Owner().Destroy();
    }
    cursors_.clear();
}

// Fills only the fields that are still empty, so it can be called again and leaves parts set
// elsewhere alone. Initialize and SkipTutorial both call it, since either may come first.
void Tutorial_Lobby::FindParts() {
    engine::SceneObject& scene = Owner();
    if (!tabBar) tabBar = scene.GetComponentInChildren<TabView>(true);
    if (!tabHome) tabHome = scene.GetComponentInChildren<Tab_Home>(true);
    if (!tabItems) {
        // The field keeps the object that Page() returns, not the component the search found.
        if (Tab_Items* found = scene.GetComponentInChildren<Tab_Items>(true)) tabItems = &found->Page();
    }
    if (!cursor) {
        if (const auto layout = engine::Template::Load("UI/UICursor")) {
            // The copy made here stays inactive and serves only as the shape from which ShowCursor
            // makes the visible cursors.
            engine::SceneObject& made = layout->Instantiate(&Owner());
            made.SetName("CursorTemplate");
            made.SetActive(false);
            cursor = made.GetComponent<UICursor>();
        }
        if (!cursor) engine::Log::Warning("Tutorial_Lobby: no cursor template; the lessons point at nothing");
    }
}

// --- Start and progress ---------------------------------------------------------------------

void Tutorial_Lobby::Initialize() {
    // Meant for repeated calls: a refresh that finds the same level leaves the running lesson
    // untouched, and one that finds another level, say 50 points after 0, closes level 1 and opens
    // level 3.
    const int level = GetTutorialLevel();
    if (level == -1 || level == level_) return;
    FindParts();
    // Must run before the new routine starts, because it stops every routine of this component.
    if (level_ != -1) LeaveLevel();
    level_ = level;
    const int step = LoadTutorial(level);
    if (engine::SceneObject* canvas = goCanvas.Get()) canvas->SetActive(true);
    StartRoutine(RunLevel(level, step));
}

void Tutorial_Lobby::LeaveLevel() {
    // The server moved the player past the level this lobby started (its
    // rank push came after the lobby's first refresh): nothing of the old
    // lesson may lead on, neither a talk, nor the armed mask, nor a cursor,
    // nor the play button's action.
    StopAllRoutines();
    // The stopped typing routine can't clear its own id any more; a stale one would be passed to
    // StopRoutine at the next talk.
    typing_ = 0;
    if (engine::Button* mask = btMask.Get()) mask->onClick.RemoveAllListeners();
    RemoveCursors();
    if (engine::SceneObject* panel = goPanel.Get()) panel->SetActive(false);
    SetMaskShown(false);
    if (engine::CanvasGroup* mask = cgMask.Get()) {
        // A fade still running would overwrite the alpha set on the next line.
        engine::Tweens::Get().Kill(*mask);
        mask->SetAlpha(0);
    }
    SetAction(PlayButton(), [] {});
}

Routine Tutorial_Lobby::RunLevel(int level, int step) {
    // The lobby refreshes before its pager and pages have had their first
    // frame; the lessons set up what those first frames set up.
    co_await engine::WaitFrames(1);
    switch (level) {
        case 1: Introduction(step); break;
        case 3: GuideForAchievementsAndUpgrade(step); break;
        // After a skip, level 4 opens at its second talk instead of its first; progress beyond
        // step 1 is kept. Step 2 asks for a panel update, which brings up a hidden panel by
        // itself. The nickname is empty until the dialog gives one.
        case 4: End(step == 1 && tutorialSkipped_ ? 2 : step, ""); break;
        case 5: Coop(step); break;
        default: break;
    }
}

// Builds the continuation for a tap. Next(1, 2, rerun) stores step 2 of level 1 and then plays it;
// storing first means that quitting during the new step resumes at that step.
std::function<void()> Tutorial_Lobby::Next(int level, int step, std::function<void(int)> script) {
    return [level, step, script = std::move(script)] {
        SaveTutorial(level, step);
        script(step);
    };
}

// --- Mask and panel ----------------------------------------------------------------------------

void Tutorial_Lobby::HandleTouch(std::function<void()> callback) {
    // Arms the mask for a single tap, replacing an earlier listener. Without a mask button the
    // callback is dropped.
    engine::Button* mask = btMask.Get();
    if (mask == nullptr) return;
    const engine::Handle<engine::Button> button(mask);
    mask->onClick.SetListener([button, callback = std::move(callback)] {
        // Taken out first: the continuation may arm the mask again.
        const std::function<void()> once = callback;
        // The local copy above keeps the continuation callable even if clearing the listeners
        // destroys this closure.
        if (engine::Button* armed = button.Get()) armed->onClick.RemoveAllListeners();
        if (once) once();
    });
}

// Switches input only; the fades in the panel routines handle what is seen.
void Tutorial_Lobby::SetMaskShown(bool shown) {
    engine::CanvasGroup* mask = cgMask.Get();
    if (mask == nullptr) return;
    mask->interactable = shown;
    mask->blocksRaycasts = shown;
}

// Reads the panel's own flag. It decides whether a talk must bring the panel up first and whether
// a finished hide may release the mask.
bool Tutorial_Lobby::PanelShown() const {
    const engine::SceneObject* panel = goPanel.Get();
    return panel != nullptr && panel->ActiveSelf();
}

// Brings up the panel, then hands the text to UpdateCharacterChat and waits for it, so whoever
// waits on this routine resumes after the typing time as well.
Routine Tutorial_Lobby::ShowCharacterPanel(std::string chat, int form) {
    if (engine::Image* picture = imgChat.Get()) {
        const std::size_t at = static_cast<std::size_t>(form);
        // A form without a sprite, negative or past the end, leaves the current picture in place.
        if (form >= 0 && at < tutoCharacter.size()) picture->sprite = tutoCharacter[at];
    }
    if (engine::Label* name = txtChatName.Get()) {
        name->text = LocalizerUtility::L(std::string("Tutorial_Lobby_Character_") + (form != 0 ? "Shiba" : "Lucy"));
    }
    // Clears the previous talk, which would otherwise show during the wait before typing starts.
    if (engine::Label* text = txtChat.Get()) text->text = "";
    // Input is blocked before the fade begins, so a tap during it can't reach the lobby
    // underneath.
    SetMaskShown(true);
    if (engine::CanvasGroup* mask = cgMask.Get()) {
        engine::Tweens::Get().Kill(*mask);
        engine::Tweens::Get().Fade(*mask, 1.0f, kMaskFadeSeconds);
    }
    if (engine::Animator* panelAnimation = animator.Get()) panelAnimation->SetTrigger("Show");
    // The panel must be active before the text routine starts, because UpdateCharacterChat sends a
    // hidden panel back to this routine.
    if (engine::SceneObject* panel = goPanel.Get()) panel->SetActive(true);
    co_await WaitSeconds(kPanelShowWait);
    const engine::RoutineId update = StartRoutine(UpdateCharacterChat(std::move(chat), form));
    co_await Finished(update);
}

Routine Tutorial_Lobby::UpdateCharacterChat(std::string chat, int form) {
    // Lets a script ask for an update even when it resumes in the middle of a lesson with the
    // panel still hidden: the text then goes through the full show.
    if (!PanelShown()) {
        const engine::RoutineId show = StartRoutine(ShowCharacterPanel(std::move(chat), form));
        co_await Finished(show);
        co_return;
    }
    // Two typing routines would write to the same label in turn, so the older one is stopped
    // first.
    if (typing_ != 0) StopRoutine(typing_);
    typing_ = StartRoutine(TypeOut(std::move(chat)));
    // Waits for the typing time, not for the routine.
    co_await WaitSeconds(kTypingSeconds);
}

Routine Tutorial_Lobby::TypeOut(std::string chat) {
    const std::size_t length = RichText::VisibleLength(chat);
    // The first pass always waits a frame, so the clearing of typing_ at the end comes after the
    // caller has stored the new id.
    for (float elapsed = 0; elapsed < kTypingSeconds; elapsed += engine::Time::DeltaTime()) {
        // The share of the text follows the share of the time: 40 visible characters after 0.25 of
        // 0.5 seconds show 20.
        const auto shown = static_cast<std::size_t>(static_cast<float>(length) * elapsed / kTypingSeconds);
        if (engine::Label* text = txtChat.Get()) text->text = RichText::TypedPrefix(chat, shown);
        co_await engine::WaitFrames(1);
    }
    // The last pass usually stops short of the end, at 0.49 seconds with 39 of 40 characters, so
    // the full text is set once more.
    if (engine::Label* text = txtChat.Get()) text->text = chat;
    typing_ = 0;
}

// Takes about 0.45 seconds in all: 0.2 before the fade and 0.25 for it. The waits also run when
// the panel was already hidden, so code that follows never runs in the same call.
Routine Tutorial_Lobby::HideCharacterPanel() {
    if (PanelShown()) {
        if (engine::Animator* panelAnimation = animator.Get()) panelAnimation->SetTrigger("Hide");
        if (engine::SceneObject* panel = goPanel.Get()) panel->SetActive(false);
    }
    co_await WaitSeconds(kHideWait);
    if (engine::CanvasGroup* mask = cgMask.Get()) {
        engine::Tweens::Get().Kill(*mask);
        engine::Tweens::Get().Fade(*mask, 0.0f, kMaskFadeSeconds);
    }
    co_await WaitSeconds(kMaskGoneWait);
    // A panel brought up again meanwhile keeps its mask.
    if (!PanelShown()) SetMaskShown(false);
}

// For callers that go on at once. The hide continues beside the next step.
void Tutorial_Lobby::StartHide() { StartRoutine(HideCharacterPanel()); }

// Runs the continuation once the first routine has ended. Both belong to this component, so
// leaving the level in between drops the continuation too.
Routine Tutorial_Lobby::After(Routine first, std::function<void()> then) {
    const engine::RoutineId running = StartRoutine(std::move(first));
    co_await Finished(running);
    if (then) then();
}

void Tutorial_Lobby::Talk(int messageLevel, int step, int form, Panel panel, std::function<void()> then,
                          std::vector<Utility::FormatArg> args) {
    // The text is looked up now, before the routine's first wait; the panel choice only decides
    // how it appears.
    StartRoutine(TalkRoutine(GetTutorialMessage(messageLevel, step, std::move(args)), form, panel, std::move(then)));
}

Routine Tutorial_Lobby::TalkRoutine(std::string text, int form, Panel panel, std::function<void()> then) {
    const engine::RoutineId talking = StartRoutine(panel == Panel::Show ? ShowCharacterPanel(std::move(text), form)
                                                                        : UpdateCharacterChat(std::move(text), form));
    // The tap is armed only after the typing time, about 1 second for a panel that has to come up
    // and 0.5 for an update. Until then the mask swallows taps without moving the lesson on.
    co_await Finished(talking);
    HandleTouch(std::move(then));
}

// --- Buttons and cursors -------------------------------------------------------------------------

AnimatedButton* Tutorial_Lobby::PlayButton() const {
    // Looked up anew on each call and null when the page or its button is absent; SetAction and
    // the cursor code accept that.
    const Tab_Home* home = tabHome.Get();
    return home != nullptr ? home->btTutorialPlay.Get() : nullptr;
}

AnimatedButton* Tutorial_Lobby::AchievementsButton() const {
    const Tab_Home* home = tabHome.Get();
    return home != nullptr ? home->btAchievements.Get() : nullptr;
}

engine::SceneObject* Tutorial_Lobby::HomeDeck() const {
    const Tab_Home* home = tabHome.Get();
    if (home == nullptr) return nullptr;
    // The deck is the row that holds the home page's deck cells.
    for (const auto& cell : home->deckCells) {
        // The first live cell is enough, as its parent is the row. Without one the deck can't be
        // found and callers leave it as it is.
        if (const Cell_Card* card = cell.Get()) return card->Owner().Parent();
    }
    return nullptr;
}

// The scripts pass an empty lambda to keep a button from doing anything until its step comes.
void Tutorial_Lobby::SetAction(AnimatedButton* button, std::function<void()> action) {
    if (button != nullptr) button->SetListener(std::move(action), true);
}

UICursor* Tutorial_Lobby::ShowCursor(engine::SceneObject& target, bool flipX) {
    UICursor* shape = cursor.Get();
    if (shape == nullptr) return nullptr;
    UICursor& shown = shape->Show(target, nullptr, flipX);
    // Recorded so that RemoveCursors can find the copy later, when a level is left or the tutorial
    // is skipped.
    cursors_.emplace_back(&shown);
    return &shown;
}

// Uses the common cursor but swaps its usual ripple for the one meant for the play button.
void Tutorial_Lobby::ShowPlayCursor() {
    AnimatedButton* play = PlayButton();
    if (play == nullptr) return;
    UICursor* shown = ShowCursor(play->Owner(), false);
    if (shown == nullptr) return;
    if (engine::ParticleSystem* ripple = shown->rippleEffect.Get()) ripple->Owner().SetActive(false);
    if (engine::SceneObject* ripple = shown->rippleEffectForPlayBtn.Get()) ripple->SetActive(true);
}

void Tutorial_Lobby::HoldPagerOn(int page) {
    TabView* pager = tabBar.Get();
    if (pager == nullptr) return;
    // Already on the page, so no change event would come; the pager is locked right away.
    if (pager->selected() == page) {
        pager->SetLocked(true);
        return;
    }
    const std::size_t at = static_cast<std::size_t>(page);
    // The page number is also the index of its tab button. Without such a button no cursor shows,
    // but reaching the page still locks the pager.
    engine::Button* tabButton = at < pager->buttons.size() ? pager->buttons[at].Get() : nullptr;
    const engine::Handle<UICursor> pointer(tabButton ? ShowCursor(tabButton->Owner(), false) : nullptr);
    const engine::Handle<TabView> held(pager);
    pager->onChanged.Connect(
        [held, pointer, page] {
            TabView* changed = held.Get();
            // Changes to other pages are ignored, so the cursor stays until the player reaches the
            // right one.
            if (changed == nullptr || changed->selected() != page) return;
            changed->SetLocked(true);
            if (UICursor* shown = pointer.Get()) shown->Hide();
        },
        engine::Handle<engine::Object>(this));
}

// --- Play actions ------------------------------------------------------------------------------------

bool Tutorial_Lobby::ClickGuard() {
    const std::int64_t now = clock_ ? clock_() : MonotonicSeconds();
    // The value -1 means no click yet. A refused click does not move the stored time, so tapping
    // on does not lengthen the wait. Both play actions share this guard.
    if (clickedAt_ != -1 && now < clickedAt_ + kClickGuardSeconds) return false;
    clickedAt_ = now;
    return true;
}

void Tutorial_Lobby::OnPlayPVP() {
    if (!ClickGuard()) return;
    JoinTutorialRoom(kPvpTutorialMode);
}

void Tutorial_Lobby::OnPlayCoop(std::function<void()> endAction) {
    if (!ClickGuard()) return;
    // Buys the ticket first and joins from the reply. The mode the chooser passes is ignored, as
    // the lesson has only one.
    const auto buyTicket = [endAction = std::move(endAction)](int) {
        BuyCashItem buy;
        buy.itemID = kCoopTicketID;
        buy.productID = std::to_string(WorldClient::Get().serverTime());
        WorldClient::Get().SendPacket(
            Packet::Type::BuyCashItem, buy,
            [endAction](const Client::PacketPtr& reply) {
                const std::optional<BuyCashItem::Result> result = Body<BuyCashItem::Result>(reply, "Tutorial_Lobby");
                // The scene reports every purchase result, a refusal included,
                // so the lesson only reads the status: one alert, not two.
                if (!result || !StatusCode::IsSuccess(result->status)) return;
                // Reached only after a successful purchase; a refusal leaves the stored step
                // alone, so the lesson can be tried again. The end action runs once the join has
                // been started, without waiting for the room.
                JoinTutorialRoom(kCoopTutorialMode);
                if (endAction) endAction();
            },
            true);
    };
    UIPopup* popup = GameManager::Get().ShowPopup("Popup_SelectMode");
    // The cast also gives null when no popup was shown, so both cases reach the fallback below.
    if (auto* chooser = dynamic_cast<TutorialModeChooser*>(popup)) {
        chooser->Initialize(buyTicket, {}, true);
        return;
    }
    // Without a chooser that takes the tutorial's form the lesson goes on as
    // if the co-operative mode had been chosen.
    engine::Log::Warning("Tutorial_Lobby: no tutorial mode chooser; the co-operative lesson goes on without it");
    if (popup != nullptr) popup->Hide();
    buyTicket(kCoopTutorialMode);
}

// --- End, held pushes and skip ---------------------------------------------------------------------------

void Tutorial_Lobby::OnTutorialEnd(std::function<void()> callback) {
    // Set whether the callback waits or runs at once: from here on EndingRoutine's reply no longer
    // shows the guide quest.
    isHoldShowGuide_ = true;
    // While a lesson is still due, the callback is queued for EndingRoutine. Without a signed-in
    // player IsFirstCoop is true, so it is queued then too.
    if (IsAvailable() || IsFirstCoop()) {
        tutorialEndCallbacks_.push_back(std::move(callback));
        return;
    }
    if (callback) callback();
}

void Tutorial_Lobby::StartEnding() { StartRoutine(EndingRoutine()); }

Routine Tutorial_Lobby::EndingRoutine() {
    // The panel is gone before the held actions run, since they may open something of their own.
    const engine::RoutineId hiding = StartRoutine(HideCharacterPanel());
    co_await Finished(hiding);
    // An action may hand in another: take the list first.
    const std::vector<std::function<void()>> held = std::exchange(tutorialEndCallbacks_, {});
    for (const auto& action : held) {
        if (action) action();
    }
    TrackScene track;
    track.name = engine::Scenes::Get().ActiveName();
    const engine::Handle<Tutorial_Lobby> self(this);
    WorldClient::Get().SendPacket(
        Packet::Type::TrackScene, track,
        [self](const Client::PacketPtr&) {
            // Tested when the reply arrives, not when the request is sent, so a held action that
            // calls OnTutorialEnd still keeps the quest back. The reply's content is not read.
            if (self && !self->isHoldShowGuide_) self->ShowGuideQuest();
        },
        false);
}

void Tutorial_Lobby::ShowGuideQuest() {
    // The level 5 script stores steps up to 6, so 7 is free to mark that the quest has been shown
    // and keep the effect from playing again.
    if (LoadTutorial(5) > 6) return;
    if (Tab_Home* home = tabHome.Get()) {
        if (engine::SceneObject* quests = home->objGuideQuests.Get()) {
            if (engine::SceneObject* effect = quests->Search("Hit_Effect 1")) {
                if (auto* particles = effect->GetComponent<engine::ParticleSystem>()) particles->Play();
            }
        }
    }
    SaveTutorial(5, 7);
}

void Tutorial_Lobby::SkipTutorial(std::function<void()> callback) {
    FindParts();
    // RunLevel reads this later to pass over the first talk of level 4.
    tutorialSkipped_ = true;
    Tab_Items::AllNewItemToOldItem();
    RemoveCursors();
    const engine::Handle<Tutorial_Lobby> self(this);
    WorldClient::Get().SendPacket(
        Packet::Type::TutorialSkip, TutorialSkip{},
        [self, callback = std::move(callback)](const Client::PacketPtr& reply) {
            const std::optional<TutorialSkip::Result> result = Body<TutorialSkip::Result>(reply, "Tutorial_Lobby");
            // The status is handled before the lobby is tested, so a refusal is reported even if
            // the lobby has gone in the meantime.
            if (!result || !CommonStatus(result->status, result->message) || !self) return;
            Tutorial_Lobby& tutorial = *self.Get();
            // Undoes what the lessons held back: the achievements button, the deck row and the
            // pager's locks.
            if (AnimatedButton* achievements = tutorial.AchievementsButton()) {
                achievements->Owner().SetActive(true);
                tutorial.SetAction(achievements, [] { GameManager::Get().ShowPopup("Popup_Achievements"); });
            }
            if (engine::SceneObject* deck = tutorial.HomeDeck()) deck->SetActive(true);
            if (TabView* pager = tutorial.tabBar.Get()) {
                pager->SetLockMode(kLockNone);
                pager->SetLocked(false);
            }
            if (callback) callback();
            // Comes last, so that a lesson which now applies sets its own locks over the ones just
            // released.
            tutorial.Initialize();
        },
        true);
}

// --- The level scripts -------------------------------------------------------------------------------------

void Tutorial_Lobby::Introduction(int step) {
    constexpr int level = 1;
    constexpr int messageLevel = 1;
    constexpr int form = 0;
    if (TabView* pager = tabBar.Get()) pager->SetLockMode(kLockHomeOnly);
    // The cards are given in step 4, so the deck row appears from step 5 on. Resuming at 5 shows
    // it as well.
    if (engine::SceneObject* deck = HomeDeck()) deck->SetActive(step > 4);
    if (AnimatedButton* achievements = AchievementsButton()) achievements->Owner().SetActive(false);
    SetAction(PlayButton(), [] {});
    const engine::Handle<Tutorial_Lobby> self(this);
    // Each step re-enters the whole script, so the set-up above is redone for it and a resumed
    // step finds the same lobby as one reached by playing.
    const auto rerun = [self](int next) {
        if (self) self->Introduction(next);
    };
    switch (step) {
        case 1: Talk(messageLevel, step, form, Panel::Show, Next(level, step + 1, rerun)); return;
        case 2:
        case 3: Talk(messageLevel, step, form, Panel::Update, Next(level, step + 1, rerun)); return;
        case 4:
            // No talk in this step: the panel goes away, then five cards, 1000 to 1004, are
            // revealed, and closing the reveal leads to step 5.
            StartRoutine(After(HideCharacterPanel(), [rerun] {
                std::vector<TItem> cards;
                for (int dataID = 1000; dataID <= 1004; ++dataID) {
                    TItem card;
                    card.dataID = dataID;
                    cards.push_back(std::move(card));
                }
                const auto onClose = [rerun] { rerun(5); };
                if (auto* reveal = GameManager::Get().ShowPopup<Popup_GotItems>()) {
                    reveal->Initialize(DEFAULT_BOX_ID, std::move(cards), "", onClose);
                } else {
                    Popup_GotItems::Show(DEFAULT_BOX_ID, std::move(cards), "", onClose);
                }
                // Stored as soon as the reveal is open, so quitting before it is closed does not
                // show the cards a second time.
                SaveTutorial(level, 5);
            }));
            return;
        case 5:
            Talk(messageLevel, step, form, Panel::Show, [self, rerun] {
                if (!self) return;
                self->StartHide();
                SaveTutorial(level, 6);
                rerun(6);
            });
            return;
        case 6:
            ShowPlayCursor();
            SetAction(PlayButton(), [self] {
                if (!self) return;
                // The first press records step 7 and then replaces itself with a plain play
                // action, so later presses don't store or log it again.
                SaveTutorial(level, 7);
                self->OnPlayPVP();
                self->SetAction(self->PlayButton(), [self] {
                    if (self) self->OnPlayPVP();
                });
            });
            return;
        // Resumed here when the first press was made but the level has not changed: only the
        // cursor and the play action are needed.
        case 7:
            ShowPlayCursor();
            SetAction(PlayButton(), [self] {
                if (self) self->OnPlayPVP();
            });
            return;
        default: return;
    }
}

void Tutorial_Lobby::GuideForAchievementsAndUpgrade(int step) {
    constexpr int level = 3;
    constexpr int messageLevel = 2;
    constexpr int form = 0;
    if (TabView* pager = tabBar.Get()) {
        // Up to step 4 the player is kept on the home page; from step 5 the cards page opens too.
        // HoldPagerOn then locks the pager again where a step needs it.
        pager->SetLocked(step < 5);
        pager->SetLockMode(step < 5 ? kLockHomeOnly : kLockItemsAndHome);
    }
    if (AnimatedButton* achievements = AchievementsButton()) {
        achievements->Owner().SetActive(step > 3);
        SetAction(achievements, [] {});
    }
    SetAction(PlayButton(), [] {});
    const engine::Handle<Tutorial_Lobby> self(this);
    const auto rerun = [self](int next) {
        if (self) self->GuideForAchievementsAndUpgrade(next);
    };
    // Wraps a play action whose extra work happens on the first press only; after it, the button
    // just plays.
    const auto playThen = [self](std::function<void()> first) {
        return [self, first = std::move(first)] {
            if (!self) return;
            if (first) first();
            self->OnPlayPVP();
            self->SetAction(self->PlayButton(), [self] {
                if (self) self->OnPlayPVP();
            });
        };
    };
    switch (step) {
        case 1: Talk(messageLevel, step, form, Panel::Show, Next(level, step + 1, rerun)); return;
        case 2:
        case 3: Talk(messageLevel, step, form, Panel::Update, Next(level, step + 1, rerun)); return;
        case 4: {
            const MyPlayer* player = MyPlayer::Get();
            const TAchievement* guide = player ? player->GetAchievement(kAchievementGuideID) : nullptr;
            // A missing player or achievement is treated like a reward already collected.
            if (guide == nullptr || guide->state > kRewardOpenMaxState) {
                // Nothing to collect: on to the cards page, without the panel of step 3.
                StartHide();
                SaveTutorial(level, 5);
                GuideForAchievementsAndUpgrade(5);
                return;
            }
            StartRoutine(After(HideCharacterPanel(), [self, rerun] {
                if (!self) return;
                AnimatedButton* achievements = self->AchievementsButton();
                if (achievements == nullptr) return;
                const engine::Handle<UICursor> pointer(self->ShowCursor(achievements->Owner(), true));
                self->SetAction(achievements, [pointer, rerun] {
                    if (UICursor* shown = pointer.Get()) shown->Hide();
                    // The guide takes two callbacks: this one stores the progress, the next one
                    // moves the lesson on. The fallback below calls them in that order.
                    const auto onComplete = [] { SaveTutorial(level, 5); };
                    const auto onUIComplete = [rerun] { rerun(5); };
                    UIPopup* popup = GameManager::Get().ShowPopup("Popup_Achievements");
                    if (auto* guided = dynamic_cast<TutorialGuide*>(popup)) {
                        guided->ShowGuide(onComplete, onUIComplete);
                        return;
                    }
                    // Without the achievements' guide there is nothing to wait for.
                    engine::Log::Warning("Tutorial_Lobby: no achievements guide; the lesson goes on without it");
                    onComplete();
                    onUIComplete();
                });
            }));
            return;
        }
        case 5: {
            // The set-up above has just unlocked the pager, so the player can move to the cards
            // page and is then held there.
            HoldPagerOn(kPageItems);
            if (Tab_Items* items = tabItems.Get()) {
                items->ShowGuide([] { SaveTutorial(level, 6); }, [rerun] { rerun(6); });
            }
            return;
        }
        case 6:
            Talk(messageLevel, step, form, Panel::Show, [self, rerun] {
                if (!self) return;
                self->StartHide();
                SaveTutorial(level, 7);
                rerun(7);
                if (Tab_Items* items = self->tabItems.Get()) items->Refresh();
            });
            return;
        case 7:
            // Step 7 unlocks the pager through the set-up above, so the player can leave the cards
            // page; arriving home locks it again.
            HoldPagerOn(kPageHome);
            ShowPlayCursor();
            SetAction(PlayButton(), playThen([] { SaveTutorial(level, 8); }));
            return;
        default:
            // Steps below 1 do nothing. From 8 on, the match has been asked for once, so only
            // playing remains and the pager is locked on top of the set-up's release.
            if (step < 8) return;
            ShowPlayCursor();
            SetAction(PlayButton(), [self] {
                if (self) self->OnPlayPVP();
            });
            if (TabView* pager = tabBar.Get()) pager->SetLocked(true);
            return;
    }
}

void Tutorial_Lobby::End(int step, std::string nickname) {
    constexpr int level = 4;
    constexpr int messageLevel = 4;
    constexpr int form = 0;
    if (TabView* pager = tabBar.Get()) {
        pager->SetLocked(false);
        pager->SetLockMode(kLockNone);
    }
    const engine::Handle<Tutorial_Lobby> self(this);
    // Carries the nickname from step to step, so the talks after the dialog can put it into their
    // text.
    const auto rerun = [self, nickname](int next) {
        if (self) self->End(next, nickname);
    };
    std::vector<Utility::FormatArg> args{Utility::FormatArg(nickname)};
    switch (step) {
        case 1: Talk(messageLevel, step, form, Panel::Show, Next(level, step + 1, rerun), args); return;
        case 2: Talk(messageLevel, step, form, Panel::Update, Next(level, step + 1, rerun), args); return;
        case 3:
            StartRoutine(After(HideCharacterPanel(), [self] {
                const auto named = [self](const std::string& name) {
                    // Stored before the handle is tested, so the progress is kept even if the
                    // lobby has gone while the dialog was open.
                    SaveTutorial(level, 4);
                    if (self) self->End(4, name);
                };
                if (auto* dialog = GameManager::Get().ShowPopup<Popup_CreateAccount>()) {
                    dialog->Initialize(named);
                    return;
                }
                // Without the dialog the player keeps the name they have.
                engine::Log::Warning("Tutorial_Lobby: no nickname dialog; the lesson goes on with the current name");
                const TPlayerPublic* player = PlayerPublic();
                named(player != nullptr ? player->name : std::string());
            }));
            return;
        case 4: Talk(messageLevel, step, form, Panel::Show, Next(level, step + 1, rerun), args); return;
        case 5:
            Talk(
                messageLevel, step, form, Panel::Update,
                [self] {
                    if (!self) return;
                    self->StartHide();
                    // The promotion is filled in here with fixed values and not read from a reply;
                    // its 100 points are one more than the 99 that start this level.
                    ShowRankTierChanged promotion;
                    promotion.oldTierID = 20000;
                    promotion.newTierID = 20001;
                    promotion.rankEXP = 100;
                    const auto onConfirmed = [self] {
                        SaveTutorial(level, 6);
                        // Goes straight into the co-operative script without Initialize. Level 5
                        // needs no entry for this, as an absent one already reads as step 1.
                        if (self) self->Coop(1);
                    };
                    if (auto* popup = GameManager::Get().ShowPopup<Popup_RankTierChanged>()) {
                        popup->Initialize(promotion, onConfirmed);
                    } else {
                        onConfirmed();
                    }
                },
                args);
            return;
        default: return;
    }
}

void Tutorial_Lobby::Coop(int step) {
    constexpr int level = 5;
    constexpr int messageLevel = 5;
    constexpr int form = 1;
    // The play button stays idle until the third talk has been tapped away.
    SetAction(PlayButton(), [] {});
    const engine::Handle<Tutorial_Lobby> self(this);
    const auto rerun = [self](int next) {
        if (self) self->Coop(next);
    };
    switch (step) {
        case 1:
        case 4: Talk(messageLevel, step, form, Panel::Show, Next(level, step + 1, rerun)); return;
        case 2: Talk(messageLevel, step, form, Panel::Update, Next(level, step + 1, rerun)); return;
        case 3:
            Talk(messageLevel, step, form, Panel::Update, [self] {
                if (!self) return;
                self->StartHide();
                self->ShowPlayCursor();
                self->SetAction(self->PlayButton(), [self] {
                    // Step 4 is stored only after the ticket has been bought, so a cancelled
                    // choice or a refused purchase resumes at step 3.
                    if (self) self->OnPlayCoop([] { SaveTutorial(level, 4); });
                });
            });
            return;
        case 5:
            Talk(messageLevel, step, form, Panel::Update, [self, rerun] {
                if (!self) return;
                self->StartHide();
                GetAchievementReward request;
                request.id = kFirstCoopAchievementID;
                WorldClient::Get().SendPacket(
                    Packet::Type::GetAchievementReward, request,
                    [self, rerun](const Client::PacketPtr& reply) {
                        // Not const, because the items are moved out of it into the popup below.
                        std::optional<GetAchievementReward::Result> result =
                            Body<GetAchievementReward::Result>(reply, "Tutorial_Lobby");
                        if (!result || !self) return;
                        if (!CommonStatus(result->status, result->message)) {
                            // A refusal with the achievement already marked as collected means
                            // nothing is left to fetch, so the lesson ends. Otherwise it starts
                            // over from the first talk.
                            if (!IsFirstCoop()) {
                                self->StartEnding();
                                return;
                            }
                            rerun(1);
                            SaveTutorial(level, 1);
                            return;
                        }
                        const auto onShown = [rerun] {
                            rerun(6);
                            SaveTutorial(level, 6);
                        };
                        // A reward with nothing in it has nothing to show,
                        // and the lesson still has its last talk and the end.
                        if (result->addItems.empty()) {
                            onShown();
                            return;
                        }
                        // Only this call gets the continuation. The popup below receives none, or
                        // the last talk could start twice.
                        Tab_Items::ShowNewItem(onShown);
                        Popup_GotItems::Show(DEFAULT_BOX_ID, std::move(result->addItems), "", nullptr);
                    },
                    true);
            });
            return;
        case 6:
            Talk(messageLevel, step, form, Panel::Show, [self] {
                // No separate hide is needed here, since EndingRoutine begins with one.
                if (self) self->StartEnding();
            });
            return;
        default: return;
    }
}
