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
    void ShowItemTooltip(const TItem& item, engine::Vec2) override { tooltips.push_back(item.dataID); }
    bool tutorial = false;
    bool hasTutorial = false;
    bool coopTaken = false;
    std::vector<int> tooltips;
};

}  // namespace ui::testing
