/*
 * Runs the collection page: a hero carousel, the equipped hero's deck, and a table of cards or
 * emotions. Refresh rebuilds everything from the player's record, and the table and carousel
 * callbacks then read the lists that BuildLists filled. A tapped slot in equip mode sends a
 * request, and the page changes when a player update arrives as an event. Where a separate layout
 * was placed, this component is a shell that forwards its public calls to the layout's own
 * Tab_Items. The lobby tutorial shares the same clicks through isGuideMode_ and two completion
 * callbacks.
 */
#include "screens/Tab_Items.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "app/components/GlobalData.h"
#include "app/core/UtilityFormat.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceBuff.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "data/ResourceUnit.h"
#include "engine/Fields.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Template.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Material.h"
#include "engine/widgets/ScrollRect.h"
#include "engine/widgets/ScrollSnap.h"
#include "engine/widgets/Slider.h"
#include "net/WorldClient.h"
#include "popups/Popup_AvatarInfo.h"
#include "screens/PageLayout.h"
#include "screens/Tutorial_Lobby.h"
#include "state/MyPlayer.h"
#include "state/NewCardList.h"
#include "state/NewItemPopups.h"
#include "net/schema/RecordCopy.h"
#include "ui/AnimatedButton.h"
#include "ui/Cell_Card.h"
#include "ui/TabView.h"
#include "ui/ToolkitHost.h"
#include "ui/UICursor.h"
#include "ui/UIMultiSectionTableView.h"
#include "ui/UIPopup.h"
#include "ui/UITableView.h"

namespace {

using LocalizerUtility::L;
using Type = ResourceItem::Type;

// Indexes of the sub tab bar, compared with its selected() value.
constexpr int kSubTabCards = 0;
constexpr int kSubTabEmotions = 1;
// Tutorial steps at which the guide card may be tapped: step 5 leads on to equipping it, step 7
// opens it once more.
constexpr int kGuideStepEquip = 5;
constexpr int kGuideStepOpenAgain = 7;
constexpr int kGuideLevel = 3;

// Makes the record of something the player does not own. Its id keeps the default, and the page's
// tests for id 0 then treat it as not owned.
TItem Bare(int dataID) {
    TItem item;
    item.dataID = dataID;
    return item;
}

// Decides what counts as collectable. Hidden and BETA definitions stay out of the hero list, the
// unowned lists and the header's totals.
bool Listed(const ResourceItem& definition, Type type) {
    return definition.type == type && definition.visible && !definition.ContainsTag(Tag::BETA);
}

// The definitions of a type that can be collected, by id.
std::vector<const ResourceItem*> Catalogue(Type type) {
    // The pointers refer to ResourceManager's own items, so use the result at once instead of
    // keeping it.
    std::vector<const ResourceItem*> found;
    for (const ResourceItem& definition : ResourceManager::Get().items) {
        if (Listed(definition, type)) found.push_back(&definition);
    }
    std::ranges::sort(found, {}, &ResourceItem::id);
    return found;
}

// Division rounded up, so a partly filled last row still counts. With 4 columns, 9 items give (9 +
// 3) / 4 = 3 rows, and 0 items give 0.
int Rows(std::size_t count) { return static_cast<int>((count + Tab_Items::MaxColumns - 1) / Tab_Items::MaxColumns); }

// The shared art's grey-out material, read once.
const engine::Material& Grayscale() {
    // The initializer runs at the first call and its result is kept, so GlobalData has to exist by
    // then; otherwise the empty material stays for the rest of the run.
    static const engine::Material material = [] {
        const GlobalData* global = GlobalData::Get();
        return global && !global->matGrayscale.empty() ? engine::Material::Load(global->matGrayscale) : engine::Material{};
    }();
    return material;
}

// Cells are refilled with other items, so the colored case must reset the material too, or a cell
// would stay grey after showing an unowned item.
void SetGrey(engine::Image* image, bool grey) {
    if (image != nullptr) image->material = grey ? Grayscale() : engine::Material{};
}

// How many copies the card's next upgrade takes, and whether it can be upgraded at all.
struct Upgrade {
    int need = 0;
    bool upgradable = false;
};

// The needed count comes from the definition's table at the card's present level. Upgrading takes
// a level below the maximum, a definition that permits it and an owned card; an unknown definition
// gives 0 and false.
Upgrade UpgradeOf(const TItem& card, const ResourceItem* definition) {
    if (definition == nullptr) return {};
    return {definition->outUpgradeCount.Get(card.level, 0),
            card.level < definition->maxLevel && definition->outUpgradable && card.id > 0};
}

// The gauge of copies towards the next upgrade, and the new badge.
void ShowGauge(engine::SceneObject& holder, Cell_Card* cell, const TItem& card, const Upgrade& upgrade,
               const engine::Sprite& on, const engine::Sprite& off) {
    // Ownership and enough copies make a card ready. Whether it can be upgraded at all is a
    // separate condition, which the badge adds for itself below.
    const bool ready = card.id > 0 && card.count >= upgrade.need;
    if (auto* gauge = Utility::Get<engine::Slider>(holder, "Panel_Count")) {
        // The divisor is at least 1, so a need of 0 cannot divide by zero. With 3 copies of 4 the
        // slider gets 0.75; with 6 of 4 it gets 1.5.
        gauge->SetValue(upgrade.upgradable ? static_cast<float>(card.count) / static_cast<float>(std::max(1, upgrade.need))
                                           : 0.0f);
        if (auto* fill = Utility::Get<engine::Image>(gauge->Owner(), "Fill")) fill->sprite = ready ? on : off;
    }
    if (cell != nullptr && cell->newBadge) {
        // The badge has two independent causes: an upgrade that can be made now, or a card the
        // player has not yet looked at.
        cell->newBadge->SetActive((upgrade.upgradable && ready) || NewCardList::IsUnConfirmedNewCard(card));
    }
}

std::string CountOf(const TItem& card, const Upgrade& upgrade) {
    return std::to_string(card.count) + "/" + (upgrade.upgradable ? std::to_string(upgrade.need) : std::string("???"));
}

// An AnimatedButton takes precedence over a plain Button on the same object. An object with
// neither is left without an action.
void SetClick(engine::SceneObject& target, std::function<void()> action) {
    if (auto* animated = target.GetComponent<AnimatedButton>()) {
        Utility::SetOnClick(*animated, std::move(action));
    } else if (auto* button = target.GetComponent<engine::Button>()) {
        Utility::SetOnClick(*button, std::move(action));
    }
}

// The cast yields null both when no popup came back and when it is of another type; onClose is
// then dropped without being called.
void OpenCardInfo(const TItem& card, std::function<void()> onClose = {}) {
    UIPopup* popup = GameManager::Get().ShowPopup("Popup_CardInfo");
    if (auto* info = dynamic_cast<CardInfoPopup*>(popup)) info->Initialize(card, false, std::move(onClose));
}

// The definition is looked up before the popup is shown, so an unknown hero opens nothing.
void OpenAvatarInfo(const TItem& hero) {
    const ResourceItem* definition = ResourceItem::Get(hero.dataID);
    if (definition == nullptr) return;
    UIPopup* popup = GameManager::Get().ShowPopup("Popup_AvatarInfo");
    if (auto* info = dynamic_cast<AvatarInfoPopup*>(popup)) info->Initialize(*definition, hero, 0, true, {});
}

// Null if any link from the player to the hero is missing. The pointer refers into the player's
// record, so code that keeps the hero copies it with CopyRecord.
const TItem* EquippedHero() {
    const MyPlayer* player = MyPlayer::Get();
    const TPlayerPublic* shown = player ? player->tplayer().public_.get() : nullptr;
    return shown ? shown->avatar.get() : nullptr;
}

// Missing art clears the icon, so the picture of the previously shown hero does not remain.
void SetPicture(engine::SceneObject& holder, std::string_view name, const SpriteRef* art) {
    engine::SceneObject* part = holder.Search(name);
    auto* icon = part ? Utility::Get<engine::Image>(*part, "Icon") : nullptr;
    if (icon == nullptr) return;
    const auto sprite = art ? art->Get() : nullptr;
    icon->sprite = sprite ? *sprite : engine::Sprite{};
}

// The pictures of the hero's card and skill on the buttons of their tooltips.
void ShowHeroPictures(engine::SceneObject& view, const ResourceItem& hero) {
    // The hero's unit names both the card and the skill. A hero without a unit clears both
    // pictures.
    const ResourceUnit* unit = hero.unit();
    const ResourceItem* card = unit ? ResourceItem::Get(unit->cardID) : nullptr;
    const ResourceBuff* skill = unit ? ResourceBuff::Get(unit->skillBuffID) : nullptr;
    SetPicture(view, "Card", card ? &card->sprite : nullptr);
    SetPicture(view, "Skill", skill ? &skill->sprite : nullptr);
}

// Falls back to pointer 0 when there is no primary pointer. The result may still be empty, and the
// tooltips accept that.
std::optional<engine::Vec2> PointerPosition() {
    const engine::Input& input = engine::Input::Get();
    return input.Position(input.PrimaryPointer().value_or(0));
}

bool TutorialAtGuideStep(int step) {
    return Tutorial_Lobby::GetTutorialLevel() == kGuideLevel && Tutorial_Lobby::LoadTutorial(kGuideLevel) == step;
}

}  // namespace

