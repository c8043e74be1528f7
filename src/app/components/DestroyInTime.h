#pragma once

#include "engine/Component.h"

// Destroys its object `lifetime` seconds after its creation, active or not.
class DestroyInTime : public engine::Component {
public:
    float lifetime = 1;

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
};
