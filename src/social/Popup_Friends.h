#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/InputField.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Toggle.h"
#include "net/schema/WireMessages.h"
#include "ui/UIMultiSectionTableView.h"
#include "ui/UIPopup.h"
#include "ui/UITabBar.h"

// The friends window: friends (all, or only those online), recommended
// players and followers, one list per tab in the table's section of that
// tab, and a name search whose results stand in the friends' section until
// the next tab change, fetch or empty search. Followers are accepted or
// declined in place, and those rows keep their buttons hidden for the life
// of the window; any other row opens the player menu. Its content shows
// after the first fetch; opening it uses up the new-friends badge.
// Main thread only.
class Popup_Friends : public UIPopup {
public:
    static constexpr int TAB_FRIENDS = 0;
    static constexpr int kTabRecommends = 1;
    static constexpr int TAB_FOLLOWERS = 2;
    static constexpr int TAB_SEARCH_RESULTS = 3;

    engine::Handle<UITabBar> tab;
    engine::Handle<UIMultiSectionTableView> table;
    engine::Handle<engine::InputField> inputKeyword;
    engine::Handle<engine::Toggle> toggleOnline;
    engine::Handle<engine::Label> txtHeader;

    // Fetches the lists again (the unread marks cleared) and redraws.
    void RequestGet();
    void OnSearch();
    void Refresh() override;

    // The tab whose list is shown, TAB_SEARCH_RESULTS for the results.
    int shownTab() const { return shown_; }
    // The players of the rows, in order.
    const std::vector<const TPlayer*>& rows() const { return rows_; }

    void AcceptFollower(std::int64_t playerID);
    void DeclineFollower(std::int64_t playerID);

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void OnTabChanged();
    void TakeLists();
    // The rows of the shown tab, read again from the lists.
    void ListRows();
    int RowCount(int section) const;
    void FillRow(int section, int row, engine::SceneObject& cell);
    void ClickRow(int section, int row);
    // Out of the window's followers and the store's, its buttons gone for good.
    void Settle(std::int64_t playerID);

    std::vector<TPlayer> _friends;
    std::vector<TPlayer> _followers;
    std::vector<TPlayer> _followings;
    std::vector<TPlayer> _recommends;
    std::optional<std::vector<TPlayer>> _searchResults;
    std::set<std::int64_t> _addedFriends;
    bool _changed = false;
    int shown_ = TAB_FRIENDS;
    std::vector<const TPlayer*> rows_;
};
