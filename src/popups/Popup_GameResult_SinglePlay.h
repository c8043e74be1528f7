#pragma once

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Label.h"
#include "state/RoomResultPopup.h"
#include "ui/UIPopup.h"

class Panel_Deck;

// The end of a single-play match (modes 5 and 9): the waves completed, the
// player's two decks and the rewards. It reports "Game_End". The back key
// does not close it: the way out is the lobby button. Main thread only.
class Popup_GameResult_SinglePlay : public UIPopup, public RoomResultPopup {
public:
    // Left to the template's appearance animation.
    engine::Handle<engine::CanvasGroup> canvasGroup;
    engine::Handle<engine::SceneObject> rewardCellTemplate;
    engine::Handle<engine::Label> txtWave;
    engine::Handle<Panel_Deck> myDeck, myDeck2;

    void Initialize(Room& room);
    // The room's own entry; single play has no hero count to show.
    void Initialize(Room& room, int avatarCount) override;
    void OnTown();
    void OnCancel() override;

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
};
