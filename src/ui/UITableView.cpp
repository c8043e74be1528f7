/*
 * Keeps a sliding window of row cells in step with the scroll position. Each scroll change or
 * reload reaches OnScrollUpdated, which turns the content's offset into a half-open row range, and
 * Refresh then retires the cells that left it and places and fills those that entered. The range
 * [_start, _end) and _cells describe the same rows, entry by entry, so they must change together.
 * Retired cells wait hidden in _recycleCells until TakeCell hands them out again.
 */
#include "ui/UITableView.h"

#include <algorithm>
#include <exception>

#include "engine/Fields.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectMask.h"
#include "ui/AnimatedButton.h"
#include "ui/ScrollRectEx.h"

void UITableView::OnCreate() { SetUp(); }

void UITableView::SetUp() {
    // Both OnCreate and Initialize come here, in whichever order they run; a second pass would
    // make another Content child and connect the scroll callback twice.
    if (_initialized) return;
    _initialized = true;
    if (prefab) prefab->SetActive(false);

    engine::SceneObject* content = &Owner();
    if (createContent) content = &engine::SceneObject::Create("Content", &Owner());
    _contentView = content;
    engine::RectTransform& rect = content->Transform();
    if (vertical) {
        // The content stretches across the scroll axis, so a size delta of 0 there means the full
        // width or height, and Refresh sets just the length along it.
        rect.SetAnchors({0, 1}, {1, 1});
    } else {
        rect.SetAnchors({0, 0}, {0, 1});
    }
    rect.SetSizeDelta({0, 0});
    rect.SetPivot(containerPivot);
    rect.SetAnchoredPosition({0, 0});

    // When the table is its own content no scroll callback is connected, so the window is worked
    // out only on a reload.
    if (!createContent) return;
    auto* scroll = Owner().GetComponent<ScrollRectEx>();
    if (!scroll) scroll = &Owner().AddComponent<ScrollRectEx>();
    scroll->horizontal = !vertical && scrollable;
    scroll->vertical = vertical && scrollable;
    scroll->content = content;
    scroll->onValueChanged.Connect([this](engine::Vec2) { OnScrollUpdated(); }, engine::Handle<engine::Object>(this));
    Owner().AddComponent<engine::RectMask>();
    // Invisible, so that the empty parts of the list still take touches.
    if (!Owner().GetComponent<engine::Image>()) Owner().AddComponent<engine::Image>().color = {1, 1, 1, 0};
}

void UITableView::Initialize(int count, ItemDelegate itemDelegate, OnClickDelegate onClick) {
    SetUp();
    _count = count;
    _delegate = std::move(itemDelegate);
    _onClick = std::move(onClick);
    ReloadData();
}

void UITableView::ReloadData() {
    // An empty range makes every row count as new in Refresh, so all visible rows are filled
    // again. The old cells go to the pool before the list is cleared, which lets them be reused.
    // The scroll position is left alone.
    _start = 0;
    _end = -1;
    for (const auto& cell : _cells) {
        if (!cell) continue;
        cell->SetActive(false);
        _recycleCells.push_back(cell);
    }
    _cells.clear();
    // The view size is read here and nowhere else; after a resize the window keeps the old length
    // until the next reload.
    _size = Transform().Size();
    if (emptyCell) emptyCell->SetActive(_count == 0);
    OnScrollUpdated();
}

void UITableView::ScrollsToTop() {
    if (_contentView) _contentView->Transform().SetAnchoredPosition({0, 0});
}

std::vector<engine::SceneObject*> UITableView::cells() const {
    std::vector<engine::SceneObject*> live;
    for (const auto& cell : _cells) {
        if (cell) live.push_back(cell.Get());
    }
    return live;
}

void UITableView::OnScrollUpdated() {
    if (!_initialized || !_contentView) return;
    // The height is a divisor below. A reload has already retired its cells by this point, so a
    // bad height leaves the table without rows.
    if (rowHeight <= 0) {
        engine::Log::Error("UITableView '" + Owner().Name() + "': the row height must be positive");
        return;
    }
    const engine::Vec2 p = _contentView->Transform().AnchoredPosition();
    // The distance scrolled past the top padding. Content moves up (positive y) in a vertical list
    // but left (negative x) in a horizontal one, hence the sign change: with padding 10, y = 250
    // and x = -250 both give 240.
    const float offset = vertical ? p.y - static_cast<float>(paddingTop) : -(p.x + static_cast<float>(paddingTop));
    const float length = vertical ? _size.y : _size.x;
    // With offset 240, length 500 and rows of 100, the start is 2 and the last row 7, so the
    // exclusive end is 8, or the row count if that is smaller. Pulling the list before its start
    // gives a negative offset, held at row 0.
    const int newStart = std::max(0, static_cast<int>(offset / static_cast<float>(rowHeight)));
    const int lastRow = static_cast<int>(offset + length) / rowHeight;
    const int newEnd = std::min(lastRow + 1, _count);
    Refresh(newStart, newEnd);
}

