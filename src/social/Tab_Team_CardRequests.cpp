/*
 * Shows the clan's card requests, the player's own in a panel and those of others in a table, with
 * buttons to ask for, send and take cards. The page keeps no clan data: Data reads the reply held
 * by the parent Tab_Teams, and Refresh redraws from it on player and clan updates. Refresh fills
 * others_ with pointers into that reply, which FillRow and the row buttons reach by index.
 * Accepted requests dispatch UPDATE_MY_CLAN, so that changes come back through the clan data and
 * are not made here.
 */
#include "social/Tab_Team_CardRequests.h"

#include <chrono>
#include <string>

#include "social/ClanHost.h"
#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "app/core/GameEvent.h"
#include "app/core/UtilityFormat.h"
#include "app/text/UtilityDuration.h"
#include "data/ItemIDs.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "data/ResourceItemExtensions.h"
#include "engine/Fields.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "net/schema/RecordCopy.h"
#include "popups/Popup_GotItems_Simple.h"
#include "social/Popup_Clan_CardRequest.h"
#include "social/Tab_Teams.h"
#include "state/MyPlayer.h"
#include "state/StateHost.h"
#include "ui/PopupParts.h"
#include "ui/RichText.h"

namespace {

using LocalizerUtility::L;
using PopupParts::SetShown;
using PopupParts::SetText;

// Unsigned seconds wrap instead of going negative, so the users below either compare before they
// subtract or widen to 64 bits.
std::uint32_t NowSeconds() {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// A null item or a missing picture clears and disables the image, so no earlier picture stays
// behind.
void SetSprite(engine::Image* image, const ResourceItem* item) {
    if (!image) return;
    const auto sprite = item ? item->sprite.Get() : nullptr;
    image->sprite = sprite ? *sprite : engine::Sprite{};
    image->SetEnabled(static_cast<bool>(sprite));
}

std::string NameOf(const TPlayer* player) {
    return player && player->public_ ? RichText::Escape(player->public_->name) : std::string();
}

// The reply reported; a success makes the clan page fetch the clan again.
Client::PacketCallback Reported(std::string_view reader, bool refetchAnyway = false,
                                std::function<void()> onSuccess = {}) {
    // The reader name is captured as a view, so its text must outlive the reply; the callers here
    // pass string literals.
    return [reader, refetchAnyway, onSuccess = std::move(onSuccess)](const Client::PacketPtr& reply) {
        // Without a reply nothing happens, not even the refetch asked for by refetchAnyway.
        if (!reply) return;
        const auto result = Body<ClanAcceptCard::Result>(*reply, reader);
        const bool ok = result && ClanHost::Reported(result->status, result->message);
        // The refetch is dispatched before onSuccess runs, so onSuccess must not depend on the old
        // clan data. A failed result with refetchAnyway set still dispatches, but skips onSuccess.
        if (ok || refetchAnyway) StateHost::Dispatch(GameEventType::UPDATE_MY_CLAN);
        if (ok && onSuccess) onSuccess();
    };
}

}  // namespace

void Tab_Team_CardRequests::DescribeFields(engine::Fields& fields) {
    EventBehaviour::DescribeFields(fields);
    fields.Field("parent", parent);
    fields.Field("panelExists", panelExists);
    fields.Field("panelNotExists", panelNotExists);
    fields.Field("txtRequestUntilAt", txtRequestUntilAt);
    fields.Field("imgMyIcon", imgMyIcon);
    fields.Field("txtMyName", txtMyName);
    fields.Field("txtMySender", txtMySender);
    fields.Field("txtMyState", txtMyState);
    fields.Field("btMyAllow", btMyAllow);
    fields.Field("btMyDeny", btMyDeny);
    fields.Field("btRequestCard", btRequestCard);
    fields.Field("txtSendCounter", txtSendCounter);
    fields.Field("table", table);
    fields.Field("panelEmpty", panelEmpty);
}

void Tab_Team_CardRequests::OnCreate() {
    EventBehaviour::OnCreate();
    const engine::Handle<Tab_Team_CardRequests> self(this);
    // The helper borrows self, but each click handler copies it, because the handlers outlive this
    // method. A button that isn't set is skipped.
    const auto bind = [&self](const engine::Handle<AnimatedButton>& button, void (Tab_Team_CardRequests::*handler)()) {
        if (AnimatedButton* b = button.Get()) Utility::SetOnClick(*b, [self, handler] {
            if (self) (self.Get()->*handler)();
        });
    };
    bind(btRequestCard, &Tab_Team_CardRequests::OnRequestCard);
    bind(btMyAllow, &Tab_Team_CardRequests::OnReceiveMyCard);
    bind(btMyDeny, &Tab_Team_CardRequests::OnDenyMyCard);
}

void Tab_Team_CardRequests::OnStart() {
    // A page placed inside the clan page finds it above itself.
    if (!parent) {
        // The climb stops at the nearest Tab_Teams; a parent that was already set is kept.
        for (engine::SceneObject* up = Owner().Parent(); up != nullptr && !parent; up = up->Parent()) {
            if (Tab_Teams* page = up->GetComponent<Tab_Teams>()) parent = engine::Handle<Tab_Teams>(page);
        }
    }
    EventBehaviour::OnStart();
}

void Tab_Team_CardRequests::HandleEvent(GameEvent& e) {
    EventBehaviour::HandleEvent(e);
    // Player updates matter as well as clan updates, because the cooldown and the owned card
    // counts come from MyPlayer.
    if (e.type == GameEventType::MY_PLAYER_UPDATED || e.type == GameEventType::MY_CLAN_UPDATED) Refresh();
}

// Null without a parent page, and also while that page has no data yet; callers have to test it.
const GetClan::Result* Tab_Team_CardRequests::Data() const { return parent ? parent->data.get() : nullptr; }

const TClanCardRequest* Tab_Team_CardRequests::Mine() const {
    const GetClan::Result* data = Data();
    const MyPlayer* me = MyPlayer::Get();
    if (!data || !me) return nullptr;
    for (const TClanCardRequest& request : data->cardRequests) {
        // The result points into the parent's data, so it is good only until that data is
        // replaced; it is looked up anew for each use.
        if (request.player && request.player->id == me->id()) return &request;
    }
    return nullptr;
}

void Tab_Team_CardRequests::Refresh() {
    EventBehaviour::Refresh();
    const GetClan::Result* data = Data();
    if (!data) return;
    const MyPlayer* me = MyPlayer::Get();
    const TClanCardRequest* mine = Mine();
    SetShown(panelNotExists, mine == nullptr);
    SetShown(panelExists, mine != nullptr);
    if (mine) {
        const ResourceItem* card = mine->item ? ResourceItem::Get(mine->item->dataID) : nullptr;
        SetSprite(imgMyIcon.Get(), card);
        const std::string name = card ? card->name.value_or("") : std::string();
        const int count = mine->item ? mine->item->count : 0;
        // A single card shows just its name, and three show as "name x3".
        SetText(txtMyName, count == 1 ? name : name + " x" + std::to_string(count));
        SetText(txtMySender, NameOf(mine->sender.get()));
        SetText(txtMyState, L("CardRequestState_" + std::to_string(mine->state)));
        SetShown(btMyAllow, mine->state == 1);
    }
    // Stays true when there is no MyPlayer or no cooldown item, so only a running cooldown blocks
    // a request.
    bool canRequest = true;
    if (const TItem* cooldown = me ? me->GetItemByItemID(ItemIDs::SYSTEM_CLAN_REQUEST_CARD) : nullptr) {
        if (TextTimeLeft* until = txtRequestUntilAt.Get()) until->SetTargetTimeAt(cooldown->untilAt);
        // Widened to signed 64 bits so that a past time gives a negative number: until 100 at time
        // 160 is -60, and the button is enabled. In unsigned 32 bits the difference would wrap to
        // a huge value and keep it disabled.
        canRequest = static_cast<std::int64_t>(cooldown->untilAt) - static_cast<std::int64_t>(NowSeconds()) <= 0;
    }
    if (AnimatedButton* button = btRequestCard.Get()) button->SetInteractable(canRequest);
    SetText(txtSendCounter, L("Tab_Family_Support_Logs_F", data->cardRequestCounter, data->cardRequestMaxCounter));

    others_.clear();
    const std::uint32_t now = NowSeconds();
    for (const TClanCardRequest& request : data->cardRequests) {
        // The player's own request is left out because the panel above shows it.
        if (!request.player || (me && request.player->id == me->id())) continue;
        // A creation time ahead of the local clock counts as recent. With now at 1000 and
        // createdAt at 1005, the subtraction would wrap to a huge age and drop a brand-new
        // request.
        const bool recent = now <= request.createdAt || now - request.createdAt <= kListedSeconds;
        // Requests in state 0 stay listed at any age; the others disappear once they are older
        // than kListedSeconds.
        if (recent || request.state == 0) others_.push_back(&request);
    }
    if (UITableView* list = table.Get()) {
        const engine::Handle<Tab_Team_CardRequests> self(this);
        list->Initialize(static_cast<int>(others_.size()), [self](int i, engine::SceneObject& row) {
            if (self) self->FillRow(i, row);
        }, {});
    }
}

void Tab_Team_CardRequests::FillRow(int index, engine::SceneObject& row) {
    if (index < 0 || index >= static_cast<int>(others_.size())) return;
    const TClanCardRequest& request = *others_[static_cast<std::size_t>(index)];
    const ResourceItem* card = request.item ? ResourceItem::Get(request.item->dataID) : nullptr;
    PopupParts::SetText(PopupParts::ChildLabel(row, "PlayerName"), NameOf(request.player.get()));
    SetSprite(Utility::Get<engine::Image>(row, "ItemIcon"), card);
    PopupParts::SetText(PopupParts::ChildLabel(row, "ItemName"), request.item ? ResourceItemExtensions::GetName(*request.item) : std::string());
    const std::uint32_t now = NowSeconds();
    // A creation time ahead of the local clock shows as age 0.
    PopupParts::SetText(PopupParts::ChildLabel(row, "CreatedAt"),
                        Utility::ToPrettyFormat(static_cast<int>(now > request.createdAt ? now - request.createdAt : 0)));
    const bool open = request.state == 0;
    PopupParts::SetChildShown(row, "Completed", !open);
    PopupParts::SetChildShown(row, "Allow", open);
    // The Allow part has just been hidden, so its count and click handler need no update.
    if (!open) return;
    const MyPlayer* me = MyPlayer::Get();
    const TItem* owned = me && request.item ? me->GetItemByItemID(request.item->dataID) : nullptr;
    const int have = owned ? owned->count : 0;
    const int wanted = request.item ? request.item->count : 0;
    // Reddish when the player owns fewer than requested, otherwise white: 2 owned of 3 wanted
    // gives a red "2 / 3", and 3 of 3 a white one.
    const engine::Color colour = have < wanted ? engine::Color{1, 0.3f, 0.3f, 1} : engine::Color{1, 1, 1, 1};
    PopupParts::SetText(PopupParts::ChildLabel(row, "AllowCount"),
                        RichText::Colored(Utility::SFormat("{0} / {1}", have, wanted), colour));
    if (engine::SceneObject* allow = row.Search("Allow")) {
        if (auto* button = allow->GetComponent<AnimatedButton>()) {
            const engine::Handle<Tab_Team_CardRequests> self(this);
            // The index is captured and looked up at the press, with a bounds check in case the
            // list has become shorter since the row was drawn.
            Utility::SetOnClick(*button, [self, index] {
                if (self && index < static_cast<int>(self->others_.size())) {
                    self->SendCard(*self->others_[static_cast<std::size_t>(index)]);
                }
            });
        }
    }
}

void Tab_Team_CardRequests::SendCard(const TClanCardRequest& request) {
    ClanHost::Click();
    ClanSendCard send;
    // A missing player or item is sent as zeros, which leaves the verdict to the server.
    send.playerID = request.player ? request.player->id : 0;
    send.itemDataID = request.item ? request.item->dataID : 0;
    send.itemCount = request.item ? request.item->count : 0;
    // The clan is fetched again whatever the answer: the list may have moved on.
    WorldClient::Get().SendPacket(Packet::Type::ClanSendCard, send, Reported("Tab_Team_CardRequests", true), true);
}

void Tab_Team_CardRequests::OnRequestCard() {
    ClanHost::Click();
    ClanHost::Show<Popup_Clan_CardRequest>();
}

void Tab_Team_CardRequests::OnCancelRequestCard() {
    ClanHost::Click();
    Accept(false);
}

void Tab_Team_CardRequests::OnReceiveMyCard() {
    ClanHost::Click();
    Accept(true);
}

void Tab_Team_CardRequests::Accept(bool take) {
    ClanAcceptCard accept;
    // Taking and refusing use the same packet and differ only in this flag.
    accept.reply = take;
    std::function<void()> reveal;
    // What is taken is the request as it stands when the button is pressed.
    if (const TClanCardRequest* mine = take ? Mine() : nullptr; mine && mine->item) {
        // Copied before sending, because a success dispatches the refetch ahead of the reveal, and
        // the request may be gone by then. A refusal never gets here, so it reveals nothing.
        TItem card;
        card.dataID = mine->item->dataID;
        card.count = mine->item->count;
        // std::function needs a callable that can be copied, and a shared pointer makes it so
        // whatever TItem allows. The popup gets its own copy of the card.
        reveal = [card = std::make_shared<TItem>(std::move(card))] {
            std::vector<TItem> items;
            items.push_back(CopyRecord(*card));
            if (auto* popup = ClanHost::Show<Popup_GotItems_Simple>()) popup->Initialize(std::move(items), "", {});
        };
    }
    // Unlike SendCard, a refused answer does not fetch the clan again; only a success does.
    WorldClient::Get().SendPacket(Packet::Type::ClanAcceptCard, accept, Reported("Tab_Team_CardRequests", false, reveal),
                                  true);
}
