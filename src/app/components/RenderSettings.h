#pragma once

#include <string>

#include "engine/Color.h"
#include "engine/Component.h"

// The lighting and fog of the loaded scene, as the renderer of a device
// build reads them. Materials are named by their resource. Main thread only.
struct RenderSettings {
    enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

    static inline engine::Color ambientLight{0.2f, 0.2f, 0.2f, 1};
    static inline std::string skybox;
    static inline bool fog = false;
    static inline FogMode fogMode = FogMode::ExponentialSquared;
    static inline engine::Color fogColor{0.5f, 0.5f, 0.5f, 1};
    static inline float fogDensity = 0.01f;
    static inline float fogStartDistance = 0;
    static inline float fogEndDistance = 300;
};

// A light of the scene, by its colour.
class Light : public engine::Component {
public:
    engine::Color color;

    void DescribeFields(engine::Fields& fields) override;
};
