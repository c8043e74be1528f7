#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/ResourceBase.h"
#include "data/ResourceItem.h"
#include "data/SmartXmlNode.h"
#include "engine/Math.h"

// The scene a match is played in, the paths its monsters walk and its
// rewards, read from "Maps.xml".
class ResourceMap : public ResourceBase {
public:
    // A polyline the monsters of one board walk.
    class MovePath {
    public:
        // Raises DataFormatError for a bad coordinate.
        explicit MovePath(const TXMLElement& element);

        std::vector<engine::Vec2> points;
        // The sum of the segment lengths, 0 for fewer than two points.
        float distance = 0;
    };

    // The slot grid of a board.
    struct DeckPos {
        explicit DeckPos(const TXMLElement& element);

        float startX = 0;
        float startY = 0;
        float gapX = 0;
        float gapY = 0;
    };

    // Raises DataFormatError for a bad ID, path, grid or reward line.
    explicit ResourceMap(const SmartXmlNode& node);

    static const ResourceMap* Get(std::int32_t id);

    // Where a walker of board `localDeckID` (1 or 2) stands after `dist`
    // along its path, clamped to the path. `dirX` receives +1 or -1 from the
    // first segment at or after that place that has any horizontal extent,
    // and is left as it was when none has. Past the end: the last point when
    // `lastPointIfOut`, else `fallback`; a map without a path answers
    // `fallback` too.
    engine::Vec2 GetPointWithDistance(std::int32_t localDeckID, float dist, float& dirX, engine::Vec2 fallback,
                                 bool lastPointIfOut) const;

    // The room mode of matches on this map.
    std::int32_t mode = 0;
    // The scene the match is played in.
    std::optional<std::string> fileName;
    std::map<std::int32_t, MovePath> movePaths;
    std::map<std::int32_t, DeckPos> deckPos;
    std::optional<MovePath> movePath1;
    std::optional<MovePath> movePath2;
    float maxWidth = 1000;
    std::vector<ResourceItem::AddItemGroup> addItemGroups;
};
