/*
 * Runs the achievements popup: it lists achievements by category, shows the achievement level with
 * its reward, and claims rewards from the server. Refresh is the centre: tab changes, player
 * events, the guide and finished claims all lead to it, and it rebuilds rows_, which FillRow then
 * reads by index. A claim goes from a row's button through Claim to the server, and its answer
 * through Claimed back to Refresh. While isGuideMode is set the popup refuses to close, until the
 * tutorial achievement has been claimed. HasNew and GetProgressText work without an open popup.
 */
#include "popups/Popup_Achievements.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/core/GameEvent.h"
#include "app/core/UtilityFormat.h"
#include "data/ItemIDs.h"
#include "data/ResourceAchievement.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "data/Tag.h"
#include "engine/Fields.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "platform/PlatformManager.h"
#include "popups/Popup_GotItems.h"
#include "state/MyPlayer.h"
#include "state/NewCardList.h"
#include "ui/PopupParts.h"
#include "ui/ToolkitHost.h"

namespace {

using PopupParts::SetShown;
using PopupParts::SetText;
using State = ResourceAchievement::State;

// The badges, the progress count and the list all filter through this one test, so an achievement
// left out of the list cannot raise a badge there or count towards the total.
bool Listed(const ResourceAchievement& definition) {
    return definition.visible && definition.type == ResourceAchievement::Type::NORMAL;
}

// A child is hidden until its parent's reward has been taken.
bool Open(const ResourceAchievement& definition, const MyPlayer& player) {
    // A parentID of 0 means there is no parent, so the achievement is open from the start.
    return definition.parentID == 0 || player.IsAchievementGotReward(definition.parentID);
}

// A missing record counts as unfinished, so callers can compare states without testing for null.
int StateOf(const TAchievement* record) { return record != nullptr ? record->state : State::DOING; }

// Claimable first, then the unfinished by id, then the rewarded by id.
int SortKey(const ResourceAchievement& definition, const MyPlayer& player) {
    // Example: claimable 205 gets 0, unfinished 310 keeps 310 and rewarded 102 becomes 100102,
    // which gives the order 205, 310, 102. This needs ids above 0 and below 100000; a larger
    // unfinished id could fall among the rewarded ones.
    const TAchievement* record = player.GetAchievement(definition.id);
    if (record != nullptr && record->state == State::COMPLETED) return 0;
    if (record != nullptr && record->state == State::GOT_REWARD) return definition.id + 100000;
    return definition.id;
}

int Goal(const ResourceItem* definition, const TItem& item) {
    // The result may be 0, so callers that divide by it raise it to at least 1 first.
    return definition != nullptr ? static_cast<int>(definition->param1.Get(item.level, 0)) : 0;
}

// The player's level item, or the one a player without it is shown.
TItem LevelItem(const MyPlayer& player) {
    if (const TItem* owned = player.GetItemByItemID(ItemIDs::ACHIEVEMENT_LEVEL)) {
        // Only the fields listed here are carried over. A further field used by ShowLevel or
        // ShowLevelReward has to be added, or it would read as its default even for an owned item.
        TItem copy;
        copy.id = owned->id;
        copy.dataID = owned->dataID;
        copy.level = owned->level;
        copy.exp = owned->exp;
        copy.param1 = owned->param1;
        return copy;
    }
    TItem temporary;
    temporary.dataID = ItemIDs::ACHIEVEMENT_LEVEL;
    temporary.level = 1;
    return temporary;
}

// Writes the blank case as well, because table rows are reused and would otherwise keep the
// previous achievement's picture.
void SetSprite(engine::Image* image, const SpriteRef* sprite) {
    if (image == nullptr) return;
    const std::shared_ptr<const engine::Sprite> shown = sprite != nullptr ? sprite->Get() : nullptr;
    image->sprite = shown ? *shown : engine::Sprite{};
    image->SetEnabled(shown != nullptr);
}

const SpriteRef* ItemSprite(std::int32_t itemID) {
    const ResourceItem* item = ResourceItem::Get(itemID);
    return item != nullptr ? &item->sprite : nullptr;
}

void SetChildText(engine::SceneObject& row, std::string_view name, std::string_view text) {
    SetText(Utility::Get<engine::Label>(row, name), text);
}

}  // namespace

