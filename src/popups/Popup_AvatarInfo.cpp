/*
 * Fills a hero sheet from an item definition and, when the player owns the hero, the owned record.
 * Initialize stores both, then has the portrait view and a run of Show steps redraw each part from
 * that stored state, so they must not run before it. The arrows, a successful upgrade and the
 * first opening all go through Initialize, which keeps one path for redrawing. An upgrade goes to
 * the server and the sheet is redrawn from the player's record once the reply is accepted. A
 * missing record means the hero is not owned, and level 1 values or placeholders are shown.
 */
#include "popups/Popup_AvatarInfo.h"

#include <algorithm>
#include <utility>

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/UtilityWidgets.h"
#include "app/core/UtilityFormat.h"
#include "app/core/UtilityRoutines.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceBuff.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "data/ResourceUnit.h"
#include "engine/Ease.h"
#include "engine/Fields.h"
#include "engine/Tween.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/Slider.h"
#include "net/PacketBody.h"
#include "net/WorldClient.h"
#include "net/schema/RecordCopy.h"
#include "popups/CardSheetParts.h"
#include "popups/LobbyTutorialHooks.h"
#include "state/MyPlayer.h"
#include "state/NewCardList.h"
#include "ui/AnimatedButton.h"
#include "ui/PopupParts.h"
#include "ui/ToolkitHost.h"

using LocalizerUtility::L;
using PopupParts::SetShown;
using PopupParts::SetText;

namespace {

// Rich text wrapper for the next level's value; {0} takes text that is already formatted.
constexpr const char* kPreview = "<color=#00FF00>{0}</color>";

// The value at `level` in `format`, with " → " and the next level's in green
// when the hero can still go up and it reads differently.
std::string WithNextLevel(std::string_view format, const ConditionValue<float>& cv, int level, bool upgradable) {
    // The comparison below is made on formatted text, not on the floats, so a gain too small for
    // the format shows no arrow: with one decimal, 12.52 and 12.54 both read 12.5. Values 10 and
    // 12 give "10 → 12", with only the 12 in green.
    std::string text = Utility::SFormat(format, cv.Get(level, 0));
    if (!upgradable) return text;
    const std::string next = Utility::SFormat(format, cv.Get(level + 1, 0));
    if (next != text) text += " \u2192 " + Utility::SFormat(kPreview, next);
    return text;
}

void SetInteractable(const engine::Handle<AnimatedButton>& button, bool interactable) {
    if (button) button->SetInteractable(interactable);
}

// Restarts the effect from its beginning. OnCreate hides the object, so it is activated before
// playing, and Clear drops particles left from an earlier upgrade.
void PlayLevelUp(const engine::Handle<engine::SceneObject>& fx) {
    engine::SceneObject* effect = fx.Get();
    if (effect == nullptr) return;
    effect->SetActive(true);
    if (auto* particles = effect->GetComponent<engine::ParticleSystem>()) {
        particles->Clear(true);
        particles->Play(true);
    }
}

}  // namespace

// --- The portrait ------------------------------------------------------------------------------

void AvatarView::Initialization(const ResourceItem& resItem, const TItem* titem, int form) {
    // A record whose id is not positive counts as not owned, the same as null; everything below
    // tests this pointer and not titem.
    const TItem* owned = titem && titem->id > 0 ? titem : nullptr;
    // The slide comes before the sprite is set because it points imgIcon at the entering copy. In
    // the other order the new portrait would land on the picture that is leaving. Form 0 redraws
    // in place.
    if (form != 0) Slide(form);
    card_sheet::SetSprite(imgIcon, resItem.spritePortrait);
    const bool upgradable = owned && card_sheet::Upgradable(*owned, resItem);
    const int level = owned ? owned->level : 1;
    const int need = resItem.outUpgradeCount.Get(level, 0);
    if (engine::SceneObject* panel = panel_Count.Get()) {
        const std::string count = upgradable ? std::to_string(need) : "???";
        Utility::SetChildText(*panel, "Text", owned ? Utility::SFormat("{0} / {1}", owned->count, count) : "???");
        if (auto* gauge = Utility::Get<engine::Slider>(*panel)) {
            // With 3 copies of 10 needed the gauge stands at 0.3. The floor of 1 prevents a
            // division by zero when the table gives no requirement, and a hero not owned gets a
            // full gauge.
            gauge->SetValue(owned ? static_cast<float>(owned->count) / static_cast<float>(std::max(1, need)) : 1.0f);
            card_sheet::SetGaugeFill(*gauge, spriteGaugeOn, spriteGaugeOff);
        }
    }
    SetText(txtLevel, owned ? std::to_string(owned->level) : "?");
    SetText(txtName, resItem.name.value_or(""));
    SetText(txtGrade, L("Grade_" + std::to_string(resItem.grade)));
    card_sheet::SetSprite(imgBack, card_sheet::ByGrade(gradeSprites, resItem.grade));
}

