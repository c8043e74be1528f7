#pragma once

#include <memory>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "net/schema/WireMessages.h"
#include "state/RoomResultPopup.h"
#include "ui/UIPopup.h"

class Panel_Deck;

// The end of a match of every mode but single play: won or lost (player
// against player) or the waves completed, both decks with the card of most
// damage marked, the hero's copies growing in co-operative matches, the play
// time, the kills and the rewards; the opponent may be added as a friend.
// It reports "Game_End". The back key does not close it: the way out is the
// lobby button. Main thread only.
class Popup_GameResult : public UIPopup, public RoomResultPopup {
public:
    static constexpr float kGaugeDelaySeconds = 2.5f;
    static constexpr float kGaugeSeconds = 0.5f;
    static constexpr int kFailedFontSize = 150;
    // The screen fades in over this once it is first drawn.
    static constexpr float kAppearSeconds = 0.3f;

    engine::Handle<engine::CanvasGroup> canvasGroup;
    engine::Handle<engine::SceneObject> rewardCellTemplate;
    engine::Handle<engine::SceneObject> goOnFire;
    engine::Handle<engine::SceneObject> goWin, goLose;
    engine::Handle<engine::Label> txtWin, txtLose;
    engine::Handle<Panel_Deck> opponentDeck, myDeck, myDeck2;
    engine::Handle<engine::SceneObject> panel_heroExp;
    engine::Handle<engine::Image> imgCharacter;
    engine::Handle<engine::Label> txtPlayTime, txtUnitKill, txtBossKill;
    engine::Handle<engine::SceneObject> goAddFriend;
    engine::Handle<engine::Label> txtAddFriend;

    // `avataCount`: the copies of the hero card owned when the match began.
    void Initialize(Room& room, int avataCount) override;
    void OnAddFriend();
    void OnTown();
    void OnStatistics();
    void OnCancel() override;

    // "{0}m {1}s", or "{0}s" under a minute; a negative time reads 0s.
    static std::string PlayTimeText(long long elapsedSeconds);

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void ShowAddFriend(const Room& room);
    void ShowDecks(const Room& room);
    void ShowHeroGauge(const Room& room, int avataCount);
    void ShowOutcome(const Room& room);
    void ShowCharacter(const Room& room);
    void ShowRewards(const Room& room);
    void SetGauge(engine::SceneObject& gauge, float value, int max);

    std::shared_ptr<const TPlayer> _otherTRoomPlayer;
};
