#pragma once

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "ui/UIPanel.h"

namespace engine {
class Fields;
}

// The base of every scene's root: from its creation to its destruction it is
// the hub's current scene, and popups open under its popup layer.
// Main thread only.
class Scene_Base : public UIPanel {
public:
    // Where popups open; the scene's own object when unset.
    engine::Handle<engine::SceneObject> trPopup;

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnDestroy() override;
};
