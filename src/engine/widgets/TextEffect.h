#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// A copy of the label on the same object drawn beneath it in one colour,
// moved by the distance (x right, y up).
class Shadow : public Component {
public:
    Color effectColor{0, 0, 0, 0.5f};
    Vec2 effectDistance{1, -1};

    void DescribeFields(Fields& fields) override;
};

// Four such copies, one towards each diagonal, which ring the letters.
class Outline : public Shadow {};

}  // namespace engine
