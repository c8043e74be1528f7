#pragma once

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/widgets/Sprite.h"

namespace engine {
class Image;
}

// A full-screen fade: `Alpha` eases towards `alphaTarget` at the rate
// `Delay` per second, and while it is above 0.01 the picture `BG` covers the
// screen at that opacity; while a scene loads, `LoadingBG` covers it too.
// Without `BG` nothing shows. The pictures are two full-screen images the
// component keeps as the last children of its object.
class FadeComponent : public engine::Component {
public:
    engine::Sprite BG;
    engine::Sprite LoadingBG;
    float Alpha = 0;
    float alphaTarget = 0;
    float Delay = 0.5f;

    void Fade(float start, float end, float delay);
    void Fade(float start, float end) { Fade(start, end, 1); }

    // Whether each picture shows in this frame, for the screen and for tests.
    bool IsBackgroundShown() const;
    bool IsLoadingBackgroundShown() const;

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnLateUpdate() override;

private:
    engine::Handle<engine::Image> background_;
    engine::Handle<engine::Image> loadingBackground_;
};
