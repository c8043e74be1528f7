/*
 * Shows a long sectioned list with cells only for the rows in the window. SetUpTable comes first
 * and builds the content, the scroll view and the pools. Reload pools the live cells, has
 * MeasureRows rebuild rows_ and sectionStarts_, and calls OnScrollUpdated, which also runs when
 * the scroll position changes. That asks VisibleRows for the window and hands it to Refresh, which
 * keeps the overlap, recycles the leaving cells and fills the entering rows through TakeCell.
 * _start, _end and _cells together record the current window.
 */
#include "ui/SectionedTable.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/PointerTrigger.h"
#include "engine/widgets/RectMask.h"
#include "ui/ScrollRectEx.h"
#include "ui/UIAdvancedTableViewCell.h"

std::vector<engine::SceneObject*> SectionedTable::cells() const {
    std::vector<engine::SceneObject*> live;
    for (const auto& cell : _cells) {
        if (cell) live.push_back(cell.Get());
    }
    return live;
}

int SectionedTable::GetSectionByIndex(int flat) const {
    if (flat < 0 || flat >= totalRows()) return -1;
    // Finds the first start beyond `flat`; the section is the one before it. With starts 0, 3, 3,
    // 5, row 3 stops at index 3 and gives section 2, passing over the empty section 1.
    const auto after = std::upper_bound(sectionStarts_.begin(), sectionStarts_.end(), flat);
    return static_cast<int>(after - sectionStarts_.begin()) - 1;
}

int SectionedTable::GetRowInSection(int flat) const {
    const int section = GetSectionByIndex(flat);
    return section < 0 ? -1 : flat - sectionStarts_[static_cast<std::size_t>(section)];
}

int SectionedTable::FlatIndex(int section, int row) const {
    if (section < 0 || section >= sections() || row < 0) return -1;
    const int flat = sectionStarts_[static_cast<std::size_t>(section)] + row;
    // The next section's start is the limit: with starts 0, 3, 5, section 0 row 3 would be flat 3,
    // which belongs to section 1, so the answer is -1.
    return flat < sectionStarts_[static_cast<std::size_t>(section) + 1] ? flat : -1;
}

int SectionedTable::GetRowHeight(int section, int row) const {
    const int flat = FlatIndex(section, row);
    return flat < 0 ? 0 : rows_.Height(flat);
}

std::size_t SectionedTable::PooledCells(int prefabIdx) const {
    if (prefabIdx < 0 || prefabIdx >= static_cast<int>(_prefabPools.size())) return 0;
    return _prefabPools[static_cast<std::size_t>(prefabIdx)].size();
}

void SectionedTable::SetUpTable(engine::Vec2 contentAnchor, engine::Vec2 contentPivot, bool addInvisibleImage) {
    // A second call must not add another "Content" child or connect the scroll listener again.
    if (_initialized) return;
    _initialized = true;
    for (int k = 0; k < TemplateCount(); ++k) {
        if (engine::SceneObject* prefab = Template(k)) prefab->SetActive(false);
    }
    // Sized once, and TakeCell indexes it without a bounds check, so TemplateCount must not grow
    // after the set-up.
    _prefabPools.assign(static_cast<std::size_t>(std::max(0, TemplateCount())), Pool{});

    engine::SceneObject& content = engine::SceneObject::Create("Content", &Owner());
    engine::RectTransform& rect = content.Transform();
    // The anchors span the width but share one y; Refresh accordingly sets the size delta to 0 in
    // x and to the content height in y.
    rect.SetAnchors({0, contentAnchor.y}, {1, contentAnchor.y});
    rect.SetSizeDelta({0, 0});
    rect.SetPivot(contentPivot);
    rect.SetAnchoredPosition({0, 0});
    _contentView = content;

    auto* scroll = Owner().GetComponent<ScrollRectEx>();
    if (!scroll) scroll = &Owner().AddComponent<ScrollRectEx>();
    scroll->horizontal = false;
    scroll->vertical = true;
    scroll->content = content;
    scroll->onValueChanged.Connect([this](engine::Vec2) { OnScrollUpdated(); }, engine::Handle<engine::Object>(this));
    _scrollRect = scroll;
    if (!Owner().GetComponent<engine::RectMask>()) Owner().AddComponent<engine::RectMask>();
    // Invisible, so that the empty parts of the list still take touches.
    if (addInvisibleImage && !Owner().GetComponent<engine::Image>()) {
        Owner().AddComponent<engine::Image>().color = {1, 1, 1, 0};
    }
}

