/*
 * Shows the finished match's two frozen player records as deck panels and per-card statistics.
 * Initialize takes both records from the hub's room, refreshes the panels and leaves the rows to
 * FillRows, which runs after a frame because FillSide reads each row's card from its Cell_Card.
 * FillSide then looks up the statistics of that card in the side's record and moves the side's
 * marker to the row with the most damage.
 */
#include "popups/Popup_GameResult_Statistics.h"

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "app/core/UtilityFormat.h"
#include "app/core/UtilityRoutines.h"
#include "engine/Fields.h"
#include "engine/widgets/Layout.h"
#include "popups/MatchResultHooks.h"
#include "popups/Panel_Deck.h"
#include "popups/ResultParts.h"
#include "state/FriendManager.h"
#include "state/MyPlayer.h"
#include "state/Room.h"
#include "ui/Cell_Card.h"

void Popup_GameResult_Statistics::Initialize() {
    const Room* room = GameManager::Get().room();
    // Both sides are kept as shared pointers, so the records outlive the room if it goes before
    // the delayed fill or a tap on the friend button.
    mySide_ = room ? room->myTroomPlayerFreezed : nullptr;
    _otherTRoomPlayer = room ? room->otherTroomPlayerFreezed : nullptr;

    const std::int64_t id = _otherTRoomPlayer ? _otherTRoomPlayer->id : 0;
    const MyPlayer* me = MyPlayer::Get();
    const FriendManager& friends = FriendManager::Get();
    // The button is offered for a real opponent only: a positive id that is not the player's own,
    // neither followed nor a friend yet.
    const bool offered = _otherTRoomPlayer && id > 0 && (me == nullptr || id != me->id()) && !friends.IsFollowing(id) &&
                         !friends.IsFriend(id);
    if (goAddFriend) goAddFriend->SetActive(offered && !MatchResultHooks::InMatchTutorialAvailable());

    if (Panel_Deck* deck = opponentDeck.Get()) deck->Refresh(_otherTRoomPlayer.get(), true, false);
    if (Panel_Deck* deck = myDeck.Get()) deck->Refresh(mySide_.get(), true, false);
    Utility::RunAfterFrame(this, [this] { FillRows(); }, 1);
}

void Popup_GameResult_Statistics::FillRows() {
    // The markers go where the rows' cards are: the rows are laid out first.
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(Owner());
    FillSide(goOpStats, goOpBest.Get(), _otherTRoomPlayer.get());
    FillSide(goMyStats, goMyBest.Get(), mySide_.get());
    if (engine::Label* heroDamage = myHeroDamage.Get()) heroDamage->Owner().SetActive(false);
}

// A row without a cell, a card or statistics gets the defaults 0, 1 and 0 and cannot take the
// marker.
void Popup_GameResult_Statistics::FillSide(const std::vector<engine::Handle<engine::SceneObject>>& rows,
                                           engine::SceneObject* marker, const TPlayer* side) {
    int best = 0;
    for (const engine::Handle<engine::SceneObject>& row : rows) {
        if (!row) continue;
        auto* cell = Utility::Get<Cell_Card>(*row, "Cell_Card");
        const TItem* card = cell ? cell->titem() : nullptr;
        const TPlayerGameStat* stat = card ? result_parts::FindStat(side, card->dataID) : nullptr;
        if (stat == nullptr) {
            Utility::SetChildText(*row, "Count", "0");
            Utility::SetChildText(*row, "Level", "1");
            Utility::SetChildText(*row, "Damage", "0");
            continue;
        }
        Utility::SetChildText(*row, "Count", Utility::ToMoneyNum(stat->spawnCnt));
        Utility::SetChildText(*row, "Level", Utility::ToMoneyNum(stat->maxLevel));
        Utility::SetChildText(*row, "Damage", Utility::ToMoneyNum(stat->totalDamage));
        // Strictly greater, so the first of equal rows keeps the marker and a row with 0 damage
        // never gets it: for 300, 500, 500 the marker moves to the first row, then to the second,
        // and stays there.
        if (stat->totalDamage <= best) continue;
        best = stat->totalDamage;
        // The cell cannot be null here, because statistics are found only through its card.
        if (marker) marker->Transform().SetPosition(cell->Owner().Transform().Position());
    }
}

void Popup_GameResult_Statistics::OnAddFriend() {
    PlayClick();
    if (_otherTRoomPlayer) FriendManager::Get().AddFriend(_otherTRoomPlayer->id, nullptr, nullptr, false);
}

bool Popup_GameResult_Statistics::InvokeAction(std::string_view action) {
    if (action == "OnAddFriend") {
        OnAddFriend();
        return true;
    }
    return UIPopup::InvokeAction(action);
}

void Popup_GameResult_Statistics::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("opponentDeck", opponentDeck);
    fields.Field("myDeck", myDeck);
    fields.Field("goOpBest", goOpBest);
    fields.Field("goMyBest", goMyBest);
    fields.Field("goOpStats", goOpStats);
    fields.Field("goMyStats", goMyStats);
    fields.Field("goAddFriend", goAddFriend);
    fields.Field("myHeroDamage", myHeroDamage);
}
