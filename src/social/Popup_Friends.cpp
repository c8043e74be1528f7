/*
 * Keeps its own copies of the store's player lists and shows one of them, or a search result, in a
 * sectioned table. A fetch fills the copies in TakeLists, Refresh has ListRows choose the visible
 * players, and the table's callbacks then draw and click through rows_. Because rows_ holds
 * pointers into those vectors, whatever replaces or erases from a vector must run ListRows before
 * the table reads a row again. Accepting or declining a follower changes the lists at once,
 * without waiting for the server.
 */
#include "social/Popup_Friends.h"

#include <algorithm>
#include <utility>

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "app/core/UtilityFormat.h"
#include "data/ItemIDs.h"
#include "data/LocalizerUtility.h"
#include "engine/Fields.h"
#include "engine/Input.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "net/schema/RecordCopy.h"
#include "social/Popup_PlayerInfo.h"
#include "social/Popup_PlayerMenu.h"
#include "social/SocialParts.h"
#include "state/FriendManager.h"
#include "state/MyPlayer.h"
#include "ui/AnimatedButton.h"
#include "ui/PopupParts.h"
#include "ui/RichText.h"

namespace {

using PopupParts::SetShown;

// Separate vectors mean that a later change to the store's lists can't leave rows_ pointing at
// freed elements.
std::vector<TPlayer> Copies(const std::vector<TPlayer>& players) {
    std::vector<TPlayer> copies;
    copies.reserve(players.size());
    for (const TPlayer& player : players) copies.push_back(CopyRecord(player));
    return copies;
}

// A player without a public part counts as offline.
bool Online(const TPlayer& player) { return player.public_ && player.public_->online; }

void EraseID(std::vector<TPlayer>& players, std::int64_t id) {
    std::erase_if(players, [id](const TPlayer& player) { return player.id == id; });
}

}  // namespace

// --- Life -------------------------------------------------------------------------

void Popup_Friends::OnCreate() {
    UIPopup::OnCreate();
    const engine::Handle<Popup_Friends> self(this);
    if (engine::Toggle* online = toggleOnline.Get()) {
        // Set without notifying, and before the handler is connected, so that the starting value
        // triggers no Refresh ahead of the first fetch.
        online->SetIsOnWithoutNotify(false);
        online->onValueChanged.Connect(
            [self](bool) {
                if (self) self->Refresh();
            },
            self);
    }
    if (UITabBar* bar = tab.Get()) {
        bar->onChanged.Connect(
            [self] {
                if (self) self->OnTabChanged();
            },
            self);
    }
}

void Popup_Friends::OnStart() {
    UIPopup::OnStart();
    SetShown(contents, false);
    RequestGet();
    if (MyPlayer* me = MyPlayer::Get()) me->UseCashItemByDataID(ItemIDs::BADGE_FRIENDS, 0, 0, nullptr, false, false);
}

void Popup_Friends::RequestGet() {
    const engine::Handle<Popup_Friends> self(this);
    FriendManager::Get().GetFriends(
        [self] {
            if (!self) return;
            SetShown(self->contents, true);
            // Replacing the lists leaves the old rows_ pointers stale, so Refresh has to follow in
            // the same callback. The search results are dropped first, or Refresh would draw them
            // instead of the new lists.
            self->TakeLists();
            self->_searchResults.reset();
            self->Refresh();
        },
        true);
}

void Popup_Friends::TakeLists() {
    const FriendManager& store = FriendManager::Get();
    _friends = Copies(store.friends);
    _followers = Copies(store.followers);
    _followings = Copies(store.followings);
    _recommends.clear();
    for (const TPlayer& player : store.recommends) {
        // Players who are already friends or already followed are left out of the recommendations.
        if (!store.IsFriend(player.id) && !store.IsFollowing(player.id)) _recommends.push_back(CopyRecord(player));
    }
}

void Popup_Friends::OnTabChanged() {
    if (engine::InputField* input = inputKeyword.Get()) input->SetText("");
    _searchResults.reset();
    // AcceptFollower sets this flag instead of fetching at once, so the friends list catches up at
    // the next tab change. Until that answer comes, the Refresh below draws the lists already
    // held.
    if (_changed) {
        _changed = false;
        RequestGet();
    }
    Refresh();
}

// --- Drawing ------------------------------------------------------------------------

