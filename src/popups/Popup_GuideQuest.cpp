/*
 * Draws one chapter of guide quests and claims their rewards from the server. Refresh picks the
 * chapter's head, collects the other guide quests of the same group and hands them to SetMain and
 * SetCell, which wire the buttons of completed quests to GetReward. A successful reply opens a
 * reward popup, and closing that popup runs Claimed, which redraws the chapter and stamps the
 * claimed quest. The static definitions come from ResourceManager and the progress from MyPlayer,
 * joined by quest id. Rows read quests_ by index, so that list has to be in place before the table
 * is built.
 */
#include "popups/Popup_GuideQuest.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceAchievement.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "data/Tag.h"
#include "engine/Fields.h"
#include "engine/Tween.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "popups/Popup_GotItems.h"
#include "popups/Popup_GotItems_Simple.h"
#include "state/MyPlayer.h"
#include "ui/PopupParts.h"

namespace {

using PopupParts::SetShown;
using PopupParts::SetText;
using State = ResourceAchievement::State;

constexpr float kRowGap = 10;

// The player's record, or a fresh one for a quest not started.
TAchievement RecordOf(const ResourceAchievement& definition) {
    // The id is set even when the player holds no record, so SetMain and FillRow can find the
    // definition again from the record alone.
    TAchievement record;
    record.id = definition.id;
    if (const MyPlayer* player = MyPlayer::Get()) {
        if (const TAchievement* held = player->GetAchievement(definition.id)) {
            record.state = held->state;
            record.param1 = held->param1;
        }
    }
    return record;
}

const ResourceItem* FirstReward(const ResourceAchievement& definition) {
    return definition.addItems.empty() ? nullptr : ResourceItem::Get(definition.addItems.front().id);
}

void SetSprite(engine::Image* image, const ResourceItem* item) {
    if (image == nullptr) return;
    const std::shared_ptr<const engine::Sprite> shown = item != nullptr ? item->sprite.Get() : nullptr;
    image->sprite = shown ? *shown : engine::Sprite{};
    // Without a sprite the image is switched off rather than left on with an empty one.
    image->SetEnabled(shown != nullptr);
}

void SetChildText(engine::SceneObject& object, std::string_view name, std::string_view text) {
    SetText(Utility::Get<engine::Label>(object, name), text);
}

// Keeps the order of the definition table. Refresh depends on it: the first match is taken as the
// chapter, and the last entry is the fallback.
std::vector<const ResourceAchievement*> Heads() {
    std::vector<const ResourceAchievement*> heads;
    for (const ResourceAchievement& definition : ResourceManager::Get().achievements) {
        if (definition.type == ResourceAchievement::Type::GUIDE && definition.ContainsTag(Tag::MAIN)) {
            heads.push_back(&definition);
        }
    }
    return heads;
}

}  // namespace

void Popup_GuideQuest::OnStart() {
    UIPopup::OnStart();
    if (!IsHidden()) Refresh(0);
}

void Popup_GuideQuest::Refresh(int level) {
    const std::vector<const ResourceAchievement*> heads = Heads();
    // Leaves before any field changes, so a popup already drawn keeps its chapter and rows.
    if (heads.empty() || MyPlayer::Get() == nullptr) return;
    const ResourceAchievement* head = nullptr;
    // With a positive level the head of that group is taken, whatever its state. Otherwise heads
    // beyond COMPLETED count as taken and are skipped: if chapter 1 is past COMPLETED and chapter
    // 2 is COMPLETED, chapter 2 is chosen because its reward still waits.
    for (const ResourceAchievement* candidate : heads) {
        if (level > 0 && candidate->group != level) continue;
        if (level <= 0 && RecordOf(*candidate).state > State::COMPLETED) continue;
        head = candidate;
        break;
    }
    // Reached when all rewards are taken, and also when no head has the group asked for.
    if (head == nullptr) head = heads.back();
    const int chapter = head->group;

    quests_.clear();
    for (const ResourceAchievement& definition : ResourceManager::Get().achievements) {
        if (definition.type != ResourceAchievement::Type::GUIDE || definition.ContainsTag(Tag::MAIN)) continue;
        if (definition.group == chapter) quests_.push_back(RecordOf(definition));
    }
    // The old chapter is kept to decide whether the bar slides. It slides only when the same
    // chapter is drawn again; on the first drawing _level is still 0, and after a step it differs,
    // so the bar jumps to its value.
    const int previous = _level;
    _level = chapter;
    SetShown(btLeft, chapter > 1);
    // Takes the groups as numbered from 1 up to the number of heads: with 5 heads the right arrow
    // shows on chapters 1 to 4.
    SetShown(btRight, chapter < static_cast<int>(heads.size()));
    SetMain(RecordOf(*head), previous == chapter);
    SetCell(quests_);
}

