#pragma once

#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Label.h"
#include "net/schema/WireMessages.h"
#include "ui/UIPopup.h"

class Panel_Deck;

// Both decks of the finished match, card by card: how often each was
// spawned, the highest level it reached and the damage it dealt, with the
// card of most damage marked on each side. Opened above the match result.
class Popup_GameResult_Statistics : public UIPopup {
public:
    engine::Handle<Panel_Deck> opponentDeck, myDeck;
    engine::Handle<engine::SceneObject> goOpBest, goMyBest;
    // Rows with a child "Cell_Card" and the texts "Count", "Level", "Damage".
    std::vector<engine::Handle<engine::SceneObject>> goOpStats, goMyStats;
    engine::Handle<engine::SceneObject> goAddFriend;
    engine::Handle<engine::Label> myHeroDamage;

    // Everything comes from the hub's room; the rows fill one frame later,
    // once the cells hold their cards.
    void Initialize();
    void OnAddFriend();

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

private:
    void FillRows();
    void FillSide(const std::vector<engine::Handle<engine::SceneObject>>& rows, engine::SceneObject* marker,
                  const TPlayer* side);

    std::shared_ptr<const TPlayer> _otherTRoomPlayer;
    std::shared_ptr<const TPlayer> mySide_;
};