void Popup_Friends::ListRows() {
    rows_.clear();
    // Search results take precedence over the selected tab for as long as they exist, even when
    // they are empty.
    if (_searchResults) {
        shown_ = TAB_SEARCH_RESULTS;
        for (const TPlayer& player : *_searchResults) rows_.push_back(&player);
        return;
    }
    // A tab bar with nothing selected may report a negative index, which is raised to 0, the
    // friends tab. Without a tab bar the friends are shown too.
    shown_ = tab ? std::max(0, tab->selected()) : TAB_FRIENDS;
    const bool onlineOnly = toggleOnline && toggleOnline->IsOn();
    const std::vector<TPlayer>* list = shown_ == TAB_FRIENDS     ? &_friends
                                       : shown_ == kTabRecommends ? &_recommends
                                       : shown_ == TAB_FOLLOWERS  ? &_followers
                                                                  : nullptr;
    // A tab number outside the three lists shows no rows.
    if (list == nullptr) return;
    for (const TPlayer& player : *list) {
        // The online filter applies to friends alone; recommended players and followers are listed
        // whatever the toggle says.
        if (shown_ != TAB_FRIENDS || !onlineOnly || Online(player)) rows_.push_back(&player);
    }
}

void Popup_Friends::Refresh() {
    UIPopup::Refresh();
    ListRows();
    if (_searchResults) {
        PopupParts::SetText(txtHeader, LocalizerUtility::L("Popup_Friends_SearchResult") +
                                           Utility::SFormat(" {0}", static_cast<std::int64_t>(_searchResults->size())));
    } else {
        // Counted over all friends, not over the visible rows. With three friends, one of them
        // online, the header ends in (1/3) whether the toggle is on or off.
        const auto online = std::count_if(_friends.begin(), _friends.end(), Online);
        PopupParts::SetText(txtHeader, LocalizerUtility::L("Popup_Friends") +
                                           Utility::SFormat(" ({0}/{1})", static_cast<std::int64_t>(online), static_cast<std::int64_t>(_friends.size())));
    }
    UIMultiSectionTableView* list = table.Get();
    // rows_ and the header are up to date by now even if there is no table to draw them.
    if (list == nullptr) return;
    const engine::Handle<Popup_Friends> self(this);
    list->Initialize([self](int section) { return self ? self->RowCount(section) : 0; },
                     [self](int section, int row, engine::SceneObject& cell) {
                         if (self) self->FillRow(section, row, cell);
                     },
                     [self](int section, int row) {
                         if (self) self->ClickRow(section, row);
                     },
                     nullptr);
}

int Popup_Friends::RowCount(int section) const {
    // Results have no tab of their own and borrow the friends' section. With five results section
    // 0 reports 5 rows, while sections 1 and 2 report 0.
    const bool shownHere = section == shown_ || (section == TAB_FRIENDS && shown_ == TAB_SEARCH_RESULTS);
    return shownHere ? static_cast<int>(rows_.size()) : 0;
}

void Popup_Friends::FillRow(int, int row, engine::SceneObject& cell) {
    // Guards against a row number that no longer fits after rows_ has become shorter.
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    const TPlayer& player = *rows_[static_cast<std::size_t>(row)];
    // May be null; the row is then drawn with level 0 and an empty name.
    const TPlayerPublic* shown = player.public_.get();
    SocialParts::Show(Utility::Get<engine::Image>(cell, "Profile"),
                      SocialParts::EmblemOrFallback(shown ? shown->emblemDataID : 0));
    Utility::SetChildText(cell, "Level", std::to_string(shown ? shown->level : 0));
    // Names are chosen by players, so they are escaped to keep markup in a name from styling the
    // label.
    Utility::SetChildText(cell, "Name", shown ? RichText::Escape(shown->name) : "");
    SocialParts::Show(Utility::Get<engine::Image>(cell, "RankTier"), SocialParts::TierSprite(shown ? shown->rankLevel : 0));
    Utility::SetChildText(cell, "Status", SocialParts::StatusText(shown));

    const std::int64_t id = player.id;
    // Only followers not yet settled get buttons. One the player already follows can still be
    // declined, but its accept button stays hidden.
    const bool open = shown_ == TAB_FOLLOWERS && !_addedFriends.contains(id);
    const engine::Handle<Popup_Friends> self(this);
    if (auto* accept = Utility::Get<AnimatedButton>(cell, "AddFriend")) {
        accept->Owner().SetActive(open && !FriendManager::Get().IsFollowing(id));
        // The id is captured, not the player record, because the record can move or vanish when
        // the lists change before the press.
        Utility::SetOnClick(*accept, [self, id] {
            if (self) self->AcceptFollower(id);
        });
    }
    if (auto* decline = Utility::Get<AnimatedButton>(cell, "RemoveFriend")) {
        decline->Owner().SetActive(open);
        Utility::SetOnClick(*decline, [self, id] {
            if (self) self->DeclineFollower(id);
        });
    }
    if (auto* info = Utility::Get<AnimatedButton>(cell, "Info")) {
        Utility::SetOnClick(*info, [self, id] {
            if (!self) return;
            self->PlayClick();
            if (auto* profile = GameManager::Get().ShowPopup<Popup_PlayerInfo>()) profile->Initialize(id);
        });
    }
}

