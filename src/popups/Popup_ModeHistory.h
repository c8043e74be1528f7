#pragma once

#include <vector>

#include "engine/Object.h"
#include "net/schema/WireMessages.h"
#include "ui/UIPopup.h"
#include "ui/UITableView.h"

// The player's recent matches as the world server reports them: the mode,
// the outcome (or the wave reached) and both decks, one row each (children
// "Mode", "VS", and the deck views "My" and "Opponent"). The contents stay
// hidden until the reply; with no reply at all the table shows empty.
class Popup_ModeHistory : public UIPopup {
public:
    engine::Handle<UITableView> table;

    const std::vector<TPlayerHistory>& Histories() const { return histories_; }

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnStart() override;

private:
    void Show(std::vector<TPlayerHistory> histories);
    void FillRow(int index, engine::SceneObject& row) const;

    std::vector<TPlayerHistory> histories_;
};
