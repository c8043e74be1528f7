#pragma once

#include <functional>
#include <vector>

#include "engine/Object.h"
#include "ui/SectionedTable.h"

// A virtualised vertical list whose rows are grouped in sections, each with
// its own row template and minimum row height, optionally headed by one
// fixed header cell. Row heights may differ per row (the layout callback)
// and are measured once per ReloadData, which callers call whenever a row
// count changes. Main thread only.
class UIMultiSectionTableView : public SectionedTable {
public:
    using RowCountDelegate = std::function<int(int section)>;
    using ItemDelegate = std::function<void(int section, int row, engine::SceneObject& cell)>;
    using OnClickDelegate = std::function<void(int section, int row)>;
    using OnLayoutDelegate = std::function<int(int section, int row)>;

    std::vector<engine::Handle<engine::SceneObject>> sectionPrefabs{engine::Handle<engine::SceneObject>()};
    std::vector<int> sectionHeights{0};
    engine::Handle<engine::SceneObject> headerCell;
    float headerHeight = 0;
    float paddingTop = 0;
    float spacing = 0;
    float paddingBottom = 0;
    bool expandSize = true;

    // The layout callback may be empty.
    void Initialize(RowCountDelegate rowCountDelegate, ItemDelegate itemDelegate, OnClickDelegate onClick,
                    OnLayoutDelegate onLayout);
    // Does not measure the view again.
    void ReloadData();
    void ScrollsToTop();
    void ScrollsToBottom();
    // Centres the row in the view where the list allows it.
    void ScrollsTo(int targetSection, int targetRow);

    float totalRowsHeight() const;
    float GetRowOffset(int flat) const;

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    bool HasSource() const override { return static_cast<bool>(_itemDelegate); }
    int SourceSections() override { return static_cast<int>(sectionPrefabs.size()); }
    int SourceRows(int section) override { return _rowCountDelegate ? _rowCountDelegate(section) : 0; }
    int TemplateIndex(int section, int) override { return section; }
    int MeasureRow(int section, int row) override;
    void FillRow(int section, int row, engine::SceneObject& cell) override;
    void ClickRow(int section, int row) override;
    engine::SceneObject* Template(int prefabIdx) const override;
    int TemplateCount() const override { return static_cast<int>(sectionPrefabs.size()); }
    std::pair<int, int> VisibleRows() const override;
    engine::Vec2 CellPosition(int flat, float contentHeight) const override;
    float ContentHeight() const override { return totalRowsHeight() + paddingBottom; }
    void AfterRefresh() override;
    std::string_view KindName() const override { return "UIMultiSectionTableView"; }

private:
    void SetUp();
    bool HeaderShown() const;
    float FirstRowOffset() const;

    RowCountDelegate _rowCountDelegate;
    ItemDelegate _itemDelegate;
    OnClickDelegate _onClickDelegate;
    OnLayoutDelegate _onLayoutDelegate;
};