// Moves the portrait by animating pivots: the old holder goes out to one side while a clone comes
// in from the other and becomes the current one. If the icon, its parent or the background is
// missing, nothing moves and the caller just changes the sprite in place.
void AvatarView::Slide(int form) {
    engine::Image* icon = imgIcon.Get();
    engine::Image* back = imgBack.Get();
    engine::SceneObject* holder = icon ? icon->Owner().Parent() : nullptr;
    if (holder == nullptr || back == nullptr) return;
    engine::Tweens& tweens = engine::Tweens::Get();
    const float pivotY = holder->Transform().Pivot().y;
    // The rest position is pivot x 1. For form 1 the old holder goes to 2 and the clone runs from
    // 0 to 1; for form -1 the old one goes to 0 and the clone runs from 2 to 1.
    tweens.Pivot(*holder, {form < 1 ? 0.0f : 2.0f, pivotY}, kSlideSeconds).SetEase(engine::Ease::OutQuint);
    // The delayed step holds a handle, not a raw pointer, so a holder destroyed before the time is
    // up is skipped.
    const engine::Handle<engine::SceneObject> leaving(holder);
    Utility::Run(
        *this,
        [leaving] {
            if (leaving) leaving->Destroy();
        },
        kSlideSeconds);
    engine::SceneObject& entering = Utility::Clone(*holder, true);
    entering.SetParent(&back->Owner(), false);
    // The portrait is expected on the first child of the holder. Later calls find the holder again
    // as the parent of imgIcon, so this layout has to be kept.
    std::vector<engine::SceneObject*> children = entering.Children();
    engine::Image* portrait = children.empty() ? nullptr : children.front()->GetComponent<engine::Image>();
    imgIcon = engine::Handle<engine::Image>(portrait);
    entering.SetSiblingIndex(2);
    entering.Transform().SetPivot({form > 0 ? 0.0f : 2.0f, 0.0f});
    tweens.Pivot(entering, {1.0f, 0.0f}, kSlideSeconds).SetEase(engine::Ease::OutQuint);
}

void AvatarView::DescribeFields(engine::Fields& fields) {
    fields.Field("panel_Count", panel_Count);
    fields.Field("imgIcon", imgIcon);
    fields.Field("imgBack", imgBack);
    fields.Field("txtName", txtName);
    fields.Field("txtGrade", txtGrade);
    fields.Field("txtLevel", txtLevel);
    fields.Field("gradeSprites", gradeSprites);
    fields.Field("spriteGaugeOn", spriteGaugeOn);
    fields.Field("spriteGaugeOff", spriteGaugeOff);
}

// --- The sheet ---------------------------------------------------------------------------------

std::string Popup_AvatarInfo::ColorStat(const ConditionValue<float>& cv, int level) {
    // Both values are compared as formatted text with at most two decimals. 1.5 and 1.75 give
    // "1.5(→ 1.75)" with the second number in green; equal texts give the plain value.
    const std::string now = Utility::SFormat("{0:#.##}", cv.Get(level, 0));
    const std::string next = Utility::SFormat("{0:#.##}", cv.Get(level + 1, 0));
    if (now == next) return now;
    return now + "(\u2192 " + Utility::SFormat(kPreview, next) + ")";
}

void Popup_AvatarInfo::OnCreate() {
    UIPopup::OnCreate();
    SetShown(fxLevelUp, false);
}

void Popup_AvatarInfo::Initialize(const ResourceItem& resAvatar, const TItem& titem, int form, bool isCursor,
                                  std::function<void()> onClose) {
    // Turns a record without a positive id into null, so the rest of the sheet has one test for
    // ownership.
    Initialize(resAvatar, titem.id > 0 ? &titem : nullptr, form, isCursor, std::move(onClose));
}

