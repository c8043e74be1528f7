/*
 * Checks how the single-play lobby edits a ten-card deck and what it sends when play is pressed.
 * Open signs in a player whose bag and saved deck are both cut from the front of cardIDs_, so a
 * test can name a card by its index. Tests then pick cards, click slots and read the deck back
 * through Slots. Play sends the deck to the world server, whose handler here accepts it, and the
 * room is then joined through the edge server.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "RoomsFixture.h"
#include "data/ResourceItem.h"
#include "popups/Popup_SinglePlayLobby.h"
#include "state/RoomMode.h"
#include "ui/UITableView.h"

namespace rooms_test {
namespace {

class SinglePlayLobbyTest : public RoomsTest {
protected:
    // Collects the ids of visible cards in resource order; the bags and expected decks below are
    // built from that order.
    SinglePlayLobbyTest() {
        for (const ResourceItem& item : ResourceManager::Get().items) {
            if (item.type == ResourceItem::Type::CARD && item.visible) cardIDs_.push_back(item.id);
        }
        world_.SetHandler([](const Packet& request) {
            std::vector<Packet> answer;
            if (request.type != Packet::Type::SetSingleDeck) return answer;
            Packet reply = scene_test::MakePacket(Packet::Type::SetSingleDeckResult, SetSingleDeck::Result{});
            // The reply carries the request's id so the client can pair it with the call that is
            // waiting.
            reply.id = request.id;
            answer.push_back(std::move(reply));
            return answer;
        });
    }

    // A player owning the first `owned` visible cards, with the first `saved`
    // of them as the saved single deck.
    Popup_SinglePlayLobby& Open(std::size_t owned, std::size_t saved) {
        EXPECT_GE(cardIDs_.size(), owned);
        std::vector<TItem> bag;
        // Card i gets item id 500 + i, so index 3 is item 503. The saved deck and Card use the
        // same formula, so all three name the same owned item.
        for (std::size_t i = 0; i < owned; ++i) bag.push_back(Item(cardIDs_[i], 1, 500 + static_cast<int>(i)));
        SignIn(std::move(bag));
        // The player exists only after SignIn, so the saved deck is filled in here, before the
        // lobby opens and reads it.
        TPlayer& player = GameManager::Get().myPlayer()->tplayer();
        player.private_ = std::make_unique<TPlayerPrivate>();
        for (std::size_t i = 0; i < saved; ++i) player.private_->singleCards.push_back(Item(cardIDs_[i], 1, 500 + static_cast<int>(i)));
        auto* lobby = GameManager::Get().ShowPopup<Popup_SinglePlayLobby>();
        EXPECT_NE(lobby, nullptr);
        Frame();
        Frame();
        return *lobby;
    }

    static std::vector<int> Slots(const Popup_SinglePlayLobby& lobby) {
        std::vector<int> slots;
        // An empty slot is reported as 0, which keeps positions intact and lets tests count the
        // gaps.
        for (const auto& card : lobby.cards()) slots.push_back(card ? card->dataID : 0);
        return slots;
    }

    TItem Card(std::size_t index) const { return Item(cardIDs_[index], 1, 500 + static_cast<int>(index)); }

    std::vector<int> cardIDs_;
};

TEST_F(SinglePlayLobbyTest, AShortSavedDeckLeavesSlotsEmptyAndPlayWaitsForThem) {
    Popup_SinglePlayLobby& lobby = Open(12, 7);
    const std::vector<int> slots = Slots(lobby);
    // Seven saved cards in ten slots leave 10 - 7 = 3 empty, and index 6 is the last one filled.
    EXPECT_EQ(std::count(slots.begin(), slots.end(), 0), 3);
    EXPECT_EQ(lobby.bonusCards[6].Get()->titem()->dataID, cardIDs_[6]);
    EXPECT_EQ(lobby.bonusCards[7].Get()->titem(), nullptr);

    // With gaps in the deck, play is refused and the lobby stays open.
    lobby.OnPlayGame();
    EXPECT_FALSE(lobby.IsHidden());
    // A slot clicked with nothing picked empties.
    lobby.OnSlot(0);
    EXPECT_EQ(Slots(lobby)[0], 0);
}

TEST_F(SinglePlayLobbyTest, PuttingACardAlreadyInTheDeckTradesTheTwoSlots) {
    Popup_SinglePlayLobby& lobby = Open(12, 10);
    // Pick only holds the card and shows the guide; the deck changes when a slot is clicked.
    lobby.Pick(Card(3));
    EXPECT_TRUE(lobby.panelGuide.Get()->ActiveSelf());
    lobby.OnSlot(0);
    EXPECT_FALSE(lobby.panelGuide.Get()->ActiveSelf());
    std::vector<int> slots = Slots(lobby);
    EXPECT_EQ(slots[0], cardIDs_[3]);
    EXPECT_EQ(slots[3], cardIDs_[0]);
    // Ten different ids show that the trade neither duplicated nor lost a card.
    EXPECT_EQ(std::set<int>(slots.begin(), slots.end()).size(), 10u);

    // A card from outside the deck replaces what the slot held.
    lobby.Pick(Card(11));
    lobby.OnSlot(9);
    EXPECT_EQ(Slots(lobby)[9], cardIDs_[11]);
    // Placing the card uses up the pick, so the next slot click would not place it again.
    EXPECT_FALSE(lobby.selectedCard().has_value());
}

TEST_F(SinglePlayLobbyTest, TheCollectionRowsShowFiveCardsAndDimThoseInTheDeck) {
    Popup_SinglePlayLobby& lobby = Open(11, 2);
    // Eleven cards in rows of five make 5 + 5 + 1, so three rows, the last with just its first
    // cell active.
    EXPECT_EQ(lobby.RowCount(), 3);
    const std::vector<engine::SceneObject*> rows = lobby.table.Get()->cells();
    ASSERT_EQ(rows.size(), 3u);
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(rows[2]->Search(std::to_string(j))->ActiveSelf(), j == 0) << j;
        auto* cell = rows[0]->Search(std::to_string(j))->GetComponent<Cell_Card>();
        // Cards 0 and 1 form the saved deck, so their cells cannot be pressed while the other
        // three in the row can.
        EXPECT_EQ(cell->bt.Get()->interactable, j >= 2) << j;
    }
}

TEST_F(SinglePlayLobbyTest, AutomaticSelectionFillsWhatTheCollectionAllows) {
    Popup_SinglePlayLobby& lobby = Open(8, 0);
    lobby.OnAutoSelect();
    const std::vector<int> slots = Slots(lobby);
    // Eight owned cards cannot fill ten slots. The gaps fall at the end, and the set below shows
    // that no card was used twice to fill them.
    EXPECT_EQ(std::count(slots.begin(), slots.end(), 0), 2);
    EXPECT_EQ(slots[8], 0);
    EXPECT_EQ(slots[9], 0);
    EXPECT_EQ(std::set<int>(slots.begin(), slots.begin() + 8).size(), 8u);
}

TEST_F(SinglePlayLobbyTest, PlayStoresTheDeckThenJoinsASingleRoom) {
    Popup_SinglePlayLobby& lobby = Open(12, 10);
    lobby.OnPlayGame();
    EXPECT_TRUE(lobby.IsHidden());
    const auto stored = world_.WaitForPackets(Packet::Type::SetSingleDeck, 1, 2s);
    ASSERT_EQ(stored.size(), 1u);
    std::vector<int> sent;
    for (const TItem& item : Body<SetSingleDeck>(stored[0]).items) sent.push_back(item.dataID);
    // The packet lists the cards in slot order, which here is the saved order.
    EXPECT_EQ(sent, std::vector<int>(cardIDs_.begin(), cardIDs_.begin() + 10));
    const auto joins = EdgeGot(Packet::Type::JoinRoom, 1);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(Body<JoinRoom>(joins[0]).mode, RoomMode::SINGLE);
    // Waits no time at all: the edge login must already have arrived once the join has, and there
    // must be exactly one.
    EXPECT_EQ(edge_.WaitForPackets(Packet::Type::LoginEdge, 1, 0s).size(), 1u);
}

}  // namespace
}  // namespace rooms_test
