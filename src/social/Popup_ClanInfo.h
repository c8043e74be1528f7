#pragma once

#include <cstdint>
#include <memory>

#include "engine/Object.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Slider.h"
#include "net/schema/WireMessages.h"
#include "ui/AnimatedButton.h"
#include "ui/UIPopup.h"
#include "ui/UITableView.h"

// The information page of any clan: its header, its members and the
// player's actions on it. The clan is fetched from the world server when the
// popup is opened and again after every clan change a screen reports; the
// body shows only once a reply carries the clan, and a clan id of 0 or less,
// a time-out or a reply without a clan (it no longer exists) closes the
// popup. Join shows for a player without a clan and without a pending join
// request, leave on the player's own clan, manage (which edits the player's
// own clan) for a clan master whichever clan is shown. Main thread only.
class Popup_ClanInfo : public UIPopup {
public:
    engine::Handle<UITableView> tableMembers;
    engine::Handle<engine::Image> imgClanLogo;
    engine::Handle<engine::Label> txtName;
    engine::Handle<engine::Label> txtDesc;
    engine::Handle<engine::Label> txtMaster;
    engine::Handle<engine::Label> txtMinLevel;
    engine::Handle<engine::Label> txtEXP;
    engine::Handle<engine::Slider> imgEXP;
    engine::Handle<engine::Label> txtMembers;
    engine::Handle<engine::Label> txtTotalRankEXP;
    engine::Handle<engine::Label> txtOnline;
    engine::Handle<AnimatedButton> btJoin;
    engine::Handle<AnimatedButton> btLeave;
    engine::Handle<AnimatedButton> btManage;

    void Initialize(std::int64_t clanID);
    // Shows a GetClan reply for the clan `clanID` asked for.
    void ShowReply(std::int64_t clanID, GetClan::Result reply);

    void OnJoin();
    void OnLeave();
    void OnChangeDesc();
    void OnManage();

    std::int64_t clanID = 0;
    // The shown clan; null until a reply carries one.
    std::unique_ptr<TClan> tclan;

    void Refresh() override;
    void HandleEvent(GameEvent& e) override;
    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;

private:
    void FillMember(int index, engine::SceneObject& row);
    bool IsMyClan() const;
    // Sends a change of the player's clan; on success `done` runs.
    template <class Result, class Request>
    void SendChange(Packet::Type type, const Request& request, void (*done)(Popup_ClanInfo&));
};
