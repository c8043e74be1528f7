/*
 * Turns fed keys, text, mouse motion and pointer actions into state for one frame and events on
 * scene objects. The feeding calls just store; BeginFrame publishes what was stored, then routes
 * the pointer actions in the order they came. Routing hit-tests the scene front to back, keeps
 * held pointers in presses_ and the objects under each pointer in hovers_, and sends events to the
 * nearest object up the tree that handles them. Receivers are remembered by handle, because an
 * object can go between a press and its release.
 */
#include "engine/Input.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "engine/Engine.h"
#include "engine/Guard.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {

// Whether the component's type implements the interface. Hit testing asks
// this of every component under the pointer for each event, and a failing
// cross-cast costs far more than a look-up by type, so each answer is kept;
// a type whose type_info shows up twice is merely asked twice.
template <class Interface>
bool Implements(const Component& component) {
    // Each Interface has a map of its own. There is no lock, so this relies on the engine's
    // main-thread rule.
    static std::unordered_map<const std::type_info*, bool> answers;
    const std::type_info* type = &typeid(component);
    const auto known = answers.find(type);
    if (known != answers.end()) return known->second;
    return answers.emplace(type, dynamic_cast<const Interface*>(&component) != nullptr).first->second;
}

template <class Interface, class Test>
bool AnyComponent(const SceneObject& object, Test test) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component& component = object.GetComponentAt(i);
        if (!Implements<Interface>(component)) continue;
        auto* match = dynamic_cast<Interface*>(&component);
        // Disabled components count for nothing: a switched-off filter does not block, and a
        // switched-off handler lets the search climb on to the parent.
        if (match && component.IsActiveAndEnabled() && test(*match)) return true;
    }
    return false;
}

template <class Interface>
bool Has(const SceneObject& object) {
    return AnyComponent<Interface>(object, [](Interface&) { return true; });
}

bool IsTarget(const SceneObject& object) {
    return AnyComponent<PointerTarget>(object, [](PointerTarget& target) { return target.IsPointerTarget(); });
}

bool Blocks(const SceneObject& object) {
    return AnyComponent<PointerFilter>(object, [](PointerFilter& filter) { return !filter.PassesPointer(); });
}

bool Clips(const SceneObject& object, Vec2 position) {
    return AnyComponent<PointerClip>(object, [&](PointerClip& clip) { return !clip.AdmitsPointer(position); });
}

bool Contains(const Affine2& world, const Rect& rect, Vec2 position) {
    // A collapsed object, such as a popup scaling in from 0, covers nothing.
    if (world.a * world.d - world.b * world.c == 0) return false;
    // The rectangle is in the object's own coordinates, so the point is brought into them; that
    // keeps the test right for rotated and scaled objects.
    return rect.Contains(world.Inverse().Apply(position));
}

// Children are drawn over their parent and later siblings over earlier
// ones, so the search runs from the last child back and the object last.
// A mask that leaves the point out rules out its whole subtree, so nested
// masks intersect. Each object is placed from its parent's placement on the
// way down, which keeps a deep tree linear.
SceneObject* Hit(SceneObject& object, Vec2 position, const Affine2& world, const Rect& rect) {
    // ActiveSelf is enough, since the walk comes down from the root and stops at the first
    // inactive object.
    if (!object.ActiveSelf() || Blocks(object) || Clips(object, position)) return nullptr;
    // Counts an unsigned index down: three children give 2, 1, 0, and none skips the loop.
    for (std::size_t i = object.ChildCount(); i-- > 0;) {
        const RectTransform& child = object.GetChild(i).Transform();
        SceneObject* hit = Hit(object.GetChild(i), position, world * child.LocalMatrixIn(rect), child.LocalRectIn(rect));
        if (hit) return hit;
    }
    // Tested for this object alone, after its children, so a child that sticks out of its parent
    // can still be hit.
    return Contains(world, rect, position) && IsTarget(object) ? &object : nullptr;
}

bool HasDragHandler(const SceneObject& object) {
    return Has<BeginDragHandler>(object) || Has<DragHandler>(object) || Has<EndDragHandler>(object);
}

