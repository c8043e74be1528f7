#pragma once

#include "engine/Component.h"
#include "engine/Fields.h"
#include "engine/SceneObject.h"

// Tags a list cell with the template it was cloned from, so that a leaving
// cell goes back to that template's pool whatever the row counts say now.
class UIAdvancedTableViewCell : public engine::Component {
public:
    int prefabIdx = 0;
    // The row the cell shows now, read by its click listener, which is
    // wired once when the cell is cloned.
    int section = -1;
    int row = -1;

    void DescribeFields(engine::Fields& fields) override {
        Component::DescribeFields(fields);
        fields.Field("prefabIdx", prefabIdx);
    }
};

// The data source of UIAdvancedTableView. It must answer the same between
// two ReloadData calls.
class UIAdvancedTableViewDelegate {
public:
    virtual void RefreshCellForRow(int section, int row, engine::SceneObject& obj) = 0;
    virtual void RowClicked(int section, int row) = 0;
    virtual int NumberOfSections() = 0;
    virtual int NumberOfRowsInSection(int section) = 0;
    // Index into the table's `prefabs` of the row's template.
    virtual int PrefabIndexForRow(int section, int row) = 0;
    virtual int GetHeightForRow(int section, int row) = 0;

protected:
    ~UIAdvancedTableViewDelegate() = default;
};
