#pragma once

#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Slider.h"
#include "net/schema/WireMessages.h"
#include "ui/AnimatedButton.h"
#include "ui/UIPopup.h"
#include "ui/UITableSet.h"

class ResourceAchievement;

// The guide quests, chapter by chapter: the chapter's head quest with its
// main reward and bar, and the chapter's small quests with theirs. It opens
// on the first chapter whose main reward is not taken (the last one when all
// are), steps between chapters with two arrows and claims rewards. It draws
// again only after a claim's reveal is confirmed or a step to another
// chapter. Main thread only.
class Popup_GuideQuest : public UIPopup {
public:
    engine::Handle<UITableSet> uiTableSet;
    // With a child label "Text".
    engine::Handle<engine::Slider> guideQuestBar;
    engine::Handle<engine::Image> imgRewardIcon;
    engine::Handle<engine::Label> txtRewardName;
    engine::Handle<engine::Label> txtGuideLevel;
    engine::Handle<engine::Label> txtGuideTitle;
    engine::Handle<engine::SceneObject> objTopBar;
    // Children "Name", "Icon", "Completed", "GotReward", "fx_Stamp".
    engine::Handle<AnimatedButton> btMainReward;
    engine::Handle<AnimatedButton> btLeft;
    engine::Handle<AnimatedButton> btRight;

    // The base's redraw stays callable beside the chapter's own.
    using UIPopup::Refresh;
    // Chapter `level`, or for 0 or less the first whose main reward is not taken.
    void Refresh(int level);
    void OnButton(int level);
    void SetMain(const TAchievement& ach, bool isAnimation);
    void SetCell(const std::vector<TAchievement>& achs);
    void GetReward(engine::Handle<engine::SceneObject> cell, const ResourceAchievement& resAch);

    int Level() const { return _level; }
    const std::vector<TAchievement>& Quests() const { return quests_; }

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnStart() override;

private:
    void FillRow(int index, engine::SceneObject& row);
    void Claimed(engine::Handle<engine::SceneObject> cell, int claimedID);

    int _level = 0;
    std::vector<TAchievement> quests_;
};
