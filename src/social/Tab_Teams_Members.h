#pragma once

#include <cstdint>
#include <set>

#include "app/EventBehaviour.h"
#include "engine/Object.h"
#include "ui/UITableView.h"

// The members page of the clan page: the player's clan members in the order
// the server sent them, with their rank EXP; a row opens the member's
// profile. It is rebuilt on its first frame and each time it is shown, not
// on clan updates while it stays shown. Main thread only.
class Tab_Teams_Members : public EventBehaviour {
public:
    engine::Handle<UITableView> table;
    // Kept for the page's invitations; nothing fills it yet.
    std::set<std::int64_t> invitedFriends;

    void Refresh() override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnEnable() override;
    void OnStart() override;

private:
    void FillRow(int index, engine::SceneObject& row);
    void OpenProfile(int index);

    bool started_ = false;
};
