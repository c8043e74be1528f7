/*
 * Lays out rows grouped in sections below an optional header, with callbacks supplying the row
 * counts, cell contents, heights and click handling. Initialize stores the callbacks and reloads;
 * the shared table code then measures, places and fills rows through the overrides here. Cell
 * positions and the total height both build on GetRowOffset, while VisibleRows counts row ends on
 * its own, so a change to padding, header or spacing has to be made in both places.
 */
#include "ui/UIMultiSectionTableView.h"

#include <algorithm>

#include "engine/Fields.h"

void UIMultiSectionTableView::OnCreate() { SetUp(); }

void UIMultiSectionTableView::SetUp() {
    if (_initialized) return;
    SetUpTable({0, 1}, {0, 1}, false);
    if (headerCell) {
        // The header becomes a child of the content, so it scrolls away with the rows.
        headerCell->SetParent(_contentView.Get(), false);
        headerCell->Transform().SetAnchoredPosition({0, -paddingTop});
    }
}

void UIMultiSectionTableView::Initialize(RowCountDelegate rowCountDelegate, ItemDelegate itemDelegate,
                                         OnClickDelegate onClick, OnLayoutDelegate onLayout) {
    SetUp();
    // The callbacks are stored before the reload, since measuring and filling rows call them.
    _rowCountDelegate = std::move(rowCountDelegate);
    _itemDelegate = std::move(itemDelegate);
    _onClickDelegate = std::move(onClick);
    _onLayoutDelegate = std::move(onLayout);
    MeasureView();
    ReloadData();
}

void UIMultiSectionTableView::ReloadData() {
    expandCells_ = expandSize;
    Reload();
}

void UIMultiSectionTableView::ScrollsToTop() {
    if (_contentView) _contentView->Transform().SetAnchoredPosition({0, 0});
}

void UIMultiSectionTableView::ScrollsToBottom() {
    if (!_contentView) return;
    const float height = _contentView->Transform().Size().y;
    // The clamp keeps short content at the top: 200 of content in a 300 view gives 0, not -100,
    // while 1000 gives 700.
    _contentView->Transform().SetAnchoredPosition({0, std::max(0.0f, height - ViewHeight())});
}

void UIMultiSectionTableView::ScrollsTo(int targetSection, int targetRow) {
    if (const std::optional<float> at = CentredOffset(targetSection, targetRow)) {
        _contentView->Transform().SetAnchoredPosition({0, *at});
        // Moved by code, not by a drag: the rows now in view are made here.
        OnScrollUpdated();
    }
}

bool UIMultiSectionTableView::HeaderShown() const { return headerCell && headerCell->ActiveSelf(); }

float UIMultiSectionTableView::FirstRowOffset() const {
    const float base = paddingTop + (HeaderShown() ? headerHeight : 0);
    // Spacing follows the header only if it takes up room. With padding 10, header 50 and spacing
    // 5 the first row starts at 65; with the header hidden or 0 high it starts at 10.
    return base > paddingTop ? base + spacing : base;
}

float UIMultiSectionTableView::GetRowOffset(int flat) const {
    // One spacing for each row before this one: with a first offset of 65, rows 40 high and
    // spacing 5, row 2 starts at 65 + 80 + 10 = 155.
    return FirstRowOffset() + Rows().Before(flat) + static_cast<float>(flat) * spacing;
}

float UIMultiSectionTableView::totalRowsHeight() const {
    if (!HasSource()) return 0;
    const int count = totalRows();
    if (count == 0) return paddingTop + (HeaderShown() ? headerHeight : 0);
    // The last row's bottom edge, with no spacing after it. Without rows, the padding and a shown
    // header still count.
    return GetRowOffset(count - 1) + static_cast<float>(Rows().Height(count - 1));
}

int UIMultiSectionTableView::MeasureRow(int section, int row) {
    const int wanted = _onLayoutDelegate ? _onLayoutDelegate(section, row) : 0;
    const std::size_t index = static_cast<std::size_t>(section);
    const int minimum = index < sectionHeights.size() ? sectionHeights[index] : 0;
    // The section's height is a minimum for its rows; a section beyond the end of sectionHeights
    // has none, and without a layout callback the minimum alone decides.
    return std::max(wanted, minimum);
}

void UIMultiSectionTableView::FillRow(int section, int row, engine::SceneObject& cell) {
    _itemDelegate(section, row, cell);
}

void UIMultiSectionTableView::ClickRow(int section, int row) {
    if (_onClickDelegate) _onClickDelegate(section, row);
}

engine::SceneObject* UIMultiSectionTableView::Template(int prefabIdx) const {
    if (prefabIdx < 0 || prefabIdx >= static_cast<int>(sectionPrefabs.size())) return nullptr;
    return sectionPrefabs[static_cast<std::size_t>(prefabIdx)].Get();
}

std::pair<int, int> UIMultiSectionTableView::VisibleRows() const {
    const int count = totalRows();
    // The header's height is taken off the scroll position, so the row ends below are counted as
    // if there were no header.
    const float y = _contentView->Transform().AnchoredPosition().y - (HeaderShown() ? headerHeight : 0);
    const float view = ViewHeight();
    // The running end of row k as the window counts it: the top padding,
    // the heights up to k and the spacing between them.
    const auto end = [&](int k) { return paddingTop + Rows().Before(k + 1) + static_cast<float>(k) * spacing; };
    // With no header, padding 10, rows 40 high and spacing 5, rows end at 50, 95, 140 and 185. At
    // y = 60 the first end reached is row 1's, so the range starts there.
    const int start = y <= 0 ? 0 : std::min(count - 1, RowLayout::FirstWhere(count, [&](int k) { return end(k) >= y; }));
    // The view ends above the rows, as when a tall header fills it: no cell is needed.
    if (y + view <= 0) return {0, 0};
    const int reached = RowLayout::FirstWhere(count, [&](int k) { return end(k) >= y + view; });
    // The row that reaches the view's bottom edge is included, hence the + 1; the clamp covers a
    // view that extends past the last row.
    return {start, std::min(count, reached + 1)};
}

engine::Vec2 UIMultiSectionTableView::CellPosition(int flat, float) const { return {0, -GetRowOffset(flat)}; }

void UIMultiSectionTableView::AfterRefresh() {
    // Puts the header after the cells among the content's children, so that it is drawn over them.
    if (headerCell) headerCell->SetAsLastSibling();
}

void UIMultiSectionTableView::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("sectionPrefabs", sectionPrefabs);
    fields.Field("sectionHeights", sectionHeights);
    fields.Field("headerCell", headerCell);
    fields.Field("headerHeight", headerHeight);
    fields.Field("paddingTop", paddingTop);
    fields.Field("spacing", spacing);
    fields.Field("paddingBottom", paddingBottom);
    fields.Field("expandSize", expandSize);
}
