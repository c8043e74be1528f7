/*
 * Sizes and places child rectangles for row, column and grid groups, one axis at a time. A rebuild
 * first calculates from the leaves up, each group storing its minimum, preferred and flexible
 * totals, then sets from the root down, where fitters and groups turn those totals into real
 * sizes. Width is finished before height, because a wrapping grid needs its width to know its
 * rows. LayoutUtility is the link between levels: it answers for a child from its LayoutElement or
 * its own group. In late update a group compares its sizes with those recorded at the last build
 * and rebuilds when they differ.
 */
#include "engine/widgets/Layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/Fields.h"
#include "engine/FieldValue.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {

// Axis 0 is x and axis 1 is y, here and in the functions below.
float& On(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float On(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

bool TakesPart(const SceneObject& child) {
    // The child's own active flag is asked, not that of its parents.
    if (!child.ActiveSelf() || child.IsDestroyed()) return false;
    const LayoutElement* element = child.GetComponent<LayoutElement>();
    // A disabled element has no say, so its ignoreLayout does not take the child out.
    return !(element && element->Enabled() && element->ignoreLayout);
}

const LayoutElement* ElementOf(const SceneObject& object) {
    const LayoutElement* element = object.GetComponent<LayoutElement>();
    return element && element->Enabled() ? element : nullptr;
}

const LayoutGroup* GroupOf(const SceneObject& object) {
    const LayoutGroup* group = object.GetComponent<LayoutGroup>();
    return group && group->Enabled() ? group : nullptr;
}

}  // namespace

void to_json(nlohmann::json& json, const RectOffset& offset) {
    json = {offset.left, offset.right, offset.top, offset.bottom};
}

// The order is left, right, top, bottom, as written above; a shorter array makes at() throw.
void from_json(const nlohmann::json& json, RectOffset& offset) {
    offset = {json.at(0).get<float>(), json.at(1).get<float>(), json.at(2).get<float>(), json.at(3).get<float>()};
}

void LayoutElement::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("ignoreLayout", ignoreLayout);
    fields.Field("minWidth", minWidth);
    fields.Field("minHeight", minHeight);
    fields.Field("preferredWidth", preferredWidth);
    fields.Field("preferredHeight", preferredHeight);
    fields.Field("flexibleWidth", flexibleWidth);
    fields.Field("flexibleHeight", flexibleHeight);
}

// --- LayoutUtility -----------------------------------------------------------

float LayoutUtility::GetMinSize(const SceneObject& object, int axis) {
    // An enabled element comes first, but a negative value means it leaves this size open; then
    // the object's group answers, and without one the size is 0.
    if (const LayoutElement* element = ElementOf(object)) {
        const float value = axis == 0 ? element->minWidth : element->minHeight;
        if (value >= 0) return value;
    }
    const LayoutGroup* group = GroupOf(object);
    return group ? group->MinSize(axis) : 0;
}

float LayoutUtility::GetPreferredSize(const SceneObject& object, int axis) {
    float preferred = -1;
    if (const LayoutElement* element = ElementOf(object)) preferred = axis == 0 ? element->preferredWidth : element->preferredHeight;
    if (preferred < 0) {
        const LayoutGroup* group = GroupOf(object);
        preferred = group ? group->PreferredSize(axis) : 0;
    }
    // Never below the minimum: preferred 50 with minimum 80 gives 80.
    return std::max(preferred, GetMinSize(object, axis));
}

// Resolved like the minimum: element first, then group, then 0. The result is a weight for sharing
// spare room, not a length.
float LayoutUtility::GetFlexibleSize(const SceneObject& object, int axis) {
    if (const LayoutElement* element = ElementOf(object)) {
        const float value = axis == 0 ? element->flexibleWidth : element->flexibleHeight;
        if (value >= 0) return value;
    }
    const LayoutGroup* group = GroupOf(object);
    return group ? group->FlexibleSize(axis) : 0;
}

// --- LayoutRebuilder ---------------------------------------------------------

