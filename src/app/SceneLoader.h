#pragma once

#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Signal.h"

namespace engine {
class Image;
}

// The asynchronous scene change with a fade to black, on the object of the
// template "SceneLoader", which is made on first use and kept across scene
// loads. The current scene holds every packet from the moment a change is
// asked for; one change runs at a time and a request during it is dropped.
// A change that cannot load its scene is logged, and the current scene
// takes back the packets it held. Main thread only.
class SceneLoader : public engine::Component {
public:
    using Callback = std::function<void()>;

    static SceneLoader& Get();

    // After 0.5 s of game time, with the fade or without, loads `sceneName`
    // in place of the current one; `onLoad` runs once it has loaded.
    void LoadScene(const std::string& sceneName, Callback onLoad, bool animating);

    bool IsLoadInProgress() const { return loadInProgress; }

    void DescribeFields(engine::Fields& fields) override;

    // The full-screen fade image; transparent black while idle.
    engine::Handle<engine::Image> img;
    std::string loadSceneName;
    Callback onLoad;
    bool animating = true;
    bool loadInProgress = false;

protected:
    void OnCreate() override;

private:
    engine::Routine Load();
    void LoadSceneEnd(const std::string& scene);
    void Fade(float alpha);
    void Unsubscribe();

    engine::Signal<const std::string&>::Connection loaded_ = 0;
};
