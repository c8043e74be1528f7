/*
 * Holds the signed-in player's record, bag and achievements, answers questions about them and
 * keeps them current. The data starts with the sign-in reply; after that SetTPlayer takes newer
 * records, and HandleEvent routes the server's item and achievement pushes to the two handlers at
 * the end, which change the data first and then raise an event. Lookups scan the vectors and
 * return pointers into them, so a result must not be kept across a push or a new record. The
 * constructor registers with the hub and WorldClient, and Destroy takes both registrations back.
 */
#include "state/MyPlayer.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "app/core/EventPublisher.h"
#include "app/core/GameEvent.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceAchievement.h"
#include "data/ResourceItem.h"
#include "data/ResourceItemExtensions.h"
#include "data/ResourceManager.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "net/Client.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "state/ClanRole.h"
#include "state/NewCardList.h"
#include "net/schema/RecordCopy.h"
#include "state/StateHost.h"

namespace {

// A null part in the new record means it was not sent, not that it was emptied. A record with only
// public_ set therefore leaves the bag, the clan and the other parts as they were.
template <class Part>
void KeepPart(std::unique_ptr<Part>& previous, std::unique_ptr<Part>& next) {
    if (!next) next = std::move(previous);
}

// Null when the item has no definition, is of another type or is hidden, so callers use the result
// both as a test and to read the definition.
const ResourceItem* VisibleDefinition(const TItem& item, ResourceItem::Type type) {
    const ResourceItem* data = ResourceItemExtensions::GetData(&item);
    return data != nullptr && data->type == type && data->visible ? data : nullptr;
}

// Heroes and cards mark themselves new; a hero that is also a card does not.
bool IsNewCardKind(const ResourceItem& data) {
    return (data.type == ResourceItem::Type::AVATAR || data.type == ResourceItem::Type::CARD) &&
           !data.ContainsTag(Tag::AVATAR_CARD);
}

}  // namespace

// Null without a host and also while the host has no player, so callers must test it.
MyPlayer* MyPlayer::Get() {
    StateHost* host = StateHost::Get();
    return host != nullptr ? host->myPlayer() : nullptr;
}

MyPlayer::MyPlayer(const LoginResult& lr, TPlayer tplayer) : tplayer_(std::move(tplayer)) {
    // The sign-in reply stays with its owner, hence copies here, while the player record was
    // handed over and is moved.
    for (const TAchievement& achievement : lr.achievements) achievements.push_back(CopyRecord(achievement));
    if (lr.castle) tcastle_ = std::make_unique<TCastle>(CopyRecord(*lr.castle));
    if (StateHost* host = StateHost::Get()) host->Events().AddListener(*this);
    WorldClient::Get().AddListener(*this);
}

void MyPlayer::Destroy() {
    if (StateHost* host = StateHost::Get()) host->Events().RemoveListener(*this);
    WorldClient::Get().RemoveListener(*this);
}

void MyPlayer::SetTPlayer(TPlayer player) {
    // The old record is taken out whole so that the parts missing from the new one can be moved
    // back. A bag kept this way stays the same object, and pointers to its items stay valid; when
    // a new bag came, the old items die as this method returns. The event goes last, once the
    // record is complete.
    TPlayer previous = std::exchange(tplayer_, std::move(player));
    KeepPart(previous.public_, tplayer_.public_);
    KeepPart(previous.private_, tplayer_.private_);
    KeepPart(previous.game, tplayer_.game);
    KeepPart(previous.privateBag, tplayer_.privateBag);
    KeepPart(previous.clan, tplayer_.clan);
    StateHost::Dispatch(GameEventType::MY_PLAYER_UPDATED);
}

// --- Clan --------------------------------------------------------------------

