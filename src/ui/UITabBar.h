#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/Signal.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "ui/AnimatedButton.h"

// A page that wants to know when its tab becomes the selected one.
class IUITabBarPage {
public:
    virtual void OnTabEnabled() = 0;

protected:
    ~IUITabBarPage() = default;
};

// The plain tab strip: one page per tab button, exactly the selected page
// shown, a marker line under the selected button and optional badges. The
// arrays may be empty or of different lengths; an index without an entry
// is skipped. Main thread only.
class UITabBar : public engine::Component {
public:
    std::vector<engine::Handle<engine::Button>> buttons;
    std::vector<engine::Handle<AnimatedButton>> animatedButtons;
    std::vector<engine::Handle<engine::SceneObject>> pages;
    std::vector<engine::Handle<engine::Image>> bottomLines;
    std::vector<engine::Handle<engine::SceneObject>> badges;
    // Raised after every selection.
    engine::Signal<> onChanged;
    int defaultSet = 0;

    int selected() const { return _selected; }
    void SetSelected(int value) { OnClick(value); }
    // Plays no sound: an animated tab button plays its own.
    void OnClick(int idx);
    engine::SceneObject* selectedPage() const;
    void Refresh();
    void BadgeActive(int position, bool active);

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnStart() override;

private:
    void StyleTab(int i, bool isSelected);

    int _selected = -1;
};