// The argument is a step, not a chapter: from chapter 3, -1 leads to Refresh(2). A sum of 0 would
// ask for the automatic choice instead, which is why the left arrow is not shown on chapter 1.
void Popup_GuideQuest::OnButton(int level) { Refresh(_level + level); }

void Popup_GuideQuest::SetMain(const TAchievement& ach, bool isAnimation) {
    const ResourceAchievement* d = ResourceAchievement::Get(ach.id);
    if (d == nullptr) return;
    const ResourceItem* reward = FirstReward(*d);
    const std::string rewardName = reward != nullptr ? reward->name.value_or("") : "";
    SetText(txtGuideTitle, d->name.value_or(""));
    SetText(txtGuideLevel, std::to_string(_level));
    SetText(txtRewardName, rewardName);
    SetSprite(imgRewardIcon.Get(), reward);
    if (AnimatedButton* button = btMainReward.Get()) {
        engine::SceneObject& main = button->Owner();
        SetChildText(main, "Name", rewardName);
        SetSprite(Utility::Get<engine::Image>(main, "Icon"), reward);
        SetShown(Utility::Get(main, "Completed"), ach.state == State::COMPLETED);
        SetShown(Utility::Get(main, "GotReward"), ach.state > State::COMPLETED);
        SetShown(Utility::Get(main, "fx_Stamp"), false);
        const bool claimable = ach.state == State::COMPLETED;
        // Only a COMPLETED quest can be claimed. In other states the listener is left as it was
        // and the button is merely not interactable.
        button->SetInteractable(claimable);
        if (claimable) {
            // The listener holds a handle and the quest's id instead of pointers, and checks both
            // when it runs, since it can fire long after this call.
            const engine::Handle<Popup_GuideQuest> self(this);
            const int id = d->id;
            button->SetListener(
                [self, id] {
                    const ResourceAchievement* definition = ResourceAchievement::Get(id);
                    if (self && definition != nullptr && self->btMainReward) {
                        self->GetReward(&self->btMainReward->Owner(), *definition);
                    }
                },
                true);
        }
    }
    if (engine::Slider* bar = guideQuestBar.Get()) {
        // The divisor is at least 1, so a definition with a target of 0 does not divide by zero. A
        // param1 of 3 with a target of 10 gives 0.3.
        const float value = static_cast<float>(ach.param1) / static_cast<float>(std::max(1, d->completeParam1));
        engine::Tweens& tweens = engine::Tweens::Get();
        // A slide still running from an earlier drawing would go on writing over the new value.
        tweens.Kill(*bar);
        if (isAnimation) {
            PopupParts::SlideTo(*bar, value, 0.5f);
        } else {
            bar->SetValue(value);
        }
        SetChildText(bar->Owner(), "Text", std::to_string(ach.param1));
    }
}

void Popup_GuideQuest::SetCell(const std::vector<TAchievement>& achs) {
    // Built apart from quests_, because Refresh passes quests_ itself as the argument; clearing
    // the member first would empty the source.
    std::vector<TAchievement> rows;
    for (const TAchievement& a : achs) {
        TAchievement copy;
        copy.id = a.id;
        copy.state = a.state;
        copy.param1 = a.param1;
        rows.push_back(std::move(copy));
    }
    // Has to come before the table is initialized, as FillRow looks up its quest in quests_.
    quests_ = std::move(rows);
    if (UITableSet* set = uiTableSet.Get()) {
        set->Initialize(static_cast<int>(quests_.size()),
                        [this](int index, engine::SceneObject& row) { FillRow(index, row); }, true);
    }
}

void Popup_GuideQuest::FillRow(int index, engine::SceneObject& row) {
    if (index < 0 || index >= static_cast<int>(quests_.size())) return;
    // Rows stack down from the top of the list, a little apart; the rows
    // they replace are still there until the end of the frame, so no layout
    // group could place them.
    engine::RectTransform& place = row.Transform();
    // The y axis points up, so offsets are negative. For a row height of 100, rows 0, 1 and 2 sit
    // at 0, -110 and -220.
    place.SetAnchoredPosition({place.AnchoredPosition().x, -static_cast<float>(index) * (place.SizeDelta().y + kRowGap)});
    const TAchievement& a = quests_[static_cast<std::size_t>(index)];
    const ResourceAchievement* d = ResourceAchievement::Get(a.id);
    if (d == nullptr) return;
    SetChildText(row, "Name", LocalizerUtility::L(d->name.value_or(""), a.param1, d->completeParam1));
    SetSprite(Utility::Get<engine::Image>(row, "Icon"), FirstReward(*d));
    SetChildText(row, "Count", d->addItems.empty() ? "" : std::to_string(d->addItems.front().count));
    SetShown(Utility::Get(row, "Completed"), a.state == State::COMPLETED);
    SetShown(Utility::Get(row, "GotReward"), a.state > State::COMPLETED);
    SetShown(Utility::Get(row, "fx_Stamp"), false);
    auto* button = row.GetComponent<AnimatedButton>();
    if (button == nullptr) return;
    const bool claimable = a.state == State::COMPLETED;
    button->SetInteractable(claimable);
    if (!claimable) return;
    const engine::Handle<Popup_GuideQuest> self(this);
    // The row is held by handle too, since the next Refresh replaces the rows. Claimed uses it
    // only to tell the head's button from a list row.
    const engine::Handle<engine::SceneObject> cell(&row);
    const int id = d->id;
    button->SetListener(
        [self, cell, id] {
            const ResourceAchievement* definition = ResourceAchievement::Get(id);
            if (self && definition != nullptr) self->GetReward(cell, *definition);
        },
        true);
}

