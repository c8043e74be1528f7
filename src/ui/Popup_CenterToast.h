#pragma once

#include <vector>

#include "engine/Object.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Sprite.h"
#include "net/schema/WireMessages.h"
#include "ui/UIPopup.h"

// The server's centre toast: an icon, a text and an amount of clan money;
// it fades in, stays three seconds, fades out and closes. Its object
// carries a canvas group.
class Popup_CenterToast : public UIPopup {
public:
    engine::Handle<engine::Image> imgIcon;
    engine::Handle<engine::Label> txtTitle;
    engine::Handle<engine::Label> txtPrice;
    // By icon id.
    std::vector<engine::Sprite> spriteIcons;

    // An icon id outside spriteIcons shows no icon.
    void Initialize(const ShowCenterToast& l);
    virtual void HideAnimated();

    void DescribeFields(engine::Fields& fields) override;

protected:
    bool ClosesByItself() const override { return true; }
};
