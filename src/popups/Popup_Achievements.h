#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Slider.h"
#include "net/schema/WireMessages.h"
#include "ui/AnimatedButton.h"
#include "ui/TutorialGuide.h"
#include "ui/UICursor.h"
#include "ui/UIPopup.h"
#include "ui/UITabBar.h"
#include "ui/UITableView.h"

class ResourceAchievement;

// The player's achievements: the achievement level (the progress item 8003,
// with its level-up reward), one bar per category and the list of the
// selected category with a claim button on each completed row. Everything
// shown comes from the definitions and the signed-in player; the popup keeps
// only its guide flag. In guide mode (the lobby tutorial) it cannot be
// closed until the tutorial achievement has been claimed. Main thread only.
class Popup_Achievements : public UIPopup, public TutorialGuide {
public:
    using Predicate = std::function<bool(const ResourceAchievement&)>;

    engine::Handle<UITableView> table;
    // Its second page (index 1) holds the list.
    engine::Handle<UITabBar> tab;
    engine::Handle<engine::SceneObject> imgAchBadge;
    engine::Handle<engine::Image> imgAchievementLevel;
    engine::Handle<engine::Label> txtAchievementLevel;
    engine::Handle<engine::Label> txtAchievementEXP;
    engine::Handle<engine::Slider> imgAchievementEXP;
    engine::Handle<engine::Label> txtAchievementEXPProgress;
    engine::Handle<AnimatedButton> btAchievementGet;
    engine::Handle<engine::SceneObject> imgAchievementGetBadge1;
    engine::Handle<engine::SceneObject> imgAchievementGetBadge2;
    engine::Handle<engine::Image> imgAchievementLevelReward;
    engine::Handle<engine::Label> txtAchievementLevelReward;
    std::vector<engine::Handle<engine::Slider>> imgCategoryProgress;
    std::vector<engine::Handle<engine::Label>> txtCategoryProgress;
    std::vector<engine::Handle<engine::SceneObject>> imgCategoryBadges;
    // Button i selects category i + 1.
    engine::Handle<UITabBar> tabCategory;
    engine::Handle<engine::SceneObject> imgTabListBadge;
    engine::Handle<AnimatedButton> btClose;
    // The pointing hand of the guide, copied onto its targets.
    engine::Handle<UICursor> cursor;

    bool isGuideMode = false;

    // A claim is waiting (the level item's reward, or a row's reward), with
    // no predicate: the level item's too.
    static bool HasNew(const Predicate& predicate = {});
    // "{taken} / {visible}" over the visible NORMAL definitions.
    static std::string GetProgressText();

    void ShowGuide(std::function<void()> onComplete, std::function<void()> onUIComplete) override;
    void GetAchievementLevelReward();

    // The rows of the selected category, in the order shown.
    const std::vector<const ResourceAchievement*>& Rows() const { return rows_; }

    void OnOK() override;
    void OnCancel() override;
    void HandleEvent(GameEvent& e) override;
    void Refresh() override;
    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;

private:
    void Close();
    void ShowLevel();
    void ShowLevelReward(const TItem& levelItem);
    void ShowCategories(const std::vector<const ResourceAchievement*>& visible);
    void GuideTabs();
    void FillRow(int index, engine::SceneObject& row);
    void Claim(int definitionID);
    void Claimed(int definitionID, std::vector<TItem> items);

    std::vector<const ResourceAchievement*> rows_;
    std::function<void()> onGuideComplete_;
    std::function<void()> onGuideUIComplete_;
};
