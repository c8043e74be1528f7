/*
 * Sets up the signed-in client, the loopback server and the record builders that the friend and
 * chat popup tests share. The constructor empties the stores, enters the lobby, signs the player
 * in and connects last. A test then registers answers by request type, opens a popup and runs
 * frames until the reply shows or the server has heard the request. What the server received can
 * be counted or decoded afterwards, and Flushed makes the absence of a request worth checking.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "../app/scene/SceneTestSupport.h"
#include "app/GameManager.h"
#include "app/components/SceneComponentTypes.h"
#include "data/Localizer.h"
#include "data/ResourceManager.h"
#include "net/EdgeClient.h"
#include "net/WorldClient.h"
#include "net/schema/UtilityPacket.h"
#include "platform/PlatformManager.h"
#include "platform/RecordingAnalytics.h"
#include "server/LoopbackServer.h"
#include "state/ChatManager.h"
#include "state/FriendManager.h"
#include "state/MyPlayer.h"

namespace community_test {

constexpr std::int64_t kMe = 7;

// The level is fixed at 4, and a person is offline unless said otherwise.
inline TPlayer Person(std::int64_t id, const std::string& name, bool online = false) {
    TPlayer player;
    player.id = id;
    player.public_ = std::make_unique<TPlayerPublic>();
    player.public_->name = name;
    player.public_->level = 4;
    player.public_->online = online;
    return player;
}

// Names follow from the ids: {60, true} gives an online player called P60.
inline std::vector<TPlayer> People(std::initializer_list<std::pair<std::int64_t, bool>> ids) {
    std::vector<TPlayer> people;
    for (const auto& [id, online] : ids) people.push_back(Person(id, "P" + std::to_string(id), online));
    return people;
}

// A list of move-only records, which a braced list cannot make.
template <class First, class... Rest>
std::vector<First> ItemList(First first, Rest... rest) {
    // The first argument sets the element type, so a call without arguments does not compile. The
    // others are moved in one by one, in argument order.
    std::vector<First> list;
    list.push_back(std::move(first));
    (list.push_back(std::move(rest)), ...);
    return list;
}

// The sender's name is built from the id, so sender 21 becomes S21. All lines share the creation
// time 1000.
inline TChatMessage Line(std::int64_t id, std::int64_t senderID, const std::string& text, int type = 0) {
    TChatMessage line;
    line.id = id;
    line.senderID = senderID;
    line.senderName = "S" + std::to_string(senderID);
    line.text = text;
    line.createdAt = 1000;
    line.type = type;
    return line;
}

// The friend and chat popups from their templates over the lobby of the
// test scenes, the player kMe signed in, and a loopback world server whose
// answers each test gives by request type (none: no reply).
class CommunityTest : public scene_test::SceneTest {
protected:
    using Answer = std::function<std::vector<Packet>(const Packet& request)>;

    CommunityTest() {
        RegisterSceneComponentTypes();
        ResourceManager::Get().Reload();
        Localizer::Get().Initialize(true);
        PlatformManager::SetAnalytics(std::make_unique<RecordingAnalytics>());
        ForgetSocialState();
        Enter("Scene_Lobby");
        LoginResult lr;
        lr.player = std::make_unique<TPlayer>();
        lr.player->id = kMe;
        lr.player->public_ = std::make_unique<TPlayerPublic>();
        lr.player->public_->name = "Me";
        GameManager::Get().HandleLoginResult(std::move(lr));
        // The handler is in place before the client connects, so the very first request already
        // meets it.
        world_.SetHandler([this](const Packet& request) {
            Answer answer;
            {
                // The answer is copied out and the lock released before it runs. An answer may
                // therefore call On itself without blocking on this mutex.
                std::lock_guard lock(mutex_);
                const auto found = answers_.find(request.type);
                if (found != answers_.end()) answer = found->second;
            }
            return answer ? answer(request) : std::vector<Packet>{};
        });
        WorldClient::Get().Connect("127.0.0.1", world_.port());
        // EXPECT is used because gtest's ASSERT macros do not work in a constructor. A failed
        // connection is reported, and the test body still runs.
        EXPECT_TRUE(FramesUntil([] { return WorldClient::Get().connected(); }));
    }
    ~CommunityTest() override {
        // The connections close first, so that no late packet fills the stores again after they
        // are emptied below.
        WorldClient::Get().CloseSilently();
        EdgeClient::Get().CloseSilently();
        GameManager::Get().HideAllPopups<UIPopup>();
        ForgetSocialState();
        GameManager::Get().DestroyMyPlayer();
        Frame();
    }

    // The stores outlive the tests; each starts with none of their records.
    static void ForgetSocialState() {
        FriendManager::Get().Clear();
        FriendManager::Get().recommends.clear();
        // Both containers and the three single chats are dropped, as a chat left in any of them
        // could show up in a tab of the next test.
        ChatManager& chats = ChatManager::Get();
        chats.chats.clear();
        chats.chatsByTargetID.clear();
        chats.edgeServerChat = nullptr;
        chats.roomChat = nullptr;
        chats.fakeRoomChat = nullptr;
    }

    // A later answer for the same type replaces the earlier one, also while the server is running.
    void On(Packet::Type type, Answer answer) {
        std::lock_guard lock(mutex_);
        answers_[type] = std::move(answer);
    }

    template <class Body>
    static std::vector<Packet> Reply(const Packet& request, Packet::Type type, const Body& body) {
        Packet reply;
        // The reply repeats the request's id, which ties it to the call that is waiting.
        reply.id = request.id;
        reply.type = type;
        Utility::AppendValue(reply, body);
        std::vector<Packet> packets;
        packets.push_back(std::move(reply));
        return packets;
    }

    // The friend lists every GetFriends is answered with.
    void AnswerFriends(std::function<GetFriends::Result()> lists) {
        On(Packet::Type::GetFriends, [lists](const Packet& request) {
            // The lists are built anew for each request, so a test can let them change between two
            // fetches.
            GetFriends::Result result = lists();
            return Reply(request, Packet::Type::GetFriendsResult, result);
        });
    }

    // The requests of that type the server got, decoded.
    template <class Body>
    std::vector<Body> Sent(Packet::Type type) const {
        std::vector<Body> bodies;
        for (const auto& packet : world_.ReceivedPackets()) {
            if (packet->type != type) continue;
            // A packet whose body does not decode is left out, so this list can be shorter than
            // Count says.
            if (std::optional<Body> body = Utility::Get<Body>(*packet)) bodies.push_back(std::move(*body));
        }
        return bodies;
    }
    std::size_t Count(Packet::Type type) const {
        std::size_t count = 0;
        for (const auto& packet : world_.ReceivedPackets()) count += packet->type == type;
        return count;
    }
    // Frames until the server has had `count` requests of that type.
    bool Heard(Packet::Type type, std::size_t count = 1) {
        // More requests than asked for also count as heard. To prove an exact number, call Flushed
        // first and then compare Count.
        return FramesUntil([&] { return Count(type) >= count; });
    }
    // Everything sent before has reached the server once this marker has:
    // the connection keeps its order.
    bool Flushed() {
        // Markers from earlier calls are counted before sending: with one already received, this
        // call waits for the second.
        const std::size_t before = Count(Packet::Type::GetNotices);
        WorldClient::Get().SendPacket(Packet::Type::GetNotices, GetNotices{});
        return Heard(Packet::Type::GetNotices, before + 1);
    }

    template <class T>
    T& Open() {
        T* popup = GameManager::Get().ShowPopup<T>();
        EXPECT_NE(popup, nullptr);
        return *popup;
    }

    loopback::LoopbackServer world_;
    // Guards answers_, which tests write through On and the server's handler reads.
    std::mutex mutex_;
    std::map<Packet::Type, Answer> answers_;
};

}  // namespace community_test
