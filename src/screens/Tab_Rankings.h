#pragma once

#include <string_view>

#include "app/EventBehaviour.h"
#include <vector>

#include "engine/Object.h"
#include "net/schema/WireMessages.h"
#include "ui/UITabBar.h"

class AnimatedButton;
class UITableView;

namespace engine {
class Image;
class Label;
class SceneObject;
}  // namespace engine

// The lobby's rankings page: the board of players or of clans for one rank
// tier (or all tiers), as the world server returns it, and the player's own
// row under the list. Every visit, kind click and tier step asks the server
// again; nothing is cached, and the last reply to arrive wins. Placed on a
// page object whose layout names none of its parts, it places its own
// layout "UI/Tab_Rankings" under that object and hands the page calls to
// the component the layout carries. Main thread only.
class Tab_Rankings : public EventBehaviour, public IUITabBarPage {
public:
    static constexpr std::string_view kLayoutName = "Tab_Rankings";
    // Selectable tier definitions; the first stands for all tiers together.
    static constexpr int kAllTiers = 20000;
    static constexpr int kLastTier = 20008;
    // The definition that labels the choice of all tiers.
    static constexpr int kAllTiersLabel = 19999;

    engine::Handle<UITabBar> tabBar;
    engine::Handle<UITableView> tablePlayers;
    engine::Handle<UITableView> tableRankings;
    engine::Handle<engine::SceneObject> cellPlayer;
    engine::Handle<engine::SceneObject> cellRanking;
    engine::Handle<engine::Label> txtSelectedRankTier;
    engine::Handle<engine::Image> imgSelectedRankTier;
    engine::Handle<AnimatedButton> btCursorLeft;
    engine::Handle<AnimatedButton> btCursorRight;
    engine::Handle<AnimatedButton> btHelpRankTier;
    engine::Handle<AnimatedButton> btMine;

    int selectedRankTier() const { return selectedRankTier_; }

    void OnTabEnabled() override;
    void RequestGet(bool showLoading);
    void Refresh() override;
    void OnCursorRankTier(int cursor);
    void OnHelpRankTier();
    void OnMine();
    // Fill a row for board position i (−1: not on the board) from its
    // record; without one, from the signed-in player (or their clan).
    static void RefreshPlayerCell(int i, engine::SceneObject& cell, const TRanking* data);
    static void RefreshClanCell(int i, engine::SceneObject& cell, const TRanking* data);

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    // True when this component only stands in for the layout's own.
    bool BindLayout();
    void WireButtons();
    void ShowBoard(bool clan, std::vector<TRanking> rankings);

    int selectedRankTier_ = kAllTiers;
    // The component of the placed layout that does the page's work.
    engine::Handle<Tab_Rankings> placed_;
    bool listensToTabs_ = false;
    bool started_ = false;
    bool firstFrameDone_ = false;
};
