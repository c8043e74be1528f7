/*
 * Draws the quest popup from the player's achievement records and claims the rewards of completed
 * quests. Refresh does the main work, after a tab change, a player update or a claim: it copies
 * the page's records into rows_, sets the full-completion panel and the count-downs, sorts rows_
 * and hands the list a callback that fills a row by its index. FillRow takes state and progress
 * from rows_, so they stay fixed until the next Refresh. Claim changes no record itself; a
 * successful reply starts a new Refresh.
 */
#include "popups/Popup_Quests.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/core/GameEvent.h"
#include "app/core/UtilityFormat.h"
#include "app/core/UtilityTime.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceAchievement.h"
#include "data/ResourceItem.h"
#include "data/Tag.h"
#include "engine/Fields.h"
#include "engine/Tween.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Slider.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "platform/PlatformManager.h"
#include "popups/Popup_GotItems.h"
#include "state/MyPlayer.h"
#include "ui/AnimatedButton.h"
#include "ui/PopupParts.h"

namespace {

using PopupParts::SetShown;
using PopupParts::SetText;
using State = ResourceAchievement::State;
using Type = ResourceAchievement::Type;

constexpr double kDay = 86400;
// 1970-01-01 was a Thursday (Sunday = 0).
constexpr int kEpochWeekday = 4;

bool IsQuest(const ResourceAchievement* definition) {
    return definition != nullptr && (definition->type == Type::DAILY || definition->type == Type::WEEKLY);
}

void SetChildText(engine::SceneObject& row, std::string_view name, std::string_view text) {
    SetText(Utility::Get<engine::Label>(row, name), text);
}

// Without a picture the image is emptied and switched off, so no earlier picture stays. Only the
// component is switched off, not its object, so a child image can still show.
void SetSprite(engine::Image* image, const SpriteRef* sprite) {
    if (image == nullptr) return;
    const std::shared_ptr<const engine::Sprite> shown = sprite != nullptr ? sprite->Get() : nullptr;
    image->sprite = shown ? *shown : engine::Sprite{};
    image->SetEnabled(shown != nullptr);
}

// A goal of 0 or less counts as 1, which rules out a division by zero. The result has no upper
// limit: 3 of 5 gives 0.6, but 7 of 5 gives 1.4.
float Ratio(int progress, int goal) { return static_cast<float>(progress) / static_cast<float>(std::max(1, goal)); }

// Completed quests come first, then the unfinished ones by id, then those already rewarded by id.
// With 1001 unfinished, 1002 completed and 1003 rewarded the keys are 1001, 0 and 101003, so the
// order is 1002, 1001, 1003. This holds while ids are above 0 and below 100000.
int SortKey(const TAchievement& quest) {
    if (quest.state == State::COMPLETED) return 0;
    if (quest.state == State::GOT_REWARD) return quest.id + 100000;
    return quest.id;
}

}  // namespace

// --- The lobby's questions -------------------------------------------------------

bool Popup_Quests::HasNew() {
    const MyPlayer* player = MyPlayer::Get();
    if (player == nullptr) return false;
    return std::any_of(player->achievements.begin(), player->achievements.end(), [](const TAchievement& a) {
        return a.state == State::COMPLETED && IsQuest(ResourceAchievement::Get(a.id));
    });
}

std::string Popup_Quests::GetProgressText() {
    std::int64_t rewarded = 0, all = 0;
    if (const MyPlayer* player = MyPlayer::Get()) {
        for (const TAchievement& a : player->achievements) {
            if (!IsQuest(ResourceAchievement::Get(a.id))) continue;
            ++all;
            // A completed quest whose reward still waits counts only in the total: two rewarded,
            // one completed and two unfinished give "2 / 5".
            if (a.state > State::COMPLETED) ++rewarded;
        }
    }
    return Utility::SFormat("{0} / {1}", rewarded, all);
}

// The + 1 makes the result lie after `now` even at midnight itself: 86400 gives 172800, a full day
// on.
double Popup_Quests::NextDailyReset(double now) { return (std::floor(now / kDay) + 1) * kDay; }

