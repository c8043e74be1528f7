#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Label.h"
#include "net/schema/WireMessages.h"
#include "ui/Cell_Card.h"
#include "ui/UIPopup.h"

class Panel_Deck;
class UITableView;

// The single-play lobby: the ten-card deck of the single-player mode is
// built here from the card collection, stored on the world server with
// SetSingleDeck when the player presses play, and the player then joins a
// mode-5 room. A card is picked in the collection and put into a slot; a
// data id occupies at most one slot, so putting a card that is already in
// the deck elsewhere trades the two slots. Closing it otherwise drops the
// changes. Main thread only.
class Popup_SinglePlayLobby : public UIPopup {
public:
    static constexpr int kDeckSize = 10;
    static constexpr int kRowCards = 5;

    engine::Handle<Panel_Deck> deck;
    std::vector<engine::Handle<Cell_Card>> bonusCards;
    engine::Handle<UITableView> table;
    engine::Handle<engine::SceneObject> panelGuide;
    engine::Handle<engine::Label> txtCriticalPercent;

    // Redraws the ten slot cells.
    void Refresh() override;
    void OnPlayGame();
    void OnAutoSelect();
    void OnReset();

    // Picks a collection card for the next slot click.
    void Pick(const TItem& card);
    // A slot's click: puts the picked card there, or empties it.
    void OnSlot(int slot);

    const std::array<std::optional<TItem>, kDeckSize>& cards() const { return _cards; }
    const std::optional<TItem>& selectedCard() const { return _selectedCard; }
    // The collection's rows: ceil(cards / 5).
    int RowCount() const;

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    bool InDeck(int dataID) const;
    void FillRow(int row, engine::SceneObject& cell);
    void ReloadTable();
    void SetGuide(bool shown);

    std::optional<TItem> _selectedCard;
    std::array<std::optional<TItem>, kDeckSize> _cards;
    // The visible cards of the bag by data id, copied when the popup opens.
    std::vector<TItem> collection_;
};
