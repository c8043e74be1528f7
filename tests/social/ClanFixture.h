/*
 * Drives clan popups against a loopback server, from a user action to the reply, inside one
 * process. The constructor enters the lobby scene; a test then signs in a player, connects,
 * scripts replies by packet type, opens a popup and runs frames until the outcome shows. The
 * server looks up each request in replies_, while its record of received packets feeds Sent and
 * FramesUntilSent. A script has to be in place before the request it answers.
 */
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../app/scene/SceneTestSupport.h"
#include "app/GameManager.h"
#include "app/core/EventListener.h"
#include "data/Localizer.h"
#include "data/ResourceManager.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "server/LoopbackServer.h"
#include "state/MyPlayer.h"

namespace clan_testing {

constexpr std::int64_t kMe = 7;

// The events raised on the hub, in order.
class RaisedEvents : public EventListener {
public:
    RaisedEvents() { GameManager::Get().AddListener(*this); }
    ~RaisedEvents() override { GameManager::Get().RemoveListener(*this); }
    void HandleEvent(GameEvent& e) override { types.push_back(e.type); }
    // The list isn't cleared between steps, so counts cover the whole test: types {A, B, A} give 2
    // for A.
    int Count(GameEventType type) const {
        int n = 0;
        for (GameEventType t : types) n += t == type;
        return n;
    }
    std::vector<GameEventType> types;
};

// Role -1 is a plain member; the tests use 800 for a sub-master and 1000 for the master.
inline TPlayer Member(std::int64_t id, const std::string& name, int rankEXP = 0, int role = -1) {
    TPlayer member;
    member.id = id;
    member.public_ = std::make_unique<TPlayerPublic>();
    member.public_->name = name;
    member.public_->rankEXP = rankEXP;
    member.clan = std::make_unique<TPlayerClan>();
    member.clan->role = role;
    return member;
}

// The default master 0 differs from kMe, so the signed-in player is not the master unless a test
// passes kMe.
inline std::unique_ptr<TClan> Clan(std::int64_t id, std::int64_t masterID = 0) {
    auto clan = std::make_unique<TClan>();
    clan->id = id;
    clan->name = "Wolves";
    clan->masterPlayerID = masterID;
    clan->maxPlayers = 30;
    return clan;
}

// The built-in data set and templates over the lobby test scene, a signed-in
// player and a loopback world server that answers each request type with
// what the test scripted for it (nothing for the rest).
class ClanTest : public scene_test::SceneTest {
protected:
    using Reply = std::function<std::optional<Packet>(const Packet& request)>;

    ClanTest() {
        ResourceManager::Get().Reload();
        Localizer::Get().Initialize(true);
        world_.SetHandler([this](const Packet& request) {
            std::vector<Packet> answer;
            // Script writes replies_ under the same lock, so an entry can't be replaced while it
            // is being looked up or run.
            std::lock_guard lock(mutex_);
            const auto found = replies_.find(request.type);
            if (found == replies_.end()) return answer;
            if (std::optional<Packet> reply = found->second(request)) {
                // The answer goes out under the request's own id, whatever id the scripted packet
                // was built with.
                reply->id = request.id;
                answer.push_back(std::move(*reply));
            }
            return answer;
        });
        Enter("Scene_Lobby");
    }
    ~ClanTest() override {
        // The destructor body runs before the members are destroyed, so world_ and raised_ still
        // exist during these steps.
        WorldClient::Get().CloseSilently();
        GameManager::Get().HideAllPopups<UIPopup>();
        GameManager::Get().DestroyMyPlayer();
        Frame();
        ResourceManager::Get().Reload();
    }

    // Goes through the login handling, then attaches the clan directly, so no clan fetch is
    // needed. The role goes into the player's own record and is not added to clan->players.
    MyPlayer& SignIn(int level = 20, std::unique_ptr<TClan> clan = nullptr, int role = -1) {
        LoginResult lr;
        lr.player = std::make_unique<TPlayer>();
        lr.player->id = kMe;
        lr.player->public_ = std::make_unique<TPlayerPublic>();
        lr.player->public_->level = level;
        lr.player->clan = std::make_unique<TPlayerClan>();
        lr.player->clan->role = role;
        GameManager::Get().HandleLoginResult(std::move(lr));
        MyPlayer& player = *MyPlayer::Get();
        player.tclan = std::move(clan);
        return player;
    }

    void Connect() {
        WorldClient::Get().Connect("127.0.0.1", world_.port());
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(FramesUntil([] { return WorldClient::Get().connected(); }));
    }

    // Requests of `type` are answered with `body` as `replyType`.
    template <class Body>
    void Script(Packet::Type type, Packet::Type replyType, std::function<Body(const Packet&)> body) {
        // Replaces an earlier script for the type. The body runs later with mutex_ held, so it
        // must not call Script, and anything it captures by reference must still exist then.
        std::lock_guard lock(mutex_);
        replies_[type] = [replyType, body = std::move(body)](const Packet& request) -> std::optional<Packet> {
            return scene_test::MakePacket(replyType, body(request));
        };
    }
    // The bodies the server got of that type, in order.
    template <class Request>
    std::vector<Request> Sent(Packet::Type type) {
        std::vector<Request> sent;
        for (const auto& packet : world_.ReceivedPackets()) {
            if (packet->type == type) sent.push_back(*Utility::Get<Request>(*packet));
        }
        return sent;
    }

    // Frames until the server has got `count` requests of that type.
    bool FramesUntilSent(Packet::Type type, std::size_t count) {
        // The count runs from the start of the test, so to await one more request pass the earlier
        // count plus 1.
        return FramesUntil([&] {
            std::size_t n = 0;
            for (const auto& packet : world_.ReceivedPackets()) n += packet->type == type;
            return n >= count;
        });
    }

    static std::string Text(const engine::Handle<engine::Label>& label) { return label ? label->text : "<none>"; }
    template <class T>
    static bool Shown(const engine::Handle<T>& part) {
        // A scene object is asked directly, a component through its owner; an empty handle counts
        // as not shown.
        if constexpr (std::is_same_v<T, engine::SceneObject>) {
            return part && part->ActiveSelf();
        } else {
            return part && part->Owner().ActiveSelf();
        }
    }

    loopback::LoopbackServer world_;
    std::mutex mutex_;
    std::map<Packet::Type, Reply> replies_;
    RaisedEvents raised_;
};

}  // namespace clan_testing
