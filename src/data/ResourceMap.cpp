/*
 * Turns one map record into a ResourceMap and answers where a walker stands on its paths. The
 * constructor reads the plain fields first and then the repeated children, measuring each path as
 * it is built. GetPointWithDistance later relies on those stored lengths to clamp and walk a path,
 * changing nothing in the map.
 */
#include "data/ResourceMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/ResourceManager.h"
#include "data/SmartXmlNodeExtensions.h"

using namespace SmartXmlNodeExtensions;

namespace {

const FieldBinder<ResourceMap>& Fields() {
    using R = ResourceMap;
    // Built on the first call and shared afterwards; initialization of a local static is
    // thread-safe, which matters as records are built on several threads.
    static const FieldBinder<R> fields{ResourceBase::BaseFields<R>(),
                                       {
                                           BindField<R>("mode", &R::mode),
                                           BindField<R>("fileName", &R::fileName),
                                           BindField<R>("maxWidth", &R::maxWidth),
                                       }};
    return fields;
}

float Length(engine::Vec2 from, engine::Vec2 to) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

ResourceMap::MovePath::MovePath(const TXMLElement& element) {
    element.ForEachChild("Point", [this](const TXMLElement& point) {
        points.push_back({GetAttributeFloat(point, "X", 0), GetAttributeFloat(point, "Y", 0)});
    });
    for (std::size_t i = 1; i < points.size(); ++i) distance += Length(points[i - 1], points[i]);
}

ResourceMap::DeckPos::DeckPos(const TXMLElement& element)
    : startX(GetAttributeFloat(element, "StartX", 0)),
      startY(GetAttributeFloat(element, "StartY", 0)),
      gapX(GetAttributeFloat(element, "GapX", 0)),
      gapY(GetAttributeFloat(element, "GapY", 0)) {}

ResourceMap::ResourceMap(const SmartXmlNode& node) {
    // Must come before the paths: each path overwrites maxWidth, so a value set here lasts only in
    // a map without a "MovePath".
    Read(*this, Fields(), node);
    node.ForEachChild("MovePath", [this](const TXMLElement& element) {
        MovePath path(element);
        const std::int32_t pathID = GetAttributeInt(element, "ID", 0);
        // The last path read decides the width, whatever its id.
        maxWidth = path.distance;
        // Copied before the move below empties `path`. With a repeated id the last path wins, here
        // and in the map.
        if (pathID == 1) movePath1 = path;
        if (pathID == 2) movePath2 = path;
        movePaths.insert_or_assign(pathID, std::move(path));
    });
    node.ForEachChild("DeckPos", [this](const TXMLElement& element) {
        const std::int32_t gridID = GetAttributeInt(element, "ID", 0);
        deckPos.insert_or_assign(gridID, DeckPos(element));
    });
    node.ForEachChild("AddItemGroup", [this](const TXMLElement& group) { addItemGroups.emplace_back(group); });
}

const ResourceMap* ResourceMap::Get(std::int32_t id) { return ResourceManager::Get().GetMapByID(id); }

engine::Vec2 ResourceMap::GetPointWithDistance(std::int32_t localDeckID, float dist, float& dirX, engine::Vec2 fallback,
                                          bool lastPointIfOut) const {
    // Board 2 without a path of its own walks path 1, as does any other board id.
    const std::optional<MovePath>& chosen = localDeckID == 2 && movePath2 ? movePath2 : movePath1;
    if (!chosen || chosen->points.empty()) return fallback;
    const MovePath& path = *chosen;
    float remaining = std::clamp(dist, 0.0f, path.distance);
    std::optional<engine::Vec2> found;
    bool directionKnown = false;
    for (std::size_t i = 1; i < path.points.size(); ++i) {
        const engine::Vec2 from = path.points[i - 1];
        const engine::Vec2 to = path.points[i];
        const float length = Length(from, to);
        // Strict, so a zero-length segment is skipped while `remaining` is not negative, and the
        // division below never sees a length of 0.
        if (remaining < length) {
            if (!directionKnown && std::fabs(to.x - from.x) > std::numeric_limits<float>::denorm_min()) {
                dirX = to.x > from.x ? 1.0f : -1.0f;
                directionKnown = true;
            }
            if (!found) found = engine::Vec2{from.x + (to.x - from.x) / length * remaining, from.y + (to.y - from.y) / length * remaining};
        }
        // Goes negative once the place is found, so later segments still pass the test above and
        // can supply the direction. With points (0,0), (0,30), (40,30) and `dist` 10, the place is
        // (0,10), `remaining` becomes -20, and the second segment sets `dirX` to 1.
        remaining -= length;
    }
    if (found) return *found;
    return lastPointIfOut ? path.points.back() : fallback;
}
