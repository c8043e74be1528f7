#pragma once

#include "app/EventBehaviour.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"

// The season's missions, one row each: the mission's name, the player's
// progress on it against its goal and a mark once it is done. The rows are
// copies of a template of the panel's layout, made once on the first frame
// from the achievement definitions of the pass 10001 (none without that
// definition); the panel follows no event after that. It shows only what the
// player's records say and sends nothing. Main thread only.
class Panel_SeasonPass : public EventBehaviour {
public:
    static constexpr int kPassID = 10001;

    // Hidden once the rows are made; its copies are placed beside it.
    engine::Handle<engine::SceneObject> rowTemplate;

    void Refresh() override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnStart() override;
};