void Popup_Friends::ClickRow(int, int row) {
    PlayClick();
    // Follower rows have their own buttons and open no menu.
    if (shown_ == TAB_FOLLOWERS || row < 0 || row >= static_cast<int>(rows_.size())) return;
    const std::optional<engine::Vec2> touch = engine::Input::Get().Position(0);
    const engine::Handle<Popup_Friends> self(this);
    Popup_PlayerMenu::Show(Popup_PlayerMenu::Type::FRIENDS, *rows_[static_cast<std::size_t>(row)], touch, std::nullopt,
                           [self] {
                               // The menu can change the friendship, so the lists are fetched
                               // again when it calls back.
                               if (self) self->RequestGet();
                           });
}

// --- Followers ------------------------------------------------------------------------

void Popup_Friends::Settle(std::int64_t playerID) {
    // Remembered for as long as the window lives, so if a later fetch still lists this follower,
    // the row comes back without buttons.
    _addedFriends.insert(playerID);
    EraseID(_followers, playerID);
    // The window's followers are the store's: what leaves one leaves both.
    EraseID(FriendManager::Get().followers, playerID);
    // Erasing shifts the later followers down by one place, so the pointers in rows_ are rebuilt
    // here, before the callers reload the table.
    ListRows();
}

void Popup_Friends::AcceptFollower(std::int64_t playerID) {
    PlayClick();
    Settle(playerID);
    // Sent after the row has been removed, so the list doesn't wait for the answer.
    FriendManager::Get().AddFriend(playerID, nullptr, nullptr, false);
    _changed = true;
    // The callbacks from the last Refresh still apply and read the new rows_, so reloading is
    // enough.
    if (UIMultiSectionTableView* list = table.Get()) list->ReloadData();
}

void Popup_Friends::DeclineFollower(std::int64_t playerID) {
    PlayClick();
    const auto found = std::find_if(_followers.begin(), _followers.end(),
                                    [playerID](const TPlayer& player) { return player.id == playerID; });
    // An id that is no longer among the followers, as after a second press, sends nothing.
    if (found == _followers.end()) return;
    // Kept past the erase: the store asks before removing a friend.
    const TPlayer follower = CopyRecord(*found);
    Settle(playerID);
    FriendManager::Get().RemoveFriend(follower, nullptr);
    if (UIMultiSectionTableView* list = table.Get()) list->ReloadData();
}

// --- Search ----------------------------------------------------------------------------

void Popup_Friends::OnSearch() {
    engine::InputField* input = inputKeyword.Get();
    // Searching for nothing is the way back to the selected tab's list.
    if (input == nullptr || input->Text().empty()) {
        _searchResults.reset();
        Refresh();
        return;
    }
    SearchPlayer request;
    request.keyword = input->Text();
    const engine::Handle<Popup_Friends> self(this);
    WorldClient::Get().SendPacket(
        Packet::Type::SearchPlayer, request,
        [self](const Client::PacketPtr& reply) {
            if (!reply) return;
            std::optional<SearchPlayer::Result> result = Body<SearchPlayer::Result>(reply, "Popup_Friends");
            // The status is handled before the window is tested, so a failed search is still
            // reported after the window has closed.
            if (!result || !GameManager::Get().HandleCommonStatus(result->status, result->message)) return;
            if (!self) return;
            // This frees any earlier results that rows_ points into; the Refresh right after it
            // lists the new ones.
            self->_searchResults = std::move(result->players);
            self->Refresh();
        },
        true);
}

bool Popup_Friends::InvokeAction(std::string_view action) {
    if (action != "OnSearch") return UIPopup::InvokeAction(action);
    PlayClick();
    OnSearch();
    return true;
}

void Popup_Friends::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("tab", tab);
    fields.Field("table", table);
    fields.Field("inputKeyword", inputKeyword);
    fields.Field("toggleOnline", toggleOnline);
    fields.Field("txtHeader", txtHeader);
}