// --- The unseen cards and heroes -------------------------------------------------------------

bool Tab_Items::IsUnConfirmedNewCard(const TItem& item) { return NewCardList::IsUnConfirmedNewCard(item); }
// The list of unseen cards lives in NewCardList, not in this component, and ShowGauge asks the
// same list when it decides on the badge.
void Tab_Items::ConfirmNewCard(const TItem& item) { NewCardList::ConfirmNewCard(item); }
void Tab_Items::AllNewItemToOldItem() { NewCardList::AllNewItemToOldItem(); }
void Tab_Items::ShowNewItem(std::function<void()> onClose) { NewCardList::ShowNewItem(std::move(onClose)); }

// --- Life cycle ---------------------------------------------------------------------------------------

void Tab_Items::DescribeFields(engine::Fields& fields) {
    EventBehaviour::DescribeFields(fields);
    fields.Field("tab", tab);
    fields.Field("tabBar", tabBar);
    fields.Field("deckCells", deckCells);
    fields.Field("iconBackgroundSprites", iconBackgroundSprites);
    fields.Field("table", table);
    fields.Field("tableAvatars", tableAvatars);
    fields.Field("snapAvatars", snapAvatars);
    fields.Field("panelCardsEmpty", panelCardsEmpty);
    fields.Field("avatarView", avatarView);
    fields.Field("txtCriticalPercent", txtCriticalPercent);
    fields.Field("panelSetCardGuide", panelSetCardGuide);
    fields.Field("spriteGaugeOn", spriteGaugeOn);
    fields.Field("spriteGaugeOff", spriteGaugeOff);
}

// Returns true when this component is just a shell and OnCreate must stop. A component with a tab
// bar, table or carousel of its own returns false, which is also how the placed layout's component
// ends up doing the real work. A failed placement still returns true, with placed_ left empty.
bool Tab_Items::BindLayout() {
    if (tab || table || tableAvatars) return false;  // the scene's layout gave the parts
    engine::SceneObject* layout = FindOrPlacePageLayout(Owner(), kLayoutName, "Tab_Items");
    if (!layout) return true;
    Tab_Items* own = layout->GetComponent<Tab_Items>();
    if (!own) engine::Log::Error("Tab_Items: the layout \"UI/Tab_Items\" carries no Tab_Items");
    else placed_ = engine::Handle<Tab_Items>(own);
    return true;
}

