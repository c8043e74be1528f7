#pragma once

#include <cstdint>
#include <functional>

// The friend picker ("Popup_SelectPlayer") as the screens that invite a
// friend use it. It lives with the friend screens, so those who open it by
// class name fill it through this interface. The callback receives the
// chosen friend's player id.
class PlayerPicker {
public:
    using Callback = std::function<void(std::int64_t playerID)>;

    virtual void SetCallback(Callback callback) = 0;

protected:
    ~PlayerPicker() = default;
};
