/*
 * Converts the navigation mesh's index list into line segments once, in OnStart. The result is a
 * snapshot: later changes to the mesh are not followed.
 */
#include "app/components/NavMeshRenderer.h"

#include <cstddef>
#include <string>

#include "app/core/Constants.h"
#include "engine/LineRenderer.h"
#include "engine/Log.h"
#include "engine/NavMesh.h"
#include "engine/SceneObject.h"

void NavMeshRenderer::OnStart() {
    engine::LineRenderer* lines = Owner().GetComponent<engine::LineRenderer>();
    if (lines == nullptr) lines = &Owner().AddComponent<engine::LineRenderer>();
    // A renderer already on the object may hold segments, which would mix with the outline.
    lines->segments.clear();
    lines->SetEnabled(Constants::IsDevelopmentRun());

    const engine::NavMeshTriangulation mesh = engine::NavMesh::CalculateTriangulation();
    // Fetches one corner, or returns false when its index lies outside the vertices, leaving the
    // point unset.
    const auto corner = [&](std::size_t at, engine::Vec3& point) {
        const int index = mesh.indices[at];
        if (index < 0 || static_cast<std::size_t>(index) >= mesh.vertices.size()) return false;
        point = mesh.vertices[static_cast<std::size_t>(index)];
        return true;
    };
    std::size_t skipped = 0;
    // Three indices make a triangle, and an incomplete tail is ignored: seven indices give
    // triangles at 0 and 3.
    for (std::size_t first = 0; first + 3 <= mesh.indices.size(); first += 3) {
        engine::Vec3 a, b, c;
        if (!corner(first, a) || !corner(first + 1, b) || !corner(first + 2, c)) {
            ++skipped;
            continue;
        }
        lines->segments.push_back({a, b});
        lines->segments.push_back({b, c});
        lines->segments.push_back({c, a});
    }
    if (skipped > 0) engine::Log::Warning("NavMeshRenderer: " + std::to_string(skipped) + " triangles name no vertex");
}