void Tab_Items::OnCreate() {
    EventBehaviour::OnCreate();
    // A shell has no parts to wire; the placed component goes through its own OnCreate.
    if (BindLayout()) return;
    if (engine::SceneObject* overlay = panelSetCardGuide.Get()) {
        // The overlay's active state is what OnDeckSlot reads as "equip mode is on", so it has to
        // start hidden.
        overlay->SetActive(false);
        if (engine::SceneObject* cancel = overlay->FindChild("Cancel")) SetClick(*cancel, [this] { OnEquipCancel(); });
    }
    if (AvatarView* view = avatarView.Get()) {
        if (engine::SceneObject* card = view->Owner().Search("Card")) SetClick(*card, [this] { OnAvatarCard(); });
        if (engine::SceneObject* skill = view->Owner().Search("Skill")) SetClick(*skill, [this] { OnAvatarSkill(); });
        if (engine::SceneObject* sheet = view->Owner().Search("Upgrade")) SetClick(*sheet, [this] { OnUpgradeAvatar(); });
    }
    if (engine::ScrollSnap* snap = snapAvatars.Get()) {
        snap->onPageChanged.Connect([this](int page) { OnAvatarPage(page); }, engine::Handle<engine::Object>(this));
    }
    if (UITabBar* bar = tab.Get()) {
        bar->onChanged.Connect(
            [this] {
                // Changing the sub tab abandons a pending equip. Refresh is needed because
                // RowCount gives rows to different sections for each sub tab.
                if (engine::SceneObject* overlay = panelSetCardGuide.Get()) overlay->SetActive(false);
                selectedItem_.reset();
                Refresh();
            },
            engine::Handle<engine::Object>(this));
    }
}

void Tab_Items::OnStart() {
    if (placed_) return;  // the placed layout's component runs the page
    EventBehaviour::OnStart();
    // When the layout names no pager, the one found from the root down is used; equip mode needs
    // it for locking.
    if (!tabBar) tabBar = Owner().Root().GetComponentInChildren<TabView>(true);
    // Must be set before the next call, since OnTabEnabled returns early until it is.
    started_ = true;
    OnTabEnabled();
}

// --- Events ----------------------------------------------------------------------------------------------

void Tab_Items::OnTabEnabled() {
    if (Tab_Items* page = Placed()) {
        page->OnTabEnabled();
        return;
    }
    // Enabling the tab before OnStart does nothing here, as OnStart makes the same call itself.
    if (!started_) return;  // the first frame does it
    if (MyPlayer::Get() == nullptr) return;
    const TItem* equipped = EquippedHero();
    // Opening the tab drops any browsed hero and goes back to the equipped one. A copy is kept, so
    // the selection does not depend on the player's record staying in place.
    selectedAvatar_ = equipped ? std::optional<TItem>(CopyRecord(*equipped)) : std::nullopt;
    selectedAvatarDataID_ = equipped ? equipped->dataID : 0;
    // Lets ShowCarousel jump to the selected hero one time during the coming Refresh.
    inited_ = false;
    Refresh();
}

void Tab_Items::HandleEvent(GameEvent& e) {
    // Unlike Refresh, this does not forward: the placed component is an EventBehaviour of its own.
    if (placed_) return;
    switch (e.type) {
        case GameEventType::TAB_ITEMS_EQUIP_CARD: {
            // The type asked for has to match what the sender passes; SetCellClick sends a
            // shared_ptr to a const TItem. An absent or null argument becomes a null card.
            const auto* card = e.Arg<std::shared_ptr<const TItem>>(0);
            StartEquip(card && *card ? card->get() : nullptr);
            return;
        }
        case GameEventType::TAB_ITEMS_NEW_CARD_UPDATED:
            SetPagerLocked(false);
            Refresh();
            return;
        case GameEventType::MY_PLAYER_UPDATED: {
            const MyPlayer* player = MyPlayer::Get();
            // Searches by definition id, not by record id, so a hero that was shown as unowned
            // picks up its real record once the player gets it. If the player does not own the
            // selected hero, the selection returns to the equipped one.
            const TItem* owned = player ? player->GetItemByItemID(selectedAvatarDataID_) : nullptr;
            if (owned != nullptr) {
                selectedAvatar_ = CopyRecord(*owned);
            } else {
                const TItem* equipped = EquippedHero();
                selectedAvatar_ = equipped ? std::optional<TItem>(CopyRecord(*equipped)) : std::nullopt;
                selectedAvatarDataID_ = equipped ? equipped->dataID : 0;
            }
            // After a card was put into a slot, this is where the pager is freed: LeaveEquip
            // leaves it locked until the update comes in.
            SetPagerLocked(false);
            Refresh();
            return;
        }
        default: return;
    }
}

void Tab_Items::ShowGuide(std::function<void()> onComplete, std::function<void()> onUIComplete) {
    if (Tab_Items* page = Placed()) {
        page->ShowGuide(std::move(onComplete), std::move(onUIComplete));
        return;
    }
    // The mode and callbacks are stored before the tab bar is looked up, because the card and slot
    // clicks need them even without a bar.
    isGuideMode_ = true;
    onGuideComplete_ = std::move(onComplete);
    onGuideUIComplete_ = std::move(onUIComplete);
    UITabBar* bar = tab.Get();
    if (bar == nullptr) return;
    for (const auto& handle : bar->animatedButtons) {
        AnimatedButton* button = handle.Get();
        if (button == nullptr) continue;
        // While the lobby tutorial is available this listener does nothing. Afterwards it drops a
        // pending equip and redraws, just as the onChanged handler does.
        button->SetListener(
            [this] {
                if (Tutorial_Lobby::IsAvailable()) return;
                if (engine::SceneObject* overlay = panelSetCardGuide.Get()) overlay->SetActive(false);
                selectedItem_.reset();
                Refresh();
            },
            false);
    }
}

