/*
 * Changes the scene in the background behind a fade to black. LoadScene records the request,
 * starts the fade and has the current scene hold its packets. After the delay Load starts the
 * asynchronous load, and the Loaded signal leads to LoadSceneEnd, which frees the loader, runs the
 * caller's action and fades back. loadInProgress spans this whole path and is cleared at either
 * end of it: in LoadSceneEnd on success, in Load when the operation cannot start.
 */
#include "app/SceneLoader.h"

#include <utility>

#include "app/GameManager.h"
#include "app/Scene_Base.h"
#include "app/core/UtilityRoutines.h"
#include "engine/ComponentTypes.h"
#include "engine/Fields.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Scenes.h"
#include "engine/Template.h"
#include "engine/Tween.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Selection.h"

namespace {

constexpr float kFadeSeconds = 0.5f;
// As long as the fade, so the load starts about when the image has reached full black. A change
// without a fade waits just as long.
constexpr float kDelaySeconds = 0.5f;

engine::Handle<SceneLoader> singleton;

}  // namespace

SceneLoader& SceneLoader::Get() {
    if (SceneLoader* existing = singleton.Get()) return *existing;
    // Its template needs the type; registering it again changes nothing.
    engine::ComponentTypes::Get().Register<SceneLoader>("SceneLoader");
    engine::SceneObject* object = nullptr;
    if (const std::shared_ptr<const engine::Template> prefab = engine::Template::Load("SceneLoader")) {
        object = &prefab->Instantiate();
    } else {
        engine::Log::Error("SceneLoader: the template \"SceneLoader\" is missing; loading without a fade");
        object = &engine::SceneObject::Create("SceneLoader");
    }
    object->KeepAcrossLoads();
    SceneLoader* loader = object->GetComponent<SceneLoader>();
    // Covers the fallback object and a template without the component. A loader added here has no
    // image set, so Fade does nothing for it.
    if (loader == nullptr) loader = &object->AddComponent<SceneLoader>();
    singleton = loader;
    return *loader;
}

void SceneLoader::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("img", img);
}

void SceneLoader::OnCreate() {
    Owner().SetActive(true);
    if (engine::Image* image = img.Get()) image->color = {0, 0, 0, 0};
}

void SceneLoader::LoadScene(const std::string& sceneName, Callback callback, bool fade) {
    if (loadInProgress) return;
    if (engine::Scenes::Get().ActiveName() == sceneName) return;
    onLoad = std::move(callback);
    animating = fade;
    loadInProgress = true;
    if (animating) Fade(1);
    // Connected before the load is started, so its signal cannot be missed.
    loaded_ = engine::Scenes::Get().Loaded.Connect([this](const std::string& scene) { LoadSceneEnd(scene); },
                                                   engine::Handle<engine::Object>(this));
    loadSceneName = sceneName;
    if (Scene_Base* scene = GameManager::Get().scene()) scene->GatherPackets();
    Utility::Run(*this, [this] { StartRoutine(Load()); }, kDelaySeconds);
}

engine::Routine SceneLoader::Load() {
    const std::shared_ptr<const engine::AsyncOperation> operation = engine::Scenes::Get().LoadAsync(loadSceneName);
    if (!operation) {
        // The scene does not exist: stay where we are, idle again.
        engine::Log::Error("SceneLoader: cannot load " + loadSceneName);
        loadInProgress = false;
        onLoad = nullptr;
        Unsubscribe();
        if (animating) Fade(0);
        if (Scene_Base* scene = GameManager::Get().scene()) scene->ProcessGatheredPackets();
        co_return;
    }
    co_await engine::WaitFor{operation};
    engine::Guarded("Clearing the selection", [] { engine::Selection::Clear(); });
}

void SceneLoader::LoadSceneEnd(const std::string& scene) {
    // Only the requested scene ends the change; a signal for another name leaves the request
    // pending.
    if (scene != loadSceneName) return;
    // The request's state is taken out and cleared before the action runs, because the action may
    // call LoadScene. That call needs loadInProgress false, overwrites animating and onLoad, and
    // stores a new connection that a later Unsubscribe would cut.
    loadInProgress = false;
    const bool fadeBack = animating;
    const Callback callback = std::exchange(onLoad, nullptr);
    Unsubscribe();
    // The action may ask for the next change already; that one keeps its fade.
    if (callback) engine::Guarded("SceneLoader onLoad", callback);
    if (fadeBack && !loadInProgress) Fade(0);
}

void SceneLoader::Fade(float alpha) {
    if (engine::Image* image = img.Get()) engine::Tweens::Get().Tint(*image, engine::Color{0, 0, 0, alpha}, kFadeSeconds);
}

void SceneLoader::Unsubscribe() {
    engine::Scenes::Get().Loaded.Disconnect(std::exchange(loaded_, 0));
}
