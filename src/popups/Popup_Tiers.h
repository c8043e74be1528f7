#pragma once

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "ui/UIPopup.h"

// Every rank tier, hidden ones too, in definition order: a copy of the cell
// per tier showing its picture (the cell's own image) and its name ("Name").
// Built once on its first frame. Main thread only.
class Popup_Tiers : public UIPopup {
public:
    engine::Handle<engine::SceneObject> cellTier;

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnStart() override;
};