void Popup_AvatarInfo::Initialize(const ResourceItem& resAvatar, const TItem* titem, int form, bool isCursor,
                                  std::function<void()> onClose) {
    const MyPlayer* player = MyPlayer::Get();
    const TPlayerPrivate* own = player ? player->tplayer().private_.get() : nullptr;
    SetText(txtGameMoney, Utility::ToMoneyNum(own ? own->gameMoney : 0));
    // The popup works on its own copy of the record, so later steps do not depend on how long the
    // caller's pointer lives. This and resAvatar_ are set before any Show call, because those read
    // them and use resAvatar_ without a null check.
    titem_ = titem ? std::optional<TItem>(CopyRecord(*titem)) : std::nullopt;
    resAvatar_ = &resAvatar;
    onClose_ = std::move(onClose);
    const ResourceUnit* unit = resAvatar.unit();
    const ResourceItem* card = unit ? ResourceItem::Get(unit->cardID) : nullptr;
    if (AvatarView* view = avatarView.Get()) view->Initialization(resAvatar, titem_ ? &*titem_ : nullptr, form);
    if (txtSkill) SetText(txtSkill, Described(resAvatar));
    ShowUpgrade();
    ShowCover();
    ShowCard(card);
    SetText(txtDesc, resAvatar.desc.value_or(""));
    ShowSkill();
    ShowCritical();
    SetShown(btLeftCursor, isCursor);
    SetShown(btRightCursor, isCursor);
}

bool Popup_AvatarInfo::Upgradable() const {
    return titem_ && resAvatar_ && card_sheet::Upgradable(*titem_, *resAvatar_);
}

// Looks only at the number of copies against the need at the current level, and is false for a
// hero not owned. Upgradable() is a separate test: this one drives the cover and the notice, that
// one the button and the price.
bool Popup_AvatarInfo::HasEnoughCopies() const {
    return titem_ && resAvatar_ && titem_->count >= resAvatar_->outUpgradeCount.Get(titem_->level, 0);
}

// Serves both item and buff definitions, which share desc and the three stat parameters. The level
// is the first argument of the text and the stats follow. For a hero not owned the plain level 1
// numbers go in, with no preview of the next level.
template <class Definition>
std::string Popup_AvatarInfo::Described(const Definition& definition) const {
    if (!definition.desc) return "";
    if (!titem_) {
        return L(*definition.desc, 1, definition.statParam1.Get(1, 0), definition.statParam2.Get(1, 0),
                 definition.statParam3.Get(1, 0));
    }
    const int level = Level();
    return L(*definition.desc, level, ColorStat(definition.statParam1, level), ColorStat(definition.statParam2, level),
             ColorStat(definition.statParam3, level));
}

void Popup_AvatarInfo::ShowUpgrade() {
    const bool upgradable = Upgradable();
    SetInteractable(btUpgrade, upgradable);
    SetShown(btUpgradePanelPrice, upgradable);
    SetText(txtUpgradePanelPrice, Utility::ToMoneyNum(resAvatar_->outUpgradePrice.Get(Level(), 0)));
    const bool enough = HasEnoughCopies();
    SetShown(imgNotUpgrade, !enough);
    if (engine::Image* plate = imgNotUpgrade.Get()) {
        // The notice is also up for a hero not owned, since HasEnoughCopies is false without a
        // record; the text then says so instead of reporting too few copies.
        Utility::SetChildText(plate->Owner(), "Text", L(titem_ ? "Popup_AvatarInfo_Lack_Of_Exp" : "Not_Acquired_Hero"));
    }
}

void Popup_AvatarInfo::ShowCover() {
    engine::SceneObject* cover = objUpgradeCover.Get();
    if (cover == nullptr) return;
    // Null when there is no colour for this grade; cover and effect then keep the colours they
    // have.
    const engine::Color* tint = card_sheet::ByGrade(gradeColors, resAvatar_->grade);
    if (tint != nullptr) {
        if (auto* image = cover->GetComponent<engine::Image>()) {
            // A fade still running from the previous hero would go on writing the colour, so it is
            // stopped first. The new colour fades in only if the cover is already on screen, which
            // is why this is checked before SetActive below; a hidden cover takes it at once.
            engine::Tweens::Get().Kill(*image);
            if (cover->ActiveInHierarchy()) {
                engine::Tweens::Get().Tint(*image, *tint, kCoverSeconds);
            } else {
                image->color = *tint;
            }
        }
    }
    cover->SetActive(HasEnoughCopies());
    if (engine::SceneObject* effect = cover->Search("Effect"); effect && tint) {
        if (auto* particles = effect->GetComponent<engine::ParticleSystem>()) particles->startColor = *tint;
    }
}

