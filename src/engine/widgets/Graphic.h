#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Pointer.h"
#include "engine/widgets/Material.h"

namespace engine {

class Fields;

// A widget that draws something in its rectangle: a tint whose alpha fades
// it, the material that shades it, and whether it catches the pointer. A
// disabled graphic is not drawn.
class Graphic : public Component, public HasColor, public HasAlpha, public PointerTarget {
public:
    Color color;
    Material material;
    bool raycastTarget = true;

    Color GetColor() const override { return color; }
    void SetColor(Color value) override { color = value; }
    float Alpha() const override { return color.a; }
    void SetAlpha(float alpha) override { color.a = alpha; }
    bool IsPointerTarget() const override { return raycastTarget; }

    void DescribeFields(Fields& fields) override;
};

}  // namespace engine
