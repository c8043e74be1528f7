#pragma once

#include <vector>

namespace engine {
class Image;
class Label;
class SceneObject;
}  // namespace engine

namespace engine::platform {
class Fonts;
}

// A match as it is drawn, at 720 × 1280: the map, both boards of 15 cards
// (a grade frame, a face, the level and its pips), 80 monsters walking with
// hit-point bars, 30 shots in flight and 150 floating labels rising and
// fading. Each Step moves them on by a frame, as the match's own steps do.
class MatchFrame {
public:
    explicit MatchFrame(engine::platform::Fonts& fonts);
    void Step();

private:
    struct Monster {
        engine::SceneObject* object;
        engine::Image* hitPoints;
        float distance;
    };
    struct Shot {
        engine::SceneObject* object;
        float progress;
    };
    struct Floating {
        engine::SceneObject* object;
        engine::Label* label;
        int age;
    };

    std::vector<Monster> monsters_;
    std::vector<Shot> shots_;
    std::vector<Floating> labels_;
    int frame_ = 0;
};
