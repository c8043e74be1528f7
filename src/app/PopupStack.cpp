/*
 * Entries lie oldest first and are handed out newest first. Live drops the entries that are no
 * longer open before it copies the rest, and Named filters that copy.
 */
#include "app/PopupStack.h"

#include <algorithm>

void PopupStack::Push(UIPopup& popup) { entries_.emplace_back(popup); }

void PopupStack::Remove(const UIPopup& popup) {
    // Popups mostly close newest first: look from the top.
    const engine::ObjectId id = popup.Id();
    const auto found = std::find_if(entries_.rbegin(), entries_.rend(),
                                    [id](const engine::Handle<UIPopup>& entry) { return entry.Id() == id; });
    // A reverse iterator's base() is one element past the one it shows, so it is advanced once
    // before the erase. A popup that is not in the stack changes nothing.
    if (found != entries_.rend()) entries_.erase(std::next(found).base());
}

std::vector<UIPopup*> PopupStack::Live() {
    Prune();
    std::vector<UIPopup*> live;
    live.reserve(entries_.size());
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) live.push_back(entry->Get());
    return live;
}

std::vector<UIPopup*> PopupStack::Named(std::string_view className) {
    std::vector<UIPopup*> matches = Live();
    std::erase_if(matches, [className](const UIPopup* popup) { return popup->ClassName() != className; });
    return matches;
}

bool PopupStack::IsOpen(const UIPopup* popup) { return popup && !popup->IsHidden() && !popup->IsDestroyed(); }

void PopupStack::Prune() {
    std::erase_if(entries_, [](const engine::Handle<UIPopup>& entry) { return !IsOpen(entry.Get()); });
}