double Popup_Quests::NextWeeklyReset(double now) {
    const double today = std::floor(now / kDay);
    // The remainder is negative for days before 1970, and + 7 with % 7 brings it back to 0..6.
    const int weekday = static_cast<int>(std::fmod(today + kEpochWeekday, 7.0) + 7) % 7;
    // Days to the coming Monday (weekday 1): day 0 is a Thursday, so (8 - 4) % 7 = 4 and day 4 is
    // a Monday; a Sunday gives 8 % 7 = 1. A Monday gives 0, which would be a time not after `now`,
    // hence the 7.
    int days = (8 - weekday) % 7;
    if (days == 0) days = 7;
    return (today + days) * kDay;
}

// --- Life -------------------------------------------------------------------------

void Popup_Quests::OnCreate() {
    UIPopup::OnCreate();
    for (const engine::Handle<TextTimeLeft>& label : {txtTimeLeft1, txtTimeLeft}) {
        if (TextTimeLeft* countdown = label.Get()) countdown->formatKey = "Popup_Quests_ResetIn_F";
    }
    const engine::Handle<Popup_Quests> self(this);
    if (UITabBar* pages = tab.Get()) {
        // The page is not passed on, since Refresh reads the selection from the bar itself.
        pages->onChanged.Connect(
            [self] {
                if (self) self->Refresh();
            },
            self);
    }
}

void Popup_Quests::HandleEvent(GameEvent& e) {
    UIPopup::HandleEvent(e);
    if (e.type == GameEventType::MY_PLAYER_UPDATED) Refresh();
}

// --- Drawing ------------------------------------------------------------------------

void Popup_Quests::Refresh() {
    UIPopup::Refresh();
    const MyPlayer* player = MyPlayer::Get();
    if (player == nullptr || IsHidden()) return;
    // Done before the page is looked at, since the marks for both pages depend on all records, not
    // on the page shown.
    CheckNew();
    // Before its first frame the bar has no selection: the daily page.
    const int page = std::max(0, tab ? tab->selected() : 0);
    if (page > 1) return;
    const Type type = page == 0 ? Type::DAILY : Type::WEEKLY;
    const Tag rewardTag = page == 0 ? Tag::ACH_DAILY_REWARD : Tag::ACH_WEEKLY_REWARD;
    rows_.clear();
    for (const TAchievement& a : player->achievements) {
        const ResourceAchievement* definition = ResourceAchievement::Get(a.id);
        if (definition == nullptr || definition->type != type || a.state < 0) continue;
        if (definition->ContainsTag(rewardTag)) continue;
        // Only these three fields are copied, and SortKey and FillRow read no others. A row that
        // is to show another field of the record needs it copied here as well.
        TAchievement copy;
        copy.id = a.id;
        copy.state = a.state;
        copy.param1 = a.param1;
        rows_.push_back(std::move(copy));
    }
    SetQuestCompleteReward(static_cast<int>(type), page);
    const double now = Utility::GetTime();
    const double reset = page == 0 ? NextDailyReset(now) : NextWeeklyReset(now);
    for (const engine::Handle<TextTimeLeft>& label : {txtTimeLeft1, txtTimeLeft}) {
        if (TextTimeLeft* countdown = label.Get()) countdown->SetTargetTimeAt(reset);
    }
    if (rows_.empty()) {
        SetShown(contents, false);
        OnCancel();
        return;
    }
    // Stable, because all completed quests share the key 0 and so keep the order of the player's
    // records. The sort must come before the list is set up, as the row callback finds its quest
    // by index in rows_.
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const TAchievement& a, const TAchievement& b) { return SortKey(a) < SortKey(b); });
    if (UITableView* list = table.Get()) {
        list->Initialize(static_cast<int>(rows_.size()),
                         [this](int index, engine::SceneObject& row) { FillRow(index, row); }, nullptr);
    }
}

void Popup_Quests::CheckNew() {
    const MyPlayer* player = MyPlayer::Get();
    bool daily = false, weekly = false;
    if (player != nullptr) {
        // One pass serves both marks, and a full-completion quest counts too, as only type and
        // state are tested. Without a player both marks are hidden.
        for (const TAchievement& a : player->achievements) {
            const ResourceAchievement* definition = ResourceAchievement::Get(a.id);
            if (definition == nullptr || a.state != State::COMPLETED) continue;
            daily = daily || definition->type == Type::DAILY;
            weekly = weekly || definition->type == Type::WEEKLY;
        }
    }
    SetShown(goDailyNew, daily);
    SetShown(goWeeklyNew, weekly);
}

