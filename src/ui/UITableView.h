#pragma once

#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"

// A virtualised list of rows of one size: only the rows inside the visible
// window exist as cells, and rows that scroll out hand their cells, first in
// first out, to the rows that scroll in. The fill callback runs only for
// rows entering the window; a reused cell keeps what its last fill left on
// it, so a fill sets every field it shows. Main thread only.
class UITableView : public engine::Component {
public:
    using ItemDelegate = std::function<void(int index, engine::SceneObject& cell)>;
    using OnClickDelegate = std::function<void(int index)>;

    // The row template, hidden on set-up and cloned for new cells.
    engine::Handle<engine::SceneObject> prefab;
    // The row pitch along the scroll axis; must be positive.
    int rowHeight = 0;
    int paddingTop = 0;
    int paddingBottom = 0;
    int paddingHeight = 0;
    // Rows run downwards; otherwise to the right.
    bool vertical = true;
    bool scrollable = true;
    // Only the visible rows get cells; otherwise every row does, at once.
    bool reuseCells = true;
    // A scrolled child "Content" and the scroll view are made; otherwise
    // the table's own rectangle is the content.
    bool createContent = true;
    // Each new cell becomes the content's first child.
    bool isReverseOrder = false;
    // Shown while the table has no rows.
    engine::Handle<engine::SceneObject> emptyCell;
    engine::Vec2 containerPivot{0, 1};

    void Initialize(int count, ItemDelegate itemDelegate, OnClickDelegate onClick);
    // Fills every visible row again, for the same count and callbacks.
    void ReloadData();
    void ScrollsToTop();

    engine::SceneObject* ContentView() const { return _contentView.Get(); }
    int Count() const { return _count; }
    // The live cells, in row order.
    std::vector<engine::SceneObject*> cells() const;

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;

private:
    void SetUp();
    void OnScrollUpdated();
    void Refresh(int newStart, int newEnd);
    // A recycled cell or a new clone of the template; null without either.
    engine::SceneObject* TakeCell();
    void Fill(int index, engine::SceneObject& cell);

    engine::Handle<engine::SceneObject> _contentView;
    std::vector<engine::Handle<engine::SceneObject>> _cells;
    std::vector<engine::Handle<engine::SceneObject>> _recycleCells;
    bool _initialized = false;
    int _count = 0;
    ItemDelegate _delegate;
    OnClickDelegate _onClick;
    int _start = 0;
    int _end = -1;
    engine::Vec2 _size;
};
