#pragma once

#include <vector>

#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace engine {

// The first component of type T in the loaded scenes (those kept across
// loads included), root by root and depth first; inactive objects only when
// asked for. Null when there is none.
template <class T>
T* FindComponentOfType(bool includeInactive = false) {
    for (SceneObject* root : Engine::Get().RootObjects()) {
        if (root->IsDestroyed()) continue;
        if (T* found = root->GetComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
}

template <class T>
std::vector<T*> FindComponentsOfType(bool includeInactive = false) {
    std::vector<T*> found;
    for (SceneObject* root : Engine::Get().RootObjects()) {
        if (root->IsDestroyed()) continue;
        for (T* match : root->GetComponentsInChildren<T>(includeInactive)) found.push_back(match);
    }
    return found;
}

}  // namespace engine
