#pragma once

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Component.h"
#include "engine/Math.h"
// TextAnchor, which also says where a group puts children that do not fill it.
#include "engine/widgets/Label.h"

namespace engine {

class Fields;
class SceneObject;

// Space kept free inside a group's edges.
struct RectOffset {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;

    float Horizontal() const { return left + right; }
    float Vertical() const { return top + bottom; }
};
void to_json(nlohmann::json& json, const RectOffset& offset);
void from_json(const nlohmann::json& json, RectOffset& offset);

// What a child asks of the group it is in, per axis: a value below 0 is
// unset and leaves the size to the child's own group, if it has one (else 0).
// With `ignoreLayout` the groups leave the child where it is.
class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1;
    float minHeight = -1;
    float preferredWidth = -1;
    float preferredHeight = -1;
    float flexibleWidth = -1;
    float flexibleHeight = -1;

    void DescribeFields(Fields& fields) override;
};

// The base of the groups that place their active children (those not
// ignoring layout) inside their rectangle, less the padding. A group lays
// its children out at the end of a frame in which its set of children or its
// size changed, or at once with Rebuild; child groups are laid out inside
// it, and again when a child's size changed from outside. Sizes and
// positions are set on the children's rect transforms, their anchors at the
// group's upper left corner. Main thread only.
class LayoutGroup : public Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // What the group needs along an axis (0 x, 1 y) for its children as
    // they are now: the least, the size it would like, and its share of
    // any room to spare.
    float MinSize(int axis) const { return min_[axis]; }
    float PreferredSize(int axis) const { return preferred_[axis]; }
    float FlexibleSize(int axis) const { return flexible_[axis]; }

    // Lays out this group, the groups inside it and the content size
    // fitters on the way, now.
    void Rebuild();
    // Asks for a layout at the end of this frame.
    void MarkDirty() { dirty_ = true; }

    void DescribeFields(Fields& fields) override;

protected:
    friend class LayoutRebuilder;

    void OnEnable() override { dirty_ = true; }
    void OnLateUpdate() override;

    virtual void CalculateAlongAxis(int axis) = 0;
    virtual void SetAlongAxis(int axis) = 0;

    std::size_t ChildCount() const;
    // The `index`th child that takes part in the layout.
    RectTransform& Child(std::size_t index) const;
    void SetTotals(int axis, float min, float preferred, float flexible);
    float StartOffset(int axis, float requiredWithoutPadding) const;
    float AlignmentOnAxis(int axis) const;
    // Anchors the child at the upper left corner and puts it `position`
    // from there along the axis (and `size` big, when given).
    static void SetChildAlongAxis(RectTransform& child, int axis, float position, float size);
    static void SetChildAlongAxis(RectTransform& child, int axis, float position);

private:
    bool ChildrenChanged() const;
    void RecordBuilt();

    float min_[2] = {0, 0};
    float preferred_[2] = {0, 0};
    float flexible_[2] = {0, 0};
    bool dirty_ = true;
    // The group's size and its children's sizes when last laid out: a
    // child resized from outside (a tween on a row's cell) moves the rest.
    Vec2 builtSize_;
    std::vector<Vec2> builtChildSizes_;
};

// A row (horizontal) or a column (vertical) of children, `spacing` apart.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    // Sets the children's sizes from what they ask (min, preferred, flexible).
    bool childControlWidth = true;
    bool childControlHeight = true;
    // Children share the room to spare, as though each were flexible.
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    void DescribeFields(Fields& fields) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
    void CalculateAlongAxis(int axis) override;
    void SetAlongAxis(int axis) override;

private:
    void ChildSizes(RectTransform& child, int axis, float& min, float& preferred, float& flexible) const;

    bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

// Cells of one size in rows and columns, filled from `startCorner` along
// `startAxis`; the constraint fixes the number of columns or rows, else as
// many fit as the group's size allows.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vec2 cellSize{100, 100};
    Vec2 spacing;
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void DescribeFields(Fields& fields) override;

protected:
    void CalculateAlongAxis(int axis) override;
    void SetAlongAxis(int axis) override;
};

// Sizes its own rectangle to what the group (or layout element) on its
// object asks for, per axis, whenever that group is laid out.
class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void Fit(int axis);
    void DescribeFields(Fields& fields) override;
};

// What an object asks of the group it is in, along an axis: a layout
// element's value where set, else the object's own group's, else 0 (the
// preferred size is never below the minimum).
class LayoutUtility {
public:
    static float GetMinSize(const SceneObject& object, int axis);
    static float GetPreferredSize(const SceneObject& object, int axis);
    static float GetFlexibleSize(const SceneObject& object, int axis);
};

// Lays out every group in and under an object at once, as a screen needs
// before reading the sizes back.
class LayoutRebuilder {
public:
    static void ForceRebuildLayoutImmediate(SceneObject& root);

private:
    static void Calculate(SceneObject& object, int axis);
    static void Set(SceneObject& object, int axis);
};

}  // namespace engine
