/*
 * Keeps one non-owning pointer; Install swaps it and never deletes the previous object.
 */
#include "battle/MatchEffects.h"

namespace {
MatchEffects* installed = nullptr;
}

MatchEffects* MatchEffects::Get() { return installed; }

MatchEffects* MatchEffects::Install(MatchEffects* effects) {
    MatchEffects* previous = installed;
    installed = effects;
    return previous;
}
