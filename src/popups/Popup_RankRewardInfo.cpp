/*
 * Builds the list of rank tiers and their rewards when the popup opens and stands it at the
 * player's place. OnCreate makes the contents transparent; OnStart then fills everything, and a
 * step put off by a frame scrolls the list, sets the bar and makes the contents visible. ShowTiers
 * works out v_, the player's progress through the tiers, which PlaceBar and that last step read,
 * so it must run before them. Closing the popup calls refreshHome if it is set.
 */
#include "popups/Popup_RankRewardInfo.h"

#include <algorithm>
#include <string>

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "app/core/UtilityRoutines.h"
#include "app/core/UtilityTime.h"
#include "data/ItemIDs.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "engine/Fields.h"
#include "engine/Preferences.h"
#include "engine/RectTransform.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "popups/Popup_RankSeasonEndRewardInfo.h"
#include "popups/RankTiers.h"
#include "popups/RewardSlots.h"
#include "state/MyPlayer.h"
#include "ui/AnimatedButton.h"
#include "ui/PopupParts.h"
#include "ui/ToolkitHost.h"

namespace {

using PopupParts::SetShown;

constexpr const char* kSeasonEndsKey = "Popup_RankRewardInfo_SeasonEnds_F";

// The points the new-player reward asks for.
constexpr int kNewUserRewardRankEXP = 600;

// Transparent contents stay active, so the rows can still be laid out while they cannot be seen.
void SetContentsAlpha(UIPopup& popup, float alpha) {
    if (popup.contents) Utility::GetOrAdd<engine::CanvasGroup>(*popup.contents).SetAlpha(alpha);
}

// Replaces what a tap on the object does, whichever button it carries.
void SetTap(engine::SceneObject* object, const Utility::RunCallback& tap) {
    if (object == nullptr) return;
    if (auto* button = object->GetComponent<AnimatedButton>()) Utility::SetOnClick(*button, tap);
    if (auto* button = object->GetComponent<engine::Button>()) Utility::SetOnClick(*button, tap);
}


void CountDown(TextTimeLeft* timer, const char* formatKey, double target) {
    if (timer == nullptr) return;
    timer->formatKey = formatKey;
    timer->Invalidate();
    timer->SetTargetTimeAt(target);
}

}  // namespace

void Popup_RankRewardInfo::OnCreate() {
    UIPopup::OnCreate();
    // Invisible until the list stands at the player's place.
    SetContentsAlpha(*this, 0);
}

void Popup_RankRewardInfo::OnStart() {
    UIPopup::OnStart();
    if (IsHidden()) return;
    const MyPlayer* player = MyPlayer::Get();
    const int rankEXP = player != nullptr && player->tplayer().public_ ? player->tplayer().public_->rankEXP : 0;
    // cellTier is only the pattern for the rows and must not show up as a tier itself.
    if (cellTier) cellTier->SetActive(false);
    CountDown(txtSeasonUntilAt.Get(), kSeasonEndsKey, RankTiers::SeasonEnd());
    PopupParts::SetText(txtMyRankEXP, std::to_string(rankEXP));
    ShowTiers(rankEXP);
    ShowNewUserReward(rankEXP);
    PlaceBar();
    const engine::Handle<Popup_RankRewardInfo> self(this);
    // The new rows have to be laid out before a scroll position means anything, hence the wait.
    // The contents turn visible only in this step, so a return added above it would leave the
    // popup blank.
    Utility::RunAfterFrame(
        this,
        [self] {
            if (!self) return;
            if (engine::ScrollRect* scroll = self->scrollRect.Get()) {
                scroll->SetNormalizedPosition({scroll->NormalizedPosition().x, std::clamp(self->v_, 0.0f, 1.0f)});
            }
            if (engine::Slider* bar = self->slider.Get()) bar->SetValue(self->v_);
            SetContentsAlpha(*self, 1);
        },
        1);
}

void Popup_RankRewardInfo::ShowTiers(int rankEXP) {
    const std::vector<const ResourceItem*> tiers = RankTiers::Tiers(true);
    const std::span<const std::int32_t> rankEXPs = RankTiers::RankEXPs();
    if (engine::SceneObject* row = cellTier.Get()) {
        for (const ResourceItem* tier : tiers) {
            engine::SceneObject& clone = Utility::Clone(*row, true);
            // The highest tier ends on top.
            clone.SetAsFirstSibling();
            FillRow(clone, *tier);
        }
    }
    v_ = RankTiers::Progress(rankEXP, tiers, rankEXPs);
}

void Popup_RankRewardInfo::FillRow(engine::SceneObject& row, const ResourceItem& tier) {
    RewardSlots::SetPicture(Utility::Get<engine::Image>(row, "Icon"), &tier);
    Utility::SetChildText(row, "Tier", tier.name.value_or(""));
    Utility::SetChildText(row, "MinScore", RankTiers::MinScoreText(tier, RankTiers::RankEXPs()));
    SetTap(Utility::Get(row, "Info"), [] {
        toolkit::PlayClick();
        GameManager::Get().ShowPopup<Popup_RankSeasonEndRewardInfo>();
    });
    RewardSlots::Fill(row, tier.addItems, kRewardsPerRow);
}

