#pragma once

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "ui/UIPopup.h"

// The choice of the edge server (channel) among those the last world sign-in
// announced: a choice is stored as "SELECTED_SERVER_HOST" and the login scene
// is loaded again, even when it is the one loaded, so the player signs in
// anew on that channel. An empty list shows an empty popup. Main thread only.
class Popup_SelectChannel : public UIPopup {
public:
    static constexpr const char* kSelectedServerKey = "SELECTED_SERVER_HOST";

    // A channel: a button with a child "Name"; hidden, cloned per server.
    engine::Handle<engine::SceneObject> cellTemplate;

    // What a channel's click does.
    static void Choose(int serverID);

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnStart() override;
};
