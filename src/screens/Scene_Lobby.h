#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "app/Scene_Base.h"
#include "engine/Object.h"
#include "net/schema/WireMessages.h"

namespace engine {
class Button;
class Component;
class Label;
class SceneObject;
class Slider;
}  // namespace engine

class ReviewService;
class TabView;

// The lobby: the scene between matches. It owns the five-page pager (shop,
// cards, home — where it starts —, rankings, clan), a header with the
// player's name, level, experience and both currencies, the badges of the
// cards and shop pages, and the buttons that open the lobby-wide popups.
// While the lobby tutorial runs, the header buttons keep still and the
// attendance and season-end pushes wait for its end. On the home page the
// back key asks whether to leave the game.
//
// The pages are components of their own that live in the scene's layout;
// the lobby reaches them only through `Pages()`, whose hooks the page types
// install when they are registered, so a page that is not built yet is
// simply absent. Main thread only.
class Scene_Lobby : public Scene_Base {
public:
    static constexpr std::string_view kSceneName = "Scene_Lobby";

    static constexpr int TAB_SHOP = 0;
    static constexpr int TAB_ITEMS = 1;
    static constexpr int TAB_HOME = 2;
    static constexpr int TAB_RANKINGS = 3;
    static constexpr int TAB_CLAN = 4;

    // The shop's sections the currency buttons open.
    static constexpr int kShopSectionGold = 2;
    static constexpr int kShopSectionRuby = 3;
    // The emblem type of the emblem chooser.
    static constexpr int kEmblemType = 4;
    // From this many finished matches on, the store's review is asked for.
    static constexpr int kReviewAfterMatches = 5;

    // What the lobby asks of its pages. Each hook may be empty: the page is
    // not built (or not registered) and the lobby goes without it.
    struct PageHooks {
        // The shop page (the component of type "Tab_Shop" on `tabShop`) is told
        // of every page change.
        std::function<void(engine::Component& shop, int selectedPage)> shopChanged;
        // The shop has something new to show.
        std::function<bool()> shopHasNew;
        // Shows the information popups of newly received cards and heroes.
        std::function<void()> showNewItems;
    };
    static PageHooks& Pages();

    // Registers the lobby's own component types ("Scene_Lobby", "Tab_Tournaments").
    static void RegisterTypes();
    // Registers the scene "Scene_Lobby" from its template "Scenes/Scene_Lobby",
    // unless a scene of that name is registered already.
    static void RegisterScene();

    engine::Handle<TabView> tab;
    engine::Handle<engine::Label> txtGameMoney;
    engine::Handle<engine::Label> txtIronMoney;
    engine::Handle<engine::Label> txtName;
    engine::Handle<engine::Label> txtTier;
    engine::Handle<engine::Label> txtRankEXP;
    engine::Handle<engine::Slider> imgRankEXP;
    engine::Handle<engine::SceneObject> goHeader;
    engine::Handle<engine::SceneObject> badgeNewItem;
    engine::Handle<engine::SceneObject> badgeNewShop;
    // The shop page's object.
    engine::Handle<engine::SceneObject> tabShop;
    // The header's buttons, each wired to the operation of its name.
    engine::Handle<engine::Button> btMenu;
    engine::Handle<engine::Button> btSettings;
    engine::Handle<engine::Button> btMyself;
    engine::Handle<engine::Button> btTiers;
    engine::Handle<engine::Button> btEmblems;
    engine::Handle<engine::Button> btShopGold;
    engine::Handle<engine::Button> btShopRuby;

    void Refresh() override;
    void HandleEvent(GameEvent& e) override;
    bool OnBack() override;
    void OnMenu();
    void OnSettings();
    void OnMyself();
    void OnTiers();
    void OnEmblems();
    void OnShopGold();
    void OnShopRuby();

    // "SHOW_RATE_APP_ALERT" is not set and more than five matches finished.
    static bool DoShowRateAppPrompt();
    // Asks the store for its review flow, then launches it; only a launch
    // without error keeps the prompt from being asked for again.
    void StartAndroidRateApp();

    // Hands `action` to the lobby tutorial, which runs it now when neither
    // the tutorial nor the first co-operative match is pending, else keeps
    // it, in arrival order, until the tutorial ends. Kept actions go with the
    // scene; without a tutorial in the scene the action runs at once.
    void OnTutorialEnd(std::function<void()> action);
    std::size_t HeldPushCount() const;
    // The attendance card for that push, closed into the guide-quest highlight.
    static void ShowAttendance(const ShowEventAttendance& l);

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    void OnPageChanged();
    void FitPagerToHeader(bool headerShown);
    // Puts the pages that have layouts of their own into their page objects.
    void PlacePageLayouts();
    void WireButtons();
    // The header buttons' common gate and click sound: false while the tutorial runs.
    bool HeaderButtonPressed();
    void ShowShopSection(int section);

    // The installed store review service while a review flow runs.
    ReviewService* reviewManager_ = nullptr;
    // Made without a world connection: the login scene is on its way.
    bool leaving_ = false;
};
