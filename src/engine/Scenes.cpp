/*
 * Queues scene loads and unloads and carries them out at frame ends. Requests are checked and
 * appended to pending_; EndFrame takes them from the front once their wait has run out, and Apply
 * performs each one and then finishes its operations. The first entry of loaded_ is the active
 * scene, whose root list stays empty because it owns whatever no other scene claims. That is why
 * an additive load has to record the roots its builder made.
 */
#include "engine/Scenes.h"

#include <algorithm>
#include <unordered_set>

#include "engine/Engine.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {
// The progress of an asynchronous change once it is prepared.
constexpr float kPreparedProgress = 0.5f;
}  // namespace

Scenes& Scenes::Get() { return *Engine::Get().scenes_; }

// Registering a name again replaces its builder, even for a load already pending, as the builder
// is looked up only when the scene is built.
void Scenes::Register(std::string name, Builder build) { builders_[std::move(name)] = std::move(build); }

bool Scenes::IsRegistered(std::string_view name) const { return builders_.find(name) != builders_.end(); }

bool Scenes::Load(std::string_view name, Mode mode) {
    return Queue(mode == Mode::Single ? Kind::LoadSingle : Kind::LoadAdditive, name, 0, nullptr);
}

std::shared_ptr<const AsyncOperation> Scenes::LoadAsync(std::string_view name, Mode mode) {
    auto operation = std::make_shared<AsyncOperation>();
    // Waits one frame end: the first EndFrame reports progress, the second makes the change.
    if (!Queue(mode == Mode::Single ? Kind::LoadSingle : Kind::LoadAdditive, name, 1, operation)) return nullptr;
    return operation;
}

std::shared_ptr<const AsyncOperation> Scenes::UnloadAsync(std::string_view name) {
    // These checks see the scenes as they are now. Pending changes may alter that, so Unload tests
    // again when it runs; if it then does nothing, the operation still finishes.
    if (!IsLoaded(name)) {
        Log::Error("Scenes: cannot unload '" + std::string(name) + "', which is not loaded");
        return nullptr;
    }
    if (loaded_.size() == 1) {
        Log::Error("Scenes: cannot unload '" + std::string(name) + "', the only scene loaded");
        return nullptr;
    }
    auto operation = std::make_shared<AsyncOperation>();
    // The result needs no check, as Queue refuses only loads.
    Queue(Kind::Unload, name, 1, operation);
    return operation;
}

bool Scenes::IsLoaded(std::string_view name) const {
    return std::ranges::any_of(loaded_, [&](const LoadedScene& scene) { return scene.name == name; });
}

std::vector<std::string> Scenes::LoadedNames() const {
    std::vector<std::string> names;
    for (const LoadedScene& scene : loaded_) names.push_back(scene.name);
    return names;
}

bool Scenes::Queue(Kind kind, std::string_view name, int frameEndsToWait, std::shared_ptr<AsyncOperation> operation) {
    if (kind != Kind::Unload && !IsRegistered(name)) {
        Log::Error("Scenes: no scene is named '" + std::string(name) + "'");
        return false;
    }
    PendingChange change{kind, std::string(name), frameEndsToWait, {}};
    if (kind == Kind::LoadSingle) {
        // It replaces every change still pending; their callers wait for it.
        for (PendingChange& replaced : pending_) {
            // With LoadAsync("A") pending, Load("B") means A is never built, and A's operation
            // finishes once B is loaded.
            for (auto& waiting : replaced.operations) change.operations.push_back(std::move(waiting));
        }
        pending_.clear();
    }
    if (operation) change.operations.push_back(std::move(operation));
    pending_.push_back(std::move(change));
    return true;
}

void Scenes::EndFrame() {
    // Changes in the order asked for; one still waiting holds up those behind.
    while (!pending_.empty()) {
        PendingChange& next = pending_.front();
        if (next.frameEndsLeft > 0) {
            // All waiting changes count down together: two additive loads requested asynchronously
            // in one frame both drop from 1 to 0 here, and both run at the next frame end.
            for (PendingChange& change : pending_) {
                if (change.frameEndsLeft > 0) {
                    --change.frameEndsLeft;
                    for (const auto& operation : change.operations) operation->SetProgress(kPreparedProgress);
                }
            }
            return;
        }
        // Taken out of the queue before it runs, because builders and signal handlers may add
        // changes or clear pending_, which would invalidate a reference into it. A Load they
        // request has no wait, so this same loop can still reach it.
        const PendingChange change = std::move(next);
        pending_.erase(pending_.begin());
        Apply(change);
    }
}

