/*
 * Fade only sets numbers; the frame callbacks do the work. OnUpdate eases Alpha towards its
 * target, then OnLateUpdate shows, tints or hides the two images from the result, so the screen
 * follows the same frame's value. The images are held by handle, and one that is gone is skipped
 * and counts as not shown.
 */
#include "app/components/FadeComponent.h"

#include <algorithm>

#include "engine/Fields.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"
#include "engine/Scenes.h"
#include "engine/Time.h"
#include "engine/widgets/Image.h"

namespace {

// Anchors at opposite corners with no extra size stretch the image over its parent. It ignores
// raycasts, so touches pass through even while it shows.
engine::Image& FullScreenImage(engine::SceneObject& parent, std::string name) {
    engine::SceneObject& object = engine::SceneObject::Create(std::move(name), &parent);
    object.Transform().SetAnchors({0, 0}, {1, 1});
    object.Transform().SetSizeDelta({0, 0});
    engine::Image& image = object.AddComponent<engine::Image>();
    image.raycastTarget = false;
    object.SetActive(false);
    return image;
}

void Show(const engine::Handle<engine::Image>& image, bool shown, const engine::Sprite& sprite, engine::Color tint) {
    if (engine::Image* target = image.Get()) {
        target->sprite = sprite;
        target->color = tint;
        target->Owner().SetActive(shown);
    }
}

bool IsShown(const engine::Handle<engine::Image>& image) {
    const engine::Image* target = image.Get();
    return target != nullptr && target->Owner().ActiveSelf();
}

}  // namespace

void FadeComponent::Fade(float start, float end, float delay) {
    Alpha = start;
    alphaTarget = end;
    Delay = delay;
}

void FadeComponent::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("BG", BG);
    fields.Field("LoadingBG", LoadingBG);
    fields.Field("Alpha", Alpha);
    fields.Field("alphaTarget", alphaTarget);
    fields.Field("Delay", Delay);
}

void FadeComponent::OnCreate() {
    background_ = FullScreenImage(Owner(), "[FadeBG]");
    loadingBackground_ = FullScreenImage(Owner(), "[FadeLoadingBG]");
}

void FadeComponent::OnStart() {
    // Replaces the target read from the fields, so the first Alpha holds until a new target is
    // set.
    alphaTarget = Alpha;
}

void FadeComponent::OnUpdate() {
    // Each frame covers a share of the remaining distance: from 0 to 1 with Delay 1 and frames of
    // 0.1 seconds, Alpha becomes 0.1, then 0.19. The clamp keeps a long frame from overshooting.
    Alpha = engine::Lerp(Alpha, alphaTarget, std::clamp(Delay * engine::Time::DeltaTime(), 0.0f, 1.0f));
}

void FadeComponent::OnLateUpdate() {
    // Easing only nears zero, so this threshold is what finally hides the picture.
    const bool background = static_cast<bool>(BG) && Alpha > 0.01f;
    // The loading picture takes the fade's tint only when the fade showed.
    const engine::Color tint = background ? engine::Color{1, 1, 1, Alpha} : engine::Color{};
    Show(background_, background, BG, tint);
    Show(loadingBackground_, BG && LoadingBG && engine::Scenes::Get().IsLoading(), LoadingBG, tint);
}

bool FadeComponent::IsBackgroundShown() const {
    return IsShown(background_);
}

bool FadeComponent::IsLoadingBackgroundShown() const {
    return IsShown(loadingBackground_);
}
