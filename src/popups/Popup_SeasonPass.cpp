/*
 * Draws the season pass as one table row per free reward and sends the player's claims and
 * purchases. Refresh copies the held pass item into state_, and the rows, claim buttons and marker
 * line are drawn from that copy, so a claim changes nothing on screen until MY_PLAYER_UPDATED runs
 * Refresh again. bar_ links drawing to the frame update: ShowMarker sets it while a row is filled,
 * and OnUpdate plays the level-up animation through it. HasNew needs no open popup and works from
 * the same item and reward lists.
 */
#include "popups/Popup_SeasonPass.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/components/GlobalData.h"
#include "app/core/GameEvent.h"
#include "app/core/UtilityFormat.h"
#include "app/core/UtilityTime.h"
#include "app/text/UtilityDuration.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "engine/Fields.h"
#include "engine/Preferences.h"
#include "engine/Screen.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Material.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "popups/Popup_SeasonPass_Promotion.h"
#include "state/MyPlayer.h"
#include "ui/PopupParts.h"
#include "ui/ToolkitHost.h"

namespace {

using PopupParts::SetShown;
using PopupParts::SetText;

// Positions in a pass's addItemGroups: the free rewards come first, the paid ones second.
constexpr std::size_t kFreeGroup = 0;
constexpr std::size_t kPaidGroup = 1;
// Rewards returns a reference, so its empty case needs a list that outlives the call.
const std::vector<ResourceItem::AddItem> kNoRewards;

// A null pass or a group the data lacks gives the empty list, so callers can take the size or test
// a row without checking the pass first.
const std::vector<ResourceItem::AddItem>& Rewards(const ResourceItem* pass, std::size_t group) {
    if (pass == nullptr || pass->addItemGroups.size() <= group) return kNoRewards;
    return pass->addItemGroups[group].addItems;
}

// The index is tested for below 0 as well, because the next-reward positions come from item
// parameters that nothing here bounds.
bool InList(int index, const std::vector<ResourceItem::AddItem>& list) {
    return index >= 0 && index < static_cast<int>(list.size());
}

void SetChildText(engine::SceneObject& parent, std::string_view name, std::string_view text) {
    SetText(Utility::Get<engine::Label>(parent, name), text);
}

// Gives an empty material when grey is not wanted or cannot be loaded. FillRow assigns the result
// either way, so a reused cell that was grey loses the grey on a reached row.
engine::Material GreyOr(bool grey) {
    const GlobalData* global = GlobalData::Get();
    return grey && global != nullptr && !global->matGrayscale.empty() ? engine::Material::Load(global->matGrayscale)
                                                                      : engine::Material{};
}

// Seconds from now to the end of the pass, never below 0.
int SecondsLeft(const ResourceItem& pass) {
    // A pass without an end time counts as having no time left.
    if (!pass.untilAt) return 0;
    const double left = Utility::ToSeconds(*pass.untilAt) - Utility::GetTime();
    // The cap comes before the cast, since converting a double beyond the int range is undefined.
    // The fraction is dropped: 59.9 s left gives 59.
    return left > 0 ? static_cast<int>(std::min<double>(left, std::numeric_limits<int>::max())) : 0;
}

}  // namespace

// --- The lobby's question ---------------------------------------------------------

Popup_SeasonPass::PassState Popup_SeasonPass::StateOf(const ResourceItem* pass) {
    PassState state;
    const MyPlayer* player = MyPlayer::Get();
    // A missing pass, a missing player and an item not held all lead to the same default state.
    const TItem* item = pass != nullptr && player != nullptr ? player->GetItemByItemID(pass->id) : nullptr;
    if (item == nullptr) return state;
    state.id = item->id;
    state.level = item->level;
    state.exp = item->exp;
    // Only the value 1 in param1 means paid. param2 and param3 are the 0-based rows of the next
    // free and paid reward, which is also how many were claimed, as claims go in order.
    state.paid = item->param1 == 1;
    state.nextFree = item->param2;
    state.nextPaid = item->param3;
    return state;
}

