#include "ui/UICursor.h"

#include "engine/Fields.h"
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
    const engine::Vec3 at = target.Transform().Position();
    cursor->Show(at.x, at.y);
    // After placing: a world placement reads a mirrored x back as a turn.
    cursor->Transform().SetLocalScale({flipX ? -1.0f : 1.0f, 1, 1});
    return *cursor;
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
