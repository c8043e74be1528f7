#pragma once

#include "app/RoadScript.h"

namespace engine {
class Engine;
}
namespace engine::platform {
class Window;
}

// A road's taps, keys and text as SDL events on the window's queue: they go
// through the window's scaling and the program's input translation exactly
// as a person's mouse and keyboard do. Pictures are drawn off-screen from
// the same scene.
class SdlRoadHands : public RoadHands {
public:
    SdlRoadHands(engine::Engine& engine, engine::platform::Window& window) : engine_(engine), window_(window) {}

    void Pointer(engine::Vec2 screenPoint, bool down) override;
    void Move(engine::Vec2 screenPoint) override;
    void Key(engine::Key key, bool down) override;
    void Type(const std::string& text) override;
    void Shot(const std::filesystem::path& file) override;

private:
    engine::Engine& engine_;
    engine::platform::Window& window_;
};