bool Popup_SeasonPass::HasNew() {
    const ResourceItem* pass = ResourceManager::Get().resSeasonPass();
    if (pass == nullptr || MyPlayer::Get() == nullptr) return false;
    const PassState state = StateOf(pass);
    const auto& free = Rewards(pass, kFreeGroup);
    const auto& paid = Rewards(pass, kPaidGroup);
    // At level 3 the rows 0 to 2 are reached, so nextFree 2 is new and nextFree 3 is not. The list
    // test keeps a player who has claimed the last reward from being told of another. The paid
    // position below must lie in the free list too, because the table has no row beyond it.
    if (InList(state.nextFree, free) && state.nextFree < state.level) return true;
    // A paid reward counts only where the paid list has it.
    return state.paid && InList(state.nextPaid, free) && InList(state.nextPaid, paid) && state.nextPaid < state.level;
}

std::string Popup_SeasonPass::ExpText(int exp, float need) {
    // denorm_min is the smallest positive float, so this holds for a target of zero or less.
    if (need < std::numeric_limits<float>::denorm_min()) return Utility::ToMoneyNum(exp);
    return Utility::SFormat("{0} / {1}", Utility::ToMoneyNum(exp), need);
}

// --- Life -------------------------------------------------------------------------

void Popup_SeasonPass::OnCreate() {
    UIPopup::OnCreate();
    _resSeasonPass = ResourceManager::Get().resSeasonPass();
    // The unlock effect stays off until the promotion reports a purchase to the callback set in
    // OnBuy.
    SetShown(fxUnlock, false);
}

void Popup_SeasonPass::HandleEvent(GameEvent& e) {
    UIPopup::HandleEvent(e);
    if (e.type == GameEventType::MY_PLAYER_UPDATED) Refresh();
}

// Both steps run each frame: the time text has no timer of its own, and scrolling can bring the
// marker's row into view at any moment.
void Popup_SeasonPass::OnUpdate() {
    UIPopup::OnUpdate();
    ShowTimeLeft();
    PlayLevelUpWhenInView();
}

void Popup_SeasonPass::ShowTimeLeft() {
    // No season, no time to show.
    SetText(txtTime, _resSeasonPass != nullptr ? Utility::BeautyTimeHHMMSS(SecondsLeft(*_resSeasonPass), 2) : "");
}

void Popup_SeasonPass::PlayLevelUpWhenInView() {
    engine::Animation* line = bar_.Get();
    UITableView* list = table.Get();
    if (line == nullptr || list == nullptr || list->ContentView() == nullptr) return;
    const float y = list->ContentView()->Transform().AnchoredPosition().y;
    // The scroll offset at which the end of the current level's row, plus a fixed 75, reaches the
    // bottom of the screen. With rows of 100, level 20, no padding and a height of 1280 it is 2000
    // - 1280 + 75 = 795. At level 5 it is -705, so a list at offset 0 already passes.
    const int threshold =
        list->rowHeight * state_.level + list->paddingBottom - static_cast<int>(engine::Screen::Size().y) + 75;
    engine::Preferences& preferences = engine::Preferences::Get();
    // The stored level keeps the animation from starting again every frame: with 4 stored and
    // level 5 it plays and stores 5, and the next frame returns here. The default of 1 means that
    // reaching level 1 is not celebrated.
    if (y < static_cast<float>(threshold) || preferences.GetInt(kPlayedLevelKey, 1) >= state_.level) return;
    preferences.SetInt(kPlayedLevelKey, state_.level);
    line->Play("EnableLine_ani");
    line->PlayQueued("EnableLineLoop_ani");
}

// --- Drawing ------------------------------------------------------------------------

void Popup_SeasonPass::Refresh() {
    UIPopup::Refresh();
    // A hidden popup keeps its old state_ and rows, even when a player update arrives.
    if (IsHidden()) return;
    state_ = StateOf(_resSeasonPass);
    SetText(txtLevel, std::to_string(state_.level));
    const float need = _resSeasonPass != nullptr ? _resSeasonPass->param1.Get(state_.level, 0) : 0.0f;
    SetText(txtEXP, ExpText(state_.exp, need));
    if (engine::Slider* gauge = imgEXP.Get()) {
        // The divisor is at least 1, so a level without a target does not divide by zero.
        // Experience 30 of 120 sets the gauge to 0.25.
        gauge->SetValue(static_cast<float>(state_.exp) / std::max(1.0f, need));
    }
    SetShown(objActiveSeasonPass, !state_.paid);
    ShowTimeLeft();
    // Dropped before the table is filled again, because ShowMarker sets it anew on the current
    // level's row. While that row has no cell, bar_ stays empty and no animation is played.
    bar_ = {};
    if (UITableView* list = table.Get()) {
        // The free list alone sets the number of rows, and without a pass it is 0.
        const int rows = static_cast<int>(Rewards(_resSeasonPass, kFreeGroup).size());
        list->Initialize(rows, [this](int row, engine::SceneObject& cell) { FillRow(row, cell); }, nullptr);
    }
}

