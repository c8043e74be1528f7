#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/Object.h"
#include "engine/Signal.h"

namespace engine {

class SceneObject;

// Scenes registered by name. Loading one on its own destroys every root
// object that is not kept across loads, then builds the new scene and raises
// Loaded; loading one additively builds it beside the scenes already loaded,
// which keep their objects, and unloading it destroys only the root objects
// its builder made. Root objects made later belong to the first scene
// loaded, the active one. Every change happens at the end of a frame, never
// in the middle of game code: Load at the end of the current frame, the
// asynchronous forms a frame later, reporting progress meanwhile. A load on
// its own made while another change is pending replaces them all; the
// replaced requests' operations finish with it. Main thread only.
class Scenes {
public:
    using Builder = std::function<void()>;
    enum class Mode { Single, Additive };

    static Scenes& Get();

    // `build` creates the scene's root objects.
    void Register(std::string name, Builder build);
    bool IsRegistered(std::string_view name) const;

    // False, and logged, when no scene has that name.
    bool Load(std::string_view name, Mode mode = Mode::Single);
    // Null, and logged, when no scene has that name.
    std::shared_ptr<const AsyncOperation> LoadAsync(std::string_view name, Mode mode = Mode::Single);
    // Null, and logged, when that scene is not loaded or is the only one.
    std::shared_ptr<const AsyncOperation> UnloadAsync(std::string_view name);

    // The name of the active scene: the last one loaded on its own; empty
    // before the first load.
    const std::string& ActiveName() const { return activeName_; }
    bool IsLoaded(std::string_view name) const;
    // The loaded scenes, the active one first, then the additive ones in
    // the order they were loaded.
    std::vector<std::string> LoadedNames() const;
    bool IsLoading() const { return !pending_.empty(); }

    // Raised with the scene's name once its objects exist.
    Signal<const std::string&> Loaded;
    // Raised with the scene's name once its objects are gone.
    Signal<const std::string&> Unloaded;

private:
    friend class Engine;

    enum class Kind { LoadSingle, LoadAdditive, Unload };
    struct PendingChange {
        Kind kind;
        std::string name;
        // Frame ends still to pass before the change.
        int frameEndsLeft = 0;
        std::vector<std::shared_ptr<AsyncOperation>> operations;
    };
    struct LoadedScene {
        std::string name;
        // The roots its builder made; empty for the active scene, which
        // owns every root no other scene owns.
        std::vector<Handle<SceneObject>> roots;
    };

    bool Queue(Kind kind, std::string_view name, int frameEndsToWait, std::shared_ptr<AsyncOperation> operation);
    // Called by the frame loop once the frame's destruction is done.
    void EndFrame();
    void Apply(const PendingChange& change);
    void LoadSingle(const std::string& name);
    void LoadAdditive(const std::string& name);
    void Unload(const std::string& name);
    void Build(const std::string& name);

    std::map<std::string, Builder, std::less<>> builders_;
    std::vector<PendingChange> pending_;
    std::vector<LoadedScene> loaded_;
    std::string activeName_;
};

}  // namespace engine