// --- Drawing ------------------------------------------------------------------------------------------------

int Tab_Items::SubTab() const {
    // No bar, or a bar with nothing selected yet (a negative index), counts as the cards tab.
    const UITabBar* bar = tab.Get();
    return bar && bar->selected() >= 0 ? bar->selected() : kSubTabCards;
}

int Tab_Items::RowCount(int section) const {
    // One table serves both sub tabs: cards use sections 2 to 5, emotions 6 to 9, and the other
    // tab's sections get 0 rows. Sections 3, 5, 7 and 9 hold items, while the even ones are single
    // rows. Section 4 or 8 vanishes when nothing is left to collect.
    const int sub = SubTab();
    if (sub == kSubTabCards) {
        switch (section) {
            case 2: return 1;
            case 3: return Rows(myCards_.size());
            case 4: return otherCards_.empty() ? 0 : 1;
            case 5: return Rows(otherCards_.size());
            default: return 0;
        }
    }
    if (sub == kSubTabEmotions) {
        switch (section) {
            case 6: return myEmotions_.empty() ? 0 : 1;
            case 7: return Rows(myEmotions_.size());
            case 8: return otherEmotions_.empty() ? 0 : 1;
            case 9: return Rows(otherEmotions_.size());
            default: return 0;
        }
    }
    return 0;
}

// Compares record ids, so an unowned hero with id 0 does not match an owned equipped one. With
// neither a selection nor an equipped hero the answer is true.
bool Tab_Items::SelectedIsEquipped() const {
    const TItem* equipped = EquippedHero();
    if (!selectedAvatar_ || equipped == nullptr) return !selectedAvatar_ && equipped == nullptr;
    return selectedAvatar_->id == equipped->id;
}

void Tab_Items::Refresh() {
    if (Tab_Items* page = Placed()) {
        page->Refresh();
        return;
    }
    const MyPlayer* player = MyPlayer::Get();
    if (player == nullptr) return;
    // Ends guide mode once the tutorial is no longer available, before the cells are bound,
    // because SetCellClick and ShowGuideCard depend on it.
    if (!Tutorial_Lobby::IsAvailable()) isGuideMode_ = false;
    ShowHero();
    ShowDeck();
    // Has to run before the critical label, header, carousel and table, which all read the lists
    // and the sum it produces.
    BuildLists(*player);
    if (engine::Label* critical = txtCriticalPercent.Get()) {
        // The summed bonuses are shown on top of a base of 100, so bonuses of 25 read as 125.
        critical->text = L("CriticalDamage_F", Utility::SFormat("{0:n0}", criticalPercent_ + 100.0f));
    }
    ShowHeader();
    ShowCarousel();
    if (UIMultiSectionTableView* list = table.Get()) {
        // Grows both arrays to cover the section numbers used here, and keeps the entries the
        // layout already gave or any beyond that count.
        list->sectionPrefabs.resize(std::max<std::size_t>(list->sectionPrefabs.size(), kSectionCount));
        list->sectionHeights.resize(std::max<std::size_t>(list->sectionHeights.size(), kSectionCount));
        list->Initialize([this](int section) { return RowCount(section); },
                         [this](int section, int row, engine::SceneObject& cell) { FillRow(section, row, cell); }, {},
                         {});
        // Comes after Initialize, so the scroll targets a table that already knows its rows.
        ShowGuideCard(*list);
    }
}

// Shared by scrolling and click binding, so the card scrolled to at a step is also the one that
// reacts.
bool Tab_Items::PointsAtTheCard(int step) { return step == kGuideStepEquip || step == kGuideStepOpenAgain; }

void Tab_Items::ShowGuideCard(UIMultiSectionTableView& list) const {
    if (!isGuideMode_ || !Tutorial_Lobby::IsAvailable() || Tutorial_Lobby::GetTutorialLevel() != kGuideLevel) return;
    if (!PointsAtTheCard(Tutorial_Lobby::LoadTutorial(kGuideLevel))) return;
    // Searches heroes, then owned cards, then unowned cards, and stops at the first match.
    // Emotions are not searched.
    for (const int section : {1, 3, 5}) {
        const std::vector<TItem>* items = SectionItems(section);
        if (items == nullptr) continue;
        const auto card = std::ranges::find(*items, kGuideCardID, &TItem::dataID);
        if (card == items->end()) continue;
        // Turns the position in the list into a row: with 4 columns, index 9 is in row 9 / 4 = 2.
        list.ScrollsTo(section, static_cast<int>(card - items->begin()) / MaxColumns);
        return;
    }
}

void Tab_Items::ShowHero() {
    // Without a selection or a definition the view keeps what it last showed.
    if (!selectedAvatar_) return;
    const ResourceItem* definition = ResourceItem::Get(selectedAvatar_->dataID);
    if (definition == nullptr) return;
    if (AvatarView* view = avatarView.Get()) {
        view->Initialization(*definition, &*selectedAvatar_, 0);
        ShowHeroPictures(view->Owner(), *definition);
    }
    engine::SceneObject* empty = panelCardsEmpty.Get();
    if (empty == nullptr) return;
    // The panel covers the case of a hero the player does not own. Its text key is built from the
    // hero, so hero 7 uses "Tab_Items_CardEmpty_7".
    empty->SetActive(selectedAvatar_->id == 0);
    Utility::SetChildText(*empty, "Text", L("Tab_Items_CardEmpty_" + std::to_string(selectedAvatar_->dataID)));
}