// --- The lobby's questions -------------------------------------------------------

bool Popup_Achievements::HasNew(const Predicate& predicate) {
    const MyPlayer* player = MyPlayer::Get();
    if (player == nullptr) return false;
    // Only the call without a predicate looks at the level reward. Passing any predicate, even one
    // that accepts everything, limits the answer to achievements.
    if (!predicate) {
        if (const TItem* level = player->GetItemByItemID(ItemIDs::ACHIEVEMENT_LEVEL)) {
            const int goal = Goal(ResourceItem::Get(ItemIDs::ACHIEVEMENT_LEVEL), *level);
            // With a goal of 50, 50 points answer yes at once, while 49 go on to the achievements
            // below.
            if (static_cast<float>(level->exp) >= static_cast<float>(std::max(1, goal))) return true;
        }
    }
    for (const ResourceAchievement& definition : ResourceManager::Get().achievements) {
        // A claimable child whose parent's reward is still waiting does not count, just as Refresh
        // would not list it.
        if (!Listed(definition) || !Open(definition, *player)) continue;
        if (predicate && !predicate(definition)) continue;
        if (player->IsAchievementCompleted(definition.id)) return true;
    }
    return false;
}

std::string Popup_Achievements::GetProgressText() {
    const MyPlayer* player = MyPlayer::Get();
    std::int64_t taken = 0, total = 0;
    for (const ResourceAchievement& definition : ResourceManager::Get().achievements) {
        if (!Listed(definition)) continue;
        ++total;
        // Only rewarded achievements count as taken, not those merely completed. Locked children
        // are part of the total, and without a player the count reads 0 of the total.
        if (player != nullptr && StateOf(player->GetAchievement(definition.id)) > State::COMPLETED) ++taken;
    }
    return Utility::SFormat("{0} / {1}", taken, total);
}

// --- Life -------------------------------------------------------------------------

void Popup_Achievements::OnCreate() {
    UIPopup::OnCreate();
    // The tab bars keep the closure, so it holds a handle and does nothing once the popup has been
    // destroyed.
    const engine::Handle<Popup_Achievements> self(this);
    const auto redraw = [self] {
        if (self) self->Refresh();
    };
    if (UITabBar* pages = tab.Get()) pages->onChanged.Connect(redraw, self);
    if (UITabBar* categories = tabCategory.Get()) categories->onChanged.Connect(redraw, self);
}

// Starts the guide, which stays on until Claimed sees the tutorial achievement. onComplete runs at
// that claim and onUIComplete when the popup closes afterwards; each runs once. The closing
// Refresh makes the hand appear at once.
void Popup_Achievements::ShowGuide(std::function<void()> onComplete, std::function<void()> onUIComplete) {
    isGuideMode = true;
    onGuideComplete_ = std::move(onComplete);
    onGuideUIComplete_ = std::move(onUIComplete);
    Refresh();
}

void Popup_Achievements::OnOK() { Close(); }

void Popup_Achievements::OnCancel() { Close(); }

void Popup_Achievements::Close() {
    // The guide waits for the tutorial achievement's claim.
    if (isGuideMode || IsHidden()) return;
    // The member is emptied before the callback runs, so a callback that closes the popup again
    // cannot run a second time.
    if (onGuideUIComplete_) std::exchange(onGuideUIComplete_, {})();
    // New cards are not presented here while the lobby tutorial is still available.
    if (!toolkit::LobbyTutorialAvailable()) NewCardList::ShowNewItem(nullptr);
    // Calls the base directly: this class's own OnCancel leads back to Close and would recurse.
    UIPopup::OnCancel();
}

void Popup_Achievements::HandleEvent(GameEvent& e) {
    UIPopup::HandleEvent(e);
    // Drawing follows the player's records, so changes made elsewhere, such as a level reward
    // being taken, reach an open popup through these events.
    if (e.type == GameEventType::MY_PLAYER_UPDATED || e.type == GameEventType::MY_ACHIEVEMENT_UPDATED) Refresh();
}

// --- Drawing ------------------------------------------------------------------------

