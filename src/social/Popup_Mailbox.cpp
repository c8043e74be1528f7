/*
 * Lists the player's mails and collects their rewards, one at a time or all together. The list
 * moves in a loop: RequestGet fetches it, ShowList draws it, a press goes through Read to
 * HandleRead, and a success fetches the list again instead of editing it locally. The new-mail
 * badge isn't kept here but in the hub's login result, which ShowList and HandleRead update and
 * HasNew reads.
 */
#include "social/Popup_Mailbox.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/core/GameEvent.h"
#include "data/ItemIDs.h"
#include "data/ResourceItem.h"
#include "engine/Fields.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "popups/Popup_GotItems.h"
#include "popups/Popup_GotItems_Simple.h"
#include "state/MyPlayer.h"
#include "state/NewCardList.h"
#include "ui/AnimatedButton.h"
#include "ui/PopupParts.h"
#include "ui/UITableView.h"

namespace {

using PopupParts::SetShown;

// A collection's failure is shown as an OK alert; so is a success's message.
constexpr StatusDisplay kCollectDisplay{.showAnotherAlert = true, .showCenterLabel = false, .verbose = true};

void SetRewardIcon(engine::SceneObject& row, const ResourceItem* definition) {
    auto* icon = Utility::Get<engine::Image>(row, "RewardIcon");
    if (icon == nullptr) return;
    const std::shared_ptr<const engine::Sprite> sprite = definition != nullptr ? definition->sprite.Get() : nullptr;
    // An unknown item or a missing sprite clears and disables the icon, so a row that is filled
    // again doesn't keep the picture of its previous mail.
    icon->sprite = sprite ? *sprite : engine::Sprite{};
    icon->SetEnabled(sprite != nullptr);
}

// The reward's name and count; a mail without an item names nothing.
std::string RewardName(const TMail& mail, const ResourceItem* definition) {
    if (!mail.item) return "";
    const std::string name = definition != nullptr ? definition->name.value_or("") : "";
    // A count of 3 for an item named Gold gives "Gold x3"; an item without a known name still
    // shows its count.
    return name + " x" + std::to_string(mail.item->count);
}

}  // namespace

bool Popup_Mailbox::HasNew() {
    // Asking for the badge must not make the hub.
    if (!GameManager::Has()) return false;
    const GameManager& hub = GameManager::Get();
    return hub.loginResult && hub.loginResult->badgeNewMails;
}

void Popup_Mailbox::SetBadgeFlag(bool hasNew) {
    GameManager& hub = GameManager::Get();
    // Before a login result exists there is nowhere to keep the flag, and the call does nothing.
    if (hub.loginResult) hub.loginResult->badgeNewMails = hasNew;
}

void Popup_Mailbox::OnStart() {
    UIPopup::OnStart();
    // The base start may already have hidden or destroyed the window, and then no mail is
    // requested.
    if (IsHidden() || IsDestroyed()) return;
    SetShown(contents, false);
    RequestGet(true);
    if (MyPlayer* player = MyPlayer::Get()) player->UseCashItemByDataID(ItemIDs::BADGE_MAILS, 0, 0, {}, false, false);
}

void Popup_Mailbox::RequestGet(bool showLoading) {
    // Collecting everything is blocked while the list is being fetched; ShowList enables the
    // button again if any mail is left.
    if (AnimatedButton* all = btReceiveAll.Get()) all->SetInteractable(false);
    const engine::Handle<Popup_Mailbox> self(this);
    WorldClient::Get().SendPacket(
        Packet::Type::GetMailbox, GetMailbox{},
        [self](const Client::PacketPtr& reply) {
            // No answer leaves the last list (or none) as it is.
            std::optional<GetMailbox::Result> list = Body<GetMailbox::Result>(reply, "Popup_Mailbox");
            if (self && list) self->ShowList(std::move(*list));
        },
        showLoading);
}

