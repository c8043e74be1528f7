/*
 * Keeps one installed set of callbacks in a function-local static and answers each question from
 * it, or with a fixed default while that callback is empty; a later Install replaces the whole
 * set.
 */
#include "popups/LobbyTutorialHooks.h"

#include <utility>

namespace {

LobbyTutorialHooks& Hooks() {
    static LobbyTutorialHooks hooks;
    return hooks;
}

}  // namespace

void LobbyTutorialHooks::Install(LobbyTutorialHooks hooks) { Hooks() = std::move(hooks); }

int LobbyTutorialHooks::Level() { return Hooks().level ? Hooks().level() : -1; }

int LobbyTutorialHooks::SavedStep(int level) { return Hooks().savedStep ? Hooks().savedStep(level) : 1; }

UICursor* LobbyTutorialHooks::Cursor() { return Hooks().cursor ? Hooks().cursor() : nullptr; }

void LobbyTutorialHooks::OpenGoldShop() {
    if (Hooks().openGoldShop) Hooks().openGoldShop();
}
