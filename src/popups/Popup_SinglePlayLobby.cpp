/*
 * Edits a local copy of the single-player deck and sends it off when play is pressed. OnStart
 * copies the collection and the saved deck from the player; picks, slot clicks and the automatic
 * choice then change only these copies, and the slots and the table are redrawn from them. Playing
 * needs a full deck and runs as a chain: the world server stores the deck, the edge server login
 * follows, and the room is joined last, each step starting only when the one before succeeded.
 */
#include "popups/Popup_SinglePlayLobby.h"

#include <random>
#include <utility>

#include "app/GameManager.h"
#include "app/Scene_Base.h"
#include "app/UtilityWidgets.h"
#include "app/components/GlobalData.h"
#include "app/core/UtilityFormat.h"
#include "data/LocalizerUtility.h"
#include "engine/Fields.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Material.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "popups/Panel_Deck.h"
#include "state/MyPlayer.h"
#include "net/schema/RecordCopy.h"
#include "state/RoomMode.h"
#include "ui/PopupParts.h"
#include "ui/UITableView.h"

namespace {

// Slots stay interactable even when empty, because a click on an empty slot is how a picked card
// gets into it.
CardCellOptions SlotOptions() { return CardCellOptions{.interactable = true}; }

// The join goes out over the edge connection, so it waits for the login's success; a failed login
// sends nothing.
void SendSingleJoin() {
    Scene_Base* scene = GameManager::Get().scene();
    if (scene == nullptr) return;
    scene->LoginEdgeServer(
        [](bool success) {
            if (!success) return;
            JoinRoom join;
            join.mode = RoomMode::SINGLE;
            join.speedRatio = 1;
            EdgeClient::Get().SendPacket(Packet::Type::JoinRoom, join, {}, true);
        },
        true);
}

}  // namespace

void Popup_SinglePlayLobby::OnCreate() {
    UIPopup::OnCreate();
    for (const auto& cell : bonusCards) {
        if (cell) cell->showTooltip = false;
    }
}

void Popup_SinglePlayLobby::OnStart() {
    const MyPlayer* player = GameManager::Get().myPlayer();
    if (player != nullptr) {
        // Copies are taken before the table is set up below, since RowCount and FillRow read
        // collection_. Without a player the collection and the deck stay empty.
        for (const TItem* card : player->allCards()) collection_.push_back(CopyRecord(*card));
        if (const TPlayerPrivate* saved = player->tplayer().private_.get()) {
            // Bounded by both sizes: a shorter saved deck leaves the remaining slots empty, and
            // saved cards past the tenth are ignored.
            for (std::size_t i = 0; i < _cards.size() && i < saved->singleCards.size(); ++i) {
                _cards[i] = CopyRecord(saved->singleCards[i]);
            }
        }
    }
    UIPopup::OnStart();
    SetGuide(false);
    const float critical = player ? player->GetCriticalPercent() : 0;
    // The bonus is shown on top of the normal 100 percent: a value of 25 reads as 125, and without
    // a player the text says 100.
    PopupParts::SetText(txtCriticalPercent,
                        LocalizerUtility::L("CriticalDamage_F", Utility::SFormat("{0:n0}", critical + 100)));
    if (Panel_Deck* view = deck.Get()) view->Refresh(player ? &player->tplayer() : nullptr, true, false);
    for (std::size_t i = 0; i < bonusCards.size() && i < _cards.size(); ++i) {
        Cell_Card* cell = bonusCards[i].Get();
        if (cell == nullptr || !cell->bt) continue;
        // The click holds a handle and the slot number, so a click that arrives after the popup is
        // gone does nothing.
        cell->bt->onClick.AddListener([popup = engine::Handle<Popup_SinglePlayLobby>(this), slot = static_cast<int>(i)] {
            if (popup) popup->OnSlot(slot);
        });
    }
    if (UITableView* list = table.Get()) {
        list->Initialize(
            RowCount(),
            [popup = engine::Handle<Popup_SinglePlayLobby>(this)](int row, engine::SceneObject& cell) {
                if (popup) popup->FillRow(row, cell);
            },
            {});
    }
}

int Popup_SinglePlayLobby::RowCount() const {
    // Integer division rounded up: 11 cards give (11 + 4) / 5 = 3 rows, 10 give 2 and none give 0.
    return static_cast<int>((collection_.size() + kRowCards - 1) / kRowCards);
}

// Compares data ids, not item ids, so two cards with the same data id count as one.
bool Popup_SinglePlayLobby::InDeck(int dataID) const {
    for (const auto& card : _cards) {
        if (card && card->dataID == dataID) return true;
    }
    return false;
}

void Popup_SinglePlayLobby::FillRow(int row, engine::SceneObject& cell) {
    const GlobalData* global = GlobalData::Get();
    for (int j = 0; j < kRowCards; ++j) {
        engine::SceneObject* child = cell.Search(std::to_string(j));
        if (child == nullptr) continue;
        const std::size_t index = static_cast<std::size_t>(row * kRowCards + j);
        if (index >= collection_.size()) {
            child->SetActive(false);
            continue;
        }
        child->SetActive(true);
        const TItem& card = collection_[index];
        if (auto* view = child->GetComponent<Cell_Card>()) {
            view->showTooltip = false;
            // A card already in the deck is shown as not interactable, which is why each change of
            // the deck has to reload the table.
            view->Refresh(&card, CardCellOptions{.interactable = !InDeck(card.dataID)});
            if (engine::Image* icon = view->imgIcon.Get()) {
                // An id of 0 changes only the look here; whether the cell is interactable depends
                // on the deck alone.
                icon->material = card.id == 0 && global != nullptr ? engine::Material::Load(global->matGrayscale)
                                                                    : engine::Material{};
            }
        }
        if (auto* button = child->GetComponent<engine::Button>()) {
            // The index is checked and the card read at the time of the click, so no pointer into
            // collection_ is kept.
            Utility::SetOnClick(*button, [popup = engine::Handle<Popup_SinglePlayLobby>(this), index] {
                if (popup && index < popup->collection_.size()) popup->Pick(popup->collection_[index]);
            });
        }
    }
}