std::vector<const TItem*> MyPlayer::allCards() const {
    std::vector<const TItem*> cards;
    if (const std::vector<TItem>* items = bag()) {
        for (const TItem& item : *items) {
            if (VisibleDefinition(item, ResourceItem::Type::CARD)) cards.push_back(&item);
        }
    }
    // A stable sort keeps bag order among entries of the same card: dataIDs 7, 3, 7 become 3, the
    // first 7, the second 7.
    std::stable_sort(cards.begin(), cards.end(), [](const TItem* a, const TItem* b) { return a->dataID < b->dataID; });
    return cards;
}

// Reads the role from the member list of tclan, not from the player's own clan part. Until tclan
// is set, or if the player is not in its list, the answer is NORMAL.
std::int32_t MyPlayer::clanRole() const {
    if (!tclan) return ClanRole::NORMAL;
    for (const TPlayer& member : tclan->players) {
        if (member.id == id()) return member.clan ? member.clan->role : ClanRole::NORMAL;
    }
    return ClanRole::NORMAL;
}

// The first member whose role matches exactly; a higher role does not count. The pointer leads
// into tclan's player list and ends with it.
const TPlayer* MyPlayer::ClanMemberInRole(std::int32_t role) const {
    if (!tclan) return nullptr;
    for (const TPlayer& member : tclan->players) {
        if (member.clan && member.clan->role == role) return &member;
    }
    return nullptr;
}

const TPlayer* MyPlayer::clanMaster() const { return ClanMemberInRole(ClanRole::MASTER); }
const TPlayer* MyPlayer::clanSubMaster() const { return ClanMemberInRole(ClanRole::SUB_MASTER); }

// --- The bag -------------------------------------------------------------------

std::vector<TItem>* MyPlayer::bag() { return tplayer_.privateBag ? &tplayer_.privateBag->items : nullptr; }

// Null means that no bag is held, which differs from an empty one, so callers must test before
// walking it.
const std::vector<TItem>* MyPlayer::bag() const {
    return tplayer_.privateBag ? &tplayer_.privateBag->items : nullptr;
}

bool MyPlayer::HasItem(int itemDataID) const { return GetItemByItemID(itemDataID) != nullptr; }

// Goes by dataID, the definition's id, which several entries may share; the first in bag order is
// returned. GetItem goes by the id of the single entry.
const TItem* MyPlayer::GetItemByItemID(int itemDataID) const {
    const std::vector<TItem>* items = bag();
    if (items == nullptr) return nullptr;
    const auto found = std::find_if(items->begin(), items->end(),
                                    [itemDataID](const TItem& item) { return item.dataID == itemDataID; });
    return found == items->end() ? nullptr : &*found;
}

// The result is a separate record, so changes to it never reach the bag. For an item not owned,
// only dataID is set and the rest keeps its defaults.
TItem MyPlayer::GetOrCreateItem(int itemDataID) const {
    if (const TItem* owned = GetItemByItemID(itemDataID)) return CopyRecord(*owned);
    TItem made;
    made.dataID = itemDataID;
    return made;
}

const TItem* MyPlayer::GetItem(std::int64_t itemID) const {
    const std::vector<TItem>* items = bag();
    if (items == nullptr) return nullptr;
    const auto found =
        std::find_if(items->begin(), items->end(), [itemID](const TItem& item) { return item.id == itemID; });
    return found == items->end() ? nullptr : &*found;
}

// Adds up the count fields, not the entries: two entries of the same dataID with counts 3 and 5
// give 8.
std::int32_t MyPlayer::CountItems(int itemDataID) const {
    std::int32_t count = 0;
    if (const std::vector<TItem>* items = bag()) {
        for (const TItem& item : *items) {
            if (item.dataID == itemDataID) count += item.count;
        }
    }
    return count;
}

// Replaces an entry in place and raises no event. An unknown id returns null and adds nothing,
// unlike OnCashItemUpdated, which appends the item.
const TItem* MyPlayer::UpdateMyItem(TItem target) {
    std::vector<TItem>* items = bag();
    if (items == nullptr) return nullptr;
    for (TItem& item : *items) {
        if (item.id != target.id) continue;
        item = std::move(target);
        return &item;
    }
    return nullptr;
}

