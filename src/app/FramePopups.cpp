/*
 * Keeps two callbacks in file-wide variables and forwards each popup request to its own.
 */
#include "app/FramePopups.h"

#include <utility>

#include "engine/Log.h"

namespace {

FramePopups::GotItems gotItemsShow;
FramePopups::RankTierChanged rankTierChangedShow;

}  // namespace

// A later call replaces both; an empty function uninstalls its popup.
void FramePopups::Install(GotItems gotItems, RankTierChanged rankTierChanged) {
    gotItemsShow = std::move(gotItems);
    rankTierChangedShow = std::move(rankTierChanged);
}

void FramePopups::ShowGotItems(int itemDataID, std::vector<TItem> items, const std::string& title) {
    // Calling an empty std::function would throw std::bad_function_call.
    if (!gotItemsShow) {
        engine::Log::Warning("FramePopups: no reward popup is installed");
        return;
    }
    gotItemsShow(itemDataID, std::move(items), title);
}

void FramePopups::ShowRankTierChanged(const ::ShowRankTierChanged& l) {
    if (!rankTierChangedShow) {
        engine::Log::Warning("FramePopups: no rank tier popup is installed");
        return;
    }
    rankTierChangedShow(l);
}
