#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "ui/RowLayout.h"

class ScrollRectEx;

// What the multi-section and the advanced table share: a scrolled "Content"
// child, rows numbered flat across sections, one recycle pool per row
// template (first in, first out), and a window of live cells in row order.
// The row heights are measured once per reload into running sums, so the
// window's edges and a row's offset cost no walk over the rows.
//
// A leaving cell goes back to the pool of the template it was cloned from
// (its UIAdvancedTableViewCell), never to one chosen by the current counts.
// A list with a row 0 or less high, or a row whose template is missing,
// logs an error and creates no cells for it. Main thread only.
class SectionedTable : public engine::Component {
public:
    engine::SceneObject* ContentView() const { return _contentView.Get(); }
    // The live cells, in row order.
    std::vector<engine::SceneObject*> cells() const;
    int WindowStart() const { return _start; }
    int WindowEnd() const { return _end; }

    int totalRows() const { return rows_.Count(); }
    int sections() const { return static_cast<int>(sectionStarts_.size()) - 1; }
    // −1 past the last row or without a source.
    int GetSectionByIndex(int flat) const;
    int GetRowInSection(int flat) const;
    int FlatIndex(int section, int row) const;
    // The row height measured at the last reload; 0 for a row that does not exist.
    int GetRowHeight(int section, int row) const;
    int GetRowHeight(int flat) const { return flat >= 0 && flat < totalRows() ? rows_.Height(flat) : 0; }
    // Cells pooled for template `prefabIdx`, for tests and benchmarks.
    std::size_t PooledCells(int prefabIdx) const;

protected:
    // The rows as the source gives them now; false without a source.
    virtual bool HasSource() const = 0;
    virtual int SourceSections() = 0;
    virtual int SourceRows(int section) = 0;
    virtual int TemplateIndex(int section, int row) = 0;
    // The row's height, the template's minimum already applied.
    virtual int MeasureRow(int section, int row) = 0;
    virtual void FillRow(int section, int row, engine::SceneObject& cell) = 0;
    virtual void ClickRow(int section, int row) = 0;
    virtual engine::SceneObject* Template(int prefabIdx) const = 0;
    virtual int TemplateCount() const = 0;
    // The window [start, end) for the content's current position.
    virtual std::pair<int, int> VisibleRows() const = 0;
    virtual engine::Vec2 CellPosition(int flat, float contentHeight) const = 0;
    virtual float ContentHeight() const = 0;
    virtual void PrepareClone(engine::SceneObject&) {}
    virtual void AfterRefresh() {}
    virtual std::string_view KindName() const = 0;

    // Hides the templates, makes one pool per template, the content and the
    // scroll view. Runs once.
    void SetUpTable(engine::Vec2 contentAnchor, engine::Vec2 contentPivot, bool addInvisibleImage);
    // Returns every live cell to its pool, measures the rows again and fills the window.
    void Reload();
    void OnScrollUpdated();
    float ViewHeight() const { return _size.y; }
    void MeasureView();
    // How far down the content a row sits when it is centred in the view,
    // kept within the content; none when the row does not exist or all the
    // content fits the view.
    std::optional<float> CentredOffset(int section, int row) const;

    bool expandCells_ = true;
    const RowLayout& Rows() const { return rows_; }
    bool Usable() const { return usable_; }

    engine::Handle<engine::SceneObject> _contentView;
    engine::Handle<ScrollRectEx> _scrollRect;
    bool _initialized = false;
    int _start = 0;
    int _end = -1;
    engine::Vec2 _size;

private:
    void MeasureRows();
    void Refresh(int newStart, int newEnd);
    engine::SceneObject* TakeCell(int prefabIdx);
    void Recycle(engine::SceneObject& cell);
    void WireClick(engine::SceneObject& cell);

    using Pool = std::vector<engine::Handle<engine::SceneObject>>;
    std::vector<Pool> _prefabPools;
    std::vector<engine::Handle<engine::SceneObject>> _cells;
    std::vector<engine::Handle<engine::SceneObject>> leaving_;
    RowLayout rows_;
    std::vector<int> sectionStarts_{0};  // flat index of each section's first row, then the total
    bool usable_ = true;
};