// --- Achievements ----------------------------------------------------------------

const TAchievement* MyPlayer::GetAchievement(int achievementID) const {
    const auto found = std::find_if(achievements.begin(), achievements.end(),
                                    [achievementID](const TAchievement& a) { return a.id == achievementID; });
    return found == achievements.end() ? nullptr : &*found;
}

// True in the state COMPLETED alone. Once the state moves above it, this turns false and
// IsAchievementGotReward turns true, so test both to learn whether it was ever reached.
bool MyPlayer::IsAchievementCompleted(int achievementID) const {
    const TAchievement* achievement = GetAchievement(achievementID);
    return achievement != nullptr && achievement->state == ResourceAchievement::State::COMPLETED;
}

bool MyPlayer::IsAchievementGotReward(int achievementID) const {
    const TAchievement* achievement = GetAchievement(achievementID);
    return achievement != nullptr && achievement->state > ResourceAchievement::State::COMPLETED;
}

bool MyPlayer::IsTutorialCleared() const { return tplayer_.public_ && tplayer_.public_->rankLevel > 0; }

// Avatars are found by walking the definitions, so each counts once, at the level of its first bag
// entry. Cards are found by walking the bag, so each entry counts: an avatar worth 2 and two
// entries of a card worth 1 give 4. The BETA tag excludes avatars only.
float MyPlayer::GetCriticalPercent() const {
    float percent = 0;
    for (const ResourceItem& data : ResourceManager::Get().items) {
        if (data.type != ResourceItem::Type::AVATAR || !data.visible || data.ContainsTag(Tag::BETA)) continue;
        if (const TItem* owned = GetItemByItemID(data.id)) percent += data.outCriticalPercent.Get(owned->level, 0);
    }
    if (const std::vector<TItem>* items = bag()) {
        for (const TItem& item : *items) {
            if (const ResourceItem* data = VisibleDefinition(item, ResourceItem::Type::CARD)) {
                percent += data->outCriticalPercent.Get(item.level, 0);
            }
        }
    }
    return percent;
}

// --- Requests -------------------------------------------------------------------

void MyPlayer::UseCashItem(std::int64_t itemID, int param1, int param2, Callback onSuccess, bool withLoading,
                           bool verbose) {
    ::UseCashItem request;
    request.itemID = itemID;
    request.param1 = param1;
    request.param2 = param2;
    // The reply needs nothing of this player, which a new sign-in may have replaced.
    WorldClient::Get().SendPacket(
        Packet::Type::UseCashItem, request,
        [onSuccess = std::move(onSuccess), verbose](const Client::PacketPtr& reply) {
            if (!reply) return;
            std::optional<::UseCashItem::Result> result = Utility::Get<::UseCashItem::Result>(*reply);
            if (!result) {
                engine::Log::Warning("UseCashItemResult without a body");
                return;
            }
            // A quiet call drops the server's text before the status is checked; the status still
            // decides whether onSuccess runs.
            if (!verbose) result->message.clear();
            if (StateHost::CommonStatus(result->status, result->message, verbose) && onSuccess) onSuccess();
        },
        withLoading);
}

// True means that the request was sent, not that it succeeded, which only onSuccess tells. Without
// such an item nothing is sent and onSuccess never runs.
bool MyPlayer::UseCashItemByDataID(int dataID, int param1, int param2, Callback onSuccess, bool withLoading,
                                   bool verbose) {
    const TItem* owned = GetItemByItemID(dataID);
    if (owned == nullptr) return false;
    UseCashItem(owned->id, param1, param2, std::move(onSuccess), withLoading, verbose);
    return true;
}

// --- Pushes ----------------------------------------------------------------------