// ViewHeight reads this cached size, so after a resize it must be measured again before
// CentredOffset is asked.
void SectionedTable::MeasureView() { _size = Transform().Size(); }

void SectionedTable::Reload() {
    for (const auto& cell : _cells) {
        if (!cell) continue;
        // These cells never enter leaving_, so one that finds no new row would stay visible if it
        // were not hidden here.
        cell->SetActive(false);
        Recycle(*cell);
    }
    _cells.clear();
    // An end before the start makes no row count as old, so Refresh fills the whole new window,
    // and appends each row since all lie past -1.
    _start = 0;
    _end = -1;
    MeasureRows();
    OnScrollUpdated();
}

void SectionedTable::MeasureRows() {
    rows_.Clear();
    // Leaves the leading 0, so without a source there are no sections and no rows.
    sectionStarts_.resize(1);
    usable_ = true;
    if (!HasSource()) return;
    const int count = SourceSections();
    for (int section = 0; section < count; ++section) {
        const int rows = std::max(0, SourceRows(section));
        for (int row = 0; row < rows; ++row) rows_.Add(MeasureRow(section, row));
        // Each entry ends this section and starts the next: row counts 3, 0, 2 give 0, 3, 3, 5.
        sectionStarts_.push_back(rows_.Count());
    }
    if (rows_.HasEmptyRow()) {
        // One such row empties the whole list, because OnScrollUpdated then passes on the window
        // (0, 0).
        usable_ = false;
        engine::Log::Error(std::string(KindName()) + " '" + Owner().Name() + "': every row height must be positive");
    }
}

void SectionedTable::OnScrollUpdated() {
    if (!_initialized || !_contentView) return;
    if (!usable_ || totalRows() == 0) {
        // The empty window still goes through Refresh, so that cells shown before are pooled and
        // hidden and the content height is updated.
        Refresh(0, 0);
        return;
    }
    const auto [newStart, newEnd] = VisibleRows();
    Refresh(newStart, newEnd);
}

// Windows are half-open: going from [2, 6) to [4, 8) keeps rows 4 and 5, releases 2 and 3 and
// fills 6 and 7. Releasing comes before filling, so the released cells can serve the entering rows
// of the same template.
void SectionedTable::Refresh(int newStart, int newEnd) {
    const int oldStart = _start;
    const int oldEnd = _end;
    const auto inOld = [&](int row) { return row >= oldStart && row < oldEnd; };
    const auto inNew = [&](int row) { return row >= newStart && row < newEnd; };

    // Every entering row needs its template: a list that lacks one shows nothing.
    for (int row = newStart; row < newEnd; ++row) {
        if (inOld(row)) continue;
        const int k = TemplateIndex(GetSectionByIndex(row), GetRowInSection(row));
        if (k < 0 || k >= TemplateCount() || !Template(k)) {
            engine::Log::Error(std::string(KindName()) + " '" + Owner().Name() + "': no row template " +
                               std::to_string(k) + " for row " + std::to_string(row));
            // No cell has moved yet, so with an empty window the steps below release the old cells
            // and fill none.
            newStart = 0;
            newEnd = 0;
            break;
        }
    }

    leaving_.clear();
    std::size_t kept = 0;
    for (std::size_t slot = 0; slot < _cells.size(); ++slot) {
        const int row = oldStart + static_cast<int>(slot);
        engine::SceneObject* cell = _cells[slot].Get();
        if (!cell) continue;
        if (inNew(row)) {
            // Compacts in place: `kept` never passes `slot`, so no entry is overwritten before it
            // is read, and the row order holds.
            _cells[kept++] = _cells[slot];
            continue;
        }
        // Not hidden yet, since TakeCell may hand the same cell out again in this pass.
        leaving_.push_back(_cells[slot]);
        Recycle(*cell);
    }
    _cells.resize(kept);

    const float contentHeight = Rows().Total();
    std::size_t front = 0;
    for (int flat = newStart; flat < newEnd; ++flat) {
        if (inOld(flat)) continue;
        const int section = GetSectionByIndex(flat);
        const int row = GetRowInSection(flat);
        engine::SceneObject& cell = *TakeCell(TemplateIndex(section, row));
        cell.SetActive(true);
        if (cell.Parent() != _contentView.Get()) cell.SetParent(_contentView.Get(), false);
        engine::RectTransform& rect = cell.Transform();
        rect.SetAnchoredPosition(CellPosition(flat, contentHeight));
        if (expandCells_) rect.SetSize({rect.Size().x, static_cast<float>(Rows().Height(flat))});
        if (auto* tag = cell.GetComponent<UIAdvancedTableViewCell>()) {
            // Written on each reuse, because the click listener reads its row from here.
            tag->section = section;
            tag->row = row;
        }
        FillRow(section, row, cell);
        // Rows past the old window are appended; earlier ones go in at `front`, which advances to
        // keep their order. From [4, 7) to [2, 6), rows 2 and 3 take slots 0 and 1, ahead of the
        // kept 4 and 5.
        if (flat >= oldEnd) {
            _cells.emplace_back(&cell);
        } else {
            _cells.insert(_cells.begin() + static_cast<std::ptrdiff_t>(front++), &cell);
        }
    }
    _start = newStart;
    _end = newEnd;
    _contentView->Transform().SetSizeDelta({0, ContentHeight()});
    // Only cells that no entering row took are still listed.
    for (const auto& cell : leaving_) {
        if (cell) cell->SetActive(false);
    }
    leaving_.clear();
    AfterRefresh();
}

