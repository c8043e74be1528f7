#pragma once

#include <cstdint>
#include <optional>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "net/Client.h"
#include "ui/UIPanel.h"

namespace engine {
class Fields;
}

// The base of every scene's root. It drives both server connections once a
// frame and turns the back key into a popup cancel; it gives every scene the
// common reactions to a lost connection and to the servers' unsolicited
// packets; it holds the packets that arrive while a scene change is under
// way and replays them to the next scene on its first frame; and it
// connects and signs in to an edge server on request. A derived scene
// overrides HandleEvent and calls this one first. Main thread only.
class Scene_Base : public UIPanel {
public:
    using EdgeLoginCallback = std::function<void(bool success)>;

    // Where popups open; the scene's own object when unset.
    engine::Handle<engine::SceneObject> trPopup;
    // While set, the base handling holds every packet for the next scene.
    bool gatheringPackets = false;

    void HandleEvent(GameEvent& e) override;
    // The back key: true when a popup (or the loading overlay) took it.
    virtual bool OnBack();

    // Changes to the scene `name` at the end of this frame, holding packets
    // from now on; the loaded scene again only when `forced`.
    void GoScene(const std::string& name, bool forced);
    void GatherPackets() { gatheringPackets = true; }
    // Stops holding and hands the held packets to this scene, oldest first.
    void ProcessGatheredPackets();

    // Connects the edge connection to the announced edge server `id`; its
    // sign-in follows from the connected event, and `onEdgeLogined` gets the
    // outcome of that sign-in once. False, with nothing else done, for an
    // edge server that is not announced or whose host text is no address
    // and port.
    bool ConnectEdgeServer(int id, EdgeLoginCallback onEdgeLogined);
    // Signs in on the connected edge server; without a connection it goes
    // back to the login scene and never calls back.
    void LoginEdgeServer(EdgeLoginCallback callback, bool showLoading);

    void ShowPopup(std::string_view name);
    void ShowLoading();
    void HideLoading();
    void PlayClick();
    void Vibrate();

    void DescribeFields(engine::Fields& fields) override;

    // The packets held during a scene change, oldest first, each with the
    // joined room that saw it when it arrived.
    struct HeldPacket {
        Client::PacketPtr packet;
        std::uint64_t seenByRoom = 0;
    };
    static inline std::vector<HeldPacket> WAITING_PACKETS;
    // A room to join once a scene is up, and its password; kept for the
    // screens that would hand one over, though none does today.
    static inline std::int64_t JOIN_ROOM_ID = -1;
    static inline std::optional<std::string> JOIN_ROOM_SECRET;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnLateUpdate() override;

private:
    void HandlePacket(const Client::PacketPtr& packet);
    void OnBuyCashItemResult(const Packet& packet);
    void OnJoinRoomResult(const Packet& packet);
    void OnInviteFriend(const Packet& packet);
    void TrackScene();

    EdgeLoginCallback _onEdgeLoginResult;
    // The held packet being replayed, so that the room it reached on arrival
    // does not get it again.
    const HeldPacket* replaying_ = nullptr;
};