void Popup_Achievements::Refresh() {
    UIPopup::Refresh();
    const MyPlayer* player = MyPlayer::Get();
    // This test also covers ShowLevel, ShowCategories and FillRow, which use the player without
    // testing for null.
    if (player == nullptr || IsHidden()) return;
    // The predicate that accepts everything is there to leave out the level reward, so this badge
    // speaks for the achievement list alone.
    SetShown(imgAchBadge, HasNew([](const ResourceAchievement&) { return true; }));

    // Once the tutorial is cleared, its achievement is dropped if it has no record or is still
    // unfinished. A completed one stays, so that its reward can still be taken.
    const bool dropTutorial = player->IsTutorialCleared();
    std::vector<const ResourceAchievement*> visible;
    for (const ResourceAchievement& definition : ResourceManager::Get().achievements) {
        if (!Listed(definition)) continue;
        if (dropTutorial && definition.ContainsTag(Tag::ACH_TUT_WIN)) {
            const TAchievement* record = player->GetAchievement(definition.id);
            if (record == nullptr || record->state == State::DOING) continue;
        }
        visible.push_back(&definition);
    }

    // Before its first frame the bar has no selection: the first category.
    const int category = std::max(0, tabCategory ? tabCategory->selected() : 0) + 1;
    // The entries point into the resource manager's definitions. The table's row callback looks
    // them up by index, so filtering and sorting must be finished before the table is initialized
    // below.
    rows_.clear();
    for (const ResourceAchievement* definition : visible) {
        // Categories count from 1 and tabs from 0: tab 2 lists category 3, and a negative
        // selection is treated as tab 0.
        if (Open(*definition, *player) && definition->category == category) rows_.push_back(definition);
    }
    // All claimable rows share the key 0, and the stable sort keeps them in definition order.
    std::stable_sort(rows_.begin(), rows_.end(), [player](const ResourceAchievement* a, const ResourceAchievement* b) {
        return SortKey(*a, *player) < SortKey(*b, *player);
    });

    ShowLevel();
    // Gets the list from before the category and parent filters, since the progress bars cover
    // every category and count locked children too.
    ShowCategories(visible);
    if (UITableView* list = table.Get()) {
        list->Initialize(static_cast<int>(rows_.size()),
                         [this](int index, engine::SceneObject& row) { FillRow(index, row); }, nullptr);
    }
    if (isGuideMode) GuideTabs();
}

void Popup_Achievements::ShowLevel() {
    const TItem level = LevelItem(*MyPlayer::Get());
    const int goal = Goal(ResourceItem::Get(ItemIDs::ACHIEVEMENT_LEVEL), level);
    SetText(txtAchievementLevel, std::to_string(level.level));
    std::string exp = Utility::ToMoneyNum(level.exp);
    // Without a goal the text shows the points alone instead of a division by zero.
    if (goal > 0) exp += "/" + Utility::ToMoneyNum(goal);
    SetText(txtAchievementEXP, exp);
    // With 30 of 40 points this is 0.75 and reads 75%. With 50 of 40 it is 1.25, which the clamp
    // below brings down to 1 and 100% when there is no bar.
    float value = static_cast<float>(level.exp) / static_cast<float>(std::max(1, goal));
    if (engine::Slider* bar = imgAchievementEXP.Get()) {
        bar->SetValue(value);
        // The value is read back so that the percentage and the button follow what the bar
        // accepted.
        value = bar->Value();
    } else {
        value = std::clamp(value, 0.0f, 1.0f);
    }
    SetText(txtAchievementEXPProgress, Utility::SFormat("{0}%", static_cast<std::int64_t>(value * 100)));
    // The goal test matters because a missing goal is divided as 1: a single point would otherwise
    // fill the bar and enable the button.
    const bool claimable = goal > 0 && value >= 1.0f;
    if (AnimatedButton* get = btAchievementGet.Get()) get->SetInteractable(claimable);
    SetShown(imgAchievementGetBadge1, claimable);
    SetShown(imgAchievementGetBadge2, claimable);
    ShowLevelReward(level);
}