void Popup_Quests::SetTableTop(float top) {
    UITableView* list = table.Get();
    if (list == nullptr) return;
    // The upper edge moves; the lower edge stays where it is.
    engine::RectTransform& rect = list->Transform();
    const engine::Vec2 size = rect.SizeDelta();
    const engine::Vec2 position = rect.AnchoredPosition();
    const engine::Vec2 pivot = rect.Pivot();
    // With position -400, height 300 and pivot 0.5 the lower edge is at -550. A top of -115 then
    // gives height 435 and position -550 + 217.5 = -332.5. The lower edge comes out the same
    // afterwards, so repeated calls do not shift the list.
    const float bottom = position.y - size.y * pivot.y;
    const float height = top - bottom;
    rect.SetSizeDelta({size.x, height});
    rect.SetAnchoredPosition({position.x, bottom + height * pivot.y});
}

void Popup_Quests::SetQuestCompleteReward(int type, int select) {
    const int id = type == static_cast<int>(Type::DAILY)    ? kDailyCompleteID
                   : type == static_cast<int>(Type::WEEKLY) ? kWeeklyCompleteID
                                                            : 0;
    const MyPlayer* player = MyPlayer::Get();
    const TAchievement* quest = id != 0 && player != nullptr ? player->GetAchievement(id) : nullptr;
    // d is null when the type has no such quest, the player has no record of it or the data has no
    // definition, so the one test below covers all three and quest can be used after it.
    const ResourceAchievement* d = quest != nullptr ? ResourceAchievement::Get(id) : nullptr;
    engine::SceneObject* panel = objDailyReward.Get();
    if (d == nullptr) {
        SetShown(panel, false);
        SetShown(objDailyRewardEffect, false);
        SetTableTop(kTopWithoutReward);
        return;
    }
    SetShown(panel, true);
    SetTableTop(kTopWithReward);
    if (panel == nullptr) return;

    if (auto* bar = Utility::Get<engine::Slider>(*panel, "Slider")) {
        engine::Tweens& tweens = engine::Tweens::Get();
        // A slide from an earlier draw may still be running and would go on moving the bar after
        // the value is set.
        tweens.Kill(*bar);
        const float value = Ratio(quest->param1, d->completeParam1);
        // On the same page the bar slides to its new value. On another page it jumps, as the old
        // value belonged to another quest; _oldSelect starts at -1, so the first draw jumps too.
        if (select == _oldSelect) {
            PopupParts::SlideTo(*bar, value, 0.5f);
        } else {
            bar->SetValue(value);
        }
    }
    _oldSelect = select;
    SetChildText(*panel, "Desc",
                 quest->state >= State::COMPLETED ? LocalizerUtility::L("Popup_Quests_Complete")
                                                  : Utility::SFormat("{0}/{1}", quest->param1, d->completeParam1));
    const ResourceItem* item = d->addItems.empty() ? nullptr : ResourceItem::Get(d->addItems.front().id);
    if (engine::SceneObject* icon = Utility::Get(*panel, "Icon")) {
        SetSprite(icon->GetComponent<engine::Image>(), item != nullptr ? &item->spriteAni2 : nullptr);
        if (!icon->Children().empty()) {
            engine::SceneObject& inner = *icon->Children().front();
            SetSprite(inner.GetComponent<engine::Image>(), item != nullptr ? &item->spriteAni1 : nullptr);
            inner.SetActive(quest->state <= State::COMPLETED);
        }
    }
    SetShown(Utility::Get(*panel, "Completed"), quest->state > State::COMPLETED);
    const bool claimable = quest->state == State::COMPLETED;
    SetShown(objDailyRewardEffect, claimable);
    if (engine::SceneObject* complete = Utility::Get(*panel, "Complete")) {
        complete->SetActive(claimable);
        if (auto* button = complete->GetComponent<AnimatedButton>()) {
            const engine::Handle<Popup_Quests> self(this);
            button->SetListener(
                [self, id] {
                    if (self) self->Claim(id, true);
                },
                true);
        }
    }
}

