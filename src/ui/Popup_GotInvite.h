#pragma once

#include "engine/Object.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "ui/UIPopup.h"

// A received invitation; what it shows comes with its template, and it
// closes like any popup.
class Popup_GotInvite : public UIPopup {
public:
    engine::Handle<engine::Image> imgIcon;
    engine::Handle<engine::Label> txtMode;
    engine::Handle<engine::Label> txtDesc;
    engine::Handle<engine::Image> imgTimer;

    void DescribeFields(engine::Fields& fields) override;
};