void Popup_Achievements::ShowLevelReward(const TItem& levelItem) {
    const ResourceItem* definition = ResourceItem::Get(ItemIDs::ACHIEVEMENT_LEVEL);
    const ResourceItem::AddItem* reward = nullptr;
    // The level item's param1 is the index of the next reward in the definition's list. An index
    // outside the list, on either side, shows neither picture nor count.
    if (definition != nullptr && levelItem.param1 >= 0 &&
        static_cast<std::size_t>(levelItem.param1) < definition->addItems.size()) {
        reward = &definition->addItems[static_cast<std::size_t>(levelItem.param1)];
    }
    SetSprite(imgAchievementLevelReward.Get(), reward != nullptr ? ItemSprite(reward->id) : nullptr);
    // A single item shows no number; the count appears from 2 on.
    SetText(txtAchievementLevelReward, reward != nullptr && reward->count >= 2 ? std::to_string(reward->count) : "");
}

void Popup_Achievements::ShowCategories(const std::vector<const ResourceAchievement*>& visible) {
    const MyPlayer& player = *MyPlayer::Get();
    // Switched off first and then on again by any category with a badge, so it shows exactly when
    // at least one of them does.
    SetShown(imgTabListBadge, false);
    const bool tutorial = toolkit::LobbyTutorialAvailable();
    for (std::size_t i = 0; i < imgCategoryProgress.size(); ++i) {
        const int category = static_cast<int>(i) + 1;
        int total = 0, taken = 0;
        for (const ResourceAchievement* definition : visible) {
            if (definition->category != category) continue;
            ++total;
            if (player.IsAchievementGotReward(definition->id)) ++taken;
        }
        // An empty category divides by 1 and shows 0%. The percentage is cut, not rounded: 1 of 3
        // gives 33%.
        float value = static_cast<float>(taken) / static_cast<float>(std::max(1, total));
        if (engine::Slider* bar = imgCategoryProgress[i].Get()) {
            bar->SetValue(value);
            value = bar->Value();
        }
        // The progress bars set the number of categories. The text and badge lists may be shorter,
        // so each is checked against its own length.
        if (i < txtCategoryProgress.size()) {
            SetText(txtCategoryProgress[i], std::to_string(static_cast<int>(value * 100)) + "%");
        }
        if (i < imgCategoryBadges.size()) {
            // No category badge is shown during the lobby tutorial, even with a reward waiting.
            const bool badge =
                !tutorial && HasNew([category](const ResourceAchievement& d) { return d.category == category; });
            SetShown(imgCategoryBadges[i], badge);
            if (badge) SetShown(imgTabListBadge, true);
        }
    }
}

// Works in two steps, told apart by the selected tab: until the list page, tab 1, is open the hand
// points at its button; from then on the hand leaves the button and the tabs are blocked. Refresh
// calls this on each redraw, so the tab change itself leads to the second step.
void Popup_Achievements::GuideTabs() {
    UITabBar* pages = tab.Get();
    if (pages == nullptr) return;
    engine::SceneObject* listTab = pages->animatedButtons.size() > 1 && pages->animatedButtons[1]
                                       ? &pages->animatedButtons[1]->Owner()
                                       : nullptr;
    if (pages->selected() != 1) {
        if (UICursor* hand = cursor.Get(); hand != nullptr && listTab != nullptr) hand->Show(*listTab, nullptr, false);
        return;
    }
    if (listTab != nullptr) UICursor::Hide(*listTab);
    // The page stays on the list for the rest of the guide.
    for (const engine::Handle<AnimatedButton>& button : pages->animatedButtons) {
        // An empty listener replaces the one that would switch pages, so a press no longer does
        // anything.
        if (AnimatedButton* tabButton = button.Get()) tabButton->SetListener([] {}, true);
    }
    // The bar can hold plain buttons beside the animated ones, and both kinds have to be blocked.
    for (const engine::Handle<engine::Button>& button : pages->buttons) {
        if (engine::Button* tabButton = button.Get()) tabButton->onClick.SetListener([] {});
    }
}