void Tab_Items::ShowDeck() {
    // The deck belongs to the equipped hero, so while another hero is being viewed the slots are
    // left as they were.
    if (!SelectedIsEquipped()) return;
    const TItem* equipped = EquippedHero();
    if (equipped == nullptr) return;
    // Kept at least as long as deckCells, because slotCards_ uses the same index and OnDeckSlot
    // reads it when a slot is tapped.
    slotCards_.resize(std::max(slotCards_.size(), deckCells.size()));
    for (std::size_t i = 0; i < deckCells.size() && i < equipped->cards.size(); ++i) {
        engine::SceneObject* slot = deckCells[i].Get();
        if (slot == nullptr) continue;
        const TItem& card = equipped->cards[i];
        slotCards_[i] = CopyRecord(card);
        Cell_Card* cell = Utility::Get<Cell_Card>(*slot, "Cell_Card");
        CardCellOptions options;
        options.showCount = true;
        if (cell != nullptr) {
            cell->showTooltip = false;
            cell->Refresh(&card, options);
        }
        const Upgrade upgrade = UpgradeOf(card, ResourceItem::Get(card.dataID));
        ShowGauge(*slot, cell, card, upgrade, spriteGaugeOn, spriteGaugeOff);
        Utility::SetChildText(*slot, "Count", CountOf(card, upgrade));
        if (cell != nullptr) {
            // The click captures the slot number instead of the card, so a tap looks up whatever
            // the latest redraw stored there.
            const int at = static_cast<int>(i);
            SetClick(cell->Owner(), [this, at] { OnDeckSlot(at); });
        }
    }
}

void Tab_Items::BuildLists(const MyPlayer& player) {
    // Starts from zero at each rebuild, or the bonuses would pile up with repeated redraws. Owned
    // heroes and cards add to it; emotions do not.
    criticalPercent_ = 0;
    avatars_.clear();
    // Owned and unowned heroes share one list in definition order. A hero's index here is also its
    // carousel page and its cell index, so the order must stay the same for all three.
    for (const ResourceItem& definition : ResourceManager::Get().items) {
        if (!Listed(definition, Type::AVATAR)) continue;
        if (const TItem* owned = player.GetItemByItemID(definition.id)) {
            criticalPercent_ += definition.outCriticalPercent.Get(owned->level, 0);
            avatars_.push_back(CopyRecord(*owned));
        } else {
            avatars_.push_back(Bare(definition.id));
        }
    }
    // Fills one pair of lists: the unowned part comes from the catalogue, the owned part from the
    // player's bag. Both are cleared first, so a player without a bag ends up with an empty owned
    // list.
    const auto gather = [&player](Type type, std::vector<TItem>& mine, std::vector<TItem>& others, float* critical) {
        mine.clear();
        others.clear();
        for (const ResourceItem* definition : Catalogue(type)) {
            if (player.GetItemByItemID(definition->id) == nullptr) others.push_back(Bare(definition->id));
        }
        if (const TPlayerPrivateBag* bag = player.tplayer().privateBag.get()) {
            for (const TItem& item : bag->items) {
                const ResourceItem* definition = ResourceItem::Get(item.dataID);
                // An owned card shows even when it is no longer offered.
                if (definition == nullptr || definition->type != type || !definition->visible) continue;
                if (critical != nullptr) *critical += definition->outCriticalPercent.Get(item.level, 0);
                mine.push_back(CopyRecord(item));
            }
        }
        // A stable sort, so records that share a dataID keep their order from the bag.
        std::ranges::stable_sort(mine, {}, &TItem::dataID);
    };
    gather(Type::CARD, myCards_, otherCards_, &criticalPercent_);
    gather(Type::AVATAR_EMOTION, myEmotions_, otherEmotions_, nullptr);
}

void Tab_Items::ShowHeader() {
    // Sections 2 and 6 can share one header string, because a single sub tab has rows at a time.
    const int sub = SubTab();
    if (sub == kSubTabCards) {
        tableHeader_ = L("Tab_Items_Cards", static_cast<int>(myCards_.size()), static_cast<int>(Catalogue(Type::CARD).size()));
    } else if (sub == kSubTabEmotions) {
        tableHeader_ = L("Tab_Items_Emotions", static_cast<int>(myEmotions_.size()),
                         static_cast<int>(Catalogue(Type::AVATAR_EMOTION).size()));
    }
}

void Tab_Items::ShowCarousel() {
    const int count = static_cast<int>(avatars_.size());
    // The page count is set before any GoToPage below, so the target page already exists.
    if (engine::ScrollSnap* snap = snapAvatars.Get()) snap->SetPageCount(count);
    if (UITableView* heroes = tableAvatars.Get()) {
        heroes->Initialize(
            count, [this](int index, engine::SceneObject& cell) { FillHeroCell(index, cell); },
            [this](int index) {
                // The list may have been rebuilt since this callback was bound, so the index is
                // checked again.
                if (index < 0 || static_cast<std::size_t>(index) >= avatars_.size()) return;
                // Just the id changes here, which is enough for FillHeroCell to color the tapped
                // hero. The full record in selectedAvatar_ follows when the pager reports the new
                // page to OnAvatarPage.
                selectedAvatarDataID_ = avatars_[static_cast<std::size_t>(index)].dataID;
                if (engine::ScrollSnap* snap = snapAvatars.Get()) snap->GoToPage(index, true);
                Refresh();
            });
    }
    if (engine::ScrollSnap* snap = snapAvatars.Get()) {
        if (auto* scroll = snap->Owner().GetComponent<engine::ScrollRect>()) {
            scroll->movementType = engine::ScrollRect::MovementType::Unrestricted;
        }
    }
    // The jump happens one time per opening of the tab; otherwise each redraw would pull the
    // carousel back while the player browses. The flag is set before the search, so a hero that is
    // not found is not looked for again until the tab reopens.
    if (inited_) return;
    inited_ = true;
    const auto at = std::ranges::find(avatars_, selectedAvatarDataID_, &TItem::dataID);
    // A hero no longer listed leaves the carousel where it is.
    if (at == avatars_.end()) return;
    if (engine::ScrollSnap* snap = snapAvatars.Get()) snap->GoToPage(static_cast<int>(at - avatars_.begin()), false);
}

