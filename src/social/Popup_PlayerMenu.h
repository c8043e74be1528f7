#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/widgets/CanvasGroup.h"
#include "net/schema/WireMessages.h"
#include "ui/AnimatedButton.h"
#include "ui/UIPopup.h"

// The small menu beside a touched player's name (a chat line, a clan
// member, a friend): profile, message, friend request or removal, play
// together and, for a clan member, kick and role. The entries follow the
// relation to the player; there is at most one menu, anchored 10 units
// above the touch with its top-right corner there, kept inside its canvas,
// and invisible the first frame while it is laid out. It closes through its
// own actions, the back key or the next Show. Main thread only.
class Popup_PlayerMenu : public UIPopup {
public:
    enum class Type { NORMAL = 0, CLAN = 1, FRIENDS = 2 };
    using Callback = std::function<void()>;

    static constexpr int kMinRoomSecret = 1000;
    static constexpr int kMaxRoomSecret = 9999;

    engine::Handle<engine::SceneObject> panelButtons;
    engine::Handle<AnimatedButton> btAddFriend;
    engine::Handle<AnimatedButton> btRemoveFriend;
    engine::Handle<AnimatedButton> btPlayWith;
    engine::Handle<AnimatedButton> btKickClan;
    engine::Handle<AnimatedButton> btSetClanRole;
    engine::Handle<AnimatedButton> btMessage;
    engine::Handle<engine::CanvasGroup> canvasGroup;

    // None for the signed-in player's own name. The callback runs after a
    // successful friend request or removal made from the menu.
    static Popup_PlayerMenu* Show(Type type, const TPlayer& target, std::optional<engine::Vec2> mousePt,
                                  std::optional<engine::Vec2> canvasPt, Callback callback);
    // Closes every open player menu.
    static void HideAll();
    // A room password of four digits.
    static std::string RoomSecret();
    // Creates a private room of that mode on the edge server and, once it
    // stands, invites the friend to it on this edge server.
    static void InviteToNewRoom(std::int64_t friendID, int mode);

    void Initialize(Type type, const TPlayer* target, std::optional<engine::Vec2> mousePt,
                    std::optional<engine::Vec2> canvasPt);
    void Refresh() override;
    void Relayout(std::optional<engine::Vec2> mousePt, std::optional<engine::Vec2> canvasPt);

    void OnInfo();
    void OnMessage();
    void OnAdd();
    void OnDelete();
    void OnPlayWith();
    void OnKickClan();
    void OnSetClanRole();
    void OnUse();

    Type type() const { return _type; }
    const TPlayer* target() const { return _target ? &*_target : nullptr; }

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    // The click and the menu gone, before every action.
    void Leave();
    // Sends the clan request; a success makes the clan page fetch the clan.
    void SendClanRequest(Packet::Type type, const WireObject& request);
    void Clamp(engine::Vec2 local);

    Type _type = Type::NORMAL;
    std::optional<TPlayer> _target;
    std::optional<engine::Vec2> _mousePt;
    std::optional<engine::Vec2> _canvasPt;
    // The anchor in the canvas, until the frame after the layout.
    std::optional<engine::Vec2> pendingAnchor_;
    int layoutFrame_ = 0;

    static Callback _callback;
};
