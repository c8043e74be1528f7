#pragma once

#include "engine/widgets/Graphic.h"
#include "engine/widgets/Sprite.h"

namespace engine {

// A sprite tinted by the graphic's colour, shown whole, nine-sliced along
// its sprite's borders, or filled: a fill amount below 1 shows only that
// share of it (timers, progress bars).
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Where a fill starts: for horizontal fills 0 is the left edge and 1 the
    // right; for vertical ones 0 the bottom and 1 the top; radial fills start
    // at the top (0), right (1), bottom (2) or left (3).
    Sprite sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    // A simple or filled image keeps its sprite's proportions, centred in
    // its rectangle.
    bool preserveAspect = false;

    float FillAmount() const { return fillAmount_; }
    // Kept within 0..1.
    void SetFillAmount(float amount);

    void DescribeFields(Fields& fields) override;

private:
    float fillAmount_ = 1;
};

}  // namespace engine