void Tab_Items::FillHeroCell(int index, engine::SceneObject& cell) {
    if (index < 0 || static_cast<std::size_t>(index) >= avatars_.size()) return;
    const TItem& hero = avatars_[static_cast<std::size_t>(index)];
    const ResourceItem* definition = ResourceItem::Get(hero.dataID);
    if (definition == nullptr) return;
    // The selected hero keeps its colors and the others turn grey, whether they are owned or not.
    const bool grey = definition->id != selectedAvatarDataID_;
    if (auto* icon = Utility::Get<engine::Image>(cell, "Icon")) {
        // No sprites at all leaves the background as the layout has it.
        if (!iconBackgroundSprites.empty()) {
            // Grades outside the sprite list are clamped: with 3 sprites, grade -1 uses the first
            // and grade 5 the last.
            const std::size_t grade = static_cast<std::size_t>(std::max(0, definition->grade));
            icon->sprite = grade < iconBackgroundSprites.size() ? iconBackgroundSprites[grade] : iconBackgroundSprites.back();
        }
        SetGrey(icon, grey);
        if (auto* face = Utility::Get<engine::Image>(icon->Owner(), "Hero")) {
            const auto sprite = definition->spriteSkill.Get();
            face->sprite = sprite ? *sprite : engine::Sprite{};
            SetGrey(face, grey);
        }
    }
    if (engine::SceneObject* notHave = Utility::Get(cell, "NotHave")) notHave->SetActive(hero.id == 0);
}

void Tab_Items::OnAvatarPage(int index) {
    if (Tab_Items* page = Placed()) {
        page->OnAvatarPage(index);
        return;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= avatars_.size()) return;
    const TItem& hero = avatars_[static_cast<std::size_t>(index)];
    // Stops repeated reports of the same page, including the jump to the equipped hero when the
    // tab opens, from sending another request. The record id is compared as well, so a hero that
    // has just become owned still gets through.
    if (selectedAvatar_ && selectedAvatar_->dataID == hero.dataID && selectedAvatar_->id == hero.id) return;
    // The copy must be taken before Refresh, which rebuilds avatars_ and leaves the hero reference
    // dangling.
    selectedAvatar_ = CopyRecord(hero);
    selectedAvatarDataID_ = hero.dataID;
    // An owned hero is put to use as soon as its page comes up, with no further confirmation on
    // this page. An unowned one is just displayed.
    if (hero.id != 0) {
        if (MyPlayer* player = MyPlayer::Get()) player->UseCashItem(hero.id, 0, 0, {}, false, false);
    }
    Refresh();
}

// --- The collection list ------------------------------------------------------------------------------------

const std::vector<TItem>* Tab_Items::SectionItems(int section) const {
    // The numbering has to agree with RowCount. Sections without items give null, so FillRow
    // leaves the divider rows 4 and 8 untouched.
    switch (section) {
        case 1: return &avatars_;
        case 3: return &myCards_;
        case 5: return &otherCards_;
        case 7: return &myEmotions_;
        case 9: return &otherEmotions_;
        default: return nullptr;
    }
}

void Tab_Items::FillRow(int section, int row, engine::SceneObject& cell) {
    if (section == 2 || section == 6) {
        Utility::SetChildText(cell, "Text", tableHeader_);
        return;
    }
    const std::vector<TItem>* items = SectionItems(section);
    if (items == nullptr) return;
    for (int c = 0; c < MaxColumns; ++c) {
        // A row's columns are children named "0", "1" and so on; a missing one is skipped.
        engine::SceneObject* column = cell.FindChild(std::to_string(c));
        if (column == nullptr) continue;
        // Items run left to right, then down: with 4 columns, row 2 and column 1 give index 1 + 4
        // * 2 = 9.
        const std::size_t at = static_cast<std::size_t>(c + MaxColumns * row);
        // Hides surplus columns of the last row. Rows can be refilled with other items, which is
        // why a used column is switched on again below.
        if (row < 0 || at >= items->size()) {
            column->SetActive(false);
            continue;
        }
        column->SetActive(true);
        FillColumn(section, (*items)[at], *column);
    }
}

void Tab_Items::FillColumn(int section, const TItem& item, engine::SceneObject& column) {
    Cell_Card* cell = Utility::Get<Cell_Card>(column, "Cell_Card");
    if (cell != nullptr) {
        cell->showTooltip = false;
        CardCellOptions options;
        options.showCount = section == 1 || section == 3;
        cell->Refresh(&item, options);
        cell->isColor = true;
        // Comes after cell->Refresh, so the refresh cannot undo the grey of an unowned item.
        SetGrey(cell->imgIcon.Get(), item.id == 0);
    }
    const ResourceItem* definition = ResourceItem::Get(item.dataID);
    const Upgrade upgrade = UpgradeOf(item, definition);
    std::string count;
    // Three cases: an unowned item says so, a negative need shows the bare count, and otherwise
    // the text reads like "3/10".
    if (item.id <= 0) count = L("NotOwned");
    else if (upgrade.need < 0) count = std::to_string(item.count);
    else count = CountOf(item, upgrade);
    Utility::SetChildText(column, "Count", count);
    // Emotions have no gauge. Skipping ShowGauge for them also leaves their new badge as it was.
    const bool gauge = section == 1 || section == 3 || section == 5;
    if (engine::SceneObject* panel = Utility::Get(column, "Panel_Count")) panel->SetActive(gauge);
    if (gauge) ShowGauge(column, cell, item, upgrade, spriteGaugeOn, spriteGaugeOff);
    if (cell != nullptr) SetCellClick(item, cell->Owner());
}