void Popup_Achievements::FillRow(int index, engine::SceneObject& row) {
    // Guards against the table asking for a row that a shorter list no longer has.
    if (index < 0 || index >= static_cast<int>(rows_.size())) return;
    const ResourceAchievement& d = *rows_[static_cast<std::size_t>(index)];
    const TAchievement* a = MyPlayer::Get()->GetAchievement(d.id);
    SetSprite(Utility::Get<engine::Image>(row, "Icon"), &d.sprite);
    SetChildText(row, "Name", d.name.value_or(""));
    SetChildText(row, "Desc", d.desc.value_or(""));
    SetShown(Utility::Get(row, "Completed"), a != nullptr && a->state > State::COMPLETED);

    // Points, or else the first reward in their place.
    engine::SceneObject* expPanel = Utility::Get(row, "ExpPanel");
    engine::Image* expImage = expPanel != nullptr ? Utility::Get<engine::Image>(*expPanel, "Image") : nullptr;
    const auto points = std::find_if(d.addItems.begin(), d.addItems.end(),
                                     [](const ResourceItem::AddItem& r) { return r.id == ItemIDs::ACHIEVEMENT_EXP; });
    if (points != d.addItems.end()) {
        SetChildText(row, "EXP", Utility::ToMoneyNum(points->count));
        // A reused row may hold another reward's picture.
        SetSprite(expImage, ItemSprite(ItemIDs::ACHIEVEMENT_EXP));
    } else {
        // Written first as the fallback. When the first reward has a definition and the row has
        // the panel, the panel's own label then takes that reward's count.
        SetChildText(row, "EXP", "0");
        if (!d.addItems.empty() && ResourceItem::Get(d.addItems.front().id) != nullptr && expPanel != nullptr) {
            SetSprite(expImage, ItemSprite(d.addItems.front().id));
            SetChildText(*expPanel, "EXP", Utility::ToMoneyNum(d.addItems.front().count));
        }
    }

    engine::SceneObject* itemPanel = Utility::Get(row, "ItemPanel");
    // The second reward has its own panel. With fewer than two it is hidden, so the picture and
    // count left from an earlier use do not show.
    SetShown(itemPanel, d.addItems.size() > 1);
    if (d.addItems.size() > 1) {
        SetSprite(Utility::Get<engine::Image>(row, "ItemImage"), ItemSprite(d.addItems[1].id));
        SetChildText(row, "ItemCount", Utility::ToMoneyNum(d.addItems[1].count));
    }

    const int progress = a != nullptr ? a->param1 : 0;
    if (auto* bar = Utility::Get<engine::Slider>(row, "Progress")) {
        // A state above 99 fills the bar whatever the stored progress says. Otherwise 3 of 10
        // gives 0.3, and a goal of 0 is divided as 1.
        bar->SetValue(a != nullptr && a->state > 99
                          ? 1.0f
                          : static_cast<float>(progress) / static_cast<float>(std::max(1, d.completeParam1)));
    }
    // The numbers appear only while an achievement with a record is unfinished; in every other
    // case the text is cleared, which also wipes a reused row.
    const bool counted = a != nullptr && a->state < State::COMPLETED && d.completeParam1 >= 1;
    SetChildText(row, "ProgressText", counted ? Utility::SFormat(" {0}/{1}", a->param1, d.completeParam1) : "");

    engine::SceneObject* complete = Utility::Get(row, "Complete");
    // An unfinished achievement keeps its button, but greyed out; only a taken reward removes it.
    SetShown(complete, a == nullptr || a->state < State::GOT_REWARD);
    if (complete == nullptr) return;
    auto* button = complete->GetComponent<AnimatedButton>();
    const bool claimable = a != nullptr && a->state == State::COMPLETED;
    if (button != nullptr) {
        button->SetInteractable(claimable);
        const engine::Handle<Popup_Achievements> self(this);
        // The listener keeps the id, not the index or the row: the row may be reused and rows_
        // rebuilt before the press. Setting it on every fill makes a reused row claim the
        // achievement it now shows.
        const int id = d.id;
        button->SetListener(
            [self, id] {
                if (self) self->Claim(id);
            },
            true);
    }
    if (isGuideMode && claimable) {
        if (UICursor* hand = cursor.Get()) hand->Show(*complete, &row, false);
    } else if (UICursor* shown = UICursor::Find(row)) {
        // A reused row may still carry the hand from an earlier fill, so it is hidden when the row
        // has nothing to claim or the guide is over.
        shown->Hide();
    }
}

// --- Claims ---------------------------------------------------------------------------