// The search starts with the object itself; from null it gives null.
template <class Test>
SceneObject* Nearest(SceneObject* object, Test handles) {
    for (; object; object = object->Parent()) {
        if (handles(*object)) return object;
    }
    return nullptr;
}

// Null is within nothing, so a press on empty space counts as outside for PointerWentDownOutside.
bool IsWithin(const SceneObject* object, const SceneObject& ancestor) {
    for (; object; object = object->Parent()) {
        if (object == &ancestor) return true;
    }
    return false;
}

template <class Interface>
SceneObject* NearestWith(SceneObject* object) {
    return Nearest(object, [](const SceneObject& candidate) { return Has<Interface>(candidate); });
}

// Hands the event to every enabled handler of that kind on the object.
template <class Interface, class Call>
void Send(const Handle<SceneObject>& receiver, Call call) {
    SceneObject* object = receiver.Get();
    // The count is read anew on each turn, since a handler may add or remove components.
    for (std::size_t i = 0; object && i < object->ComponentCount(); ++i) {
        Component& component = object->GetComponentAt(i);
        auto* handler = dynamic_cast<Interface*>(&component);
        // Guarded one by one, so a handler that throws does not keep the event from the next.
        if (handler && component.IsActiveAndEnabled()) Guarded("Pointer handler", [&] { call(*handler); });
    }
}

}  // namespace

Input& Input::Get() { return *Engine::Get().input_; }

bool Input::KeyDown(Key key) const { return keysDown_.test(static_cast<std::size_t>(key)); }

// Sets two separate bits, so a key pressed and released between two frames still gives KeyDown for
// one frame, while KeyHeld stays false.
void Input::PressKey(Key key) {
    pressedKeys_.set(static_cast<std::size_t>(key));
    heldFed_.set(static_cast<std::size_t>(key));
}

bool Input::KeyHeld(Key key) const { return keysHeld_.test(static_cast<std::size_t>(key)); }

void Input::ReleaseKey(Key key) { heldFed_.reset(static_cast<std::size_t>(key)); }

bool Input::MouseButtonHeld(MouseButton) const { return rightHeld_; }

void Input::SetMouseButton(MouseButton, bool held) { rightHeldFed_ = held; }

// Adds up until the next frame: (3, 0) and then (2, 1) are seen as one motion of (5, 1).
void Input::MoveMouse(Vec2 pixels) { motionFed_ = motionFed_ + pixels; }

void Input::ScrollWheel(float steps) { wheelFed_ += steps; }

void Input::SetCursorLocked(bool locked) {
    if (locked == cursorLocked_) return;
    // Stored before the call, so a listener that asks sees the new state.
    cursorLocked_ = locked;
    if (cursorListener_) Guarded("Cursor listener", [&] { cursorListener_(locked); });
}

void Input::SetCursorListener(std::function<void(bool locked)> listener) { cursorListener_ = std::move(listener); }

// Committed text replaces the composition it came from, so that is cleared; pieces fed within one
// frame are joined.
void Input::TypeText(std::string_view text) {
    typing_ += text;
    composition_.clear();
}

void Input::SetComposition(std::string_view text) { composition_ = text; }

void Input::SetTextInputListener(std::function<void(bool)> listener) { textInputListener_ = std::move(listener); }

void Input::PointerDown(Vec2 position, int pointer) { fed_.push_back({Action::Down, position, pointer}); }

void Input::PointerMove(Vec2 position, int pointer) { fed_.push_back({Action::Move, position, pointer}); }

void Input::PointerUp(Vec2 position, int pointer) { fed_.push_back({Action::Up, position, pointer}); }

// Carries no position; Route uses the last one known.
void Input::PointerGone(int pointer) { fed_.push_back({Action::Gone, {}, pointer}); }

// Both actions are routed within the same frame, the press first, so the release finds it.
void Input::Click(Vec2 position, int pointer) {
    PointerDown(position, pointer);
    PointerUp(position, pointer);
}

std::vector<int> Input::PointersDown() const {
    std::vector<int> pointers;
    for (const Press& press : presses_) pointers.push_back(press.pointer);
    return pointers;
}

