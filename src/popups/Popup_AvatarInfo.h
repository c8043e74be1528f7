#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/ConditionValue.h"
#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Sprite.h"
#include "net/schema/WireMessages.h"
#include "state/NewItemPopups.h"
#include "ui/UIPopup.h"

class AnimatedButton;
class ResourceItem;

namespace engine {
class Image;
class Label;
}  // namespace engine

// A hero's portrait with its grade back, name, grade, level and copies
// gauge, on the hero sheet and the cards page. Drawn with a form other than
// 0 the old portrait slides out and the new one in: a positive form from
// the right, a negative one from the left (the portrait's holder, the
// parent of `imgIcon`, is copied under `imgBack`; the old holder goes once
// the slide is over). A hero not owned shows "???", a full gauge and "?".
class AvatarView : public engine::Component {
public:
    static constexpr float kSlideSeconds = 0.3f;

    engine::Handle<engine::SceneObject> panel_Count;
    engine::Handle<engine::Image> imgIcon, imgBack;
    engine::Handle<engine::Label> txtName, txtGrade, txtLevel;
    std::vector<engine::Sprite> gradeSprites;
    engine::Sprite spriteGaugeOn, spriteGaugeOff;

    // `titem` none (or a bare item of id 0) for a hero the player lacks.
    void Initialization(const ResourceItem& resItem, const TItem* titem, int form);

    void DescribeFields(engine::Fields& fields) override;

private:
    void Slide(int form);
};

// The hero sheet of the cards page: the portrait (AvatarView), the hero's
// texts, its card's attack and attack time with the next level's preview,
// its skill price and skill buff, the critical bonus of the next upgrade,
// and Upgrade (UpgradeCard), Equip (UseCashItem with the hero item), the
// gold shop and the two cursors that step through every visible hero,
// wrapping at the ends. A hero whose unit or card has no definition leaves
// the card's fields (picture, target, attack, attack time, skill price,
// skill, card description) empty. Main thread only.
class Popup_AvatarInfo : public UIPopup, public AvatarInfoPopup {
public:
    static constexpr float kCoverSeconds = 0.3f;

    engine::Handle<AvatarView> avatarView;
    engine::Handle<engine::Label> txtDesc, txtSkill;
    engine::Handle<engine::SceneObject> objUpgradeCover;
    engine::Handle<engine::Image> imgNotUpgrade;
    engine::Handle<engine::Label> txtGameMoney;
    engine::Handle<AnimatedButton> btUpgrade;
    engine::Handle<engine::SceneObject> btUpgradePanelPrice;
    engine::Handle<engine::Label> txtUpgradePanelPrice;
    engine::Handle<engine::Image> imgCard;
    engine::Handle<engine::Label> txtTarget, txtAttack, txtAttackSpeed, txtSkillCost;
    engine::Handle<engine::Image> imgSkill;
    engine::Handle<engine::Label> txtSkillDesc, txtShurikenDesc, txtCriticalPercent;
    engine::Handle<engine::SceneObject> fxLevelUp, objNewIcon;
    std::vector<engine::Color> gradeColors;
    engine::Handle<AnimatedButton> btLeftCursor, btRightCursor;

    const TItem* titem() const { return titem_ ? &*titem_ : nullptr; }
    const ResourceItem* resAvatar() const { return resAvatar_; }
    const std::function<void()>& onClose() const { return onClose_; }

    // `titem` none for a hero the player does not own.
    void Initialize(const ResourceItem& resAvatar, const TItem* titem, int form, bool isCursor,
                    std::function<void()> onClose);
    // The callers' form: an item of id 0 is a hero not owned.
    void Initialize(const ResourceItem& resAvatar, const TItem& titem, int form, bool isCursor,
                    std::function<void()> onClose) override;
    void OnCursor(int value);
    void OnUpgrade();
    void OnEquip();
    void OnShopGold();
    void OnCancel() override;

    // "{0:#.##}" of the value at `level`, followed by the next level's, its
    // number in green, when it reads differently.
    static std::string ColorStat(const ConditionValue<float>& cv, int level);

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;

private:
    int Level() const { return titem_ ? titem_->level : 1; }
    bool Upgradable() const;
    bool HasEnoughCopies() const;
    void ShowUpgrade();
    void ShowCover();
    void ShowCard(const ResourceItem* card);
    void ShowSkill();
    void ShowCritical();
    // The hero's texts that take its stat values: levelled with previews
    // when owned, level 1's plainly otherwise.
    template <class Definition>
    std::string Described(const Definition& definition) const;
    void Upgraded();

    std::optional<TItem> titem_;
    const ResourceItem* resAvatar_ = nullptr;
    std::function<void()> onClose_;
};
