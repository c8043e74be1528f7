#pragma once

#include <string_view>
#include <vector>

#include "app/EventBehaviour.h"
#include "engine/Object.h"
#include "engine/widgets/ActionTarget.h"
#include "engine/widgets/InputField.h"
#include "net/schema/WireMessages.h"
#include "ui/UITableView.h"

// A clan search by keyword alone, listing clans with their emblems; a row
// opens the clan's information. It searches when shown while a player is
// signed in (and on its first frame when it has not yet). A search that
// times out leaves the list as it was. Main thread only.
class Tab_Teams_Search : public EventBehaviour, public engine::ActionTarget {
public:
    engine::Handle<engine::InputField> inputSearchTeam;
    engine::Handle<UITableView> tableSearchTeams;
    // A first search was made.
    bool inited = false;

    void OnSearchClan();
    // Opens the clan creation ("OnCreate" in templates: the engine's own
    // creation step has that name).
    void OnCreateClan();
    void RefreshClan(int index, engine::SceneObject& cell, const TClanStub& clan);

    const std::vector<TClanStub>& clans() const { return clans_; }

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnEnable() override;
    void OnStart() override;

private:
    void SearchWhenSignedIn();

    std::vector<TClanStub> clans_;
};
