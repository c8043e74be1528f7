/*
 * Keeps the ids of unseen cards and heroes as preference text, with one parsed copy in memory that
 * answers the queries. Adding and confirming both edit a copy of the ids and pass through Store to
 * SetNewCardsPrefs, which renews text and parsed copy together and then raises the event. The
 * signed-in player's bag matters only to the badge, the bulk confirmation and the popups.
 */
#include "state/NewCardList.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "data/ResourceItem.h"
#include "data/ResourceItemExtensions.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "net/schema/WireMessages.h"
#include "state/MyPlayer.h"
#include "state/NewItemPopups.h"
#include "net/schema/RecordCopy.h"
#include "state/StateHost.h"
#include "ui/PopupHost.h"

namespace {

// The stored text as last read, with its ids.
struct Parsed {
    // Remembered even when no entry parsed: a stored "x" gives no ids, and the matching text then
    // spares the next access a second parse and warning.
    std::string text;
    std::vector<std::int32_t> ids;
};

Parsed& Cache() {
    static Parsed parsed;
    return parsed;
}

// The ids of the list. An empty list counts as not loaded and is read from
// the store again; any other is the one last read or written, so the badge
// of every lobby refresh costs no store access and no parse.
const std::vector<std::int32_t>& Ids() {
    Parsed& cache = Cache();
    if (cache.ids.empty()) {
        std::string stored = engine::Preferences::Get().GetString(NewCardList::kPrefsKey);
        if (stored != cache.text) {
            cache.ids = NewCardList::Parse(stored);
            cache.text = std::move(stored);
        }
    }
    return cache.ids;
}

bool Lists(const std::vector<std::int32_t>& ids, std::int32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void Store(const std::vector<std::int32_t>& ids) { NewCardList::SetNewCardsPrefs(NewCardList::Format(ids)); }

const std::vector<TItem>* Bag() {
    const MyPlayer* player = MyPlayer::Get();
    if (player == nullptr || !player->tplayer().privateBag) return nullptr;
    return &player->tplayer().privateBag->items;
}

// A card at its top level does not qualify, whatever its count. Where the item's level asks for 10
// copies, 10 qualify and 9 do not.
bool IsUpgradableCard(const TItem& item) {
    const ResourceItem* data = ResourceItemExtensions::GetData(&item);
    return data != nullptr && data->type == ResourceItem::Type::CARD && data->visible &&
           item.count >= data->outUpgradeCount.Get(item.level, 0) && item.level < data->maxLevel;
}

}  // namespace

std::string NewCardList::GetNewCardsPrefs() { return engine::Preferences::Get().GetString(kPrefsKey); }

void NewCardList::SetNewCardsPrefs(std::string_view text) {
    engine::Preferences::Get().SetString(kPrefsKey, text);
    Parsed& cache = Cache();
    // The parsed copy is renewed before the event goes out, so a listener that asks for the badge
    // already sees the new list.
    cache.ids = Parse(text);
    cache.text = std::string(text);
    StateHost::Dispatch(GameEventType::TAB_ITEMS_NEW_CARD_UPDATED);
}

bool NewCardList::IsUnConfirmedNewCard(const TItem& item) { return Lists(Ids(), item.dataID); }

bool NewCardList::HasUnConfirmedNewCards() { return !Ids().empty(); }

void NewCardList::ReceivedNewCard(const TItem& item) {
    std::vector<std::int32_t> ids = Ids();
    if (Lists(ids, item.dataID)) return;
    ids.push_back(item.dataID);
    Store(ids);
}

void NewCardList::ConfirmNewCard(const TItem& item) {
    std::vector<std::int32_t> ids = Ids();
    const auto found = std::find(ids.begin(), ids.end(), item.dataID);
    if (found == ids.end()) return;
    ids.erase(found);
    Store(ids);
}

void NewCardList::AllNewItemToOldItem() {
    const std::vector<TItem>* bag = Bag();
    if (bag == nullptr) return;
    // Each confirmation raises an event; a listener may change the bag, so
    // the walk goes over the ids as they were.
    std::vector<std::int32_t> dataIDs;
    for (const TItem& item : *bag) dataIDs.push_back(item.dataID);
    for (const std::int32_t dataID : dataIDs) {
        TItem item;
        item.dataID = dataID;
        // Looked up anew for each id, since an earlier round or a listener may have confirmed it,
        // as with two bag items of one id. Listed ids the bag lacks stay listed.
        if (IsUnConfirmedNewCard(item)) ConfirmNewCard(item);
    }
}

bool NewCardList::HasNew() {
    if (HasUnConfirmedNewCards()) return true;
    const std::vector<TItem>* bag = Bag();
    return bag != nullptr && std::any_of(bag->begin(), bag->end(), IsUpgradableCard);
}

void NewCardList::ShowNewItem(std::function<void()> onClose) {
    const std::vector<TItem>* bag = Bag();
    PopupHost* popups = PopupHost::Get();
    if (bag != nullptr && popups != nullptr) {
        // Popups open while we walk and may touch the bag: decide first.
        std::vector<const TItem*> cards;
        std::vector<const TItem*> heroes;
        for (const TItem& item : *bag) {
            if (!IsUnConfirmedNewCard(item)) continue;
            const ResourceItem* data = ResourceItemExtensions::GetData(&item);
            if (data == nullptr || !data->visible) continue;
            if (data->type == ResourceItem::Type::CARD) cards.push_back(&item);
            if (data->type == ResourceItem::Type::AVATAR) heroes.push_back(&item);
        }
        std::vector<TItem> shown;
        shown.reserve(cards.size() + heroes.size());
        for (const TItem* item : cards) shown.push_back(CopyRecord(*item));
        for (const TItem* item : heroes) shown.push_back(CopyRecord(*item));
        // From here only the copies are read. Cards come first, so an index below cards.size()
        // means a card: with two cards and one hero, 0 and 1 open card popups and 2 the hero's.
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const TItem& item = shown[i];
            if (i < cards.size()) {
                auto* popup = dynamic_cast<CardInfoPopup*>(popups->ShowPopup("Popup_CardInfo"));
                if (popup == nullptr) continue;
                // The exchange empties onClose, so later popups get none and the final check does
                // not run it again. It follows the null check, so a popup that failed to open
                // leaves the callback for the next one.
                popup->Initialize(item, true, std::exchange(onClose, nullptr));
            } else {
                const ResourceItem* data = ResourceItemExtensions::GetData(&item);
                auto* popup = dynamic_cast<AvatarInfoPopup*>(popups->ShowPopup("Popup_AvatarInfo"));
                if (popup == nullptr || data == nullptr) continue;
                popup->Initialize(*data, item, 0, false, std::exchange(onClose, nullptr));
            }
        }
    }
    if (onClose) onClose();
}

std::string NewCardList::Format(const std::vector<std::int32_t>& ids) {
    std::string text;
    for (const std::int32_t id : ids) {
        if (!text.empty()) text += ',';
        text += std::to_string(id);
    }
    return text;
}

std::vector<std::int32_t> NewCardList::Parse(std::string_view text) {
    std::vector<std::int32_t> ids;
    if (text.empty()) return ids;
    std::size_t start = 0;
    // For "12,x,7" the entries start at 0, 3 and 5, giving 12 and 7 with a warning for "x"; start
    // then becomes 7, past the size of 6, and ends the loop. The <= lets a trailing comma yield a
    // last, empty entry, which is logged too.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view entry = text.substr(start, comma - start);
        std::int32_t id = 0;
        const auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), id);
        // The whole entry must be consumed, so "12a" is refused although from_chars reads 12 from
        // it. A leading space or a number beyond 32 bits is refused as well; "-5" passes.
        if (error == std::errc{} && end == entry.data() + entry.size() && !entry.empty()) {
            ids.push_back(id);
        } else {
            engine::Log::Warning("TAB_ITEMS_NEW_CARDS: skipping \"" + std::string(entry) + "\", not a data id");
        }
        start = comma + 1;
    }
    return ids;
}
