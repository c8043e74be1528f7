#pragma once

// A screen part that can redraw itself from the current state on request.
// The event-following base of the hub's screens implements it, and so does
// the toolkit's layout element, so that a refresh of a subtree reaches every
// screen part below it without the toolkit knowing the hub's classes.
//
// Main thread only.
class Refreshable {
public:
    virtual void Refresh() = 0;

protected:
    ~Refreshable() = default;
};
