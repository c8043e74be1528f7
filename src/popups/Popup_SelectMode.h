#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"
#include "engine/Tween.h"
#include "engine/widgets/Sprite.h"
#include "net/schema/WireMessages.h"
#include "ui/TutorialGuide.h"
#include "ui/UIPopup.h"

// The chooser of the match mode, through which every ordinary match is
// entered. It lists a cell per mode with the tickets that the co-operative
// and single-player modes cost and the player-versus-player win streak, sells
// a missing ticket for a watched rewarded video, signs in to the edge server
// and joins a room, opening the matchmaking wait. With a callback it only
// chooses: after the edge sign-in the mode goes to the callback and nothing
// is sent (mode 9 excepted, which always joins at once). The list is built on
// the first frame, so Initialize is called right after the popup is shown.
// A successful join (the scene's JoinRoom.Result handling) closes it.
// Main thread only.
class Popup_SelectMode : public UIPopup, public TutorialModeChooser {
public:
    using ModeCallback = std::function<void(int mode)>;

    static constexpr int TICKET_COOPERATIVE = 8001;
    static constexpr int TICKET_COOPERATIVE_PAID = 8002;
    static constexpr int TICKET_SINGLE = 8005;
    static constexpr int EVENT_ON_FIRE = 5002;
    static constexpr int kSingleDeckSize = 10;
    static constexpr int kOnFireGoal = 3;
    // The list's scroll past which the on-fire effects hide.
    static constexpr float kEffectsHideAbove = 520;

    // A mode cell: "Cell" (picture and button, with "Help" and "UICursor"),
    // "Name", "Panel_Tickets", "TicketIcon", "Tickets", "Panel_Explanation",
    // "Panel_OnFire".
    engine::Handle<engine::SceneObject> cellTemplate;
    std::vector<int> modeImageKeys;
    std::vector<engine::Sprite> modeImageValues;
    engine::Handle<engine::SceneObject> table;
    engine::Handle<engine::SceneObject> cellComingSoon;
    engine::Sprite ticketCoop;
    engine::Sprite ticketSingle;
    engine::Sprite spriteOnFire;

    // No modes: the game data's "JoinableModes". In tutorial use the game
    // data's list is taken whatever `modes` holds and only mode 2 reacts.
    void Initialize(ModeCallback callback, std::optional<std::vector<int>> modes, bool isTutorial);
    // The lobby tutorial's form: an empty list stands for the game data's.
    void Initialize(ModeCallback callback, std::vector<int> modes, bool isTutorial) override;

    // Signs in to the edge server, then hands the mode to the callback or
    // joins it and opens the matchmaking wait.
    void TryJoinRoom(int mode);
    // The room list button.
    void OnRooms();
    // Fills the streak panel of a cell; no item hides it.
    void CheckOnFire(TItem* onFire, engine::SceneObject& cell);

    // The modes listed, in order, once the list is built.
    const std::vector<int>& listedModes() const { return listed_; }
    // The cell of a listed mode, or null.
    engine::SceneObject* CellOf(int mode) const;
    // The cell's click, as its button runs it.
    void OnCell(int mode);

    // The break countdown's text for that many seconds left (0 below 0):
    // at most two units, hours and minutes, hours and seconds, minutes and
    // seconds, or seconds alone, each number directly before its unit.
    static std::string BreakDuration(int seconds);
    // Modes of "DevModes" are listed only in debug builds.
    static bool ListsDevModes();
    // The modes to list: `modes`, or the joinable ones when there are none or
    // in tutorial use, without the development modes unless `listsDevModes`.
    // A list the game data lacks (null) counts as empty.
    static std::vector<int> ListModes(const std::vector<std::int32_t>* joinable,
                                      const std::vector<std::int32_t>* devModes,
                                      const std::optional<std::vector<int>>& modes, bool isTutorial,
                                      bool listsDevModes);

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void BuildList();
    void FillCell(engine::SceneObject& cell, int mode);
    void FillTickets(engine::SceneObject& cell, int mode);
    void FillHelp(engine::SceneObject& cell, int mode);
    void FillIdle(engine::SceneObject& idle, const TItem& onFire);
    // A yes/no question, then the video, then the ticket's purchase; `then`
    // runs only after a successful purchase.
    void BuyTicketWithVideo(int itemID, std::function<void()> then);
    void OpenSinglePlayLobby();
    engine::Routine SecondUpdate(engine::Handle<engine::SceneObject> text, double untilAt);
    engine::Routine PaticleUpdate(std::vector<engine::Handle<engine::SceneObject>> paticle);

    ModeCallback _callback;
    std::optional<std::vector<int>> _modes;
    bool _isTutorial = false;
    std::vector<int> listed_;
    std::vector<engine::Handle<engine::SceneObject>> cells_;
    engine::Tween looping;
    engine::RoutineId countdown_ = 0;
    // The local copy of the streak item, which a passed break resets.
    std::optional<TItem> onFire_;
};
