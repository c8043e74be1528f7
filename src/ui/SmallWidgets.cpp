/*
 * Drives a set of small widgets that do not depend on one another. Some redraw only when a value
 * is set, like the reward track; others, like the season countdown, the shine sweep and the sprite
 * mirror, work from the per-frame callbacks and keep state between frames. The pool, the touch set
 * and the look-ups act only when called.
 */
#include "ui/SmallWidgets.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>

#include "app/core/UtilityTime.h"
#include "app/text/UtilityDuration.h"
#include "data/LocalizerUtility.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/widgets/TextEffect.h"

namespace {

// Lets a caller that runs each frame, like SeasonFlag, leave an unchanged label alone.
void SetTextIfChanged(engine::Label& label, std::string text) {
    if (label.text != text) label.text = std::move(text);
}

}  // namespace

// ---------------------------------------------------------------- RewardSlider

void RewardSlider::SetMaxValue(int max) {
    if (max == maxValue_) return;
    maxValue_ = max;
    Redraw();
}

void RewardSlider::SetValue(int value) {
    if (value == value_) return;
    value_ = value;
    Redraw();
}

// Starts the window five below the value until either end stops it. If pageWidth were 10 and the
// maximum 30, value 12 would give 7, value 28 would give 20 and value 3 would give 0. A maximum
// below pageWidth gives 0 as well.
int RewardSlider::WindowStart(int maxValue, int value) { return std::max(0, std::min(maxValue - pageWidth, value - 5)); }

void RewardSlider::Redraw() {
    const int start = WindowStart(maxValue_, value_);
    if (!slider) slider = Owner().GetComponent<engine::Slider>();
    if (engine::Slider* track = slider.Get()) {
        // The slider works in window units, so its target is the value less the window's start:
        // value 12 in a window from 7 stands at 5.
        track->SetMaxValue(static_cast<float>(pageWidth));
        engine::Tweens::Get().To<float>(
            *track, [track] { return track->Value(); }, [track](const float& v) { track->SetValue(v); },
            static_cast<float>(value_ - start), kTweenSeconds);
    }

    const float width = Transform().Size().x;
    std::size_t marker = 0;
    for (const int step : steps) {
        if (marker >= cells.size()) break;
        if (step < start) continue;
        const float x = width * static_cast<float>(step - start) / pageWidth;
        // A step too near the left edge gets no marker, and the cell stays free for the next step.
        if (x < kMarkerMargin) continue;
        if (engine::SceneObject* cell = cells[marker].Get()) {
            cell->SetActive(true);
            if (engine::SceneObject* goal = cell->Search("bg_goal")) {
                // Grey until reached.
                if (auto* image = goal->GetComponent<engine::Image>()) image->material.greyscale = value_ < step;
            }
            if (engine::SceneObject* label = cell->Search("Text")) {
                if (auto* text = label->GetComponent<engine::Label>()) SetTextIfChanged(*text, std::to_string(step));
            }
            cell->Transform().SetAnchoredPosition({std::min(width - kMarkerMargin, x), 0});
        }
        // Advances even when the cell's object is gone; that step then goes without a marker.
        ++marker;
        // Relies on steps in ascending order: the first at or past the right edge is drawn pinned
        // inside it and ends the walk.
        if (x >= width) break;
    }
    // Hides markers that an earlier, fuller window may have left on.
    for (; marker < cells.size(); ++marker) {
        if (cells[marker]) cells[marker]->SetActive(false);
    }
}

// ---------------------------------------------------------------- SeasonFlag

std::string SeasonFlag::TimerText(int seconds) {
    // Past the end the label goes blank; 0 itself is still formatted.
    if (seconds < 0) return "";
    return Utility::BeautyTimeHHMMSS(seconds, seconds < 86400 ? 2 : 1);
}

void SeasonFlag::OnStart() {
    const ResourceItem* season = ResourceManager::Get().resLastSeason();
    if (!season) return;
    if (title) SetTextIfChanged(*title, season->name.value_or(""));
    // Without an end the target is 0, the epoch itself, so the remaining time is negative and
    // TimerText gives an empty text.
    target = season->untilAt ? static_cast<double>(season->untilAt->time_since_epoch().count()) : 0.0;
}

void SeasonFlag::OnLateUpdate() {
    if (text) SetTextIfChanged(*text, TimerText(static_cast<int>(target - Utility::GetTime())));
}

// ---------------------------------------------------------------- ShineCtrl

