/*
 * Shows one card record and carries out its upgrade and equip actions. Initialize copies the
 * record into titem_, which the display helpers and the actions then read, and works out once
 * whether the card can be upgraded so that the button, gauge and critical text agree. An upgrade
 * goes to the server; on success Upgraded fetches the player's new record, runs Initialize again
 * and then plays the effects. OK and cancel meet in Close, where guide mode keeps the sheet open.
 * Popup_UpgradeSuccess, at the end, is a smaller dialog that shows a card with its copy gauge.
 */
#include "popups/Popup_CardInfo.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "app/components/GlobalData.h"
#include "app/core/UtilityFormat.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "data/Tag.h"
#include "engine/Color.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/Slider.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "net/schema/RecordCopy.h"
#include "platform/PlatformManager.h"
#include "popups/CardSheetParts.h"
#include "popups/LobbyTutorialHooks.h"
#include "state/MyPlayer.h"
#include "state/NewCardList.h"
#include "ui/AnimatedButton.h"
#include "ui/Cell_Card.h"
#include "ui/PopupParts.h"
#include "ui/ToolkitHost.h"
#include "ui/UICursor.h"

using LocalizerUtility::L;
using PopupParts::SetShown;
using PopupParts::SetText;

namespace {

// The flying icon is destroyed when its move ends. The fade lasts longer than the move, so it is
// still under way at that moment and the icon does not vanish before it arrives.
constexpr float kFlySeconds = 1.0f;
constexpr float kFlyFadeSeconds = 1.3f;

// Tests the handle first, so a layout without the button is accepted.
void SetInteractable(const engine::Handle<AnimatedButton>& button, bool interactable) {
    if (button) button->SetInteractable(interactable);
}

}  // namespace

// --- Texts -----------------------------------------------------------------------------------

std::string Popup_CardInfo::ColorStat(std::string_view format, const ConditionValue<float>& cv, int level) {
    // The formatted texts are compared, not the numbers. With "{0:0.#}", 10.01 and 10.04 both read
    // "10" and no preview appears.
    const std::string now = Utility::SFormat(format, cv.Get(level, 0));
    const std::string next = Utility::SFormat(format, cv.Get(level + 1, 0));
    if (now == next) return now;
    // The whole formatted text is repeated in the preview, unit included: with "{0:0.##}s", 1.2
    // going to 1.1 reads "1.2s(→ 1.1s)", the bracket in green.
    return now + Utility::SFormat("<color=#00FF00>(\u2192 {0})</color>", next);
}

// --- Life cycle ----------------------------------------------------------------------------

void Popup_CardInfo::OnCreate() {
    UIPopup::OnCreate();
    // The effect stays off until PlayLevelUp turns it on after an upgrade.
    SetShown(fxLevelUp, false);
}

