#pragma once

#include <functional>
#include <string>
#include <vector>

#include "net/schema/WireMessages.h"

// The game popups that the scene base opens for the servers' pushes (the
// rewards and the rank tier announcement) sit above the frame, since they
// use the hub; they install here how they are shown when they register.
// Until then a push that needs one is logged and dropped. Main thread only.
class FramePopups {
public:
    using GotItems = std::function<void(int itemDataID, std::vector<TItem> items, const std::string& title)>;
    using RankTierChanged = std::function<void(const ShowRankTierChanged& l)>;

    static void Install(GotItems gotItems, RankTierChanged rankTierChanged);

    static void ShowGotItems(int itemDataID, std::vector<TItem> items, const std::string& title);
    static void ShowRankTierChanged(const ShowRankTierChanged& l);
};