void Popup_RankRewardInfo::ShowNewUserReward(int rankEXP) {
    engine::SceneObject* panel = objNewUserReward.Get();
    const MyPlayer* player = MyPlayer::Get();
    const TItem* reward = player != nullptr ? player->GetItemByItemID(ItemIDs::NEW_USER_REWARD) : nullptr;
    // The reward runs only while the player holds the item and its end lies ahead; otherwise the
    // panel is hidden and its room goes to the list.
    const bool running = reward != nullptr && static_cast<double>(reward->untilAt) > Utility::GetTime();
    SetShown(panel, running);
    if (!running && panel != nullptr) GiveListRoomOf(*panel);
    if (!running || panel == nullptr) return;
    engine::Preferences& preferences = engine::Preferences::Get();
    // Reached only with the panel shown, so a reward the player has not yet been shown keeps its
    // badge.
    preferences.SetInt(kNewUserRewardBadgeKey, 0);
    preferences.Save();
    // A count of 0 on a running item means the reward is complete: the stamp replaces the rank
    // icon and the timer gets target 0, a time long past. Otherwise the text gives the points
    // still missing: 450 of 600 leaves 150, and 700 leaves 0 rather than -100.
    const bool open = reward->count != 0;
    Utility::SetChildText(*panel, "Text",
                          open ? LocalizerUtility::L("Popup_RankRewardInfo_NewUserReword",
                                                     std::max(0, kNewUserRewardRankEXP - rankEXP))
                               : LocalizerUtility::L("Popup_RankRewardInfo_Completed"));
    CountDown(Utility::Get<TextTimeLeft>(*panel, "TimerText"), "Popup_RankRewardInfo_TimeLeft_F",
              open ? static_cast<double>(reward->untilAt) : 0.0);
    PopupParts::SetChildShown(*panel, "Icn_rank", open);
    PopupParts::SetChildShown(*panel, "Stamp", !open);
}

// Without the reward its place goes to the list, which then reaches down to
// where the reward's panel ends.
void Popup_RankRewardInfo::GiveListRoomOf(const engine::SceneObject& panel) {
    engine::ScrollRect* scroll = scrollRect.Get();
    // The two lower edges can be compared only when both positions are measured within the same
    // parent.
    if (scroll == nullptr || scroll->Owner().Parent() != panel.Parent()) return;
    engine::RectTransform& list = scroll->Owner().Transform();
    const engine::RectTransform& room = panel.Transform();
    const float bottom = list.AnchoredPosition().y - list.SizeDelta().y * list.Pivot().y;
    const float panelBottom = room.AnchoredPosition().y - room.SizeDelta().y * room.Pivot().y;
    if (panelBottom >= bottom) return;
    // Take a list at -400 with height 600 and pivot 0.5, so its lower edge is at -700. With the
    // panel's at -900 the list grows by 200 to 800 and moves to -400 - 200 * 0.5 = -500, which
    // keeps its upper edge at -100. A second call finds the edges level and returns above.
    const float grow = bottom - panelBottom;
    list.SetSizeDelta({list.SizeDelta().x, list.SizeDelta().y + grow});
    list.SetAnchoredPosition({list.AnchoredPosition().x, list.AnchoredPosition().y - grow * (1 - list.Pivot().y)});
}

void Popup_RankRewardInfo::PlaceBar() {
    if (engine::Slider* bar = slider.Get()) bar->Owner().SetAsLastSibling();
    engine::SceneObject* panel = panelRankEXP.Get();
    if (panel == nullptr) return;
    engine::RectTransform& rect = panel->Transform();
    // The panel sits 60 higher near the start of the progress and 60 lower near its end than
    // anywhere between: v_ 0 gives 120, 0.5 gives 60 and 1 gives 0.
    const float y = v_ < 0.01f ? 120.0f : (v_ > 0.99f ? 0.0f : 60.0f);
    rect.SetAnchoredPosition({rect.AnchoredPosition().x, y});
}

void Popup_RankRewardInfo::OnCancel() {
    UIPopup::OnCancel();
    // Read after the base class has done its closing, so the popup object must outlast that call.
    if (refreshHome) refreshHome();
}

void Popup_RankRewardInfo::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("txtSeasonUntilAt", txtSeasonUntilAt);
    fields.Field("slider", slider);
    fields.Field("cellTier", cellTier);
    fields.Field("scrollRect", scrollRect);
    fields.Field("panelRankEXP", panelRankEXP);
    fields.Field("txtMyRankEXP", txtMyRankEXP);
    fields.Field("objNewUserReward", objNewUserReward);
}