// A hero without a card gets empty texts and no picture, so nothing of the hero shown before stays
// behind.
void Popup_AvatarInfo::ShowCard(const ResourceItem* card) {
    const ResourceUnit* unit = resAvatar_->unit();
    const int level = Level();
    const bool upgradable = Upgradable();
    SetText(txtAttack, card ? WithNextLevel("{0:0.#}", card->damage, level, upgradable) : "");
    SetText(txtSkillCost, unit && card ? std::to_string(unit->skillHeroPrice) : "");
    SetText(txtAttackSpeed, card ? WithNextLevel("{0:0.##}s", card->attackTime, level, upgradable) : "");
    if (card) {
        card_sheet::SetSprite(imgCard, card->sprite);
    } else {
        // The cast gives the null a type, which selects the pointer form of SetSprite.
        card_sheet::SetSprite(imgCard, static_cast<const engine::Sprite*>(nullptr));
    }
    SetText(txtTarget, card ? L(card_sheet::TargetKey(*card)) : "");
    std::string shuriken;
    if (card && card->desc) {
        const float x = card->statParam1.Get(1, 0);
        shuriken = L(*card->desc, x, x, x);
    }
    SetText(txtShurikenDesc, shuriken);
}

void Popup_AvatarInfo::ShowSkill() {
    const ResourceUnit* unit = resAvatar_->unit();
    const ResourceItem* card = unit ? ResourceItem::Get(unit->cardID) : nullptr;
    // The buff is looked up only when the hero has both a unit and a card; otherwise the skill
    // text is emptied and the icon switched off.
    const ResourceBuff* buff = unit && card ? ResourceBuff::Get(unit->skillBuffID) : nullptr;
    const auto sprite = buff ? buff->sprite.Get() : nullptr;
    if (engine::Image* icon = imgSkill.Get()) {
        icon->sprite = sprite ? *sprite : engine::Sprite{};
        // Without a sprite the image is disabled as well as cleared, so no blank picture is drawn.
        icon->SetEnabled(sprite != nullptr);
    }
    SetText(txtSkillDesc, buff ? Described(*buff) : "");
}

void Popup_AvatarInfo::ShowCritical() {
    if (!titem_) {
        SetShown(objNewIcon, false);
        SetText(txtCriticalPercent, "");
        return;
    }
    SetText(txtCriticalPercent,
            Upgradable() ? Utility::SFormat("+{0}%", card_sheet::CriticalGain(resAvatar_->outCriticalPercent, Level()))
                         : L("MaxLevel"));
    // The badge is decided before the card is confirmed, so it can still appear on the showing
    // that confirms it.
    SetShown(objNewIcon, NewCardList::IsUnConfirmedNewCard(*titem_));
    NewCardList::ConfirmNewCard(*titem_);
}

// --- Actions ------------------------------------------------------------------------------------

void Popup_AvatarInfo::OnCursor(int value) {
    // Only visible heroes take part, in the order of the item table.
    std::vector<const ResourceItem*> heroes;
    for (const ResourceItem& definition : ResourceManager::Get().items) {
        if (definition.type == ResourceItem::Type::AVATAR && definition.visible) heroes.push_back(&definition);
    }
    if (heroes.empty()) return;
    const auto at = std::find_if(heroes.begin(), heroes.end(),
                                 [this](const ResourceItem* hero) { return resAvatar_ && hero->id == resAvatar_->id; });
    // The index wraps at both ends: with 5 heroes, 4 + 1 becomes 0 and 0 - 1 becomes 4. A hero not
    // in the list counts as -1, so the right arrow starts at the first and the left arrow, at -2,
    // goes to the last.
    int index = (at == heroes.end() ? -1 : static_cast<int>(at - heroes.begin())) + value;
    if (index < 0) index = static_cast<int>(heroes.size()) - 1;
    if (index >= static_cast<int>(heroes.size())) index = 0;
    const ResourceItem* hero = heroes[static_cast<std::size_t>(index)];
    const MyPlayer* player = MyPlayer::Get();
    const TItem* owned = player ? player->GetItemByItemID(hero->id) : nullptr;
    // The owned record may name a definition of its own through dataID; that one is shown in
    // preference to the one from the list.
    if (const ResourceItem* ownedDefinition = owned ? ResourceItem::Get(owned->dataID) : nullptr) hero = ownedDefinition;
    // The step also serves as the form, so the portrait slides in the direction of the arrow.
    Initialize(*hero, owned, value, true, {});
}