void Popup_SeasonPass::FillRow(int row, engine::SceneObject& cell) {
    // Row 0 stands for level 1, so at level 3 the rows from 3 on, levels 4 and up, are not reached
    // yet.
    const bool above = row >= state_.level;
    if (engine::Label* level = Utility::Get<engine::Label>(cell, "Level")) {
        level->text = std::to_string(row + 1);
        if (engine::SceneObject* parent = level->Owner().Parent()) {
            if (auto* back = Utility::Get<engine::Image>(*parent, "Back")) back->material = GreyOr(above);
        }
    }
    // Whatever its name suggests, this part is shown on the rows not yet reached.
    SetShown(Utility::Get(cell, "Enable"), above);
    ShowMarker(row, cell);
    if (engine::SceneObject* free = Utility::Get(cell, "Free")) FillReward(row, *free, false);
    if (engine::SceneObject* paid = Utility::Get(cell, "Paid")) {
        // The paid list may be shorter than the free one. The column is switched both ways because
        // a reused cell may come from a row without a paid reward.
        const bool present = InList(row, Rewards(_resSeasonPass, kPaidGroup));
        paid->SetActive(present);
        if (present) FillReward(row, *paid, true);
    }
}

void Popup_SeasonPass::ShowMarker(int row, engine::SceneObject& cell) {
    engine::SceneObject* marker = Utility::Get(cell, "EnableLine");
    if (marker == nullptr) return;
    const int maxLevel = _resSeasonPass != nullptr ? _resSeasonPass->maxLevel : 0;
    // Level 5 puts the line on row 4, and a level of 0 still uses row 0. At the highest level no
    // row has it, nor without a pass, where maxLevel counts as 0.
    const bool current = row == std::max(state_.level - 1, 0) && state_.level < maxLevel;
    // A reused cell may carry the line from the row it showed before.
    if (!current) {
        // Cleared only when it belongs to this cell: another cell may already have set bar_ for
        // the current row, and that one must stay.
        if (bar_ && &bar_->Owner() == marker) bar_ = {};
        marker->SetActive(false);
        return;
    }
    marker->SetActive(true);
    if (UITableView* list = table.Get()) cell.SetSiblingIndex(std::max(0, list->Count() - 1));
    if (auto* line = marker->GetComponent<engine::Animation>()) {
        bar_ = engine::Handle<engine::Animation>(line);
        line->PlayQueued("EnableLineLoop_ani");
    }
    // OnBuyUpgrade passes this same value to its question, so the two must be changed together.
    const float upgrade = _resSeasonPass != nullptr ? _resSeasonPass->param2.Get(1, 0) : 0.0f;
    SetChildText(*marker, "Text", Utility::ToMoneyNum(static_cast<std::int64_t>(upgrade)));
}

void Popup_SeasonPass::FillReward(int row, engine::SceneObject& column, bool paid) {
    const auto& rewards = Rewards(_resSeasonPass, paid ? kPaidGroup : kFreeGroup);
    if (!InList(row, rewards)) return;
    const ResourceItem::AddItem& reward = rewards[static_cast<std::size_t>(row)];
    // Only the next reward in order can be claimed: at level 5 with nextFree 2, rows 3 and 4 are
    // reached but wait for row 2.
    const bool claimable = paid ? state_.CanClaimPaid(row) : state_.CanClaimFree(row);
    if (engine::SceneObject* get = Utility::Get(column, "RewardGetButton")) {
        get->SetActive(claimable);
        if (auto* button = get->GetComponent<AnimatedButton>()) {
            // The listener holds a handle and not a plain pointer, so a click that comes after the
            // popup is gone does nothing.
            const engine::Handle<Popup_SeasonPass> self(this);
            button->SetListener(
                [self, paid] {
                    if (self) self->Claim(paid);
                },
                true);
        }
    }
    if (auto* show = Utility::Get<AnimatedButton>(column, "Panel_Reward")) {
        // Copied so that the listener keeps no reference into the game data's reward list.
        const int dataID = reward.id;
        const int count = reward.count;
        show->SetListener(
            [dataID, count] {
                TItem item;
                item.dataID = dataID;
                item.count = count;
                if (ToolkitHost* host = ToolkitHost::Get()) host->ShowItemTooltip(item, {});
            },
            true);
    }
    if (auto* icon = Utility::Get<engine::Image>(column, "RewardIcon")) {
        const ResourceItem* item = ResourceItem::Get(reward.id);
        const auto sprite = item != nullptr ? item->sprite.Get() : nullptr;
        const GlobalData* global = GlobalData::Get();
        // An item that is unknown or has no picture gets the unknown-item picture, or an empty
        // sprite without global data. Something is assigned in each case, so a reused cell does
        // not keep its former icon.
        icon->sprite = sprite ? *sprite : global != nullptr ? global->spriteItemUnknown : engine::Sprite{};
    }
    // A single item shows no number, and the empty text also clears one left in a reused cell.
    SetChildText(column, "Reward", reward.count >= 2 ? std::to_string(reward.count) : std::string());
    SetShown(Utility::Get(column, "Locked"), paid && !state_.paid);
    SetShown(Utility::Get(column, "New"), false);
    // Rows before the next position are claimed: with nextFree 2, rows 0 and 1 are marked.
    SetShown(Utility::Get(column, "Completed"), row < (paid ? state_.nextPaid : state_.nextFree));
}