void Scenes::Apply(const PendingChange& change) {
    switch (change.kind) {
        case Kind::LoadSingle: LoadSingle(change.name); break;
        case Kind::LoadAdditive: LoadAdditive(change.name); break;
        case Kind::Unload: Unload(change.name); break;
    }
    for (const auto& operation : change.operations) operation->Finish();
    // The frame's own destruction is already over, so objects destroyed by builders, handlers or
    // operations are removed here, before the next change runs.
    Engine::Get().FlushDestroyed();
}

// The lookup needs no check: Queue admits only registered names, and builders are never removed.
void Scenes::Build(const std::string& name) {
    // A copy: the builder may register scenes.
    const Builder build = builders_.find(name)->second;
    Guarded("Building scene '" + name + "'", build);
}

void Scenes::LoadSingle(const std::string& name) {
    Engine& engine = Engine::Get();
    for (SceneObject* root : engine.RootObjects()) {
        if (!root->IsKeptAcrossLoads()) root->Destroy();
    }
    // The old objects have to be gone before Unloaded is raised and before the new builder runs.
    engine.FlushDestroyed();
    // Copied so that loaded_ can be emptied first; handlers of Unloaded then find none of the old
    // scenes loaded.
    const std::vector<std::string> unloaded = LoadedNames();
    loaded_.clear();
    for (const std::string& gone : unloaded) Unloaded.Raise(gone);
    activeName_ = name;
    // Listed before it is built, so the builder already sees the scene as loaded. An additive
    // scene is listed only after its builder has run.
    loaded_.push_back({name, {}});
    Build(name);
    Loaded.Raise(activeName_);
}

void Scenes::LoadAdditive(const std::string& name) {
    Engine& engine = Engine::Get();
    // Without an active scene the first one loaded becomes it.
    if (loaded_.empty()) {
        activeName_ = name;
        loaded_.push_back({name, {}});
        Build(name);
        Loaded.Raise(name);
        return;
    }
    // The roots made by the builder are found by comparison: with A and B before and A, B and C
    // after, the scene owns C.
    const std::vector<SceneObject*> before = engine.RootObjects();
    const std::unordered_set<SceneObject*> existing(before.begin(), before.end());
    Build(name);
    LoadedScene scene{name, {}};
    for (SceneObject* root : engine.RootObjects()) {
        if (!existing.contains(root)) scene.roots.emplace_back(root);
    }
    loaded_.push_back(std::move(scene));
    Loaded.Raise(name);
}

void Scenes::Unload(const std::string& name) {
    const auto found = std::ranges::find_if(loaded_, [&](const LoadedScene& scene) { return scene.name == name; });
    if (found == loaded_.end() || loaded_.size() == 1) return;
    if (found == loaded_.begin()) {
        // The active scene goes: every root that no other scene owns and
        // that is not kept; the next scene becomes the active one.
        std::unordered_set<const SceneObject*> owned;
        for (auto scene = loaded_.begin() + 1; scene != loaded_.end(); ++scene) {
            // The handle of a root that is already gone gives null, which matches no root below.
            for (const Handle<SceneObject>& root : scene->roots) owned.insert(root.Get());
        }
        for (SceneObject* root : Engine::Get().RootObjects()) {
            if (!root->IsKeptAcrossLoads() && !owned.contains(root)) root->Destroy();
        }
        loaded_.erase(found);
        // As the active scene it now owns every unclaimed root, its own included, so its list is
        // dropped. Unloading A from A, B, C makes B active, while C keeps its list.
        loaded_.front().roots.clear();
        activeName_ = loaded_.front().name;
    } else {
        for (const Handle<SceneObject>& root : found->roots) {
            if (root && !root->IsKeptAcrossLoads()) root->Destroy();
        }
        loaded_.erase(found);
    }
    Engine::Get().FlushDestroyed();
    // The name belongs to the change held by EndFrame, so it outlives the erased entry.
    Unloaded.Raise(name);
}

}  // namespace engine
