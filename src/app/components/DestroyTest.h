#pragma once

#include "engine/Component.h"

// A development aid: its object survives scene loads from its first frame on.
class DestroyTest : public engine::Component {
protected:
    void OnStart() override;
};
