#pragma once

// What a push notification asks the client to show.
struct PushActionID {
    static constexpr int NONE = 0;
    static constexpr int SHOW_FRIENDS = 1;
    static constexpr int SHOW_FOLLOWERS = 2;
};
