/*
 * Builds a list by cloning one template per row and passing each clone to a callback, remembering
 * the clones so that a reset can destroy them.
 */
#include "ui/UITableSet.h"

#include "engine/Fields.h"
#include "engine/Log.h"

void UITableSet::Initialize(int count, SetCells setCells, bool isReset) {
    if (!content) content = &Owner();
    if (isReset) {
        for (const auto& cell : cellObjects) {
            if (cell) cell->Destroy();
        }
        cellObjects.clear();
    }
    if (!cellObject) {
        engine::Log::Error("UITableSet '" + Owner().Name() + "': no row template");
        return;
    }
    cellObject->SetActive(true);
    // Indices restart at 0 on each call: adding 2 rows after 3 existing ones passes 0 and 1, not 3
    // and 4.
    for (int i = 0; i < count; ++i) {
        engine::SceneObject& clone = engine::SceneObject::Clone(*cellObject, content.Get());
        cellObjects.push_back(&clone);
        if (setCells) setCells(i, clone);
    }
    cellObject->SetActive(false);
}

void UITableSet::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("cellObject", cellObject);
    fields.Field("content", content);
}
