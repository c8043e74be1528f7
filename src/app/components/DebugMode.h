#pragma once

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class InputField;
class SceneObject;
}  // namespace engine

// The developer command panel of a match: its buttons send slash commands
// to the edge server as Say messages, only in development runs and only
// while the joined room is playing. Hidden in release runs.
class DebugMode : public engine::Component {
public:
    engine::Handle<engine::SceneObject> canvas;
    // The argument of the commands that take one.
    engine::Handle<engine::InputField> inputField;

    // -1 shows or hides the panel's contents; 0 to 19 send their command;
    // any other value does nothing.
    void ClickButton(int btnType);

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
};