bool Input::IsHeld(int pointer) const { return FindPress(pointer) != nullptr; }

// Presses are kept in the order they went down, so this is the one held longest; when it lifts,
// the next oldest takes over.
std::optional<int> Input::PrimaryPointer() const {
    if (presses_.empty()) return std::nullopt;
    return presses_.front().pointer;
}

std::optional<Vec2> Input::Position(int pointer) const {
    // A held pointer answers from its press, any other from its last hover. One that has left, or
    // was never seen, has no position.
    if (const Press* press = FindPress(pointer)) return press->event.position;
    const auto hover = std::find_if(hovers_.begin(), hovers_.end(), [&](const Hover& h) { return h.pointer == pointer; });
    if (hover == hovers_.end()) return std::nullopt;
    return hover->position;
}

bool Input::IsPointerOverTarget(int pointer) const {
    // A pointer that merely hovers has no press and gives false.
    const Press* press = FindPress(pointer);
    return press && TargetAt(press->event.position);
}

bool Input::PointerWentDownOutside(const SceneObject& object) const {
    // One press outside is enough: with two fingers down in the same frame, one inside and one
    // outside, the answer is true.
    return std::any_of(downsThisFrame_.begin(), downsThisFrame_.end(),
                       [&](const Handle<SceneObject>& hit) { return !IsWithin(hit.Get(), object); });
}

SceneObject* Input::TargetAt(Vec2 position) const {
    const std::vector<SceneObject*> roots = Engine::Get().RootObjects();
    // Later roots lie on top of earlier ones, so the search runs backwards and ends at the first
    // hit.
    for (auto root = roots.rbegin(); root != roots.rend(); ++root) {
        const RectTransform& rect = (*root)->Transform();
        if (SceneObject* hit = Hit(**root, position, rect.LocalToWorld(), rect.LocalRect())) return hit;
    }
    return nullptr;
}

// The result points into presses_ and is dead once a press is added or erased.
Input::Press* Input::FindPress(int pointer) {
    const auto press = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.pointer == pointer; });
    return press == presses_.end() ? nullptr : &*press;
}

// The cast just shares the search; the other overload changes nothing.
const Input::Press* Input::FindPress(int pointer) const { return const_cast<Input*>(this)->FindPress(pointer); }

Input::Hover* Input::FindHover(int pointer) {
    const auto hover = std::find_if(hovers_.begin(), hovers_.end(), [&](const Hover& h) { return h.pointer == pointer; });
    return hover == hovers_.end() ? nullptr : &*hover;
}

void Input::BeginFrame() {
    keysDown_ = pressedKeys_;
    pressedKeys_.reset();
    // Copied and not reset, as a key stays held until ReleaseKey; the presses above last one
    // frame.
    keysHeld_ = heldFed_;
    rightHeld_ = rightHeldFed_;
    mouseMotion_ = std::exchange(motionFed_, {});
    wheelSteps_ = std::exchange(wheelFed_, 0.0f);
    typedText_.clear();
    // Last frame's text is dropped first, so the swap leaves typing_ empty for new text.
    typedText_.swap(typing_);
    UpdateTextInput();
    downsThisFrame_.clear();
    // A handler may feed further pointer actions. They land in fed_ and wait for the next frame,
    // so the list being walked does not change.
    routing_.swap(fed_);
    for (const Fed& fed : routing_) Route(fed);
    routing_.clear();
    // After routing, so that the wheel acts at the place the mouse reached in this frame.
    if (wheelSteps_ != 0) ScrollUnderMouse();
}

void Input::ScrollUnderMouse() {
    // Pointer 0 is taken as the mouse. Until it has moved or gone down there is no place to scroll
    // at.
    const Hover* mouse = FindHover(0);
    if (!mouse) return;
    SceneObject* target = TargetAt(mouse->position);
    PointerEvent event;
    event.position = mouse->position;
    event.hovered = target;
    event.scrollDelta = {0, wheelSteps_};
    Send<ScrollHandler>(NearestWith<ScrollHandler>(target), [&](ScrollHandler& handler) { handler.OnScroll(event); });
}