// Sends the claim and returns; everything else happens in the reply. If this popup has gone by
// then, the rewards are still shown and only the redraw in Claimed is skipped.
void Popup_GuideQuest::GetReward(engine::Handle<engine::SceneObject> cell, const ResourceAchievement& resAch) {
    GetAchievementReward request;
    request.id = resAch.id;
    const engine::Handle<Popup_GuideQuest> self(this);
    const int id = resAch.id;
    WorldClient::Get().SendPacket(
        Packet::Type::GetAchievementReward, request,
        [self, cell, id](const Client::PacketPtr& reply) {
            // A time-out shows nothing and changes nothing.
            if (!reply) return;
            std::optional<GetAchievementReward::Result> result =
                Body<GetAchievementReward::Result>(reply, "Popup_GuideQuest");
            // A body that cannot be read or a refused status ends here, without a reward popup or
            // a redraw.
            if (!result || !GameManager::Get().HandleCommonStatus(result->status, result->message)) return;
            const ResourceAchievement* d = ResourceAchievement::Get(id);
            const auto onClose = [self, cell, id] {
                if (self) self->Claimed(cell, id);
            };
            if (result->addItems.empty()) {
                // The server named nothing: the definition's rewards are shown.
                std::vector<TItem> shown;
                // Without a definition the list stays empty, yet the popup still opens, so its
                // closing can still lead to Claimed.
                if (d != nullptr) {
                    for (const ResourceItem::AddItem& reward : d->addItems) {
                        TItem item;
                        item.dataID = reward.id;
                        item.count = reward.count;
                        shown.push_back(std::move(item));
                    }
                }
                if (auto* simple = GameManager::Get().ShowPopup<Popup_GotItems_Simple>()) {
                    simple->Initialize(std::move(shown), "", onClose);
                }
                return;
            }
            // The quest's first defined reward only selects the kind of popup; the items shown are
            // those the server sent.
            const int firstItem = d != nullptr && !d->addItems.empty() ? d->addItems.front().id : 0;
            Popup_GotItems::Show(firstItem, std::move(result->addItems), "", onClose);
        },
        true);
}

void Popup_GuideQuest::Claimed(engine::Handle<engine::SceneObject> cell, int claimedID) {
    // Decided before Refresh, while the cell of the claim can still be compared with the head's
    // button.
    const bool head = btMainReward && cell.Get() == &btMainReward->Owner();
    // Passing the current chapter keeps the player on it. Passing 0 could jump to the next chapter
    // right after the main reward is taken.
    Refresh(_level);
    // The head's button stays in place; a list row has just been rebuilt, so
    // the stamp goes on the new row of the same quest.
    engine::SceneObject* target = head ? cell.Get() : nullptr;
    if (!head && uiTableSet) {
        // Quest and row share an index. The second bound covers a table holding fewer cells than
        // there are quests.
        for (std::size_t i = 0; i < quests_.size() && i < uiTableSet->cellObjects.size(); ++i) {
            if (quests_[i].id == claimedID) target = uiTableSet->cellObjects[i].Get();
        }
    }
    if (target == nullptr) return;
    // Set after the redraw, which hides every stamp. Completed and the button are switched off
    // here as well, so the quest looks claimed even if the player's record still says COMPLETED.
    SetShown(Utility::Get(*target, "fx_Stamp"), true);
    SetShown(Utility::Get(*target, "Completed"), false);
    if (auto* button = target->GetComponent<AnimatedButton>()) button->SetInteractable(false);
}

bool Popup_GuideQuest::InvokeAction(std::string_view action) {
    if (action == "OnButton-1") {
        OnButton(-1);
    } else if (action == "OnButton+1") {
        OnButton(1);
    } else {
        return UIPopup::InvokeAction(action);
    }
    return true;
}

void Popup_GuideQuest::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("uiTableSet", uiTableSet);
    fields.Field("guideQuestBar", guideQuestBar);
    fields.Field("imgRewardIcon", imgRewardIcon);
    fields.Field("txtRewardName", txtRewardName);
    fields.Field("txtGuideLevel", txtGuideLevel);
    fields.Field("txtGuideTitle", txtGuideTitle);
    fields.Field("objTopBar", objTopBar);
    fields.Field("btMainReward", btMainReward);
    fields.Field("btLeft", btLeft);
    fields.Field("btRight", btRight);
}
