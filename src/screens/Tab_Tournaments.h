#pragma once

#include "app/EventBehaviour.h"

// A page of tournament buttons: each asks the world server to join a room
// of its mode; the answer is handled like every room join, by the scene.
// Which modes a page offers is up to its layout. Main thread only.
class Tab_Tournaments : public EventBehaviour {
public:
    void OnPlayMode(int mode);
};