void Popup_CardInfo::Initialize(const TItem& titem, bool showNewItem, std::function<void()> onClose) {
    // The sheet works on its own copy, since the upgrade reply and Equip need the record long
    // after this call returns.
    titem_ = CopyRecord(titem);
    onClose_ = std::move(onClose);
    const ResourceItem* card = ResourceItem::Get(titem_.dataID);
    if (card == nullptr) {
        engine::Log::Warning("Popup_CardInfo: no definition for card " + std::to_string(titem_.dataID));
        // Nothing below can be filled without a definition, so this returns before touching a
        // widget.
        Hide();
        return;
    }
    const std::optional<std::vector<Popup_CardInfo*>> open = GameManager::Get().GetPopups<Popup_CardInfo>();
    // With more than one card sheet open, this one's background becomes fully transparent, so the
    // backdrops do not add up.
    if (engine::Image* back = bg.Get(); back && open && open->size() > 1) back->color = engine::Color{0, 0, 0, 0};

    card_sheet::SetSprite(imgBack, card_sheet::ByGrade(spriteBacks, card->grade));
    card_sheet::SetSprite(imgIcon, card->sprite);
    SetText(txtName, card->name.value_or(""));
    // An id of 0 marks a display copy, which has no level of its own to show.
    SetText(txtLevel, titem_.id > 0 ? "Level." + std::to_string(titem_.level) : "");
    // The description takes the level and then three stat texts, each with its own preview: at
    // level 3 they compare the values of levels 3 and 4.
    SetText(txtDesc, card->desc ? L(*card->desc, titem_.level, ColorStat("{0:#.##}", card->statParam1, titem_.level),
                                    ColorStat("{0:#.##}", card->statParam2, titem_.level),
                                    ColorStat("{0:#.##}", card->statParam3, titem_.level))
                                : "");
    const GlobalData* art = GlobalData::Get();
    const engine::Sprite* tag = art ? card_sheet::AtGrade(art->spriteGradeTags, card->grade) : nullptr;
    // Without the shared art, or a tag for this grade, the image is given an empty sprite, so a
    // sheet that is filled again does not keep the former tag.
    if (engine::Image* grade = imgGrade.Get()) grade->sprite = tag ? *tag : engine::Sprite{};
    SetText(txtGrade, L("Grade_" + std::to_string(card->grade)));

    // Worked out once and handed to both ShowUpgrade and ShowCritical, so the button and the
    // critical text cannot disagree.
    const bool upgradable = card_sheet::Upgradable(titem_, *card);
    ShowUpgrade(*card, upgradable);
    SetShown(btEquip, titem_.id != 0);
    ShowStats(*card);
    // The new mark has to be read before the next line confirms the card; the other way round the
    // icon would not appear.
    SetShown(objNewIcon, NewCardList::IsUnConfirmedNewCard(titem_));
    NewCardList::ConfirmNewCard(titem_);
    // Comes after ShowUpgrade and the Equip line on purpose: it overrides what they set, leaving
    // OK in place of the two action buttons.
    if (showNewItem) {
        SetShown(btUpgrade, false);
        SetShown(btEquip, false);
        SetShown(btOK, true);
    }
    ShowCritical(*card, upgradable);
}

void Popup_CardInfo::ShowUpgrade(const ResourceItem& card, bool upgradable) {
    const int level = titem_.level;
    SetInteractable(btUpgrade, upgradable);
    // The maximum level note is for an owned card that cannot go further; a display copy cannot be
    // upgraded either, but gets no such note.
    SetShown(txtUpgradePanelMaxLevel, !upgradable && titem_.id > 0);
    SetShown(btUpgradePanelPrice, upgradable);
    SetText(txtUpgradePanelPrice, Utility::ToMoneyNum(card.outUpgradePrice.Get(level, 0)));
    // The copies needed depend on the current level, as does the price above.
    const int need = card.outUpgradeCount.Get(level, 0);
    SetText(txtCount, Utility::SFormat("{0} / {1}", titem_.count, upgradable ? std::to_string(need) : "???"));
    if (engine::Slider* gauge = imgCount.Get()) {
        // 3 copies of 4 fill the gauge to 0.75. The divisor is at least 1, so a requirement of 0
        // does not divide by zero. A card that cannot be upgraded shows an empty gauge.
        gauge->SetValue(upgradable ? static_cast<float>(titem_.count) / static_cast<float>(std::max(1, need)) : 0.0f);
        // Follows SetValue because the helper is handed the gauge itself to choose between the two
        // fill sprites.
        card_sheet::SetGaugeFill(*gauge, spriteGaugeOn, spriteGaugeOff);
    }
}

void Popup_CardInfo::ShowStats(const ResourceItem& card) {
    const int level = titem_.level;
    SetText(txtType, L(Utility::SFormat("CardType_{0}", card_sheet::CardTypeName(card.cardType))));
    SetText(txtTarget, L(card_sheet::TargetKey(card)));
    // Attack keeps one decimal at most, attack time two and an "s" after it.
    SetText(txtAttack, ColorStat("{0:0.#}", card.damage, level));
    SetText(txtAttackSpeed, ColorStat("{0:0.##}s", card.attackTime, level));
    // A skill's description is the format of its levelled value.
    const auto skill = [level](const OptionalText& desc, const ConditionValue<float>& param) {
        // The preview therefore repeats the whole sentence: "Slow {0}%" with 10 and then 12 gives
        // "Slow 10%(→ Slow 12%)". An absent or empty description leaves the value blank.
        return desc && !desc->empty() ? ColorStat(*desc, param, level) : std::string();
    };
    SetText(txtSkill1Name, card.skill1Name.value_or(""));
    SetText(txtSkill1Value, skill(card.skill1Desc, card.skill1Param));
    SetText(txtSkill2Name, card.skill2Name.value_or(""));
    SetText(txtSkill2Value, skill(card.skill2Desc, card.skill2Param));
}

