#pragma once

#include "engine/Object.h"
#include "engine/widgets/Image.h"
#include "ui/UIPopup.h"

// The banner of a boss: the boss unit's picture at full strength for 2 s from
// the first frame, fading out over the next second, then closed. A unit the
// game data does not define shows no picture and plays no sound, and still
// closes on time. Main thread only.
class Popup_SelectBoss : public UIPopup {
public:
    static constexpr float kShownSeconds = 2;
    static constexpr float kFadeSeconds = 1;

    engine::Handle<engine::Image> imgIcon;

    void Initialize(int unitID);

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnStart() override;
};