void Popup_Mailbox::ShowList(GetMailbox::Result list) {
    SetShown(contents, true);
    // Stored before the table is initialized, because FillRow reads mails_ by index and the row
    // count comes from it.
    mails_ = std::move(list.mails);
    const bool any = !mails_.empty();
    if (AnimatedButton* all = btReceiveAll.Get()) all->SetInteractable(any);
    if (UITableView* rows = table.Get()) {
        rows->Initialize(static_cast<int>(mails_.size()),
                         [this](int index, engine::SceneObject& row) { FillRow(index, row); }, nullptr);
    }
    // Set before the event goes out, so that a listener asking HasNew gets the new value. An empty
    // mailbox clears the badge.
    SetBadgeFlag(any);
    GameManager::Get().DispatchEvent(GameEventType::MY_PLAYER_UPDATED);
}

void Popup_Mailbox::FillRow(int index, engine::SceneObject& row) {
    if (index < 0 || index >= static_cast<int>(mails_.size())) return;
    const TMail& mail = mails_[static_cast<std::size_t>(index)];
    // Null both for a mail without an item and for an item the resource table doesn't know; the
    // two helpers below accept that.
    const ResourceItem* definition = mail.item ? ResourceItem::Get(mail.item->dataID) : nullptr;
    PopupParts::SetText(Utility::Get<engine::Label>(row, "Name"), mail.text);
    SetRewardIcon(row, definition);
    PopupParts::SetText(Utility::Get<engine::Label>(row, "RewardName"), RewardName(mail, definition));
    if (auto* complete = Utility::Get<AnimatedButton>(row, "Complete")) {
        const engine::Handle<Popup_Mailbox> self(this);
        // The mail's id stays right when a later fetch replaces mails_, whereas an index could
        // then name another mail.
        const std::int64_t id = mail.id;
        complete->SetListener(
            [self, id] {
                if (!self) return;
                self->PlayClick();
                self->Read(id);
            },
            true);
    }
}

void Popup_Mailbox::OnReadAll() {
    PlayClick();
    // The same path as a single mail, with kAllMails in place of an id; HandleRead tells the two
    // apart by that value.
    Read(kAllMails);
}

void Popup_Mailbox::Read(std::int64_t mailID) {
    ReadMail request;
    request.mailID = mailID;
    const engine::Handle<Popup_Mailbox> self(this);
    WorldClient::Get().SendPacket(
        Packet::Type::ReadMail, request,
        [self, mailID](const Client::PacketPtr& reply) {
            std::optional<ReadMail::Result> result = Body<ReadMail::Result>(reply, "Popup_Mailbox");
            if (self && result) self->HandleRead(mailID, std::move(*result));
        },
        true);
}

void Popup_Mailbox::HandleRead(std::int64_t mailID, ReadMail::Result result) {
    // A refused collection ends here, with the list and the badge left as they were.
    if (!GameManager::Get().HandleCommonStatus(result.status, result.message, kCollectDisplay)) return;
    // After collecting everything the badge goes out at once. After a single mail it waits for the
    // new list, since others may remain.
    if (mailID == kAllMails) SetBadgeFlag(false);
    // Fetched without the loading display, as the reward popup may be opening over the window.
    RequestGet(false);
    // Mails can be read without giving any item, and then there is nothing to reveal.
    if (result.addItems.empty()) return;
    // Collecting everything opens the Popup_GotItems reveal, a single mail the simpler list. Only
    // one branch runs, so addItems is moved from once.
    if (mailID == kAllMails) {
        if (auto* reveal = GameManager::Get().ShowPopup<Popup_GotItems>()) {
            reveal->Initialize(0, std::move(result.addItems), "", nullptr);
        }
    } else if (auto* list = GameManager::Get().ShowPopup<Popup_GotItems_Simple>()) {
        list->Initialize(std::move(result.addItems), "", nullptr);
    }
}

void Popup_Mailbox::OnCancel() {
    UIPopup::OnCancel();
    NewCardList::ShowNewItem(nullptr);
}

bool Popup_Mailbox::InvokeAction(std::string_view action) {
    // The receive-all press arrives by name, while each row's button is bound directly in FillRow.
    // Other names go on to the base.
    if (action == "OnReadAll") {
        OnReadAll();
        return true;
    }
    return UIPopup::InvokeAction(action);
}

void Popup_Mailbox::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("table", table);
    fields.Field("btReceiveAll", btReceiveAll);
}
