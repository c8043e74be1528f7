#pragma once

#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/widgets/Label.h"
#include "ui/SectionedTable.h"
#include "ui/UIAdvancedTableViewCell.h"

// The most general virtualised list: a delegate says how many sections and
// rows there are, which template each row uses and how tall it is, fills
// the cells and takes row clicks. In reverse mode the content and the cells
// stand on the bottom edge and the list rests at its end, newest row last:
// the layout of a chat. Main thread only.
class UIAdvancedTableView : public SectionedTable {
public:
    std::vector<engine::Handle<engine::SceneObject>> prefabs;
    std::vector<int> prefabHeights;
    bool expandSize = true;
    bool reverseScroll = false;

    // The delegate must outlive the list or be replaced before it dies.
    void Initialize(UIAdvancedTableViewDelegate* delegate);
    void ReloadData();
    // For a list whose own size has changed.
    void UpdateScroll();
    void ScrollsToTop();
    void ScrollsToBottom();
    void ScrollsTo(int targetSection, int targetRow);

    bool dragging() const;
    // The list has been moved more than 60 units away from its end.
    bool scrolling() const;

    // The height a row needs to show `text` in a copy of `label` wrapped at
    // `width`, plus `padding`: a chat row measured with the current text
    // metrics, for GetHeightForRow.
    static int MeasuredHeight(const engine::Label& label, std::string_view text, float width, int padding);

    float totalRowsHeight() const { return Rows().Total(); }
    float GetRowOffset(int flat) const { return Rows().Before(flat); }
    int GetRowPrefabIndex(int flat);

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    bool HasSource() const override { return _delegate != nullptr; }
    int SourceSections() override { return _delegate->NumberOfSections(); }
    int SourceRows(int section) override { return _delegate->NumberOfRowsInSection(section); }
    int TemplateIndex(int section, int row) override { return _delegate->PrefabIndexForRow(section, row); }
    int MeasureRow(int section, int row) override;
    void FillRow(int section, int row, engine::SceneObject& cell) override {
        _delegate->RefreshCellForRow(section, row, cell);
    }
    void ClickRow(int section, int row) override {
        if (_delegate) _delegate->RowClicked(section, row);
    }
    engine::SceneObject* Template(int prefabIdx) const override;
    int TemplateCount() const override { return static_cast<int>(prefabs.size()); }
    std::pair<int, int> VisibleRows() const override;
    engine::Vec2 CellPosition(int flat, float contentHeight) const override;
    float ContentHeight() const override { return Rows().Total(); }
    void PrepareClone(engine::SceneObject& clone) override;
    std::string_view KindName() const override { return "UIAdvancedTableView"; }

private:
    void SetUp();
    float AnchorEdge() const { return reverseScroll ? 0.0f : 1.0f; }
    // The view's top edge, from the top of the content.
    float TopOffset() const;

    UIAdvancedTableViewDelegate* _delegate = nullptr;
};