void ShineCtrl::OnUpdate() {
    if (!image) return;
    // Takes f as it stood before this frame's step. f gains 2 a second, so the sweep from -2 to 2
    // lasts two seconds.
    positionUV = f;
    f += 2 * engine::Time::DeltaTime();
    if (f <= 2) return;
    const float now = engine::Time::GameTime();
    // min() is the smallest positive normal float, so this asks whether pauseStart_ is still 0,
    // meaning no pause has begun. The first frame past 2 stores the time; once more than two
    // seconds have gone by, f returns to -2 and the mark to 0.
    if (pauseStart_ < std::numeric_limits<float>::min()) {
        pauseStart_ = now;
    } else if (now - pauseStart_ > 2) {
        f = -2;
        pauseStart_ = 0;
    }
}

// ---------------------------------------------------------------- CommonOutline

std::vector<engine::Vec2> CommonOutline::CopyOffsets() {
    // Gives nine offsets: the shadow, then the eight directions around the text without the
    // centre. With OutlineDistance (2, 1) those eight run from (-2, -1) to (2, 1).
    std::vector<engine::Vec2> offsets{ShadowDistance};
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            if (i == 0 && j == 0) continue;
            offsets.push_back({static_cast<float>(i) * OutlineDistance.x, static_cast<float>(j) * OutlineDistance.y});
        }
    }
    return offsets;
}

void CommonOutline::OnCreate() {
    auto& shadow = Owner().AddComponent<engine::Shadow>();
    shadow.effectColor = OutlineColor;
    shadow.effectDistance = ShadowDistance;
    // Each outline draws its distance mirrored on both axes: the diagonals,
    // then the two axes (their mirrored copies coincide).
    for (const engine::Vec2 distance : {OutlineDistance, engine::Vec2{OutlineDistance.x, 0}, engine::Vec2{0, OutlineDistance.y}}) {
        // Three outlines cover the eight directions of CopyOffsets: four diagonals from the first
        // and two copies from each of the others.
        auto& outline = Owner().AddComponent<engine::Outline>();
        outline.effectColor = OutlineColor;
        outline.effectDistance = distance;
    }
}

// ---------------------------------------------------------------- SimplePool

SimplePool::SimplePool(engine::SceneObject& prefab) : prefab_(prefab) { prefab.SetActive(false); }

engine::SceneObject& SimplePool::PopCell() {
    engine::SceneObject* cell = nullptr;
    // Reuses the cell freed longest ago; handles whose object was destroyed are dropped on the
    // way.
    while (!cell && !free_.empty()) {
        cell = free_.front().Get();
        free_.erase(free_.begin());
    }
    if (!cell) {
        cell = &engine::SceneObject::Clone(*prefab_, prefab_->Parent());
        ++clones_;
    }
    // Moved to the end, so the sibling order follows the order of the calls for reused and new
    // cells alike.
    cell->SetAsLastSibling();
    cell->SetActive(true);
    used_.emplace_back(cell);
    return *cell;
}

// Frees the used cells for the next round of PopCell and forgets destroyed ones. A reference from
// an earlier PopCell must not be kept past this call, as its cell may be given out again.
void SimplePool::Init() {
    for (const auto& cell : used_) {
        if (!cell) continue;
        cell->SetActive(false);
        free_.push_back(cell);
    }
    used_.clear();
}

// ---------------------------------------------------------------- UITranslator

void UITranslator::OnStart() {
    // A button carries its text on the child "Text". An object with both a button and a label of
    // its own gets both written.
    if (Owner().GetComponent<engine::Button>()) {
        if (engine::SceneObject* child = Owner().FindChild("Text")) {
            if (auto* label = child->GetComponent<engine::Label>()) label->text = LocalizerUtility::L(key);
        }
    }
    if (auto* label = Owner().GetComponent<engine::Label>()) label->text = LocalizerUtility::L(key);
}

void UITranslator::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("key", key);
}

// ---------------------------------------------------------------- UIScrollRectEx2

void UIScrollRectEx2::OnBeginDrag(const engine::PointerEvent& event) {
    ScrollRectEx::OnBeginDrag(event);
    // Set for a routed drag too, since the base call returns here after handing it to the
    // ancestors.
    trackedDragging = true;
}

void UIScrollRectEx2::OnDrag(const engine::PointerEvent& event) {
    ScrollRectEx::OnDrag(event);
    trackedDragging = true;
}

void UIScrollRectEx2::OnEndDrag(const engine::PointerEvent& event) {
    ScrollRectEx::OnEndDrag(event);
    // Cleared after the base call, so code running inside it still sees the drag as going on.
    trackedDragging = false;
}

// ---------------------------------------------------------------- Rotation

void Rotation::OnUpdate() { Transform().SetRotation(Transform().Rotation() + Axis.z * engine::Time::DeltaTime()); }

