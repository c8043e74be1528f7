#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Pointer.h"

namespace engine {

class Fields;

// A widget that draws something in its rectangle: a tint whose alpha fades
// it, and whether it catches the pointer.
class Graphic : public Component, public HasColor, public HasAlpha, public PointerTarget {
public:
    Color color;
    bool raycastTarget = true;

    Color GetColor() const override { return color; }
    void SetColor(Color value) override { color = value; }
    float Alpha() const override { return color.a; }
    void SetAlpha(float alpha) override { color.a = alpha; }
    bool IsPointerTarget() const override { return raycastTarget; }

    void DescribeFields(Fields& fields) override;
};

}  // namespace engine
