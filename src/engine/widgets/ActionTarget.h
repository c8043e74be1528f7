#pragma once

#include <string_view>

namespace engine {

// A component whose operations a template can name, so that a button set
// up in a template calls them when pressed ("OnOK" on the popup).
class ActionTarget {
public:
    // Runs the named operation; false when the component has none of that name.
    virtual bool InvokeAction(std::string_view action) = 0;

protected:
    ~ActionTarget() = default;
};

}  // namespace engine
