/*
 * Feeds keys, pointer events and text into the engine's input and checks who hears of them and in
 * which order. The handler components write into the fixture's shared journal, so one list shows
 * the order of events across several objects. Tests queue input calls, run a frame and then
 * compare the journal or the state that can be asked for; TargetAt is also used without a frame.
 * Components differ in the handler interfaces they implement, and that difference decides whether
 * an event stops at an object or goes on to its parent.
 */
#include "engine/Input.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"

namespace engine {
namespace {

// A drawn rectangle that notes every pointer event it receives.
class Widget : public Component,
               public PointerTarget,
               public PointerDownHandler,
               public PointerUpHandler,
               public PointerClickHandler,
               public BeginDragHandler,
               public DragHandler,
               public EndDragHandler,
               public DropHandler {
public:
    // The journal is held by reference and belongs to the fixture, where it is declared before the
    // engine and so outlives the components.
    explicit Widget(std::vector<std::string>& journal) : journal_(journal) {}
    void OnPointerDown(const PointerEvent&) override { Note("down"); }
    void OnPointerUp(const PointerEvent&) override { Note("up"); }
    void OnPointerClick(const PointerEvent&) override { Note("click"); }
    void OnBeginDrag(const PointerEvent&) override { Note("begin drag"); }
    // Writes the horizontal movement since the pointer's last position, cut to a whole number, so
    // that the tests can check each step of a drag.
    void OnDrag(const PointerEvent& event) override { Note("drag " + std::to_string(static_cast<int>(event.delta.x))); }
    void OnEndDrag(const PointerEvent&) override { Note("end drag"); }
    // Runs on the object that receives the drop; event.dragged is the object being dropped and
    // must be set.
    void OnDrop(const PointerEvent& event) override { Note("drop from " + event.dragged->Name()); }

private:
    void Note(const std::string& what) { journal_.push_back(Owner().Name() + " " + what); }
    std::vector<std::string>& journal_;
};

// A push button: down, up and click, no dragging.
class Clicker : public Component, public PointerTarget, public PointerDownHandler, public PointerUpHandler,
                public PointerClickHandler {
public:
    // Having no drag handler matters: a press that moves away stays a plain press here, and a
    // search for something to drag passes on to the parents.
    explicit Clicker(std::vector<std::string>& journal) : journal_(journal) {}
    void OnPointerDown(const PointerEvent&) override { journal_.push_back(Owner().Name() + " down"); }
    void OnPointerUp(const PointerEvent&) override { journal_.push_back(Owner().Name() + " up"); }
    void OnPointerClick(const PointerEvent&) override { journal_.push_back(Owner().Name() + " click"); }

private:
    std::vector<std::string>& journal_;
};

// Draws, but handles nothing: its events go to its parent.
class Picture : public Component, public PointerTarget {};

// Notes the pointer coming and going, and presses that may become drags.
class Hoverable : public Component,
                  public PointerTarget,
                  public PointerEnterHandler,
                  public PointerExitHandler,
                  public InitializePotentialDragHandler,
                  public DragHandler {
public:
    // Handles drags but not presses, so it can be the object dragged while a child takes the down
    // event.
    explicit Hoverable(std::vector<std::string>& journal) : journal_(journal) {}
    void OnPointerEnter(const PointerEvent&) override { journal_.push_back(Owner().Name() + " enter"); }
    void OnPointerExit(const PointerEvent&) override { journal_.push_back(Owner().Name() + " exit"); }
    void OnInitializePotentialDrag(const PointerEvent&) override { journal_.push_back(Owner().Name() + " potential drag"); }
    void OnDrag(const PointerEvent&) override { journal_.push_back(Owner().Name() + " drag"); }

private:
    std::vector<std::string>& journal_;
};

// Lets the pointer through only to the left of `edge`.
class LeftOf : public Component, public PointerClip {
public:
    // The edge is compared with the same coordinates that are passed to TargetAt and the pointer
    // calls.
    explicit LeftOf(float edge) : edge_(edge) {}
    bool AdmitsPointer(Vec2 point) const override { return point.x < edge_; }

private:
    float edge_;
};

// Switches pointer handling for its object: with passes set to false the object no longer catches
// the pointer, although it stays active.
class Group : public Component, public PointerFilter {
public:
    bool PassesPointer() const override { return passes; }
    bool passes = true;
};

class InputTest : public testing::EngineTest {
protected:
    // A 100 x 100 square with its lower-left corner at `corner`.
    SceneObject& Square(const std::string& name, Vec2 corner, SceneObject* parent = nullptr) {
        SceneObject& object = SceneObject::Create(name, parent);
        RectTransform& rect = object.Transform();
        // With both anchors on one point the size delta is the size itself, and with the pivot at
        // (0, 0) the position is the lower-left corner. SetPosition takes world coordinates, so a
        // child's corner is not relative to its parent.
        rect.SetAnchors({0, 0}, {0, 0});
        rect.SetPivot({0, 0});
        rect.SetSizeDelta({100, 100});
        rect.SetPosition({corner.x, corner.y, 0});
        return object;
    }
    Input& input_ = Input::Get();
};

TEST_F(InputTest, KeysCountAsDownForTheNextFrameOnly) {
    // The platform's back key is reported as Escape. The press becomes visible with the next frame
    // and is gone after the one that follows.
    input_.PressKey(kBackKey);
    EXPECT_FALSE(input_.KeyDown(Key::Escape));
    Frame();
    EXPECT_TRUE(input_.KeyDown(Key::Escape));
    EXPECT_FALSE(input_.KeyDown(Key::Return));
    Frame();
    EXPECT_FALSE(input_.KeyDown(Key::Escape));
}

TEST_F(InputTest, AClickGoesToTheTopmostTargetAndThroughToTheNearestHandler) {
    SceneObject& below = Square("Below", {0, 0});
    below.AddComponent<Widget>(journal_);
    SceneObject& button = Square("Button", {0, 0});
    button.AddComponent<Widget>(journal_);
    // The icon is drawn above its parent and is the target, but it has no handlers, so the events
    // climb to "Button". "Below" lies under the same point and hears nothing.
    Square("Icon", {0, 0}, &button).AddComponent<Picture>();

    input_.Click({50, 50});
    input_.Click({500, 500});  // nothing there
    Frame();
    EXPECT_EQ(journal_, (std::vector<std::string>{"Button down", "Button up", "Button click"}));
    EXPECT_EQ(input_.TargetAt({50, 50})->Name(), "Icon");
}

TEST_F(InputTest, ReleasingElsewhereIsNoClickAndInactiveOrFilteredObjectsCatchNothing) {
    SceneObject& button = Square("Button", {0, 0});
    // A Clicker is used because the long move before the release would turn a press on a Widget
    // into a drag.
    button.AddComponent<Clicker>(journal_);
    SceneObject& cover = Square("Cover", {0, 0});
    cover.AddComponent<Widget>(journal_);
    Group& group = cover.AddComponent<Group>();
    // Both covers are created after the button and would lie on top of it. One is ruled out by its
    // filter, the other by being inactive, so the press reaches "Button".
    group.passes = false;
    SceneObject& hiddenCover = Square("Hidden", {0, 0});
    hiddenCover.AddComponent<Widget>(journal_);
    hiddenCover.SetActive(false);

    input_.PointerDown({50, 50});
    // The release is over nothing, yet "up" still goes to the object that was pressed; only the
    // click is withheld.
    input_.PointerUp({300, 300});
    Frame();
    EXPECT_EQ(journal_, (std::vector<std::string>{"Button down", "Button up"}));
}

TEST_F(InputTest, ADragBeginsPastTheThresholdAndDropsOnTheObjectUnderThePointer) {
    SceneObject& card = Square("Card", {0, 0});
    card.AddComponent<Widget>(journal_);
    Group& cardGroup = card.AddComponent<Group>();
    SceneObject& slot = Square("Slot", {200, 0});
    slot.AddComponent<Widget>(journal_);

    input_.PointerDown({50, 50});
    input_.PointerMove({55, 50});  // within the threshold: no drag yet
    Frame();
    EXPECT_TRUE(input_.IsPointerOverTarget(0));
    EXPECT_EQ(input_.PointersDown(), (std::vector<int>{0}));
    cardGroup.passes = false;  // the dragged card lets the pointer through to what lies below
    // Now 100 away from the press, so the drag begins. The first delta is 150 - 55 = 95, counted
    // from the last position and not from where the press began.
    input_.PointerMove({150, 50});
    // Releasing at a new place first sends the remaining movement, 250 - 150 = 100. Then come "up"
    // on the card, the drop on the slot and the end of the drag, with no click. The card keeps
    // getting its events although its filter now refuses the pointer.
    input_.PointerUp({250, 50});
    Frame();
    EXPECT_EQ(journal_, (std::vector<std::string>{"Card down", "Card begin drag", "Card drag 95", "Card drag 100",
                                                  "Card up", "Slot drop from Card", "Card end drag"}));
    EXPECT_TRUE(input_.PointersDown().empty());
}

TEST_F(InputTest, PointersAreTrackedApart) {
    Square("Left", {0, 0}).AddComponent<Widget>(journal_);
    Square("Right", {200, 0}).AddComponent<Widget>(journal_);
    // The presses overlap and end in reverse order, so a single shared "pressed object" would mix
    // up the two clicks.
    input_.PointerDown({50, 50}, 1);
    input_.PointerDown({250, 50}, 2);
    input_.PointerUp({250, 50}, 2);
    input_.PointerUp({50, 50}, 1);
    Frame();
    EXPECT_EQ(journal_, (std::vector<std::string>{"Left down", "Right down", "Right up", "Right click", "Left up",
                                                  "Left click"}));
}

TEST_F(InputTest, ThePointerEntersAndLeavesTheTargetAndItsAncestorsOnce) {
    SceneObject& panel = Square("Panel", {0, 0});
    // Widened to 400 so that the panel lies under both A and B and in the gap between them.
    panel.Transform().SetSizeDelta({400, 100});
    panel.AddComponent<Hoverable>(journal_);
    Square("A", {0, 0}, &panel).AddComponent<Hoverable>(journal_);
    Square("B", {200, 0}, &panel).AddComponent<Hoverable>(journal_);

    input_.PointerMove({50, 50});   // a hovering mouse
    input_.PointerMove({60, 50});   // still over A: nothing new
    input_.PointerMove({250, 50});  // A to B, never leaving the panel
    input_.PointerMove({500, 50});  // off everything
    input_.PointerMove({250, 50});
    input_.PointerGone();
    Frame();
    // Events run from the target up to its ancestors. Going from A to B leaves out the panel,
    // because it is an ancestor of both. When the pointer is gone, the same exits are sent as when
    // it moves off everything.
    EXPECT_EQ(journal_, (std::vector<std::string>{"A enter", "Panel enter", "A exit", "B enter", "B exit", "Panel exit",
                                                  "B enter", "Panel enter", "B exit", "Panel exit"}));
    EXPECT_FALSE(input_.Position(0));
}

TEST_F(InputTest, APressOffersThePotentialDragToTheObjectThatWouldBeDragged) {
    SceneObject& list = Square("List", {0, 0});
    list.AddComponent<Hoverable>(journal_);
    Square("Row", {0, 0}, &list).AddComponent<Clicker>(journal_);

    input_.PointerDown({50, 50});
    Frame();
    // The press alone brings the enter, before the down. "Row" takes the down but cannot be
    // dragged, so the potential drag goes to "List", its nearest ancestor with a drag handler.
    EXPECT_EQ(journal_, (std::vector<std::string>{"List enter", "Row down", "List potential drag"}));
}

TEST_F(InputTest, AClipRulesOutItsSubtreeAndClipsInsideClipsIntersect) {
    SceneObject& outer = Square("Outer", {0, 0});
    outer.Transform().SetSizeDelta({400, 100});
    outer.AddComponent<LeftOf>(300.0f);
    SceneObject& inner = Square("Inner", {0, 0}, &outer);
    inner.Transform().SetSizeDelta({400, 100});
    inner.AddComponent<LeftOf>(200.0f);
    SceneObject& item = Square("Item", {0, 0}, &inner);
    item.Transform().SetSizeDelta({400, 100});
    item.AddComponent<Picture>();
    SceneObject& behind = Square("Behind", {0, 0});
    behind.Transform().SetSizeDelta({400, 100});
    behind.AddComponent<Picture>();
    // Created last, this object would lie on top and win at all three points. Moved to the back,
    // it is found only where the clips rule out "Item".
    behind.SetAsFirstSibling();

    EXPECT_EQ(input_.TargetAt({150, 50}), &item);
    EXPECT_EQ(input_.TargetAt({250, 50}), &behind);  // inside the outer clip, outside the inner one
    // Here both clips refuse, since 350 is beyond 300 and 200. "Outer" and "Inner" are no pointer
    // targets themselves, so the search falls through to "Behind".
    EXPECT_EQ(input_.TargetAt({350, 50}), &behind);
}

TEST_F(InputTest, ThePrimaryPointerIsTheFirstHeldAndFingersKeepTheirOwnPlaces) {
    // There are no objects in this scene: held pointers and their positions are tracked even when
    // nothing lies under them.
    input_.PointerDown({10, 10}, 1);
    input_.PointerDown({20, 20}, 2);
    Frame();
    EXPECT_EQ(input_.PrimaryPointer(), 1);
    EXPECT_TRUE(input_.IsHeld(2));
    input_.PointerMove({30, 30}, 2);
    // When the first pointer is released, the role of primary passes to the one still held. Its
    // move to (30, 30) is kept under its own id.
    input_.PointerUp({10, 10}, 1);
    Frame();
    EXPECT_EQ(input_.PrimaryPointer(), 2);
    EXPECT_FALSE(input_.IsHeld(1));
    EXPECT_EQ(input_.Position(2), (Vec2{30, 30}));
    input_.PointerGone(2);  // a finger that vanishes while held lets go
    Frame();
    EXPECT_FALSE(input_.PrimaryPointer());
}

TEST_F(InputTest, ADownAwayFromAnObjectIsSeenForThatFrame) {
    SceneObject& field = Square("Field", {0, 0});
    field.AddComponent<Picture>();
    input_.PointerDown({50, 50});
    Frame();
    // The press hit the field itself, so it does not count as outside.
    EXPECT_FALSE(input_.PointerWentDownOutside(field));
    input_.PointerUp({50, 50});
    input_.PointerDown({500, 500});  // on nothing at all
    Frame();
    EXPECT_TRUE(input_.PointerWentDownOutside(field));
    // The pointer is still held here, but it went down a frame earlier; what counts is the going
    // down, not the being down.
    Frame();
    EXPECT_FALSE(input_.PointerWentDownOutside(field));
}

TEST_F(InputTest, TypedTextLastsOneFrameAndTheKeyboardFollowsTheClaims) {
    std::vector<bool> switched;
    input_.SetTextInputListener([&](bool on) { switched.push_back(on); });
    // A claim holds for the next frame alone and has to be made again before each frame that needs
    // the keyboard.
    input_.ClaimTextInput();
    input_.SetComposition("\xE3\x85\x8E");  // "ㅎ" being composed
    Frame();
    EXPECT_TRUE(input_.IsTextInputActive());
    EXPECT_EQ(input_.Composition(), "\xE3\x85\x8E");
    // Committing text ends the composition, and pieces typed before the same frame are joined in
    // order.
    input_.TypeText("\xED\x95\x9C");  // committed as "한"
    input_.TypeText("!");
    input_.ClaimTextInput();
    Frame();
    EXPECT_EQ(input_.TypedText(), "\xED\x95\x9C!");
    EXPECT_EQ(input_.Composition(), "");
    Frame();  // no claim in the frame before
    EXPECT_EQ(input_.TypedText(), "");
    EXPECT_FALSE(input_.IsTextInputActive());
    // The listener hears of changes only: on with the first frame, nothing for the renewed claim,
    // off with the third frame, which had no claim.
    EXPECT_EQ(switched, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace engine
