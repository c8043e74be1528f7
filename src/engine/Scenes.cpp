#include "engine/Scenes.h"

#include "engine/Engine.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {
// The progress of an asynchronous load once the next scene is prepared.
constexpr float kPreparedProgress = 0.5f;
}  // namespace

Scenes& Scenes::Get() { return *Engine::Get().scenes_; }

void Scenes::Register(std::string name, Builder build) { builders_[std::move(name)] = std::move(build); }

bool Scenes::IsRegistered(std::string_view name) const { return builders_.find(name) != builders_.end(); }

bool Scenes::Load(std::string_view name) { return Queue(name, 0, nullptr); }

std::shared_ptr<const AsyncOperation> Scenes::LoadAsync(std::string_view name) {
    auto operation = std::make_shared<AsyncOperation>();
    if (!Queue(name, 1, operation)) return nullptr;
    return operation;
}

bool Scenes::Queue(std::string_view name, int frameEndsToWait, std::shared_ptr<AsyncOperation> operation) {
    if (!IsRegistered(name)) {
        Log::Error("Scenes: no scene is named '" + std::string(name) + "'");
        return false;
    }
    auto load = std::make_unique<PendingLoad>();
    load->name = name;
    load->frameEndsLeft = frameEndsToWait;
    if (pending_) load->operations = std::move(pending_->operations);
    if (operation) load->operations.push_back(std::move(operation));
    pending_ = std::move(load);
    return true;
}

void Scenes::EndFrame() {
    if (!pending_) return;
    if (pending_->frameEndsLeft > 0) {
        --pending_->frameEndsLeft;
        for (const auto& operation : pending_->operations) operation->SetProgress(kPreparedProgress);
        return;
    }
    const PendingLoad load = std::move(*pending_);
    pending_.reset();
    Change(load);
}

void Scenes::Change(const PendingLoad& load) {
    Engine& engine = Engine::Get();
    for (SceneObject* root : engine.RootObjects()) {
        if (!root->IsKeptAcrossLoads()) root->Destroy();
    }
    engine.FlushDestroyed();
    activeName_ = load.name;
    // A copy: the builder may register scenes.
    const Builder build = builders_.find(load.name)->second;
    Guarded("Building scene '" + load.name + "'", build);
    Loaded.Raise(activeName_);
    for (const auto& operation : load.operations) operation->Finish();
    engine.FlushDestroyed();
}

}  // namespace engine