void Input::UpdateTextInput() {
    const bool wanted = textClaimed_;
    // A claim lasts one frame: it must be made again before the next BeginFrame, or text input
    // goes off. The listener hears just the changes.
    textClaimed_ = false;
    if (wanted == textInputActive_) return;
    textInputActive_ = wanted;
    if (!wanted) composition_.clear();
    if (textInputListener_) Guarded("Text input listener", [&] { textInputListener_(wanted); });
}

void Input::Route(const Fed& fed) {
    switch (fed.action) {
        case Action::Down: Down(fed); break;
        case Action::Move: {
            // One hit test serves both the drag and the hover. The press moves first, so drag
            // events come before enter and exit events.
            SceneObject* target = TargetAt(fed.position);
            if (Press* press = FindPress(fed.pointer)) Move(*press, fed.position, target);
            HoverOver(fed.pointer, fed.position, target);
            break;
        }
        case Action::Up: {
            const auto press = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.pointer == fed.pointer; });
            // An up for a pointer that is not held is ignored. An index is passed because Up
            // erases the entry.
            if (press != presses_.end()) Up(static_cast<std::size_t>(press - presses_.begin()), fed.position);
            break;
        }
        case Action::Gone: {
            // A pointer cannot stay held once it has left: it lets go where it was last.
            if (Press* press = FindPress(fed.pointer)) Up(static_cast<std::size_t>(press - presses_.data()), press->event.position);
            // After the release, so that the up, click or drop is heard before the exits.
            Leave(fed.pointer);
            break;
        }
    }
}

void Input::Down(const Fed& fed) {
    // A pointer that goes down twice was released unseen in between.
    if (Press* earlier = FindPress(fed.pointer)) Up(static_cast<std::size_t>(earlier - presses_.data()), fed.position);
    SceneObject* hovered = TargetAt(fed.position);
    HoverOver(fed.pointer, fed.position, hovered);
    // Recorded even when nothing was hit, so that a press on empty space still counts as a press
    // outside.
    downsThisFrame_.emplace_back(hovered);
    Press press;
    press.pointer = fed.pointer;
    press.event.pointer = fed.pointer;
    press.event.position = fed.position;
    press.event.pressPosition = fed.position;
    press.event.hovered = hovered;
    // The receivers are fixed at the press and may be three different objects, such as a button
    // inside a list that scrolls by dragging. Later moves do not change them.
    press.downHandler = NearestWith<PointerDownHandler>(hovered);
    press.clickHandler = NearestWith<PointerClickHandler>(hovered);
    press.dragHandler = Nearest(hovered, HasDragHandler);
    // Stored before the sends, so a handler that asks finds the pointer held. The sends read the
    // local copy.
    presses_.push_back(press);
    Send<PointerDownHandler>(press.downHandler, [&](PointerDownHandler& handler) { handler.OnPointerDown(press.event); });
    Send<InitializePotentialDragHandler>(
        press.dragHandler, [&](InitializePotentialDragHandler& handler) { handler.OnInitializePotentialDrag(press.event); });
}

void Input::Move(Press& press, Vec2 position, SceneObject* target) {
    PointerEvent& event = press.event;
    // Taken before the position is overwritten, so it is the step since the last event.
    event.delta = position - event.position;
    event.position = position;
    event.hovered = target;
    // Measured from the press and not from the last step, so small moves add up: (3, 0) and then
    // (0, 4) make a distance of 5.
    const Vec2 travel = position - event.pressPosition;
    if (!press.dragging && press.dragHandler && std::hypot(travel.x, travel.y) >= kDragThreshold) {
        press.dragging = true;
        event.dragged = press.dragHandler;
        Send<BeginDragHandler>(press.dragHandler, [&](BeginDragHandler& handler) { handler.OnBeginDrag(event); });
    }
    // The move that crosses the threshold sends both OnBeginDrag and OnDrag. Once begun, a drag
    // goes on even if the pointer comes back.
    if (press.dragging) Send<DragHandler>(press.dragHandler, [&](DragHandler& handler) { handler.OnDrag(event); });
}