void UITableView::Refresh(int newStart, int newEnd) {
    // The window is then the whole list: the first pass after a reload makes every cell, and later
    // scrolls find nothing to add.
    if (!reuseCells) {
        newStart = 0;
        newEnd = _count;
    } else {
        for (int row = _start; row < _end; ++row) {
            if (row >= newStart && row < newEnd) continue;
            // Slots count from the old _start, so entries are erased only after this loop;
            // removing one inside it would shift the rest.
            const std::size_t slot = static_cast<std::size_t>(row - _start);
            if (slot >= _cells.size() || !_cells[slot]) continue;
            _cells[slot]->SetActive(false);
            _recycleCells.push_back(_cells[slot]);
        }
        std::erase_if(_cells, [](const engine::Handle<engine::SceneObject>& cell) { return !cell || !cell->ActiveSelf(); });
    }

    // Counts the rows put in before the old window, to keep _cells in row order: going from rows
    // 5-7 to 3-7, row 3 goes in at position 0 and row 4 at 1.
    std::size_t front = 0;
    for (int row = newStart; row < newEnd; ++row) {
        // A row in both windows keeps its cell and is not filled again.
        if (row >= _start && row < _end) continue;
        engine::SceneObject* taken = TakeCell();
        if (!taken) {
            engine::Log::Error("UITableView '" + Owner().Name() + "': no row template");
            newEnd = row;
            break;
        }
        engine::SceneObject& cell = *taken;
        engine::RectTransform& rect = cell.Transform();
        // Row 3 with a height of 100 and a padding of 10 sits 310 along the axis. The template's
        // placement across the axis is kept.
        const float along = static_cast<float>(rowHeight * row + paddingTop);
        // Rows hang from the content's leading edge whatever their template's
        // anchors: a row anchored at the middle would start halfway down.
        if (vertical) {
            rect.SetAnchors({rect.AnchorMin().x, 1}, {rect.AnchorMax().x, 1});
            rect.SetPivot({rect.Pivot().x, 1});
            rect.SetAnchoredPosition({rect.AnchoredPosition().x, -along});
        } else {
            rect.SetAnchors({0, rect.AnchorMin().y}, {0, rect.AnchorMax().y});
            rect.SetPivot({0, rect.Pivot().y});
            rect.SetAnchoredPosition({along, rect.AnchoredPosition().y});
        }
        // The cell joins _cells after its fill, so cells() called from the callback does not yet
        // include it.
        Fill(row, cell);
        if (row >= _end) {
            _cells.push_back(&cell);
        } else {
            _cells.insert(_cells.begin() + static_cast<std::ptrdiff_t>(front++), &cell);
        }
    }
    _start = newStart;
    _end = newEnd;

    // The content gets the length of the full list, not of the cells that exist, so that the
    // scroll range covers every row: 5 rows of 100 with paddings of 10 and 10 make 520.
    const float total = static_cast<float>(paddingHeight + _count * rowHeight + paddingTop + paddingBottom);
    _contentView->Transform().SetSizeDelta(vertical ? engine::Vec2{0, total} : engine::Vec2{total, 0});
}

engine::SceneObject* UITableView::TakeCell() {
    engine::SceneObject* cell = nullptr;
    // Pooled cells destroyed in the meantime are dropped here, and the template is cloned only
    // once the pool is used up.
    while (!cell && !_recycleCells.empty()) {
        cell = _recycleCells.front().Get();
        _recycleCells.erase(_recycleCells.begin());
    }
    if (!cell && prefab) cell = &engine::SceneObject::Clone(*prefab, _contentView.Get());
    if (!cell) return nullptr;
    cell->SetActive(true);
    if (cell->Parent() != _contentView.Get()) cell->SetParent(_contentView.Get(), false);
    if (isReverseOrder) cell->SetAsFirstSibling();
    return cell;
}

void UITableView::Fill(int index, engine::SceneObject& cell) {
    if (_onClick) {
        // A row is tapped as a whole: a row template without a button of its
        // own gets a plain one, or the tap would reach nothing.
        auto onRow = [table = engine::Handle<UITableView>(this), index] {
            // The row index is fixed at fill time, so a reused cell needs a new listener for its
            // new row. The callback itself is looked up at the tap, so one replaced or emptied by
            // a later Initialize is respected.
            if (table && table->_onClick) table->_onClick(index);
        };
        if (auto* animated = cell.GetComponent<AnimatedButton>()) {
            animated->onClick().SetListener(std::move(onRow));
        } else {
            auto* button = cell.GetComponent<engine::Button>();
            if (!button) button = &cell.AddComponent<engine::Button>();
            button->onClick.SetListener(std::move(onRow));
        }
    }
    if (!_delegate) return;
    // A standard exception from one fill is logged and its row stays as far as it got, so the
    // remaining rows are still made and the window is still updated.
    try {
        _delegate(index, cell);
    } catch (const std::exception& error) {
        engine::Log::Warning(error.what());
    }
}

void UITableView::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("prefab", prefab);
    fields.Field("rowHeight", rowHeight);
    fields.Field("paddingTop", paddingTop);
    fields.Field("paddingBottom", paddingBottom);
    fields.Field("paddingHeight", paddingHeight);
    fields.Field("vertical", vertical);
    fields.Field("scrollable", scrollable);
    fields.Field("reuseCells", reuseCells);
    fields.Field("createContent", createContent);
    fields.Field("isReverseOrder", isReverseOrder);
    fields.Field("emptyCell", emptyCell);
    fields.Field("containerPivot", containerPivot);
}
