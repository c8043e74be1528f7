#pragma once

#include <cstdint>
#include <vector>

#include "app/EventBehaviour.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "net/schema/WireMessages.h"
#include "ui/AnimatedButton.h"
#include "ui/TextTimeLeft.h"
#include "ui/UITableView.h"

class Tab_Teams;

// The card requests of the clan page: the player's own request (its card,
// who sent, its state and the take and cancel buttons), the button that
// opens the card picker while no cooldown runs, today's send counter, and
// the other members' requests that are open or at most a week old, each
// with a send button that shows the copies owned against those asked for.
// It keeps no clan of its own: it draws the clan page's last reply, again
// after every clan fetch and every update of the player. The server decides
// who may ask, send and take; every change makes the clan page fetch again.
// Main thread only.
class Tab_Team_CardRequests : public EventBehaviour {
public:
    static constexpr std::uint32_t kListedSeconds = 7 * 24 * 3600;

    engine::Handle<Tab_Teams> parent;
    engine::Handle<engine::SceneObject> panelExists;
    engine::Handle<engine::SceneObject> panelNotExists;
    engine::Handle<TextTimeLeft> txtRequestUntilAt;
    engine::Handle<engine::Image> imgMyIcon;
    engine::Handle<engine::Label> txtMyName;
    engine::Handle<engine::Label> txtMySender;
    engine::Handle<engine::Label> txtMyState;
    engine::Handle<AnimatedButton> btMyAllow;
    engine::Handle<AnimatedButton> btMyDeny;
    engine::Handle<AnimatedButton> btRequestCard;
    engine::Handle<engine::Label> txtSendCounter;
    engine::Handle<UITableView> table;
    engine::Handle<engine::SceneObject> panelEmpty;

    void Refresh() override;
    void HandleEvent(GameEvent& e) override;

    void OnRequestCard();
    void OnCancelRequestCard();
    void OnDenyMyCard() { OnCancelRequestCard(); }
    void OnReceiveMyCard();
    void SendCard(const TClanCardRequest& request);

    // The requests of others the list shows, in the order received.
    const std::vector<const TClanCardRequest*>& others() const { return others_; }

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    const GetClan::Result* Data() const;
    const TClanCardRequest* Mine() const;
    void FillRow(int index, engine::SceneObject& row);
    void Accept(bool take);

    std::vector<const TClanCardRequest*> others_;
};