void LayoutRebuilder::ForceRebuildLayoutImmediate(SceneObject& root) {
    // Sizes are asked for from the inside out and handed out from the
    // outside in; the heights may depend on the widths just set (a grid
    // that wraps), so one axis after the other.
    for (int axis = 0; axis < 2; ++axis) {
        Calculate(root, axis);
        Set(root, axis);
    }
}

// Children come first, since a group's calculation asks its children for sizes and a child may be
// a group itself. Inactive children are skipped with everything below them.
void LayoutRebuilder::Calculate(SceneObject& object, int axis) {
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        SceneObject& child = object.GetChild(i);
        if (child.ActiveSelf()) Calculate(child, axis);
    }
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        auto* group = dynamic_cast<LayoutGroup*>(&object.GetComponentAt(i));
        if (group && group->Enabled()) group->CalculateAlongAxis(axis);
    }
}

void LayoutRebuilder::Set(SceneObject& object, int axis) {
    // The fitter sizes the object before its groups run, because they divide up the size they
    // find. It relies on Calculate having run for this axis.
    if (ContentSizeFitter* fitter = object.GetComponent<ContentSizeFitter>(); fitter && fitter->Enabled()) fitter->Fit(axis);
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        auto* group = dynamic_cast<LayoutGroup*>(&object.GetComponentAt(i));
        if (group && group->Enabled()) group->SetAlongAxis(axis);
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        SceneObject& child = object.GetChild(i);
        if (child.ActiveSelf()) Set(child, axis);
    }
    // What is recorded covers both axes, so it waits for the second pass.
    if (axis == 0) return;
    // After the children's own fitters have sized them.
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        auto* group = dynamic_cast<LayoutGroup*>(&object.GetComponentAt(i));
        if (!group || !group->Enabled()) continue;
        // Recorded any earlier, a child resized by its own fitter would look changed in the next
        // late update and cause another rebuild.
        group->RecordBuilt();
    }
}

// --- LayoutGroup -------------------------------------------------------------

void LayoutGroup::Rebuild() {
    // From the outermost group around it, whose layout sizes this one.
    SceneObject* top = &Owner();
    // Climbs while the parent has an enabled group and stops at the first one without, so a group
    // beyond such a gap is not rebuilt from here.
    for (SceneObject* parent = top->Parent(); parent && GroupOf(*parent); parent = parent->Parent()) top = parent;
    LayoutRebuilder::ForceRebuildLayoutImmediate(*top);
}

void LayoutGroup::OnLateUpdate() {
    if (dirty_ || !(Transform().Size() == builtSize_) || ChildrenChanged()) Rebuild();
}

// Compared in place: a frame whose layout holds allocates nothing.
bool LayoutGroup::ChildrenChanged() const {
    std::size_t index = 0;
    for (std::size_t i = 0; i < Owner().ChildCount(); ++i) {
        const SceneObject& child = Owner().GetChild(i);
        if (!TakesPart(child)) continue;
        // Sizes are compared in child order, counting just the children that take part; positions
        // are not looked at.
        if (index == builtChildSizes_.size() || !(child.Transform().Size() == builtChildSizes_[index])) return true;
        ++index;
    }
    // Fewer children than were recorded is a change as well.
    return index != builtChildSizes_.size();
}

void LayoutGroup::RecordBuilt() {
    builtSize_ = Transform().Size();
    builtChildSizes_.clear();
    for (std::size_t i = 0; i < Owner().ChildCount(); ++i) {
        const SceneObject& child = Owner().GetChild(i);
        if (TakesPart(child)) builtChildSizes_.push_back(child.Transform().Size());
    }
    dirty_ = false;
}

// Counts the children that take part, unlike the owner's ChildCount; these are the indices that
// Child accepts.
std::size_t LayoutGroup::ChildCount() const {
    std::size_t count = 0;
    for (std::size_t i = 0; i < Owner().ChildCount(); ++i) count += TakesPart(Owner().GetChild(i)) ? 1 : 0;
    return count;
}

