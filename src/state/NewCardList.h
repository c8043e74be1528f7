#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TItem;

// The cards and heroes the player has received but not looked at yet, so
// that the lobby can badge them and show each once. The list is the decimal
// data ids joined by "," in arrival order, stored under "TAB_ITEMS_NEW_CARDS"
// for the device (not the account). The cards tab page exposes these as its
// own static operations; the player model feeds them.
//
// The lobby asks for the badge on every refresh, so the list is parsed once
// and kept; writes go through here and keep it current. An empty list is
// read from the store again at the next access. An entry that
// is not a decimal id (a damaged store) is logged and left out; the next
// write drops it, so it cannot hold a badge that nothing clears.
//
// Every write raises TAB_ITEMS_NEW_CARD_UPDATED on the hub. Main thread only.
class NewCardList {
public:
    static constexpr std::string_view kPrefsKey = "TAB_ITEMS_NEW_CARDS";

    // The stored text.
    static std::string GetNewCardsPrefs();
    // Stores the text and raises TAB_ITEMS_NEW_CARD_UPDATED.
    static void SetNewCardsPrefs(std::string_view text);

    static bool IsUnConfirmedNewCard(const TItem& item);
    static bool HasUnConfirmedNewCards();
    // Adds the item's data id once; an id already listed writes nothing.
    static void ReceivedNewCard(const TItem& item);
    // Removes the first occurrence of the item's data id; an id not listed
    // writes nothing.
    static void ConfirmNewCard(const TItem& item);
    // Confirms every unseen item of the signed-in player's bag, one write each.
    static void AllNewItemToOldItem();

    // The cards tab's badge: something unseen, or a visible card of the bag
    // with enough copies to upgrade that is below its top level.
    static bool HasNew();

    // Opens the information popup of every unseen, visible card of the bag
    // (in bag order), then of every such hero; the first popup opened carries
    // onClose, which runs at once when none opens.
    static void ShowNewItem(std::function<void()> onClose);

    // The text form of a list of ids, and back. Parse leaves out (and logs)
    // entries that are not decimal ids.
    static std::string Format(const std::vector<std::int32_t>& ids);
    static std::vector<std::int32_t> Parse(std::string_view text);
};
