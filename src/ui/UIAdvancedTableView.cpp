/*
 * Supplies the shared table code with row heights, the range of rows in view and cell positions,
 * and passes questions about content on to the delegate. Row offsets are counted from the top of
 * the content in both modes; only the anchored position differs, and TopOffset and ScrollsTo
 * convert between the two. A delegate has to be set before rows are measured, because MeasureRow
 * calls it unchecked.
 */
#include "ui/UIAdvancedTableView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Fields.h"
#include "engine/widgets/TextLayout.h"
#include "ui/ScrollRectEx.h"

namespace {
constexpr float kScrollingDistance = 60;
}

int UIAdvancedTableView::MeasuredHeight(const engine::Label& label, std::string_view text, float width, int padding) {
    engine::TextStyle style;
    style.fontSize = label.fontSize;
    style.lineSpacing = label.lineSpacing;
    style.wrapWidth = label.wrap ? width : 0;
    const engine::TextLines lines = engine::LayOutText(std::string(text), {}, style, engine::TextMetrics::Current());
    // Rounded up so that the last line is not cut: a text 40.2 high with padding 10 gives 51.
    return static_cast<int>(std::ceil(lines.Size().y)) + padding;
}

void UIAdvancedTableView::OnCreate() { SetUp(); }

void UIAdvancedTableView::SetUp() {
    // Reached from OnCreate or from Initialize, whichever comes first. The anchor edge is read
    // here, so reverseScroll has to be set before that.
    if (_initialized) return;
    SetUpTable({0, AnchorEdge()}, {0.5f, AnchorEdge()}, true);
}

void UIAdvancedTableView::Initialize(UIAdvancedTableViewDelegate* delegate) {
    SetUp();
    _delegate = delegate;
    MeasureView();
    ReloadData();
}

void UIAdvancedTableView::ReloadData() {
    MeasureView();
    expandCells_ = expandSize;
    Reload();
}

void UIAdvancedTableView::UpdateScroll() {
    MeasureView();
    OnScrollUpdated();
}

int UIAdvancedTableView::GetRowPrefabIndex(int flat) {
    // -1 stands for no delegate or an index that lies in no section.
    if (!_delegate || GetSectionByIndex(flat) < 0) return -1;
    return _delegate->PrefabIndexForRow(GetSectionByIndex(flat), GetRowInSection(flat));
}

int UIAdvancedTableView::MeasureRow(int section, int row) {
    const int wanted = _delegate->GetHeightForRow(section, row);
    const int k = _delegate->PrefabIndexForRow(section, row);
    const bool known = k >= 0 && k < static_cast<int>(prefabHeights.size());
    // The template's height is a minimum: a row asking for 40 on a 64-high template gets 64. A
    // template without an entry in prefabHeights sets no minimum.
    return std::max(wanted, known ? prefabHeights[static_cast<std::size_t>(k)] : 0);
}

engine::SceneObject* UIAdvancedTableView::Template(int prefabIdx) const {
    if (prefabIdx < 0 || prefabIdx >= static_cast<int>(prefabs.size())) return nullptr;
    return prefabs[static_cast<std::size_t>(prefabIdx)].Get();
}

// In reverse mode y is 0 at the end of the list and negative further up. With 1000 of content in a
// 300 view, y = 0 gives a top of 700 and y = -200 gives 500.
float UIAdvancedTableView::TopOffset() const {
    const float y = _contentView->Transform().AnchoredPosition().y;
    // The height the content takes with this window, not the one it had
    // before the reload: a chat that grew must not place its window by the
    // old length.
    return reverseScroll ? y + Rows().Total() - ViewHeight() : y;
}

// Returns a half-open range. With rows 100 high, a 250 view and top at 150, row 2 is the first to
// start below the top edge, so the range starts at 1, the row cut by that edge. Row 5 is the first
// to start below 400, so the end is 5.
std::pair<int, int> UIAdvancedTableView::VisibleRows() const {
    const int count = totalRows();
    const float top = TopOffset();
    // Rows whose top lies at or above the view's top edge, and rows whose top
    // lies at or above its bottom edge.
    const int above = RowLayout::FirstWhere(count, [&](int k) { return Rows().Before(k) > top; });
    const int start = std::max(0, above - 1);
    const int end = RowLayout::FirstWhere(count, [&](int k) { return Rows().Before(k) > top + ViewHeight(); });
    return {std::min(start, end), end};
}

engine::Vec2 UIAdvancedTableView::CellPosition(int flat, float contentHeight) const {
    const float offset = Rows().Before(flat);
    if (!reverseScroll) return {0, -offset};
    // Measured up from the bottom edge: in 1000 of content, a 100-high row at offset 900 lands at
    // 0, and the first row at 900.
    return {0, contentHeight - offset - static_cast<float>(Rows().Height(flat))};
}

// Stretches the cell across the width and pins it to the edge CellPosition measures from; the two
// must agree or rows land in the wrong place.
void UIAdvancedTableView::PrepareClone(engine::SceneObject& clone) {
    engine::RectTransform& rect = clone.Transform();
    rect.SetAnchors({0, AnchorEdge()}, {1, AnchorEdge()});
    rect.SetPivot({0.5f, AnchorEdge()});
}

void UIAdvancedTableView::ScrollsToTop() {
    if (!_contentView) return;
    if (_scrollRect) _scrollRect->StopMovement();
    const float content = _contentView->Transform().Size().y;
    // Content shorter than the view has nowhere to scroll and stays where it is.
    if (content < ViewHeight()) return;
    _contentView->Transform().SetAnchoredPosition({0, reverseScroll ? ViewHeight() - content : 0});
}

void UIAdvancedTableView::ScrollsToBottom() {
    if (!_contentView) return;
    if (_scrollRect) _scrollRect->StopMovement();
    const float content = _contentView->Transform().Size().y;
    if (content < ViewHeight()) return;
    _contentView->Transform().SetAnchoredPosition({0, reverseScroll ? 0 : content - ViewHeight()});
}

void UIAdvancedTableView::ScrollsTo(int targetSection, int targetRow) {
    const std::optional<float> at = CentredOffset(targetSection, targetRow);
    if (!at) return;
    const float content = _contentView->Transform().Size().y;
    // The inverse of TopOffset: with 1000 of content and a 300 view, an offset of 700 becomes 0 in
    // reverse mode.
    _contentView->Transform().SetAnchoredPosition({0, reverseScroll ? *at - content + ViewHeight() : *at});
}

bool UIAdvancedTableView::dragging() const { return _scrollRect && _scrollRect->dragging; }

bool UIAdvancedTableView::scrolling() const {
    if (!_contentView) return false;
    const float content = _contentView->Transform().Size().y;
    if (content < ViewHeight()) return false;
    const float y = _contentView->Transform().AnchoredPosition().y;
    if (reverseScroll) return y < -kScrollingDistance;
    // What is left below the view: with 1000 of content, a 300 view and y = 600, 100 remain, so
    // the list counts as scrolled; at y = 650 only 50 remain and it does not.
    return content - ViewHeight() - y > kScrollingDistance;
}

void UIAdvancedTableView::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("prefabs", prefabs);
    fields.Field("prefabHeights", prefabHeights);
    fields.Field("expandSize", expandSize);
    fields.Field("reverseScroll", reverseScroll);
}
