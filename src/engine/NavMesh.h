#pragma once

#include <utility>
#include <vector>

#include "engine/Math.h"

namespace engine {

// The walkable surface of the loaded scene as triangles: each three
// consecutive indices name one triangle's corners in `vertices`.
struct NavMeshTriangulation {
    std::vector<Vec3> vertices;
    std::vector<int> indices;
};

// The scene's navigation mesh. Our scenes bake none, so it is empty until a
// scene or a tool sets one. Main thread only.
class NavMesh {
public:
    static NavMeshTriangulation CalculateTriangulation() { return Stored(); }
    static void Set(NavMeshTriangulation triangulation) { Stored() = std::move(triangulation); }

private:
    static NavMeshTriangulation& Stored() {
        static NavMeshTriangulation stored;
        return stored;
    }
};

}  // namespace engine
