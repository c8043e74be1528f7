#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/widgets/Material.h"
#include "engine/widgets/Sprite.h"

namespace engine {

class Fields;

// A sprite placed in the world at its object's position (the sprite's pivot
// there), sized by its pixels per unit and the object's scale and rotation,
// seen through the main camera. World things draw by sorting layer, then
// order in the layer, then hierarchy order, lower first.
class SpriteRenderer : public Component {
public:
    Sprite sprite;
    Color color;
    Material material;
    int sortingLayer = 0;
    int sortingOrder = 0;
    bool flipX = false;
    bool flipY = false;

    void DescribeFields(Fields& fields) override;
};

}  // namespace engine
