#pragma once

#include <cstdint>
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "net/schema/WireMessages.h"
#include "popups/PlayerPicker.h"
#include "ui/UIPopup.h"
#include "ui/UITableView.h"

// The friend picker: the player's friends as the world server lists them
// when it opens (its content hidden until the reply), and a Select button
// per row that hands the friend's id to the opener's callback and closes.
// Main thread only.
class Popup_SelectPlayer : public UIPopup, public PlayerPicker {
public:
    engine::Handle<UITableView> table;
    // Set by the opener right after showing the picker; may stay empty.
    PlayerPicker::Callback callback;

    void SetCallback(PlayerPicker::Callback chosen) override { callback = std::move(chosen); }
    const std::vector<TPlayer>& friends() const { return friends_; }

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnStart() override;

private:
    void Show(std::vector<TPlayer> friends);
    void FillRow(int index, engine::SceneObject& row);
    void Choose(std::int64_t playerID);

    std::vector<TPlayer> friends_;
};