void Tab_Items::SetCellClick(const TItem& item, engine::SceneObject& button) {
    // The click may come after BuildLists has cleared the lists, so it owns a copy. Sharing the
    // pointer lets the same record also travel as the argument of the equip event.
    const std::shared_ptr<const TItem> shown = std::make_shared<const TItem>(CopyRecord(item));
    // Outside the tutorial, cards and heroes open their sheets; an emotion just plays the click
    // sound.
    if (!Tutorial_Lobby::IsAvailable()) {
        SetClick(button, [shown] {
            GameManager::Get().PlayClick();
            const ResourceItem* definition = ResourceItem::Get(shown->dataID);
            if (definition == nullptr) return;
            if (definition->type == Type::CARD) OpenCardInfo(*shown);
            else if (definition->type == Type::AVATAR) OpenAvatarInfo(*shown);
        });
        return;
    }
    // At other tutorial levels the cell keeps whatever action it already had.
    if (Tutorial_Lobby::GetTutorialLevel() != kGuideLevel) return;
    const int step = Tutorial_Lobby::LoadTutorial(kGuideLevel);
    if (!isGuideMode_ || shown->dataID != kGuideCardID || !PointsAtTheCard(step)) {
        // During the lesson an empty action replaces the normal one, so a tap on another cell, or
        // at another step, cannot lead the player away from it.
        SetClick(button, [] {});
        return;
    }
    Tutorial_Lobby* tutorial = Tutorial_Lobby::Get();
    UICursor* shape = tutorial ? tutorial->cursor.Get() : nullptr;
    UIMultiSectionTableView* list = table.Get();
    engine::SceneObject* content = list ? list->ContentView() : nullptr;
    // The cursor is placed in the table's content, and at step 7 it is taken away from that same
    // object.
    const engine::Handle<UICursor> pointer(shape ? &shape->Show(button, content, false) : nullptr);
    // The popup can call back after this page is gone, so the callbacks hold a handle and test it
    // before use.
    const engine::Handle<Tab_Items> self(this);
    SetClick(button, [self, pointer, shown, step] {
        if (!self) return;
        if (UICursor* shownCursor = pointer.Get()) shownCursor->Hide();
        GameManager::Get().PlayClick();
        const auto onComplete = [self] {
            if (self && self->onGuideComplete_) self->onGuideComplete_();
        };
        const auto onUIComplete = [self, step] {
            if (!self) return;
            // Cleared before Refresh, so the redraw no longer scrolls to the guide card or binds
            // the lesson's click to it.
            self->isGuideMode_ = false;
            if (self->onGuideUIComplete_) self->onGuideUIComplete_();
            self->Refresh();
            if (step != kGuideStepOpenAgain) return;
            UIMultiSectionTableView* table = self->table.Get();
            if (engine::SceneObject* content = table ? table->ContentView() : nullptr) UICursor::Hide(*content);
        };
        UIPopup* popup = GameManager::Get().ShowPopup("Popup_CardInfo");
        // The sheet is filled before its guide starts. The second cast asks the same popup whether
        // it can run a lesson at all.
        if (auto* info = dynamic_cast<CardInfoPopup*>(popup)) info->Initialize(*shown, false, {});
        if (auto* guided = dynamic_cast<TutorialGuide*>(popup)) {
            guided->ShowGuide(onComplete, onUIComplete);
            return;
        }
        // Without the card sheet's guide the lesson does what its equip
        // button would: into the deck at step 5, done at step 7.
        engine::Log::Warning("Tab_Items: no card guide; the lesson goes on without it");
        // The sheet is closed first, since it cannot lead the lesson. At step 5 the event comes
        // back through HandleEvent into StartEquip; at step 7 both callbacks run here, in the
        // order logic first, then display.
        if (popup != nullptr) popup->Hide();
        if (step == kGuideStepEquip) {
            GameManager::Get().DispatchEvent(GameEventType::TAB_ITEMS_EQUIP_CARD, shown);
        } else {
            onComplete();
            onUIComplete();
        }
    });
}

// --- Equip mode -------------------------------------------------------------------------------------------------

float Tab_Items::ListScroll() const {
    const UIMultiSectionTableView* list = table.Get();
    const auto* scroll = list ? list->Owner().GetComponent<engine::ScrollRect>() : nullptr;
    // Reports 1 when the table or its scroll view is missing, and SetListScroll then does nothing
    // with it.
    return scroll ? scroll->NormalizedPosition().y : 1.0f;
}

void Tab_Items::SetListScroll(float position) {
    UIMultiSectionTableView* list = table.Get();
    auto* scroll = list ? list->Owner().GetComponent<engine::ScrollRect>() : nullptr;
    if (scroll != nullptr) scroll->SetNormalizedPosition({scroll->NormalizedPosition().x, position});
}

void Tab_Items::SetPagerLocked(bool locked) {
    // Only the equip mode's own lock is lifted here: the lobby tutorial's
    // locks stay while its lessons hold the pager.
    if (!locked && !lockedPager_) return;
    // Remembers that the lock is this page's own. A second release finds the flag false and leaves
    // the pager alone.
    lockedPager_ = locked;
    if (TabView* pager = tabBar.Get()) pager->SetLocked(locked);
}

