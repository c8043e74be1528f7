#pragma once

#include <utility>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// Straight segments in world units relative to its object, drawn one pixel
// wide through the main camera over the world's sprites: outlines for
// development tools, not art.
class LineRenderer : public Component {
public:
    Color color{0.2f, 0.9f, 0.4f, 1};
    std::vector<std::pair<Vec3, Vec3>> segments;
};

}  // namespace engine
