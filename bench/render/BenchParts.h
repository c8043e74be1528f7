/*
 * Small helpers that create a scene object at a fixed place and put an image or a label on it.
 * Each returns a reference to what it made, so calls can be nested and the caller can set further
 * fields on the result.
 */
#pragma once

#include <string>
#include <utility>

#include "engine/Color.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Sprite.h"

// The pieces the drawn benchmark frames are built from, so that the lobby
// and the match frames put their objects together the same way.
namespace bench_parts {

// The two arrays share one index from 0 to 5, and callers take a grade modulo 6. A new grade needs
// an entry in both and a change to those callers.
inline const char* const kGrades[] = {"Normal", "Rare", "Epic", "Unique", "Legendary", "Myth"};
inline const engine::Color kGradeColors[] = {{0.78f, 0.78f, 0.78f, 1}, {0.31f, 0.65f, 1, 1}, {0.72f, 0.38f, 1, 1},
                                             {1, 0.62f, 0.15f, 1},     {1, 0.84f, 0.2f, 1},  {1, 0.3f, 0.35f, 1}};

// A child anchored at one point of its parent.
inline engine::SceneObject& Place(const char* name, engine::SceneObject& parent, engine::Vec2 anchor,
                                  engine::Vec2 position, engine::Vec2 size) {
    engine::SceneObject& object = engine::SceneObject::Create(name, &parent);
    // With both anchors at the same point the size delta is the whole size, whatever the parent's
    // size.
    object.Transform().SetAnchors(anchor, anchor);
    object.Transform().SetAnchoredPosition(position);
    object.Transform().SetSizeDelta(size);
    return object;
}

inline engine::Image& AddImage(engine::SceneObject& object, engine::Sprite sprite,
                               engine::Color color = {1, 1, 1, 1}) {
    engine::Image& image = object.AddComponent<engine::Image>();
    image.sprite = std::move(sprite);
    image.color = color;
    return image;
}

inline engine::Label& AddLabel(engine::SceneObject& object, std::string text, int size,
                               engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter) {
    engine::Label& label = object.AddComponent<engine::Label>();
    label.text = std::move(text);
    label.fontSize = size;
    label.alignment = alignment;
    return label;
}

// Sets only the border; the caller must still set the image's type to Sliced.
inline engine::Sprite Sliced(const char* name, float border) {
    engine::Sprite sprite(name);
    sprite.border = {border, border, border, border};
    return sprite;
}

}  // namespace bench_parts