void Popup_CardInfo::ShowCritical(const ResourceItem& card, bool upgradable) {
    if (titem_.id <= 0) {
        SetText(txtCriticalPercent, "");
    } else if (upgradable) {
        // The gain is that of the step up from the current level, shown with a plus sign: 2 reads
        // "+2%".
        const float gain = card_sheet::CriticalGain(card.outCriticalPercent, titem_.level);
        SetText(txtCriticalPercent, Utility::SFormat("+{0}%", gain));
    } else {
        SetText(txtCriticalPercent, L("MaxLevel"));
    }
}

// --- Guide --------------------------------------------------------------------------------

void Popup_CardInfo::ShowGuide(std::function<void()> onComplete, std::function<void()> onUIComplete) {
    // Set before the step test below, so the sheet is held open in guide mode even when no cursor
    // is shown.
    isGuideMode = true;
    onGuideComplete_ = std::move(onComplete);
    onGuideUIComplete_ = std::move(onUIComplete);
    // The cursor points at Equip just when the saved step for this tutorial level is the one that
    // asks for it.
    if (LobbyTutorialHooks::SavedStep(kGuideLevel) != kGuideStep) return;
    UICursor* cursor = LobbyTutorialHooks::Cursor();
    if (cursor != nullptr && btEquip) cursor->Show(btEquip->Owner(), nullptr, false);
}

// --- Actions -------------------------------------------------------------------------------

void Popup_CardInfo::OnUpgrade() {
    // Blocks a second press while the request is under way; the reply enables the button again.
    SetInteractable(btUpgrade, false);
    UpgradeCard request;
    // The request names the card by its definition id, not by the record's id.
    request.itemDataID = titem_.dataID;
    const engine::Handle<Popup_CardInfo> self(this);
    WorldClient::Get().SendPacket(
        Packet::Type::UpgradeCard, request,
        [self](const Client::PacketPtr& reply) {
            // The player may have left the sheet before the reply arrives; the handle is then
            // empty and nothing is touched.
            if (!self) return;
            // Done before the result is examined, so a refused or unreadable reply still leaves
            // the button usable. After a success, Initialize sets it anew from whether the card
            // can go further.
            SetInteractable(self->btUpgrade, true);
            const std::optional<UpgradeCard::Result> result = Body<UpgradeCard::Result>(reply, "Popup_CardInfo");
            // A status that is not accepted ends here, with the sheet still showing the old level.
            if (!result || !GameManager::Get().HandleCommonStatus(result->status, result->message,
                                                                  {.showCenterLabel = true})) {
                return;
            }
            self->Upgraded();
        },
        false);
}

void Popup_CardInfo::Upgraded() {
    // The server has pushed the upgraded copy by now; without it the sheet
    // keeps the copy it showed rather than losing the card.
    const MyPlayer* player = MyPlayer::Get();
    // The lookup uses the id of the record on display, so it must come before titem_ is replaced.
    const TItem* updated = player ? player->GetItem(titem_.id) : nullptr;
    // A local record is needed because Initialize writes titem_ from its argument; moving from
    // titem_ is fine, as Initialize fills it again at once.
    TItem card = updated ? CopyRecord(*updated) : std::move(titem_);
    PlayFX("ui_dagger_up");
    Initialize(card, false, {});
    // Sent after the sheet has been refilled, so listeners that look at it find the new level.
    GameManager::Get().DispatchEvent(GameEventType::MY_PLAYER_UPDATED);
    PlayLevelUp();
    FlyCriticalIcon();
    PlatformManager::Get().LogEvent("Upgarde_Item", {{"Item_Id", std::to_string(titem_.id)}});
}

