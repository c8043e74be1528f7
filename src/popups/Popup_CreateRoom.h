#pragma once

#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/widgets/InputField.h"
#include "ui/UIPopup.h"

// The form that creates a friendship room on the edge server: a name
// (pre-filled with one of the localised "Room" names; empty when that list
// is), an optional password sent as typed, and a minimum level kept within 1
// and the player's own level. It stays open after sending: the scene's
// JoinRoom.Result handling closes it when the room is made, and leaves it
// under the server's message otherwise. Main thread only.
class Popup_CreateRoom : public UIPopup {
public:
    engine::Handle<engine::InputField> inputName;
    engine::Handle<engine::InputField> inputSecret;
    engine::Handle<engine::InputField> inputMinLevel;

    // The mode of the room to create.
    void Initialize(int mode);
    int selectedMode() const { return _selectedMode; }

    // Sends CreateRoom for a non-empty name without banned words.
    void OnOK() override;
    // Adds `amount` to the minimum level (a text that is no number counts 0),
    // clamped to 1 .. the player's level.
    void OnAddLevel(int amount);
    void OnMinLevelChanged() { OnAddLevel(0); }

    // A random entry of the list; empty for an empty list.
    static std::string PickRoomName(const std::vector<std::string>& names);

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;

private:
    int _selectedMode = -1;
};