void Tab_Items::StartEquip(const TItem* card) {
    // A card can go only into the deck of an owned hero, so for any other selection the request is
    // dropped before the overlay or the lock changes.
    if (!selectedAvatar_ || selectedAvatar_->id == 0) return;
    engine::SceneObject* overlay = panelSetCardGuide.Get();
    // Has to be read before ScrollsToTop below; LeaveEquip uses it to bring the player back to the
    // same place.
    lastScrollPos_ = ListScroll();
    if (overlay != nullptr) overlay->SetActive(true);
    if (Tutorial_Lobby::IsAvailable()) {
        if (overlay != nullptr) {
            // In the tutorial the marks "Cursor0" to "Cursor4" and the cancel button are hidden,
            // leaving the cursor on the first slot as the one pointer.
            for (int i = 0; i < 5; ++i) {
                if (engine::SceneObject* mark = overlay->FindChild("Cursor" + std::to_string(i))) mark->SetActive(false);
            }
            if (engine::SceneObject* cancel = overlay->FindChild("Cancel")) cancel->SetActive(false);
        }
        Tutorial_Lobby* tutorial = Tutorial_Lobby::Get();
        UICursor* shape = tutorial ? tutorial->cursor.Get() : nullptr;
        engine::SceneObject* first = deckCells.empty() ? nullptr : deckCells.front().Get();
        if (shape != nullptr && first != nullptr) shape->Show(*first, first->Parent(), false);
    }
    // Copied because the card belongs to the event's sender, while the selection has to last until
    // a slot is tapped.
    selectedItem_ = card ? std::optional<TItem>(CopyRecord(*card)) : std::nullopt;
    if (UIMultiSectionTableView* list = table.Get()) list->ScrollsToTop();
    // Keeps the player on this tab while a slot is being chosen. Cancelling, a player update or a
    // new-card event lifts the lock.
    SetPagerLocked(true);
}

void Tab_Items::OnDeckSlot(int slot) {
    GameManager::Get().PlayClick();
    const std::size_t at = static_cast<std::size_t>(slot);
    // Null for a slot outside the list, while a slot that has not been drawn yet holds an empty
    // optional. Both are tested before the card is used.
    const std::optional<TItem>* card = slot >= 0 && at < slotCards_.size() ? &slotCards_[at] : nullptr;
    engine::SceneObject* overlay = panelSetCardGuide.Get();
    // The same tap has two meanings: with the overlay hidden it opens the card's sheet, and with
    // it shown it chooses where the selected card goes.
    if (overlay == nullptr || !overlay->ActiveSelf()) {
        if (card && *card && (*card)->id > 0 && !Tutorial_Lobby::IsAvailable()) OpenCardInfo(**card);
        return;
    }
    if (!selectedItem_) return;
    if (Tutorial_Lobby::IsAvailable() && TutorialAtGuideStep(kGuideStepEquip) && selectedItem_->dataID == kGuideCardID) {
        // The lesson accepts just the slot holding kGuideSlotCardID; a tap on another slot leaves
        // equip mode as it is.
        if (!isGuideMode_ || !card || !*card || (*card)->dataID != kGuideSlotCardID) return;
        // Cleared before the callbacks and the redraw, so neither finds the lesson still running.
        isGuideMode_ = false;
        if (onGuideComplete_) onGuideComplete_();
        if (onGuideUIComplete_) onGuideUIComplete_();
        engine::SceneObject* first = deckCells.empty() ? nullptr : deckCells.front().Get();
        // StartEquip placed the cursor under the first slot's parent, so it is removed from there.
        if (first != nullptr && first->Parent() != nullptr) UICursor::Hide(*first->Parent());
        Refresh();
    }
    // Nothing is changed in the local deck. The slot shows the new card after the player's record
    // has been updated and MY_PLAYER_UPDATED redraws the page.
    SetDeckCard request;
    request.deckID = 0;
    request.cardDataID = selectedItem_->dataID;
    request.slotID = slot;
    WorldClient::Get().SendPacket(Packet::Type::SetDeckCard, request);
    // Comes last because it clears selectedItem_, which the request is filled from.
    LeaveEquip();
}

void Tab_Items::LeaveEquip() {
    if (engine::SceneObject* overlay = panelSetCardGuide.Get()) overlay->SetActive(false);
    selectedItem_.reset();
    // The redraw initializes the table again, so the saved scroll position is restored after it.
    // The pager stays locked until an event releases it.
    Refresh();
    SetListScroll(lastScrollPos_);
}

void Tab_Items::OnEquipCancel() {
    if (engine::SceneObject* overlay = panelSetCardGuide.Get()) overlay->SetActive(false);
    // No request was sent, so no player update can be counted on to free the pager; it is released
    // here. The selected card may remain, because a slot tap checks the overlay first.
    SetPagerLocked(false);
}

void Tab_Items::OnAvatarCard() {
    GameManager::Get().PlayClick();
    const ResourceItem* hero = selectedAvatar_ ? ResourceItem::Get(selectedAvatar_->dataID) : nullptr;
    const ResourceUnit* unit = hero ? hero->unit() : nullptr;
    // A record made just for the tooltip: the hero's card at the hero's own level. A missing hero
    // or unit leaves the ids at 0.
    TItem card;
    card.dataID = unit ? unit->cardID : 0;
    card.level = selectedAvatar_ ? selectedAvatar_->level : 0;
    if (ToolkitHost* host = ToolkitHost::Get()) host->ShowItemTooltip(card, PointerPosition());
}

void Tab_Items::OnAvatarSkill() {
    GameManager::Get().PlayClick();
    const ResourceItem* hero = selectedAvatar_ ? ResourceItem::Get(selectedAvatar_->dataID) : nullptr;
    const ResourceUnit* unit = hero ? hero->unit() : nullptr;
    // Built like the card above, with the skill taking the hero's level.
    TBuff skill;
    skill.dataID = unit ? unit->skillBuffID : 0;
    skill.level = selectedAvatar_ ? selectedAvatar_->level : 0;
    if (ToolkitHost* host = ToolkitHost::Get()) {
        host->ShowBuffTooltip(skill, {PointerPosition(), std::nullopt}, TooltipType::UNKNOWN, nullptr);
    }
}

void Tab_Items::OnUpgradeAvatar() {
    // Checked before the click sound, so a tap during the tutorial gives no response at all.
    if (Tutorial_Lobby::IsAvailable() || !selectedAvatar_) return;
    GameManager::Get().PlayClick();
    OpenAvatarInfo(*selectedAvatar_);
}
