#pragma once

#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"

// The plain companion of the table view for short lists: one clone of the
// row template per row, all made at once. Main thread only.
class UITableSet : public engine::Component {
public:
    using SetCells = std::function<void(int count, engine::SceneObject& cell)>;

    engine::Handle<engine::SceneObject> cellObject;
    // Where the clones go; the set's own object when not given.
    engine::Handle<engine::SceneObject> content;
    std::vector<engine::Handle<engine::SceneObject>> cellObjects;

    // Adds `count` rows after those already there, or in their place with `isReset`.
    void Initialize(int count, SetCells setCells, bool isReset);

    void DescribeFields(engine::Fields& fields) override;
};