// --- Requests -----------------------------------------------------------------------

void Popup_SeasonPass::Claim(bool paid) {
    PlayClick();
    MyPlayer* player = MyPlayer::Get();
    if (player == nullptr) return;
    // The request names the pass item and the column, 1 for paid and 0 for free, but no row. Which
    // reward is due is therefore not decided here.
    player->UseCashItem(state_.id, paid ? 1 : 0, 0, {}, true, true);
}

void Popup_SeasonPass::OnBuyUpgrade() {
    const ResourceItem* pass = _resSeasonPass;
    if (pass == nullptr) return;
    // The answer comes later, so the callback takes a copy of the id and does not hold the pass
    // pointer.
    const int passID = pass->id;
    const engine::Handle<Popup_SeasonPass> self(this);
    GameManager::Get().ShowAlert(
        Popup_Alert::Type::YES_BUY_NO, LocalizerUtility::L("AlertBuySeasonPassUpgrade", pass->name.value_or("")),
        [self, passID](int answer) {
            // Only 0 declines here; another answer goes on to the purchase.
            if (answer == 0) return;
            BuyCashItem buy;
            buy.itemID = passID;
            buy.param1 = 1;
            WorldClient::Get().SendPacket(
                Packet::Type::BuyCashItem, buy,
                [self](const Client::PacketPtr& reply) {
                    // Failures and the rewards are the scene's to show.
                    if (!reply) return;
                    const std::optional<BuyCashItem::Result> result = Body<BuyCashItem::Result>(reply, "Popup_SeasonPass");
                    // A negative status is a failure and leaves the popup as drawn. The handle is
                    // tested here because the popup may have closed while the request was under
                    // way.
                    if (result && result->status >= 0 && self) self->Refresh();
                },
                true);
        },
        -1, static_cast<int>(pass->param2.Get(1, 0)));
}

void Popup_SeasonPass::OnBuy() {
    PlayClick();
    if (_resSeasonPass == nullptr || state_.paid) return;
    auto* promotion = GameManager::Get().ShowPopup<Popup_SeasonPass_Promotion>();
    if (promotion == nullptr) return;
    const engine::Handle<Popup_SeasonPass> self(this);
    // The callback only turns on the effect. The paid column and the offer panel change when the
    // updated player arrives and Refresh runs.
    promotion->Initialize([self](bool bought) {
        if (bought && self) SetShown(self->fxUnlock, true);
    });
}

bool Popup_SeasonPass::InvokeAction(std::string_view action) {
    if (action == "OnBuy") {
        OnBuy();
        return true;
    }
    if (action == "OnBuyUpgrade") {
        OnBuyUpgrade();
        return true;
    }
    return UIPopup::InvokeAction(action);
}

void Popup_SeasonPass::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("table", table);
    fields.Field("objActiveSeasonPass", objActiveSeasonPass);
    fields.Field("txtLevel", txtLevel);
    fields.Field("txtEXP", txtEXP);
    fields.Field("imgEXP", imgEXP);
    fields.Field("txtTime", txtTime);
    fields.Field("btBuyUpgrade", btBuyUpgrade);
    fields.Field("fxUnlock", fxUnlock);
}
