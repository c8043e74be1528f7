#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/EventBehaviour.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Sprite.h"
#include "net/schema/WireMessages.h"
#include "ui/TutorialGuide.h"
#include "ui/UITabBar.h"

class AvatarView;
class TabView;
class UIMultiSectionTableView;
class UITableView;

namespace engine {
class Label;
class ScrollSnap;
}  // namespace engine

// The lobby's cards page: a carousel of every hero of the game (swiping to
// an owned hero equips it), the deck of the equipped hero with copy counts
// and upgrade gauges, and a two-tab collection list (cards, emoticons), owned
// before not owned, in rows of five, what is not owned in grey.
//
// A card goes into the deck in the equip mode: TAB_ITEMS_EQUIP_CARD (its
// first argument a std::shared_ptr<const TItem>, the card) shows the
// slot-choice overlay and locks the lobby pager; a tap on a deck slot sends
// SetDeckCard, and the deck shows the change with the next player update.
// Level 3 of the lobby tutorial guides the player through this with card
// 1211 into the slot of card 1000.
//
// Placed on a page object whose layout names none of its parts, it places
// its own layout "UI/Tab_Items" under that object and hands the page calls
// to the component the layout carries. The class also fronts the list of
// unseen cards and heroes (NewCardList). Main thread only.
class Tab_Items : public EventBehaviour, public IUITabBarPage, public TutorialGuide {
public:
    static constexpr std::string_view kLayoutName = "Tab_Items";
    static constexpr int MaxColumns = 5;
    static constexpr int kSectionCount = 10;
    // The tutorial's card, the deck card it replaces.
    static constexpr int kGuideCardID = 1211;
    static constexpr int kGuideSlotCardID = 1000;

    // --- The unseen cards and heroes ---------------------------------------------
    static bool IsUnConfirmedNewCard(const TItem& item);
    static void ConfirmNewCard(const TItem& item);
    static void AllNewItemToOldItem();
    static void ShowNewItem(std::function<void()> onClose);

    // --- Layout ----------------------------------------------------------------
    engine::Handle<UITabBar> tab;
    engine::Handle<TabView> tabBar;
    std::vector<engine::Handle<engine::SceneObject>> deckCells;
    std::vector<engine::Sprite> iconBackgroundSprites;
    engine::Handle<UIMultiSectionTableView> table;
    engine::Handle<UITableView> tableAvatars;
    engine::Handle<engine::ScrollSnap> snapAvatars;
    engine::Handle<engine::SceneObject> panelCardsEmpty;
    // The selected hero; its children "Card" and "Skill" show the tooltips
    // of the hero's card and skill, "Upgrade" opens the hero sheet.
    engine::Handle<AvatarView> avatarView;
    engine::Handle<engine::Label> txtCriticalPercent;
    engine::Handle<engine::SceneObject> panelSetCardGuide;
    engine::Sprite spriteGaugeOn, spriteGaugeOff;

    // --- State -------------------------------------------------------------------
    const std::vector<TItem>& avatars() const { return avatars_; }
    const std::vector<TItem>& myCards() const { return myCards_; }
    const std::vector<TItem>& otherCards() const { return otherCards_; }
    const std::vector<TItem>& myEmotions() const { return myEmotions_; }
    const std::vector<TItem>& otherEmotions() const { return otherEmotions_; }
    const std::string& tableHeader() const { return tableHeader_; }
    int selectedAvatarDataID() const { return selectedAvatarDataID_; }
    const TItem* selectedAvatar() const { return selectedAvatar_ ? &*selectedAvatar_ : nullptr; }
    const TItem* selectedItem() const { return selectedItem_ ? &*selectedItem_ : nullptr; }
    bool isGuideMode() const { return isGuideMode_; }
    // The rows of a section for the sub-tab shown.
    int RowCount(int section) const;

    // The component doing the page's work: the placed layout's, else this one.
    Tab_Items& Page() { return placed_ ? *placed_.Get() : *this; }

    void OnTabEnabled() override;
    void Refresh() override;
    void HandleEvent(GameEvent& e) override;
    void ShowGuide(std::function<void()> onComplete, std::function<void()> onUIComplete) override;
    void OnEquipCancel();
    void OnUpgradeAvatar();
    // The tooltips of the selected hero's card and skill buff, at its level.
    void OnAvatarCard();
    void OnAvatarSkill();
    // The tap on deck slot `slot` (0-based).
    void OnDeckSlot(int slot);
    // The carousel's move to page `index`.
    void OnAvatarPage(int index);

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    // True when this component only stands in for the layout's own.
    bool BindLayout();
    Tab_Items* Placed() const { return placed_.Get(); }

    void StartEquip(const TItem* card);
    void LeaveEquip();
    void ShowHero();
    void ShowDeck();
    void BuildLists(const class MyPlayer& player);
    void ShowHeader();
    void ShowCarousel();
    void FillHeroCell(int index, engine::SceneObject& cell);
    void FillRow(int section, int row, engine::SceneObject& cell);
    void FillColumn(int section, const TItem& item, engine::SceneObject& column);
    void SetCellClick(const TItem& item, engine::SceneObject& column);
    const std::vector<TItem>* SectionItems(int section) const;
    // On a short screen the row of the card a lesson points at may lie below
    // the fold, under the tab bar, where the cursor cannot be tapped: the
    // list brings that row into view.
    void ShowGuideCard(UIMultiSectionTableView& list) const;
    // The steps of the guide's level at which the cursor points at its card.
    static bool PointsAtTheCard(int step);
    bool SelectedIsEquipped() const;
    int SubTab() const;
    float ListScroll() const;
    void SetListScroll(float position);
    void SetPagerLocked(bool locked);

    std::optional<TItem> selectedAvatar_;
    std::vector<TItem> avatars_;
    std::optional<TItem> selectedItem_;
    int selectedAvatarDataID_ = 0;
    bool inited_ = false;
    std::string tableHeader_;
    float lastScrollPos_ = 1;
    bool isGuideMode_ = false;
    std::function<void()> onGuideComplete_, onGuideUIComplete_;
    float criticalPercent_ = 0;
    std::vector<TItem> myCards_, otherCards_, myEmotions_, otherEmotions_;
    // The cards the deck slots showed at the last refresh, by slot.
    std::vector<std::optional<TItem>> slotCards_;
    engine::Handle<Tab_Items> placed_;
    bool started_ = false;
    // The equip mode locked the lobby pager and has not unlocked it yet.
    bool lockedPager_ = false;
};
