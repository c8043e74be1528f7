#pragma once

#include <string>

#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Label.h"
#include "ui/UIPopup.h"

// A coloured message that rises from below the centre while it fades in,
// drifts upwards while it stays, then fades out and closes. It never counts
// as an open popup and reports only its removal.
class Popup_CenterLabel : public UIPopup {
public:
    engine::Handle<engine::Label> text;
    engine::Handle<engine::CanvasGroup> canvasGroup;
    // The moving body.
    engine::Handle<engine::SceneObject> contentsRT;

    void Initialize(const std::string& message, engine::Color color);
    // Dims a label that newer ones push up: step 0 to alpha 0.4, each step 0.2 less.
    void SetFade(int step);
    virtual void HideAnimated();

    void DescribeFields(engine::Fields& fields) override;

protected:
    bool ClosesByItself() const override { return true; }
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    bool _fadeInDone = false;
    bool _faded = false;
};