void SectionedTable::Recycle(engine::SceneObject& cell) {
    const auto* tag = cell.GetComponent<UIAdvancedTableViewCell>();
    const int k = tag ? tag->prefabIdx : -1;
    // A cell without a tag, or with an index outside the pools, joins no pool.
    if (k < 0 || k >= static_cast<int>(_prefabPools.size())) return;
    _prefabPools[static_cast<std::size_t>(k)].emplace_back(&cell);
}

engine::SceneObject* SectionedTable::TakeCell(int prefabIdx) {
    Pool& pool = _prefabPools[static_cast<std::size_t>(prefabIdx)];
    // Takes the cell pooled longest ago and drops handles whose object is gone.
    while (!pool.empty()) {
        engine::SceneObject* cell = pool.front().Get();
        pool.erase(pool.begin());
        if (!cell) continue;
        std::erase(leaving_, engine::Handle<engine::SceneObject>(cell));
        return cell;
    }
    engine::SceneObject& clone = engine::SceneObject::Clone(*Template(prefabIdx), _contentView.Get());
    // Runs before WireClick, so a button or trigger added by an override is wired too.
    PrepareClone(clone);
    auto* tag = clone.GetComponent<UIAdvancedTableViewCell>();
    if (!tag) tag = &clone.AddComponent<UIAdvancedTableViewCell>();
    // Recycle reads this to return the clone to the pool of its own template.
    tag->prefabIdx = prefabIdx;
    WireClick(clone);
    return &clone;
}

void SectionedTable::WireClick(engine::SceneObject& cell) {
    // Wired once per clone; the listener reads the row the cell shows when
    // it is tapped, so reuse costs no new listener.
    const engine::Handle<SectionedTable> table(this);
    const engine::Handle<UIAdvancedTableViewCell> tag(cell.GetComponent<UIAdvancedTableViewCell>());
    auto click = [table, tag] {
        if (table && tag && tag->section >= 0) table->ClickRow(tag->section, tag->row);
    };
    // A button takes precedence over a trigger; a cell with neither gets no listener.
    if (auto* button = cell.GetComponent<engine::Button>()) {
        button->onClick.SetListener(click);
    } else if (auto* trigger = cell.GetComponent<engine::PointerTrigger>()) {
        trigger->onPointerClick.SetListener(click);
    }
}

std::optional<float> SectionedTable::CentredOffset(int section, int row) const {
    if (!_contentView) return std::nullopt;
    const float content = _contentView->Transform().Size().y;
    const float view = ViewHeight();
    const int flat = FlatIndex(section, row);
    if (content < view || flat < 0) return std::nullopt;
    const float height = static_cast<float>(Rows().Height(flat));
    // In a view of 200 and content of 1000, a row 40 high at 300 gives 300 + 20 - 100 = 220. At
    // 960 it gives 880, which the last line cuts to 800.
    const float at = std::max(0.0f, Rows().Before(flat) + height / 2 - view / 2);
    return std::min(at, content - view);
}