void MyPlayer::HandleEvent(GameEvent& e) {
    if (e.type != GameEventType::SOCKET_GOT_PACKET) return;
    // Both the argument and the packet pointer inside it can be missing, so both are tested.
    const Client::PacketPtr* packet = e.Arg<Client::PacketPtr>(0);
    if (packet == nullptr || !*packet) return;
    // Hold the packet: a listener of what we raise may let the event go.
    const Client::PacketPtr held = *packet;
    // A malformed push is logged and changes nothing: it is decoded whole
    // before anything is applied.
    engine::Guarded("MyPlayer packet", [&] {
        if (held->type == Packet::Type::CashItemUpdated) OnCashItemUpdated(*held);
        if (held->type == Packet::Type::AchievementUpdated) OnAchievementUpdated(*held);
    });
}

void MyPlayer::OnCashItemUpdated(const Packet& packet) {
    std::optional<CashItemUpdated> update = Utility::Get<CashItemUpdated>(packet);
    if (!update || !update->item) {
        engine::Log::Warning("CashItemUpdated without an item");
        return;
    }
    TItem& pushed = *update->item;
    // A push may find no bag yet; it then starts one rather than being lost.
    if (!tplayer_.privateBag) tplayer_.privateBag = std::make_unique<TPlayerPrivateBag>();
    std::vector<TItem>& items = tplayer_.privateBag->items;
    const auto owned =
        std::find_if(items.begin(), items.end(), [&pushed](const TItem& item) { return item.id == pushed.id; });
    // A known entry is overwritten at its place. A new one is appended, which may move the whole
    // vector and end pointers into it.
    if (owned != items.end()) {
        *owned = std::move(pushed);
    } else {
        const ResourceItem* data = ResourceItemExtensions::GetData(&pushed);
        // The badge event goes out before the item is in the bag, and its
        // listeners may even replace the bag: append to the one there is then.
        if (data != nullptr && IsNewCardKind(*data)) NewCardList::ReceivedNewCard(pushed);
        if (!tplayer_.privateBag) tplayer_.privateBag = std::make_unique<TPlayerPrivateBag>();
        tplayer_.privateBag->items.push_back(std::move(pushed));
    }
    StateHost::Dispatch(GameEventType::MY_PLAYER_UPDATED);
}

void MyPlayer::OnAchievementUpdated(const Packet& packet) {
    std::optional<AchievementUpdated> update = Utility::Get<AchievementUpdated>(packet);
    if (!update || !update->achievement) {
        engine::Log::Warning("AchievementUpdated without an achievement");
        return;
    }
    TAchievement& pushed = *update->achievement;
    // Copied out because pushed may be moved into the list before the toast needs them.
    const std::int32_t achievementID = pushed.id;
    const std::int32_t state = pushed.state;
    const auto found = std::find_if(achievements.begin(), achievements.end(),
                                    [achievementID](const TAchievement& a) { return a.id == achievementID; });
    // DISABLED means removal: the entry is erased if held and never added. Every other state
    // replaces the entry or appends a new one.
    if (state != ResourceAchievement::State::DISABLED) {
        if (found != achievements.end()) {
            *found = std::move(pushed);
        } else {
            achievements.push_back(std::move(pushed));
        }
    } else if (found != achievements.end()) {
        achievements.erase(found);
    }
    if (state == ResourceAchievement::State::COMPLETED) {
        if (const ResourceAchievement* data = ResourceManager::Get().GetAchievementByID(achievementID)) {
            // An absent or empty name falls back to the description, and that to an empty text.
            // The fallback makes a temporary string, which this reference keeps alive to the end
            // of the block.
            const std::string& title = data->name && !data->name->empty() ? *data->name : data->desc.value_or("");
            StateHost::Toast(LocalizerUtility::L("Popup_Achievement_Completed", title));
        }
    }
    // Goes out after each decoded push, even when a DISABLED one found nothing to erase.
    StateHost::Dispatch(GameEventType::MY_ACHIEVEMENT_UPDATED);
}