void Popup_CardInfo::PlayLevelUp() {
    engine::SceneObject* effect = fxLevelUp.Get();
    if (effect == nullptr) return;
    // The object has to be active before its particles are started.
    effect->SetActive(true);
    if (auto* particles = effect->GetComponent<engine::ParticleSystem>()) {
        // Clearing first restarts the effect, so a second upgrade soon after the first does not
        // mix with leftover particles.
        particles->Clear(true);
        particles->Play(true);
    }
}

void Popup_CardInfo::FlyCriticalIcon() {
    engine::Image* icon = imgCriticalIcon.Get();
    engine::SceneObject* target = headerCriticalTarget.Get();
    // The flight is decoration: without an icon or a target it is skipped and the upgrade is
    // unaffected.
    if (icon == nullptr || target == nullptr) return;
    // A copy flies, so the sheet's own icon stays where it is.
    engine::SceneObject& flying = Utility::Clone(icon->Owner(), false);
    flying.SetParent(&Owner(), true);
    // The copy now hangs under the popup's root, so it is placed on the original icon after the
    // change of parent.
    flying.Transform().SetPosition(icon->Owner().Transform().Position());
    flying.Transform().SetSize({kFlyingIconSize, kFlyingIconSize});
    flying.SetActive(true);
    // The copy can be destroyed together with the popup during the flight; the handle then reads
    // empty and the completion does nothing.
    const engine::Handle<engine::SceneObject> held(&flying);
    engine::Tweens::Get().Move(flying, target->Transform().Position(), kFlySeconds).OnComplete([held] {
        if (held) held->Destroy();
    });
    if (auto* image = flying.GetComponent<engine::Image>()) engine::Tweens::Get().Fade(*image, 0, kFlyFadeSeconds);
}

void Popup_CardInfo::OnEquip() {
    // While the lobby tutorial is available, Equip answers for one case: card 1211 at tutorial
    // level 3. The same card at level 2, or another card at level 3, is ignored.
    if (toolkit::LobbyTutorialAvailable() &&
        (LobbyTutorialHooks::Level() != kGuideLevel || titem_.dataID != kGuideCardID)) {
        return;
    }
    // The event carries its own shared record, taken before the sheet hides, so a listener can
    // keep it without depending on this popup.
    auto card = std::make_shared<const TItem>(CopyRecord(titem_));
    // Hides directly instead of going through Close, so guide mode does not hold the sheet open
    // here.
    Hide();
    GameManager::Get().DispatchEvent(GameEventType::TAB_ITEMS_EQUIP_CARD, card);
}

void Popup_CardInfo::OnOK() { Close(true); }

void Popup_CardInfo::OnCancel() { Close(false); }

// The callback runs first in both modes. In guide mode the function then stops, so pressing OK
// again runs the callback again while the sheet stays.
void Popup_CardInfo::Close(bool ok) {
    if (onClose_) onClose_();
    if (isGuideMode) return;
    if (onGuideUIComplete_) onGuideUIComplete_();
    if (ok) {
        // Names the base's version explicitly; a plain OnOK() would come back to Close and never
        // end.
        UIPopup::OnOK();
    } else {
        UIPopup::OnCancel();
    }
}

bool Popup_CardInfo::InvokeAction(std::string_view action) {
    if (action == "OnUpgrade") {
        OnUpgrade();
    } else if (action == "OnEquip") {
        OnEquip();
    } else {
        // Actions not handled here go to the base, whose answer is passed on; true means the
        // action was taken.
        return UIPopup::InvokeAction(action);
    }
    return true;
}

