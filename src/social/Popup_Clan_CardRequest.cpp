/*
 * Lists the cards a player may request from the clan and sends the chosen one. OnStart takes the
 * list once from the resource definitions and sizes the table by it; FillRow maps each row and
 * column back to an index in that list, and a slot's button leads to Request. The reply handler
 * uses nothing of the picker, which is already hidden by then.
 */
#include "social/Popup_Clan_CardRequest.h"

#include <string>

#include "social/ClanHost.h"
#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "data/Tag.h"
#include "engine/Fields.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "state/StateHost.h"
#include "ui/AnimatedButton.h"
#include "ui/Cell_Card.h"

void Popup_Clan_CardRequest::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("table", table);
}

// The pointers refer to the resource manager's own items, so they hold only while those items stay
// in place.
std::vector<const ResourceItem*> Popup_Clan_CardRequest::Candidates() {
    std::vector<const ResourceItem*> cards;
    for (const ResourceItem& item : ResourceManager::Get().items) {
        if (item.type == ResourceItem::Type::CARD && item.visible && item.grade <= kMaxGrade &&
            !item.ContainsTag(Tag::BETA)) {
            cards.push_back(&item);
        }
    }
    return cards;
}

void Popup_Clan_CardRequest::OnStart() {
    UIPopup::OnStart();
    candidates_ = Candidates();
    const int count = static_cast<int>(candidates_.size());
    // Rounds up so that a part-filled last row counts: 12 cards give 2 + 1 = 3 rows, 10 give 2 and
    // none give 0.
    const int rows = count / kPerRow + (count % kPerRow != 0 ? 1 : 0);
    const engine::Handle<Popup_Clan_CardRequest> self(this);
    if (UITableView* list = table.Get()) {
        list->Initialize(rows, [self](int row, engine::SceneObject& cell) {
            if (self) self->FillRow(row, cell);
        }, {});
    }
}

void Popup_Clan_CardRequest::FillRow(int row, engine::SceneObject& cell) {
    for (int column = 0; column < kPerRow; ++column) {
        engine::SceneObject* slot = Utility::Get(cell, std::to_string(column));
        if (!slot) continue;
        const std::size_t at = static_cast<std::size_t>(row * kPerRow + column);
        // With 12 cards, row 2 covers indexes 10 to 14: the first two slots are filled and the
        // other three hidden.
        if (at >= candidates_.size()) {
            slot->SetActive(false);
            continue;
        }
        // Needed because the same slot may have been hidden by the branch above in an earlier
        // fill.
        slot->SetActive(true);
        const std::int32_t dataID = candidates_[at]->id;
        if (auto* card = Utility::Get<Cell_Card>(*slot, "Cell_Card")) {
            card->showTooltip = false;
            TItem item;
            item.dataID = dataID;
            card->Refresh(&item, CardCellOptions{});
            // A card offered is not owned: it has no level to show. Its own
            // button would take the tap from the slot's.
            if (engine::SceneObject* level = card->Owner().FindChild("Level")) level->SetActive(false);
            if (card->bt) card->bt->SetEnabled(false);
        }
        if (auto* button = slot->GetComponent<AnimatedButton>()) {
            const engine::Handle<Popup_Clan_CardRequest> self(this);
            // The click captures the card's id rather than its row, so it does not depend on the
            // slot's position or on candidates_.
            Utility::SetOnClick(*button, [self, dataID] {
                if (self) self->Request(dataID);
            });
        }
    }
}

void Popup_Clan_CardRequest::Request(std::int32_t dataID) {
    ClanHost::Click();
    Hide();
    ClanRequestCard request;
    request.dataID = dataID;
    WorldClient::Get().SendPacket(
        Packet::Type::ClanRequestCard, request,
        [](const Client::PacketPtr& reply) {
            // Without a reply nothing is reported here and the clan is not fetched again.
            if (!reply) return;
            const auto result = Body<ClanRequestCard::Result>(*reply, "Popup_Clan_CardRequest");
            if (result && ClanHost::Reported(result->status, result->message)) {
                StateHost::Dispatch(GameEventType::UPDATE_MY_CLAN);
            }
        },
        true);
}