void Popup_AvatarInfo::OnUpgrade() {
    if (!titem_) return;
    // Blocks a second request while this one is waiting. The reply enables the button again even
    // on failure, and after a success ShowUpgrade sets it anew from Upgradable().
    SetInteractable(btUpgrade, false);
    UpgradeCard request;
    request.itemDataID = titem_->dataID;
    const engine::Handle<Popup_AvatarInfo> self(this);
    WorldClient::Get().SendPacket(
        Packet::Type::UpgradeCard, request,
        [self](const Client::PacketPtr& reply) {
            // The popup may be gone when the reply arrives; the handle then tests false and
            // nothing is touched.
            if (!self) return;
            SetInteractable(self->btUpgrade, true);
            const std::optional<UpgradeCard::Result> result = Body<UpgradeCard::Result>(reply, "Popup_AvatarInfo");
            // An unreadable body stops here before its status is used, and a refused status leaves
            // the sheet as it was.
            if (!result || !GameManager::Get().HandleCommonStatus(result->status, result->message,
                                                                  {.showCenterLabel = true})) {
                return;
            }
            self->Upgraded();
        },
        false);
}

void Popup_AvatarInfo::Upgraded() {
    // Without the pushed copy the sheet keeps the one it showed.
    const MyPlayer* player = MyPlayer::Get();
    // Searches by the id of the owned record, while OnCursor searches by the id of the definition.
    const TItem* updated = player && titem_ ? player->GetItem(titem_->id) : nullptr;
    TItem hero = updated ? CopyRecord(*updated) : std::move(*titem_);
    const ResourceItem* definition = ResourceItem::Get(hero.dataID);
    PlayFX("ui_hero_up");
    // The record is held in a local because Initialize overwrites titem_. Form 0 keeps the
    // portrait still, as the hero is the same.
    Initialize(definition ? *definition : *resAvatar_, &hero, 0, true, {});
    GameManager::Get().DispatchEvent(GameEventType::MY_PLAYER_UPDATED);
    PlayLevelUp(fxLevelUp);
}

void Popup_AvatarInfo::OnEquip() {
    MyPlayer* player = MyPlayer::Get();
    if (!titem_ || player == nullptr) return;
    const engine::Handle<Popup_AvatarInfo> self(this);
    player->UseCashItem(
        titem_->id, 0, 0,
        [self] {
            if (self) self->Hide();
        },
        true, true);
}

void Popup_AvatarInfo::OnShopGold() {
    // While the lobby tutorial is available the button does nothing, so the player stays on the
    // sheet.
    if (toolkit::LobbyTutorialAvailable()) return;
    // Leaves through OnCancel, so onClose_ runs before the shop opens.
    OnCancel();
    LobbyTutorialHooks::OpenGoldShop();
}

void Popup_AvatarInfo::OnCancel() {
    // The callback is optional, and calling an empty std::function would throw. It runs before the
    // base class handles the cancel.
    if (onClose_) onClose_();
    UIPopup::OnCancel();
}

bool Popup_AvatarInfo::InvokeAction(std::string_view action) {
    if (action == "OnUpgrade") {
        OnUpgrade();
    } else if (action == "OnEquip") {
        OnEquip();
    } else if (action == "OnShopGold") {
        OnShopGold();
    } else if (action == "OnLeftCursor") {
        OnCursor(-1);
    } else if (action == "OnRightCursor") {
        OnCursor(1);
    } else {
        // Names not handled here go to the base class, whose answer is passed on; the names above
        // must match the action strings exactly.
        return UIPopup::InvokeAction(action);
    }
    return true;
}

void Popup_AvatarInfo::DescribeFields(engine::Fields& fields) {
    // The base class describes its own fields first; without this call they would be left out.
    UIPopup::DescribeFields(fields);
    fields.Field("avatarView", avatarView);
    fields.Field("txtDesc", txtDesc);
    fields.Field("txtSkill", txtSkill);
    fields.Field("objUpgradeCover", objUpgradeCover);
    fields.Field("imgNotUpgrade", imgNotUpgrade);
    fields.Field("txtGameMoney", txtGameMoney);
    fields.Field("btUpgrade", btUpgrade);
    fields.Field("btUpgradePanelPrice", btUpgradePanelPrice);
    fields.Field("txtUpgradePanelPrice", txtUpgradePanelPrice);
    fields.Field("imgCard", imgCard);
    fields.Field("txtTarget", txtTarget);
    fields.Field("txtAttack", txtAttack);
    fields.Field("txtAttackSpeed", txtAttackSpeed);
    fields.Field("txtSkillCost", txtSkillCost);
    fields.Field("imgSkill", imgSkill);
    fields.Field("txtSkillDesc", txtSkillDesc);
    fields.Field("txtShurikenDesc", txtShurikenDesc);
    fields.Field("txtCriticalPercent", txtCriticalPercent);
    fields.Field("fxLevelUp", fxLevelUp);
    fields.Field("objNewIcon", objNewIcon);
    fields.Field("gradeColors", gradeColors);
    fields.Field("btLeftCursor", btLeftCursor);
    fields.Field("btRightCursor", btRightCursor);
}