void Popup_CardInfo::DescribeFields(engine::Fields& fields) {
    // The base describes its own fields first, then the sheet's widgets and sprites follow.
    UIPopup::DescribeFields(fields);
    fields.Field("spriteBacks", spriteBacks);
    fields.Field("bg", bg);
    fields.Field("imgBack", imgBack);
    fields.Field("imgIcon", imgIcon);
    fields.Field("imgGrade", imgGrade);
    fields.Field("txtName", txtName);
    fields.Field("txtLevel", txtLevel);
    fields.Field("txtDesc", txtDesc);
    fields.Field("txtGrade", txtGrade);
    fields.Field("txtType", txtType);
    fields.Field("txtTarget", txtTarget);
    fields.Field("txtAttack", txtAttack);
    fields.Field("txtAttackSpeed", txtAttackSpeed);
    fields.Field("txtSkill1Name", txtSkill1Name);
    fields.Field("txtSkill1Value", txtSkill1Value);
    fields.Field("txtSkill2Name", txtSkill2Name);
    fields.Field("txtSkill2Value", txtSkill2Value);
    fields.Field("txtCount", txtCount);
    fields.Field("imgCount", imgCount);
    fields.Field("spriteGaugeOn", spriteGaugeOn);
    fields.Field("spriteGaugeOff", spriteGaugeOff);
    fields.Field("btClose", btClose);
    fields.Field("btUpgrade", btUpgrade);
    fields.Field("btOK", btOK);
    fields.Field("btEquip", btEquip);
    fields.Field("btUpgradePanelPrice", btUpgradePanelPrice);
    fields.Field("txtUpgradePanelPrice", txtUpgradePanelPrice);
    fields.Field("txtUpgradePanelMaxLevel", txtUpgradePanelMaxLevel);
    fields.Field("objNewIcon", objNewIcon);
    fields.Field("txtCriticalPercent", txtCriticalPercent);
    fields.Field("fxLevelUp", fxLevelUp);
    fields.Field("imgCriticalIcon", imgCriticalIcon);
    // May be left unset: FlyCriticalIcon tests it and skips the flight.
    fields.Field("headerCriticalTarget", headerCriticalTarget);
}

// --- The upgrade's card ------------------------------------------------------------------

void Popup_UpgradeSuccess::Initialize(const TItem& titem) {
    // May be null; the copy count and gauge below still work, with a requirement of 0.
    const ResourceItem* card = ResourceItem::Get(titem.dataID);
    engine::SceneObject* holder = cell.Get();
    if (holder == nullptr) return;
    // A full card cell is preferred; a holder without one gets just its "Icon" picture set.
    if (auto* view = Utility::Get<Cell_Card>(*holder, "Cell_Card")) {
        view->Refresh(&titem, {.showCount = true, .interactable = true});
    } else if (auto* icon = Utility::Get<engine::Image>(*holder, "Icon"); icon && card) {
        // Cards use their main picture, other kinds of item their portrait.
        const SpriteRef& art = card->type == ResourceItem::Type::CARD ? card->sprite : card->spritePortrait;
        const auto sprite = art.Get();
        icon->sprite = sprite ? *sprite : engine::Sprite{};
    }
    // This is the count of the record passed in, while the gauge below uses what the player holds
    // of that definition, so the two can differ.
    Utility::SetChildText(*holder, "Count", std::to_string(titem.count));
    const MyPlayer* player = MyPlayer::Get();
    const int have = player ? player->CountItems(titem.dataID) : 0;
    const TItem* owned = player ? player->GetItemByItemID(titem.dataID) : nullptr;
    // The requirement follows the level of the player's own copy; without one, level 1 is assumed.
    const int need = card ? card->outUpgradeCount.Get(owned ? owned->level : 1, 0) : 0;
    if (auto* gauge = Utility::Get<engine::Slider>(*holder, "Panel_Count")) {
        gauge->Owner().SetActive(true);
        // Holding 3 with 4 needed gives 0.75; a requirement of 0 divides by 1 instead.
        gauge->SetValue(static_cast<float>(have) / static_cast<float>(std::max(1, need)));
        if (auto* fill = Utility::Get<engine::Image>(gauge->Owner(), "Fill")) {
            // Reaching the requirement exactly already counts: 4 of 4 shows the "on" sprite, 3 of
            // 4 the "off" one.
            fill->sprite = have < need ? spriteGaugeOff : spriteGaugeOn;
        }
    }
}

void Popup_UpgradeSuccess::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("cell", cell);
    fields.Field("spriteGaugeOn", spriteGaugeOn);
    fields.Field("spriteGaugeOff", spriteGaugeOff);
}
