#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "ui/UIPopup.h"

// The open popups, newest first. Entries are weak: a popup destroyed without
// hiding itself (with its scene, say) leaves no dangling entry; it is pruned
// the next time the stack is looked at, so no lookup and no back key ever
// reaches it. Main thread only.
class PopupStack {
public:
    void Push(UIPopup& popup);
    void Remove(const UIPopup& popup);

    // The popups still open, newest first: a snapshot, safe to walk while
    // popups hide (their objects go only at the end of the frame).
    std::vector<UIPopup*> Live();

    // The newest open popup of class T, or null.
    template <class T>
    T* Newest() {
        for (UIPopup* popup : Live()) {
            if (T* match = dynamic_cast<T*>(popup)) return match;
        }
        return nullptr;
    }

    // Every open popup of class T, newest first.
    template <class T>
    std::vector<T*> All() {
        std::vector<T*> matches;
        for (UIPopup* popup : Live()) {
            if (T* match = dynamic_cast<T*>(popup)) matches.push_back(match);
        }
        return matches;
    }

    // Every open popup whose class is named `className`, newest first: the
    // way to reach the popup classes that live above the hub.
    std::vector<UIPopup*> Named(std::string_view className);

    // Open, as opposed to hidden or destroyed (the object may still stand
    // until the end of the frame).
    static bool IsOpen(const UIPopup* popup);

private:
    void Prune();

    // Oldest first, so that showing a popup appends.
    std::vector<engine::Handle<UIPopup>> entries_;
};
