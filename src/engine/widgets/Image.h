#pragma once

#include "engine/widgets/Graphic.h"
#include "engine/widgets/Sprite.h"

namespace engine {

// A sprite tinted by the graphic's colour; a fill amount below 1 shows only
// that share of it (timers, progress bars).
class Image : public Graphic {
public:
    Sprite sprite;

    float FillAmount() const { return fillAmount_; }
    // Kept within 0..1.
    void SetFillAmount(float amount);

    void DescribeFields(Fields& fields) override;

private:
    float fillAmount_ = 1;
};

}  // namespace engine