void Popup_Quests::FillRow(int index, engine::SceneObject& row) {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return;
    const TAchievement& a = rows_[static_cast<std::size_t>(index)];
    const ResourceAchievement* d = ResourceAchievement::Get(a.id);
    if (d == nullptr) return;
    SetChildText(row, "Name", d->name.value_or(""));
    SetChildText(row, "Desc", d->desc.value_or(""));
    SetShown(Utility::Get(row, "Completed"), a.state > State::COMPLETED);
    if (engine::SceneObject* progress = Utility::Get(row, "Progress")) {
        const bool done = a.state >= State::COMPLETED;
        if (auto* bar = progress->GetComponent<engine::Slider>()) {
            bar->SetValue(done ? 1.0f : Ratio(a.param1, d->completeParam1));
        }
        SetChildText(*progress, "Text",
                     done ? LocalizerUtility::L("Popup_Quests_Complete")
                          : Utility::SFormat("{0}/{1}", a.param1, d->completeParam1));
    }
    // The row has places for two rewards; further items are not shown. An unused place is switched
    // off, so a row filled again for another quest keeps nothing of the old one.
    for (std::size_t i = 0; i < 2; ++i) {
        engine::SceneObject* reward = Utility::Get(row, i == 0 ? "Reward_1" : "Reward_2");
        if (reward == nullptr) continue;
        const bool exists = i < d->addItems.size();
        reward->SetActive(exists);
        if (!exists) continue;
        const ResourceItem* item = ResourceItem::Get(d->addItems[i].id);
        SetSprite(reward->GetComponent<engine::Image>(), item != nullptr ? &item->sprite : nullptr);
        SetChildText(*reward, "Count", d->addItems[i].GetCountText());
    }
    engine::SceneObject* complete = Utility::Get(row, "Complete");
    SetShown(complete, a.state == State::COMPLETED);
    if (complete == nullptr) return;
    if (auto* button = complete->GetComponent<AnimatedButton>()) {
        const engine::Handle<Popup_Quests> self(this);
        // Copied because `a` refers into rows_, which the next Refresh clears while the button
        // still exists.
        const int id = a.id;
        button->SetListener(
            [self, id] {
                if (self) self->Claim(id, false);
            },
            true);
    }
}

// --- Claims ---------------------------------------------------------------------------

void Popup_Quests::Claim(int definitionID, bool fullCompletion) {
    PlayClick();
    GetAchievementReward request;
    request.id = definitionID;
    const engine::Handle<Popup_Quests> self(this);
    WorldClient::Get().SendPacket(
        Packet::Type::GetAchievementReward, request,
        [self, definitionID, fullCompletion](const Client::PacketPtr& reply) {
            // A time-out shows nothing and changes nothing.
            if (!reply) return;
            std::optional<GetAchievementReward::Result> result = Body<GetAchievementReward::Result>(reply, "Popup_Quests");
            // A body that cannot be read and a status that HandleCommonStatus turns down both end
            // here, before the log, the sound and the item popup.
            if (!result || !GameManager::Get().HandleCommonStatus(result->status, result->message)) return;
            // Logged only for a reward actually taken.
            PlatformManager::Get().LogEvent(fullCompletion ? "Quest_Full_Complete_Reward" : "Quest_Complete_Reward",
                                            {{"Item_ID", std::to_string(definitionID)}});
            GameManager::Get().PlayFX("ui_reward_get");
            // The popup may have been closed while the request was under way. Only the redraw
            // depends on it; the sound and the items follow regardless.
            if (self) self->Refresh();
            if (!result->addItems.empty()) Popup_GotItems::Show(0, std::move(result->addItems), "", nullptr);
        },
        true);
}

void Popup_Quests::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("table", table);
    fields.Field("tab", tab);
    fields.Field("txtTimeLeft1", txtTimeLeft1);
    fields.Field("txtTimeLeft", txtTimeLeft);
    fields.Field("goDailyNew", goDailyNew);
    fields.Field("goWeeklyNew", goWeeklyNew);
    fields.Field("objDailyReward", objDailyReward);
    fields.Field("objDailyRewardEffect", objDailyRewardEffect);
}
