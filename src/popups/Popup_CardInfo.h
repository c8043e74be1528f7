#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/ConditionValue.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Sprite.h"
#include "net/schema/WireMessages.h"
#include "state/NewItemPopups.h"
#include "ui/TutorialGuide.h"
#include "ui/UIPopup.h"

class AnimatedButton;
class ResourceItem;

namespace engine {
class Image;
class Label;
class Slider;
}  // namespace engine

// The card sheet of the cards page: one card definition with the player's
// copy of it (picture, grade, level, description, type, targeting, attack,
// attack time, two skills, the critical bonus of the next upgrade, every
// levelled value with a green preview of the next level), the copies towards
// the next upgrade, and Upgrade (UpgradeCard to the world server), Equip
// (TAB_ITEMS_EQUIP_CARD with the card, for the page's slot choice) or, for a
// card just received, a plain OK. A display copy (id 0) shows neither level
// nor Equip and cannot be upgraded; the server alone decides an upgrade.
//
// In the lobby tutorial's guide mode the sheet cannot be closed: OK and
// close run only `onClose`, and Equip (card 1211 at tutorial level 3) leads
// on. A card without a definition closes the sheet at once. Main thread only.
class Popup_CardInfo : public UIPopup, public CardInfoPopup, public TutorialGuide {
public:
    static constexpr int kGuideLevel = 3;
    static constexpr int kGuideStep = 5;
    static constexpr int kGuideCardID = 1211;
    // The size of the critical icon's copy that flies to the header.
    static constexpr float kFlyingIconSize = 80;

    std::vector<engine::Sprite> spriteBacks;
    engine::Handle<engine::Image> bg;
    engine::Handle<engine::Image> imgBack, imgIcon, imgGrade;
    engine::Handle<engine::Label> txtName, txtLevel, txtDesc, txtGrade, txtType, txtTarget, txtAttack, txtAttackSpeed;
    engine::Handle<engine::Label> txtSkill1Name, txtSkill1Value, txtSkill2Name, txtSkill2Value;
    engine::Handle<engine::Label> txtCount;
    engine::Handle<engine::Slider> imgCount;
    engine::Sprite spriteGaugeOn, spriteGaugeOff;
    engine::Handle<AnimatedButton> btClose, btUpgrade, btOK, btEquip;
    engine::Handle<engine::SceneObject> btUpgradePanelPrice;
    engine::Handle<engine::Label> txtUpgradePanelPrice, txtUpgradePanelMaxLevel;
    engine::Handle<engine::SceneObject> objNewIcon;
    engine::Handle<engine::Label> txtCriticalPercent;
    engine::Handle<engine::SceneObject> fxLevelUp;
    engine::Handle<engine::Image> imgCriticalIcon;
    engine::Handle<engine::SceneObject> headerCriticalTarget;
    bool isGuideMode = false;

    const TItem& titem() const { return titem_; }
    const std::function<void()>& onClose() const { return onClose_; }

    void Initialize(const TItem& titem, bool showNewItem, std::function<void()> onClose) override;
    void ShowGuide(std::function<void()> onComplete, std::function<void()> onUIComplete) override;
    void OnUpgrade();
    void OnEquip();
    void OnOK() override;
    void OnCancel() override;

    // "format" with the value at `level`, followed by the next level's in
    // green brackets when it reads differently.
    static std::string ColorStat(std::string_view format, const ConditionValue<float>& cv, int level);

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;

private:
    void ShowUpgrade(const ResourceItem& card, bool upgradable);
    void ShowStats(const ResourceItem& card);
    void ShowCritical(const ResourceItem& card, bool upgradable);
    void Upgraded();
    void PlayLevelUp();
    void FlyCriticalIcon();
    // OK and close alike.
    void Close(bool ok);

    TItem titem_;
    std::function<void()> onClose_;
    std::function<void()> onGuideComplete_, onGuideUIComplete_;
};

// The upgraded card with its copy gauge. Nothing opens it yet: it waits to be
// shown after an upgrade.
class Popup_UpgradeSuccess : public UIPopup {
public:
    engine::Handle<engine::SceneObject> cell;
    engine::Sprite spriteGaugeOn, spriteGaugeOff;

    void Initialize(const TItem& titem);

    void DescribeFields(engine::Fields& fields) override;
};
