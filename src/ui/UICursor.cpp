#include "ui/UICursor.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/Fields.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "ui/ToolkitHost.h"

void UICursor::OnCreate() {
    Transform().SetLocalScale({1, 1, 1});
    // Invisible, so that the fade-in starts from nothing.
    if (image) image->color = {1, 1, 1, 0};
}

UICursor* UICursor::Find(engine::SceneObject& under) {
    engine::SceneObject* found = under.Search(kObjectName);
    return found ? found->GetComponent<UICursor>() : nullptr;
}

UICursor& UICursor::Show(engine::SceneObject& target, engine::SceneObject* parent, bool flipX) {
    UICursor* cursor = Find(parent ? *parent : target);
    if (!cursor) {
        engine::SceneObject& clone = engine::SceneObject::Clone(Owner(), parent ? parent : &target);
        clone.SetName(kObjectName);
        clone.SetActive(true);
        clone.Transform().SetLocalScale({1, 1, 1});
        clone.Transform().SetLocalPosition({0, 0, 0});
        cursor = clone.GetComponent<UICursor>();
    }
    // The middle of what it points at, wherever the target's pivot lies.
    const std::array<engine::Vec2, 4> corners = target.Transform().WorldCorners();
    const engine::Vec2 at = (corners[0] + corners[2]) * 0.5f;
    cursor->Show(at.x, at.y);
    // After placing: a world placement reads a mirrored x back as a turn.
    cursor->Transform().SetLocalScale({flipX ? -1.0f : 1.0f, 1, 1});
    cursor->KeepHandOnScreen();
    return *cursor;
}

// The hand hangs off its point to one side and below; near an edge of the
// screen it is mirrored to the other side, so that it still points at the
// same place and all of it shows.
void UICursor::KeepHandOnScreen() {
    if (!image) return;
    const engine::Vec2 screen = engine::Screen::Size();
    engine::Vec3 scale = Transform().LocalScale();
    const auto handBounds = [this] {
        const std::array<engine::Vec2, 4> corners = image->Transform().WorldCorners();
        engine::Vec2 low = corners[0];
        engine::Vec2 high = corners[0];
        for (const engine::Vec2& corner : corners) {
            low = {std::min(low.x, corner.x), std::min(low.y, corner.y)};
            high = {std::max(high.x, corner.x), std::max(high.y, corner.y)};
        }
        return std::pair{low, high};
    };
    const auto [low, high] = handBounds();
    if (low.x < 0 || high.x > screen.x) scale.x = -scale.x;
    if (low.y < 0 || high.y > screen.y) scale.y = -scale.y;
    Transform().SetLocalScale(scale);
}

void UICursor::Show(float x, float y) {
    Transform().SetPosition({x, y, 0});
    Transform().SetRotation(0);
    if (image) engine::Tweens::Get().Fade(*image, 1.0f, kFadeSeconds);
}

void UICursor::Hide(engine::SceneObject& target) {
    if (UICursor* cursor = Find(target)) cursor->Hide();
}

void UICursor::Hide() {
    const engine::Handle<UICursor> self(this);
    const auto retire = [self] {
        // A cursor switched off meanwhile stays, invisible.
        if (self && self->IsActiveAndEnabled()) self->Owner().Destroy();
    };
    if (!image) {
        retire();
        return;
    }
    engine::Tweens::Get().Fade(*image, 0.0f, kFadeSeconds).OnComplete(retire);
}

void UICursor::PlayRippleEffect() {
    ToolkitHost* host = ToolkitHost::Get();
    const bool tutorialGoesOn =
        !host || !host->HasLobbyTutorial() || host->IsLobbyTutorialAvailable() || !host->IsFirstCoopRewardTaken();
    if (!tutorialGoesOn) {
        Hide();
        return;
    }
    if (rippleEffect) rippleEffect->Play();
}

void UICursor::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("animator", animator);
    fields.Field("image", image);
    fields.Field("rippleEffect", rippleEffect);
    fields.Field("rippleEffectForPlayBtn", rippleEffectForPlayBtn);
}

void UIImageAnimator::OnUpdate() {
    const float dt = engine::Time::DeltaTime();
    textureOffset = textureOffset + engine::Vec2{xSpeed * dt, ySpeed * dt};
}

void UIImageAnimator::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("xSpeed", xSpeed);
    fields.Field("ySpeed", ySpeed);
}
