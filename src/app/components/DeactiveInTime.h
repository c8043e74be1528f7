#pragma once

#include "engine/Component.h"

// Deactivates its object `lifetime` seconds after each activation; an
// object deactivated meanwhile starts a fresh `lifetime` when it comes back.
class DeactiveInTime : public engine::Component {
public:
    float lifetime = 1;

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnEnable() override;
};