void Popup_Achievements::Claim(int definitionID) {
    PlayClick();
    GetAchievementReward request;
    request.id = definitionID;
    // The answer can arrive after the popup is gone, so the callback holds a handle and passes
    // through it only at the end.
    const engine::Handle<Popup_Achievements> self(this);
    WorldClient::Get().SendPacket(
        Packet::Type::GetAchievementReward, request,
        [self, definitionID](const Client::PacketPtr& reply) {
            // A time-out shows nothing and changes nothing.
            if (!reply) return;
            std::optional<GetAchievementReward::Result> result =
                Body<GetAchievementReward::Result>(reply, "Popup_Achievements");
            // The status is handled before the popup is tested, so an error is dealt with even if
            // the popup has been destroyed meanwhile. An unreadable answer or a refused status
            // ends the claim without a redraw.
            if (!result || !GameManager::Get().HandleCommonStatus(result->status, result->message)) return;
            if (self) self->Claimed(definitionID, std::move(result->addItems));
        },
        true);
}

void Popup_Achievements::Claimed(int definitionID, std::vector<TItem> items) {
    PlayFX("ui_reward_get");
    PlatformManager::Get().LogEvent("Achievement_Reward", {{"Item_Id", std::to_string(definitionID)}});
    const ResourceAchievement* definition = ResourceAchievement::Get(definitionID);
    // Only the tagged achievement ends the guide; claiming another one during it leaves the popup
    // locked open.
    if (isGuideMode && definition != nullptr && definition->ContainsTag(Tag::ACH_TUT_WIN)) {
        // Cleared before the callback, so that the callback may close the popup, and before
        // Refresh, so that the rows no longer call for the hand.
        isGuideMode = false;
        if (onGuideComplete_) std::exchange(onGuideComplete_, {})();
        if (UICursor* hand = cursor.Get(); hand != nullptr && btClose) hand->Show(btClose->Owner(), nullptr, true);
    }
    Refresh();
    // Comes after the redraw, so the list already matches the claim when the rewards appear. A
    // claim that brought no items opens nothing.
    if (!items.empty()) Popup_GotItems::Show(0, std::move(items), "", nullptr);
}

void Popup_Achievements::GetAchievementLevelReward() {
    PlayClick();
    MyPlayer* player = MyPlayer::Get();
    const TItem* level = player != nullptr ? player->GetItemByItemID(ItemIDs::ACHIEVEMENT_LEVEL) : nullptr;
    if (level != nullptr) player->UseCashItem(level->id, 0, 0, {}, true, true);
}

// Connects the action name to its method. Returning true marks it as handled, and other names go
// on to the base popup.
bool Popup_Achievements::InvokeAction(std::string_view action) {
    if (action == "GetAchievementLevelReward") {
        GetAchievementLevelReward();
        return true;
    }
    return UIPopup::InvokeAction(action);
}

void Popup_Achievements::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("table", table);
    fields.Field("tab", tab);
    fields.Field("imgAchBadge", imgAchBadge);
    fields.Field("imgAchievementLevel", imgAchievementLevel);
    fields.Field("txtAchievementLevel", txtAchievementLevel);
    fields.Field("txtAchievementEXP", txtAchievementEXP);
    fields.Field("imgAchievementEXP", imgAchievementEXP);
    fields.Field("txtAchievementEXPProgress", txtAchievementEXPProgress);
    fields.Field("btAchievementGet", btAchievementGet);
    fields.Field("imgAchievementGetBadge1", imgAchievementGetBadge1);
    fields.Field("imgAchievementGetBadge2", imgAchievementGetBadge2);
    fields.Field("imgAchievementLevelReward", imgAchievementLevelReward);
    fields.Field("txtAchievementLevelReward", txtAchievementLevelReward);
    fields.Field("imgCategoryProgress", imgCategoryProgress);
    fields.Field("txtCategoryProgress", txtCategoryProgress);
    fields.Field("imgCategoryBadges", imgCategoryBadges);
    fields.Field("tabCategory", tabCategory);
    fields.Field("imgTabListBadge", imgTabListBadge);
    fields.Field("btClose", btClose);
    fields.Field("cursor", cursor);
    fields.Field("isGuideMode", isGuideMode);
}