// ---------------------------------------------------------------- UISpriteRenderer

void UISpriteRenderer::Init() {
    // The sprite renderer stays as the source to copy from but is switched off, so that the image
    // alone draws.
    if (spriteRenderer) spriteRenderer->SetEnabled(false);
    SetEnabled(true);
    if (image) image->SetEnabled(true);
    UpdateMesh();
}

void UISpriteRenderer::UpdateMesh() {
    engine::Image* shown = image.Get();
    if (!shown) return;
    if (!shown->sprite) {
        shown->SetEnabled(false);
        return;
    }
    // Undoes the hiding above once there is a sprite again.
    shown->SetEnabled(true);
    const engine::Sprite& sprite = shown->sprite;
    // Without a positive scale 100 is used: a sprite of 200 by 50 pixels then measures 2 by 0.5.
    const float ppu = sprite.pixelsPerUnit > 0 ? sprite.pixelsPerUnit : 100;
    const engine::Vec2 bounds{sprite.rect.size.x / ppu, sprite.rect.size.y / ppu};
    shown->Transform().SetSizeDelta(bounds);
    if (bounds.x > 0 && bounds.y > 0) {
        // The sprite's pivot is kept normalised; in pixels over the bounds in pixels it reads the same.
        shown->Transform().SetPivot(sprite.pivot);
    }
    // A custom material is carried over; the default one, or no source at all, gives a plain
    // engine material.
    shown->material = spriteRenderer && spriteRenderer->material.name != "Sprites/Default" ? spriteRenderer->material
                                                                                          : engine::Material{};
}

void UISpriteRenderer::OnLateUpdate() {
    engine::SpriteRenderer* source = spriteRenderer.Get();
    engine::Image* shown = image.Get();
    if (!source || !shown) return;
    // Size, pivot and material are redone only for a new sprite, while colour and placement are
    // copied each time.
    if (!(source->sprite == shown->sprite)) {
        shown->sprite = source->sprite;
        UpdateMesh();
    }
    shown->color = source->color;
    engine::RectTransform& rect = shown->Transform();
    const engine::RectTransform& from = source->Transform();
    rect.SetPosition(from.Position());
    rect.SetRotation(from.WorldRotation());
    engine::Vec3 scale = from.LocalScale();
    if (engine::SceneObject* parent = source->Owner().Parent()) {
        // Only a direct parent with its own sprite renderer adds its scale: local scales of 2 and
        // 0.5 give 1.
        if (parent->GetComponent<engine::SpriteRenderer>()) {
            const engine::Vec3 outer = parent->Transform().LocalScale();
            scale = {scale.x * outer.x, scale.y * outer.y, scale.z * outer.z};
        }
    }
    rect.SetLocalScale(scale);
}

// ---------------------------------------------------------------- ResetPlay

void ResetPlay::OnStart() {
    // An assigned button wins over the object's own; with neither, Replay runs only when called
    // directly.
    if (!button) button = Owner().GetComponent<engine::Button>();
    if (!button) return;
    button->onClick.AddListener([self = engine::Handle<ResetPlay>(this)] {
        if (self) self->Replay();
    });
}

void ResetPlay::Replay() {
    if (animator) animator->Restart();
    if (particle) {
        // Removes the particles still in flight, so that Play starts from an empty effect.
        particle->Stop(true, engine::ParticleSystem::StopBehavior::StopEmittingAndClear);
        particle->Clear();
        particle->Play();
    }
}

// ---------------------------------------------------------------- TouchUtility

std::unordered_set<int>& TouchUtility::Touches() {
    // One set for the whole program, created at the first call, so it exists whichever caller
    // comes first.
    static std::unordered_set<int> touches;
    return touches;
}

// Ids form a set: a repeated begin counts once, and ending an unknown id does nothing.
void TouchUtility::HandleTouchBegin(int id) { Touches().insert(id); }
void TouchUtility::HandleTouchEnd(int id) { Touches().erase(id); }
bool TouchUtility::IsTouching(int id) { return Touches().contains(id); }

// ---------------------------------------------------------------- Resolution, StyleManager

engine::Vec2 Resolution::GetScreenWidthAndHeight() {
    // Without an engine the answer is a default vector, and Get is not called.
    return engine::Engine::Exists() ? engine::Engine::Get().ScreenSize() : engine::Vec2{};
}

// A negative index reads as 0 and one past the end gives null. The result points into Skins, so it
// holds only until that vector changes.
const std::string* StyleManager::GetSkin(int i) const {
    const std::size_t index = static_cast<std::size_t>(std::max(0, i));
    return index < Skins.size() ? &Skins[index] : nullptr;
}
