#pragma once

#include <bitset>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Pointer.h"

namespace engine {

enum class Key {
    Escape,  // the back key of a phone
    Return,
    Space,
    Backspace,
    Tab,
    // The keys of the development fly camera, from a desktop keyboard.
    W, A, S, D, Q, E, R, F,
    Left, Right, Up, Down,
    PageUp, PageDown,
    Shift,
};

enum class MouseButton { Right };

inline constexpr Key kBackKey = Key::Escape;

// Keys, text and pointers. The platform layer (or a test) feeds what
// happened; the frame loop takes it in at the start of the next frame: keys
// and typed text count for that frame, and pointer events go to the objects
// under the pointer, in the order they were fed. Main thread only.
class Input {
public:
    static Input& Get();

    // Went down in this frame.
    bool KeyDown(Key key) const;
    void PressKey(Key key);
    // Held down from the frame after its press until the frame after its
    // release.
    bool KeyHeld(Key key) const;
    void ReleaseKey(Key key);

    // The desktop mouse beyond its left button (which is pointer 0): a held
    // button, the motion in pixels and the wheel's steps since the last frame.
    // The steps also go, as one scroll event, to the nearest scroll handler
    // under the mouse.
    bool MouseButtonHeld(MouseButton button) const;
    void SetMouseButton(MouseButton button, bool held);
    void MoveMouse(Vec2 pixels);
    void ScrollWheel(float steps);
    Vec2 MouseMotion() const { return mouseMotion_; }
    float WheelSteps() const { return wheelSteps_; }
    // Hides the cursor and holds it in place (motion still counts), or
    // frees it; the listener does it on the platform.
    void SetCursorLocked(bool locked);
    bool CursorLocked() const { return cursorLocked_; }
    void SetCursorListener(std::function<void(bool locked)> listener);

    // Text the keyboard committed (UTF-8), for the field with focus.
    void TypeText(std::string_view text);
    // The text being composed by an input method, not committed yet; it
    // replaces the earlier composition and ends with the next typed text.
    void SetComposition(std::string_view text);
    // What was typed since the last frame.
    const std::string& TypedText() const { return typedText_; }
    const std::string& Composition() const { return composition_; }

    // A text field with focus claims the keyboard in each frame it wants it;
    // from the next frame on the keyboard is on while a claim was made in
    // the frame before, and the listener hears each change.
    void ClaimTextInput() { textClaimed_ = true; }
    bool IsTextInputActive() const { return textInputActive_; }
    void SetTextInputListener(std::function<void(bool active)> listener);

    void PointerDown(Vec2 position, int pointer = 0);
    // A held pointer moves, or a mouse hovers.
    void PointerMove(Vec2 position, int pointer = 0);
    void PointerUp(Vec2 position, int pointer = 0);
    // The pointer left the screen: a finger lifted, the mouse out of the
    // window. What it was over hears it leave.
    void PointerGone(int pointer = 0);
    // Down and up at one place.
    void Click(Vec2 position, int pointer = 0);

    // The pointers held down, in the order they went down.
    std::vector<int> PointersDown() const;
    bool IsHeld(int pointer) const;
    // The first pointer held down of those that are, if any.
    std::optional<int> PrimaryPointer() const;
    // Where a held or hovering pointer is.
    std::optional<Vec2> Position(int pointer) const;
    // Whether a pointer that is down has a pointer target under it.
    bool IsPointerOverTarget(int pointer) const;
    // Whether a pointer went down in this frame away from the object and
    // all below it: a tap elsewhere, which ends editing.
    bool PointerWentDownOutside(const SceneObject& object) const;
    // The topmost pointer target at a point of the screen, or null.
    SceneObject* TargetAt(Vec2 position) const;

    // How far a pointer moves before the press becomes a drag, in pixels.
    static constexpr float kDragThreshold = 10;

private:
    friend class Engine;

    enum class Action { Down, Move, Up, Gone };
    struct Fed {
        Action action;
        Vec2 position;
        int pointer;
    };
    struct Press {
        int pointer;
        PointerEvent event;
        Handle<SceneObject> downHandler;
        Handle<SceneObject> clickHandler;
        Handle<SceneObject> dragHandler;
        bool dragging = false;
    };
    // What a pointer is over: the target and the ancestors it entered.
    struct Hover {
        int pointer;
        Vec2 position;
        std::vector<Handle<SceneObject>> entered;
    };

    // Takes in what was fed since the last frame.
    void BeginFrame();
    void UpdateTextInput();
    void Route(const Fed& fed);
    void Down(const Fed& fed);
    void Move(Press& press, Vec2 position, SceneObject* target);
    void Up(std::size_t press, Vec2 position);
    void HoverOver(int pointer, Vec2 position, SceneObject* target);
    void Leave(int pointer);
    void ScrollUnderMouse();
    Press* FindPress(int pointer);
    const Press* FindPress(int pointer) const;
    Hover* FindHover(int pointer);

    static constexpr std::size_t kKeyCount = 32;
    std::bitset<kKeyCount> pressedKeys_;
    std::bitset<kKeyCount> keysDown_;
    std::bitset<kKeyCount> heldFed_;
    std::bitset<kKeyCount> keysHeld_;
    bool rightHeldFed_ = false;
    bool rightHeld_ = false;
    Vec2 motionFed_;
    Vec2 mouseMotion_;
    float wheelFed_ = 0;
    float wheelSteps_ = 0;
    bool cursorLocked_ = false;
    std::function<void(bool)> cursorListener_;
    std::string typing_;
    std::string typedText_;
    std::string composition_;
    bool textClaimed_ = false;
    bool textInputActive_ = false;
    std::function<void(bool)> textInputListener_;
    std::vector<Fed> fed_;
    std::vector<Fed> routing_;
    std::vector<Press> presses_;
    std::vector<Hover> hovers_;
    std::vector<Handle<SceneObject>> downsThisFrame_;
};

}  // namespace engine