void Input::Up(std::size_t index, Vec2 position) {
    // Copied and erased before a handler runs, so handlers find the pointer no longer held and the
    // data outlives the entry.
    Press press = presses_[index];
    presses_.erase(presses_.begin() + static_cast<std::ptrdiff_t>(index));
    // A release elsewhere counts as a move first. A quick swipe can therefore begin, move and end
    // its drag within this one call.
    if (!(position == press.event.position)) {
        SceneObject* target = TargetAt(position);
        Move(press, position, target);
        HoverOver(press.pointer, position, target);
    }
    const PointerEvent& event = press.event;
    // Goes to the object that took the press, wherever the pointer is now.
    Send<PointerUpHandler>(press.downHandler, [&](PointerUpHandler& handler) { handler.OnPointerUp(event); });
    if (press.dragging) {
        // The drop comes before the end of the drag, so OnEndDrag can act on what the drop did.
        Send<DropHandler>(NearestWith<DropHandler>(event.hovered.Get()), [&](DropHandler& handler) { handler.OnDrop(event); });
        Send<EndDragHandler>(press.dragHandler, [&](EndDragHandler& handler) { handler.OnEndDrag(event); });
    } else if (press.clickHandler && NearestWith<PointerClickHandler>(event.hovered.Get()) == press.clickHandler.Get()) {
        // A click needs press and release to lead up to the same object: down on a button's label
        // and up on its icon still clicks the button. A drag never also clicks.
        Send<PointerClickHandler>(press.clickHandler, [&](PointerClickHandler& handler) { handler.OnPointerClick(event); });
    }
}

// The pointer is over the target and its ancestors: those it was over and
// no longer is hear it leave, deepest first, then those it is newly over
// hear it come, deepest first.
void Input::HoverOver(int pointer, Vec2 position, SceneObject* target) {
    Hover* hover = FindHover(pointer);
    if (!hover) hover = &hovers_.emplace_back(Hover{pointer, position, {}});
    hover->position = position;
    // The first entry is the deepest object and stands for the whole chain, so a pointer that
    // stays on it sends nothing.
    if (hover->entered.empty() ? !target : hover->entered.front().Get() == target) return;
    std::vector<Handle<SceneObject>> chain;
    for (SceneObject* object = target; object; object = object->Parent()) chain.emplace_back(object);
    // Stored before the sends, so `hover` is not needed once handlers run. From a button to an
    // icon in the same panel, the button exits and the icon enters; the panel is in both chains
    // and hears nothing.
    const std::vector<Handle<SceneObject>> before = std::exchange(hover->entered, chain);
    PointerEvent event;
    event.pointer = pointer;
    event.position = position;
    event.hovered = target;
    const auto contains = [](const std::vector<Handle<SceneObject>>& objects, const SceneObject* object) {
        return std::any_of(objects.begin(), objects.end(), [&](const Handle<SceneObject>& o) { return o.Get() == object; });
    };
    for (const Handle<SceneObject>& left : before) {
        // Objects destroyed since they were entered give null and are passed over.
        if (left && !contains(chain, left.Get())) Send<PointerExitHandler>(left, [&](PointerExitHandler& h) { h.OnPointerExit(event); });
    }
    for (const Handle<SceneObject>& came : chain) {
        if (came && !contains(before, came.Get())) Send<PointerEnterHandler>(came, [&](PointerEnterHandler& h) { h.OnPointerEnter(event); });
    }
}

void Input::Leave(int pointer) {
    const Hover* hover = FindHover(pointer);
    if (!hover) return;
    PointerEvent event;
    event.pointer = pointer;
    event.position = hover->position;
    // Copied because the entry is erased before the sends; a handler that asks then finds no
    // position for this pointer.
    const std::vector<Handle<SceneObject>> entered = hover->entered;
    std::erase_if(hovers_, [&](const Hover& h) { return h.pointer == pointer; });
    for (const Handle<SceneObject>& left : entered) Send<PointerExitHandler>(left, [&](PointerExitHandler& h) { h.OnPointerExit(event); });
}

}  // namespace engine