RectTransform& LayoutGroup::Child(std::size_t index) const {
    for (std::size_t i = 0; i < Owner().ChildCount(); ++i) {
        SceneObject& child = Owner().GetChild(i);
        // The index drops for participating children alone, since && skips the decrement for the
        // others. Each call scans from the first child.
        if (TakesPart(child) && index-- == 0) return child.Transform();
    }
    return Owner().GetChild(0).Transform();  // never: index < ChildCount()
}

void LayoutGroup::SetTotals(int axis, float min, float preferred, float flexible) {
    min_[axis] = min;
    preferred_[axis] = preferred;
    flexible_[axis] = flexible;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    const int anchor = static_cast<int>(childAlignment);
    // The anchors count row by row in threes: value 5 gives 5 % 3 * 0.5 = 1 across, the right
    // edge, and 5 / 3 * 0.5 = 0.5 down, the middle.
    return axis == 0 ? static_cast<float>(anchor % 3) * 0.5f : static_cast<float>(anchor / 3) * 0.5f;
}

float LayoutGroup::StartOffset(int axis, float requiredWithoutPadding) const {
    const float required = requiredWithoutPadding + (axis == 0 ? padding.Horizontal() : padding.Vertical());
    // Size 100, padding 10 on both sides and content 60 leave a surplus of 20; centred, the
    // content starts at 10 + 20 * 0.5 = 20. With content too big the surplus is negative, and
    // alignments other than the first push the start back before the padding.
    const float surplus = On(Transform().Size(), axis) - required;
    return (axis == 0 ? padding.left : padding.top) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float position, float size) {
    // Anchored at the group's upper left corner along this axis.
    Vec2 sizeDelta = child.SizeDelta();
    Vec2 anchorMin = child.AnchorMin(), anchorMax = child.AnchorMax();
    // Both anchors go to one point, so that the size delta set below is the size itself and does
    // not stretch with the group.
    On(anchorMin, axis) = axis == 0 ? 0.0f : 1.0f;
    On(anchorMax, axis) = axis == 0 ? 0.0f : 1.0f;
    child.SetAnchors(anchorMin, anchorMax);
    On(sizeDelta, axis) = size;
    child.SetSizeDelta(sizeDelta);
    // Last, because placing the child reads the size just set.
    SetChildAlongAxis(child, axis, position);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float position) {
    Vec2 anchorMin = child.AnchorMin(), anchorMax = child.AnchorMax();
    On(anchorMin, axis) = axis == 0 ? 0.0f : 1.0f;
    On(anchorMax, axis) = axis == 0 ? 0.0f : 1.0f;
    child.SetAnchors(anchorMin, anchorMax);
    const float size = On(child.Size(), axis);
    Vec2 anchored = child.AnchoredPosition();
    // `position` is the distance from the group's left or top edge to the child's near edge, while
    // the anchored position is that of the pivot, with y pointing up. Position 10, size 40 and
    // pivot 0.5 give 30 on x and -30 on y.
    On(anchored, axis) = axis == 0 ? position + size * child.Pivot().x : -position - size * (1 - child.Pivot().y);
    child.SetAnchoredPosition(anchored);
}

void LayoutGroup::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("padding", padding);
    fields.Field("childAlignment", childAlignment);
}

// --- HorizontalOrVerticalLayoutGroup -----------------------------------------

void HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform& child, int axis, float& min, float& preferred,
                                                 float& flexible) const {
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const SceneObject& object = child.Owner();
    if (control) {
        min = LayoutUtility::GetMinSize(object, axis);
        preferred = LayoutUtility::GetPreferredSize(object, axis);
        flexible = LayoutUtility::GetFlexibleSize(object, axis);
    } else {
        // A child whose size is not controlled asks for exactly what it has now, neither shrinking
        // nor growing.
        min = preferred = On(child.Size(), axis);
        flexible = 0;
    }
    // Forced expansion gives at least weight 1; a larger weight of the child's own stays. For an
    // uncontrolled child it widens the slot, not the child.
    if (expand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalculateAlongAxis(int axis) {
    const float combinedPadding = axis == 0 ? padding.Horizontal() : padding.Vertical();
    // True when the axis lies across the stacking direction: the width of a vertical group or the
    // height of a horizontal one.
    const bool alongOtherAxis = vertical_ != (axis == 1);
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    const std::size_t count = ChildCount();
    for (std::size_t i = 0; i < count; ++i) {
        float min = 0, preferred = 0, flexible = 0;
        ChildSizes(Child(i), axis, min, preferred, flexible);
        if (alongOtherAxis) {
            // Across, children lie side by side in the same room, so the neediest one decides.
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing;
            totalPreferred += preferred + spacing;
            totalFlexible += flexible;
        }
    }
    if (!alongOtherAxis && count > 0) {
        // The loop added a spacing after every child, and the last one has none: three children of
        // 20 with spacing 5 and padding 10 give 85 - 5 = 80.
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    SetTotals(axis, totalMin, std::max(totalMin, totalPreferred), totalFlexible);
}

// Needs the totals that CalculateAlongAxis stored for this axis.
void HorizontalOrVerticalLayoutGroup::SetAlongAxis(int axis) {
    const float size = On(Transform().Size(), axis);
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const float alignment = AlignmentOnAxis(axis);
    const bool alongOtherAxis = vertical_ != (axis == 1);
    const float combinedPadding = axis == 0 ? padding.Horizontal() : padding.Vertical();
    const std::size_t count = ChildCount();
    if (alongOtherAxis) {
        const float inner = size - combinedPadding;
        for (std::size_t i = 0; i < count; ++i) {
            RectTransform& child = Child(i);
            float min = 0, preferred = 0, flexible = 0;
            ChildSizes(child, axis, min, preferred, flexible);
            // The child fills the inner room if it is flexible and otherwise stops at its
            // preferred size. With inner 80, minimum 10 and preferred 50 it gets 50, or 80 when
            // flexible. The inner max keeps the upper bound from falling below the lower one,
            // which std::clamp requires.
            const float required = std::clamp(inner, min, std::max(min, flexible > 0 ? size : preferred));
            const float start = StartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(child, axis, start, required);
            } else {
                // The child keeps its size and is aligned within its slot: a slot of 80, a child
                // of 50 and alignment 0.5 shift it by 15.
                SetChildAlongAxis(child, axis, start + (required - On(child.Size(), axis)) * alignment);
            }
        }
        return;
    }
    float position = axis == 0 ? padding.left : padding.top;
    float flexibleMultiplier = 0;
    const float surplus = size - PreferredSize(axis);
    if (surplus > 0) {
        if (FlexibleSize(axis) == 0) {
            // Nobody takes the spare room, so the whole row is aligned in it. StartOffset adds the
            // padding again, hence the subtraction.
            position = StartOffset(axis, PreferredSize(axis) - combinedPadding);
        } else {
            // Spare room per unit of flexible weight: 60 over a total of 3 is 20, so a child of
            // weight 2 grows by 40.
            flexibleMultiplier = surplus / FlexibleSize(axis);
        }
    }
    float minMaxLerp = 0;
    // Equal totals would divide by zero; leaving the factor at 0 is right then, as there is
    // nothing between minimum and preferred to share.
    if (MinSize(axis) != PreferredSize(axis)) {
        // How far the group is from its minimum to its preferred size. With totals 100 and 200 and
        // a size of 150 it is 0.5, so a child of minimum 20 and preferred 60 gets 40. Below the
        // minimum it stays 0 and the children run past the edge.
        minMaxLerp = std::clamp((size - MinSize(axis)) / (PreferredSize(axis) - MinSize(axis)), 0.0f, 1.0f);
    }
    for (std::size_t i = 0; i < count; ++i) {
        RectTransform& child = Child(i);
        float min = 0, preferred = 0, flexible = 0;
        ChildSizes(child, axis, min, preferred, flexible);
        const float childSize = min + (preferred - min) * minMaxLerp + flexible * flexibleMultiplier;
        if (control) {
            SetChildAlongAxis(child, axis, position, childSize);
        } else {
            SetChildAlongAxis(child, axis, position + (childSize - On(child.Size(), axis)) * alignment);
        }
        // Advances by the slot, not by the child's own size, so uncontrolled children keep the
        // same spacing between slots.
        position += childSize + spacing;
    }
}

void HorizontalOrVerticalLayoutGroup::DescribeFields(Fields& fields) {
    LayoutGroup::DescribeFields(fields);
    fields.Field("spacing", spacing);
    fields.Field("childControlWidth", childControlWidth);
    fields.Field("childControlHeight", childControlHeight);
    fields.Field("childForceExpandWidth", childForceExpandWidth);
    fields.Field("childForceExpandHeight", childForceExpandHeight);
}

// --- GridLayoutGroup ---------------------------------------------------------

void GridLayoutGroup::CalculateAlongAxis(int axis) {
    const auto count = static_cast<float>(ChildCount());
    const float fixed = static_cast<float>(std::max(1, constraintCount));
    // One cell with the spacing behind it; the totals below take off the one spacing too many.
    const float cell = On(cellSize, axis) + On(spacing, axis);
    float minLines = 1, preferredLines = 1;
    if (axis == 0) {
        if (constraint == Constraint::FixedColumnCount) {
            minLines = preferredLines = fixed;
        } else if (constraint == Constraint::FixedRowCount) {
            // The small subtraction keeps rounding noise in the quotient from adding a line: 6 / 3
            // stays 2, and 7 / 3 still gives 3.
            minLines = preferredLines = std::ceil(count / fixed - 0.001f);
        } else {
            // Without a constraint it prefers a roughly square grid, 10 children asking for 4
            // columns, but can go down to one.
            preferredLines = std::ceil(std::sqrt(count));
        }
        SetTotals(0, padding.Horizontal() + cell * minLines - spacing.x,
                  padding.Horizontal() + cell * preferredLines - spacing.x, 0);
        return;
    }
    if (constraint == Constraint::FixedColumnCount) {
        minLines = std::ceil(count / fixed - 0.001f);
    } else if (constraint == Constraint::FixedRowCount) {
        minLines = fixed;
    } else {
        // The width is already final here, because a rebuild sets axis 0 before it calculates axis
        // 1.
        const float width = Transform().Size().x;
        // The last cell needs no spacing behind it, so one is added to the width: 320 with cells
        // of 100 and spacing 10 is 330 / 110 = 3 per row. The small addition keeps an exact fit
        // from rounding down to 2.
        const float perRow =
            std::max(1.0f, std::floor((width - padding.Horizontal() + spacing.x + 0.001f) / (cellSize.x + spacing.x)));
        minLines = std::ceil(count / perRow);
    }
    const float size = padding.Vertical() + cell * minLines - spacing.y;
    SetTotals(1, size, size, 0);
}

void GridLayoutGroup::SetAlongAxis(int axis) {
    // Both axes at once, once the widths are known.
    if (axis == 0) return;
    const int count = static_cast<int>(ChildCount());
    if (count == 0) return;
    const Vec2 size = Transform().Size();
    const int fixed = std::max(1, constraintCount);
    int columns = 1, rows = 1;
    const auto fitting = [&](int a) {
        const float step = On(cellSize, a) + On(spacing, a);
        // Cells that take no room fit without end; the clamps below bring the number back to the
        // child count.
        if (step <= 0) return INT_MAX;
        const float inner = On(size, a) - (a == 0 ? padding.Horizontal() : padding.Vertical());
        return std::max(1, static_cast<int>(std::floor((inner + On(spacing, a) + 0.001f) / step)));
    };
    if (constraint == Constraint::FixedColumnCount) {
        columns = fixed;
        // Rounds up: 7 children in 3 columns need 2 full rows and one more.
        if (count > columns) rows = count / columns + (count % columns > 0 ? 1 : 0);
    } else if (constraint == Constraint::FixedRowCount) {
        rows = fixed;
        if (count > rows) columns = count / rows + (count % rows > 0 ? 1 : 0);
    } else {
        columns = fitting(0);
        rows = fitting(1);
    }
    // The corner's low bit mirrors the columns and its high bit the rows; value 3 mirrors both.
    const int cornerX = static_cast<int>(startCorner) % 2;
    const int cornerY = static_cast<int>(startCorner) / 2;
    int perMainAxis, actualColumns, actualRows;
    const auto linesFor = [&](int per) { return (count + per - 1) / per; };
    if (startAxis == Axis::Horizontal) {
        // Not more than there are children: 2 children with 5 columns allowed use 2, so the
        // alignment works on the room really taken.
        perMainAxis = std::clamp(columns, 1, count);
        actualColumns = perMainAxis;
        actualRows = std::clamp(rows, 1, linesFor(perMainAxis));
    } else {
        // The same with the roles swapped: children run down a column before the next one starts.
        perMainAxis = std::clamp(rows, 1, count);
        actualRows = perMainAxis;
        actualColumns = std::clamp(columns, 1, linesFor(perMainAxis));
    }
    const Vec2 required{static_cast<float>(actualColumns) * cellSize.x + static_cast<float>(actualColumns - 1) * spacing.x,
                        static_cast<float>(actualRows) * cellSize.y + static_cast<float>(actualRows - 1) * spacing.y};
    // `required` leaves out the padding, as StartOffset expects.
    const Vec2 start{StartOffset(0, required.x), StartOffset(1, required.y)};
    for (int i = 0; i < count; ++i) {
        // With 3 per row, child 4 lands at x = 1, y = 1.
        int x = startAxis == Axis::Horizontal ? i % perMainAxis : i / perMainAxis;
        int y = startAxis == Axis::Horizontal ? i / perMainAxis : i % perMainAxis;
        // Mirrored within the columns in use: of 3, column 0 becomes 2.
        if (cornerX == 1) x = actualColumns - 1 - x;
        if (cornerY == 1) y = actualRows - 1 - y;
        RectTransform& child = Child(static_cast<std::size_t>(i));
        // The children get the cell size on both axes, whatever their own elements ask for.
        SetChildAlongAxis(child, 0, start.x + (cellSize.x + spacing.x) * static_cast<float>(x), cellSize.x);
        SetChildAlongAxis(child, 1, start.y + (cellSize.y + spacing.y) * static_cast<float>(y), cellSize.y);
    }
}

void GridLayoutGroup::DescribeFields(Fields& fields) {
    LayoutGroup::DescribeFields(fields);
    fields.Field("cellSize", cellSize);
    fields.Field("spacing", spacing);
    fields.Field("startCorner", startCorner);
    fields.Field("startAxis", startAxis);
    fields.Field("constraint", constraint);
    fields.Field("constraintCount", constraintCount);
}

// --- ContentSizeFitter -------------------------------------------------------

void ContentSizeFitter::Fit(int axis) {
    const FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    if (mode == FitMode::Unconstrained) return;
    const float wanted = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(Owner(), axis)
                                                  : LayoutUtility::GetPreferredSize(Owner(), axis);
    RectTransform& rect = Transform();
    // The whole size is read and written back so that the other axis keeps its value.
    Vec2 size = rect.Size();
    On(size, axis) = wanted;
    rect.SetSize(size);
}

void ContentSizeFitter::DescribeFields(Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("horizontalFit", horizontalFit);
    fields.Field("verticalFit", verticalFit);
}

}  // namespace engine

// Layout groups describe their padding as a plain field.
template void engine::Fields::Field<engine::RectOffset>(std::string_view, engine::RectOffset&);