// Only remembers a copy of the card and shows the guide. The deck stays as it is until OnSlot
// runs, so the table needs no reload.
void Popup_SinglePlayLobby::Pick(const TItem& card) {
    PlayClick();
    SetGuide(true);
    _selectedCard = CopyRecord(card);
    Refresh();
}

void Popup_SinglePlayLobby::OnSlot(int slot) {
    if (slot < 0 || slot >= kDeckSize) return;
    PlayClick();
    auto& target = _cards[static_cast<std::size_t>(slot)];
    // The trade must come before the clicked slot is overwritten. With A in slot 0 and B in slot
    // 3, picking B and clicking slot 0 first puts A into slot 3, then B into slot 0. If slot 0 was
    // empty, slot 3 becomes empty and B has simply moved. Clicking the slot that already holds B
    // changes nothing.
    if (_selectedCard) {
        // The picked card's id already in the deck takes what the clicked slot holds.
        for (auto& held : _cards) {
            if (held && held->dataID == _selectedCard->dataID) {
                held = target ? std::optional<TItem>(CopyRecord(*target)) : std::nullopt;
                break;
            }
        }
        SetGuide(false);
        target = std::move(_selectedCard);
        // Moving out of an optional leaves it engaged, so without this reset the next slot click
        // would place a moved-from card.
        _selectedCard.reset();
    } else {
        target.reset();
    }
    ReloadTable();
    Refresh();
}

void Popup_SinglePlayLobby::Refresh() {
    UIPopup::Refresh();
    for (std::size_t i = 0; i < bonusCards.size() && i < _cards.size(); ++i) {
        if (Cell_Card* cell = bonusCards[i].Get()) cell->Refresh(_cards[i] ? &*_cards[i] : nullptr, SlotOptions());
    }
}

// Drops the pending pick and its guide; the cards in the slots stay.
void Popup_SinglePlayLobby::OnReset() {
    PlayClick();
    _selectedCard.reset();
    SetGuide(false);
    ReloadTable();
    Refresh();
}

// Replaces the whole deck with random cards of distinct data ids. A card picked earlier stays
// picked even if it is dealt to a slot here; the trade in OnSlot keeps its id unique.
void Popup_SinglePlayLobby::OnAutoSelect() {
    PlayClick();
    for (auto& card : _cards) card.reset();
    std::mt19937 random(std::random_device{}());
    for (auto& slot : _cards) {
        // Rebuilt for each slot because the card just dealt rules out its data id. With 12
        // distinct ids the first slot draws from 12 and the tenth from 3.
        std::vector<const TItem*> free;
        for (const TItem& card : collection_) {
            if (!InDeck(card.dataID)) free.push_back(&card);
        }
        // Has to precede the draw, as size() - 1 would wrap around on an empty list. With 7
        // distinct ids the last three slots stay empty and OnPlayGame will not start.
        if (free.empty()) break;
        const std::size_t chosen = std::uniform_int_distribution<std::size_t>(0, free.size() - 1)(random);
        slot = CopyRecord(*free[chosen]);
    }
    ReloadTable();
    Refresh();
}

void Popup_SinglePlayLobby::OnPlayGame() {
    PlayClick();
    SetSingleDeck request;
    for (const auto& card : _cards) {
        // One empty slot, or a card with data id 0, ends the attempt with the popup still open and
        // nothing sent.
        if (!card || card->dataID == 0) return;
        request.items.push_back(CopyRecord(*card));
    }
    Hide();
    WorldClient::Get().SendPacket(
        Packet::Type::SetSingleDeck, request,
        [](const Client::PacketPtr& reply) {
            if (!reply) return;
            const auto result = Utility::Get<SetSingleDeck::Result>(*reply);
            if (!result || !GameManager::Get().HandleCommonStatus(result->status, result->message)) return;
            SendSingleJoin();
        },
        true);
}

void Popup_SinglePlayLobby::ReloadTable() {
    if (UITableView* list = table.Get()) list->ReloadData();
}

// The guide goes with a pending pick: Pick shows it, and placing the card or OnReset hides it.
void Popup_SinglePlayLobby::SetGuide(bool shown) { PopupParts::SetShown(panelGuide, shown); }

bool Popup_SinglePlayLobby::InvokeAction(std::string_view action) {
    if (action == "OnPlayGame") {
        OnPlayGame();
    } else if (action == "OnAutoSelect") {
        OnAutoSelect();
    } else if (action == "OnReset") {
        OnReset();
    } else {
        // Names not handled here go to the base class, whose answer is passed on.
        return UIPopup::InvokeAction(action);
    }
    return true;
}

void Popup_SinglePlayLobby::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("deck", deck);
    fields.Field("bonusCards", bonusCards);
    fields.Field("table", table);
    fields.Field("panelGuide", panelGuide);
    fields.Field("txtCriticalPercent", txtCriticalPercent);
}
