#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/Signal.h"

namespace engine {

// Scenes registered by name. Loading one destroys every root object that is
// not kept across loads, then builds the new scene and raises Loaded. The
// change happens at the end of a frame, never in the middle of game code:
// Load at the end of the current frame, LoadAsync a frame later, reporting
// progress meanwhile. A request made while another is pending replaces it;
// the replaced request's operation finishes with the load that replaced it.
// Main thread only.
class Scenes {
public:
    using Builder = std::function<void()>;

    static Scenes& Get();

    // `build` creates the scene's root objects.
    void Register(std::string name, Builder build);
    bool IsRegistered(std::string_view name) const;

    // False, and logged, when no scene has that name.
    bool Load(std::string_view name);
    // Null, and logged, when no scene has that name.
    std::shared_ptr<const AsyncOperation> LoadAsync(std::string_view name);

    // The name of the last scene loaded; empty before the first load.
    const std::string& ActiveName() const { return activeName_; }
    bool IsLoading() const { return pending_ != nullptr; }

    // Raised with the scene's name once its objects exist.
    Signal<const std::string&> Loaded;

private:
    friend class Engine;

    struct PendingLoad {
        std::string name;
        // Frame ends still to pass before the change.
        int frameEndsLeft = 0;
        std::vector<std::shared_ptr<AsyncOperation>> operations;
    };

    bool Queue(std::string_view name, int frameEndsToWait, std::shared_ptr<AsyncOperation> operation);
    // Called by the frame loop once the frame's destruction is done.
    void EndFrame();
    void Change(const PendingLoad& load);

    std::map<std::string, Builder, std::less<>> builders_;
    std::unique_ptr<PendingLoad> pending_;
    std::string activeName_;
};

}  // namespace engine
