#pragma once

#include <string>
#include <vector>

#include "net/schema/WireMessages.h"
#include "ui/ToolkitHost.h"

namespace ui::testing {

// The player's tutorial state and the shared art as a test sets them; grade
// frames exist for grades 0 to 2. Installed for its lifetime.
class FakeToolkitHost : public ToolkitHost {
public:
    FakeToolkitHost() { ToolkitHost::Set(this); }
    ~FakeToolkitHost() { ToolkitHost::Set(nullptr); }
    bool IsLobbyTutorialAvailable() override { return tutorial; }
    bool HasLobbyTutorial() override { return hasTutorial; }
    bool IsFirstCoopRewardTaken() override { return coopTaken; }
    engine::Sprite GradeSprite(int grade) override {
        return grade >= 0 && grade < 3 ? engine::Sprite("grade" + std::to_string(grade)) : engine::Sprite();
    }
    using ToolkitHost::ShowItemTooltip;
    void ShowItemTooltip(const TItem& item, TooltipAnchor anchor, TooltipType, std::function<void()>) override {
        tooltips.push_back(item.dataID);
        anchors.push_back(anchor);
    }
    void ShowBuffTooltip(const TBuff&, TooltipAnchor anchor, TooltipType, std::function<void()>) override {
        anchors.push_back(anchor);
    }
    bool tutorial = false;
    bool hasTutorial = false;
    bool coopTaken = false;
    std::vector<int> tooltips;
    std::vector<TooltipAnchor> anchors;
};

}  // namespace ui::testing
