#pragma once

#include <bitset>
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
};

inline constexpr Key kBackKey = Key::Escape;

// Keys and pointers. The platform layer (or a test) feeds what happened;
// the frame loop takes it in at the start of the next frame: keys count as
// down for that frame, and pointer events go to the objects under the
// pointer, in the order they were fed. Main thread only.
class Input {
public:
    static Input& Get();

    // Went down in this frame.
    bool KeyDown(Key key) const;

    void PressKey(Key key);
    void PointerDown(Vec2 position, int pointer = 0);
    void PointerMove(Vec2 position, int pointer = 0);
    void PointerUp(Vec2 position, int pointer = 0);
    // Down and up at one place.
    void Click(Vec2 position, int pointer = 0);

    // The pointers held down, in the order they went down.
    std::vector<int> PointersDown() const;
    // Whether a pointer that is down has a pointer target under it.
    bool IsPointerOverTarget(int pointer) const;
    // The topmost pointer target at a point of the screen, or null.
    SceneObject* TargetAt(Vec2 position) const;

    // How far a pointer moves before the press becomes a drag, in pixels.
    static constexpr float kDragThreshold = 10;

private:
    friend class Engine;

    enum class Action { Down, Move, Up };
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

    // Takes in what was fed since the last frame.
    void BeginFrame();
    void Route(const Fed& fed);
    void Down(const Fed& fed);
    void Move(Press& press, Vec2 position);
    void Up(std::size_t press, Vec2 position);
    Press* FindPress(int pointer);

    std::bitset<8> pressedKeys_;
    std::bitset<8> keysDown_;
    std::vector<Fed> fed_;
    std::vector<Fed> routing_;
    std::vector<Press> presses_;
};

}  // namespace engine
