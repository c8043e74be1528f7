#pragma once

#include "engine/Component.h"

// A development tool: on its first frame it outlines the scene's navigation
// mesh, each triangle's three edges, in a line renderer on its object (made
// when the object has none), so the walkable surface shows. Release runs
// draw nothing.
class NavMeshRenderer : public engine::Component {
protected:
    void OnStart() override;
};
