#pragma once

#include <string>

#include "engine/Component.h"

// Loads the scene `SceneName` on its first frame.
class NextScene : public engine::Component {
public:
    std::string SceneName = "mainmenu";

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnStart() override;
};
