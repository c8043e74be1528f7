#pragma once

#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/widgets/InputField.h"
#include "net/schema/WireMessages.h"
#include "ui/UIPopup.h"

class UITabBar;
class UITableView;

// The browser of open friendship rooms. While it is open it asks the edge
// server for the rooms every 3 seconds (the first time on its first frame)
// and lists the last answer by tab (friendship co-op, friendship PvP, all)
// or, with a keyword typed, every room whose name contains it, case folded.
// A row's click joins that room; the scene's JoinRoom.Result handling asks
// for a password when the server wants one, and closes this popup when the
// room is joined. Its create button picks a friendship mode with the mode
// picker, then opens the room form. Main thread only.
class Popup_Rooms : public UIPopup {
public:
    static constexpr float kPollSeconds = 3;

    engine::Handle<UITabBar> tab;
    std::vector<int> tabModes = {8, 7, -1};
    engine::Handle<UITableView> table;
    engine::Handle<engine::InputField> inputKeyword;

    // Redraws the list from the last answer.
    void Refresh() override;
    void OnCreateRoom();
    void HandleEvent(GameEvent& e) override;

    // The rooms shown, in the order received.
    const std::vector<const TRoomStub*>& listed() const { return listed_; }
    // Joins the listed room of that row.
    void OnRow(int row);

    // Whether `keyword` (trimmed; case folded like the name) is in `name`.
    static bool NameMatches(std::string_view name, std::string_view keyword);

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void FillRow(int row, engine::SceneObject& cell) const;

    float _updateTimer = 0;
    std::vector<TRoomStub> _rooms;
    std::vector<const TRoomStub*> listed_;
};
