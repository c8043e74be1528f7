#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../popups/ResultsFixture.h"
#include "app/UtilitySceneGraph.h"
#include "data/LocalizerUtility.h"
#include "engine/Log.h"
#include "net/schema/UtilityPacket.h"
#include "server/LoopbackServer.h"

namespace menus_testing {

using namespace results_testing;

// The mail, settings and nickname popups with the real hub and templates,
// and a loopback world server whose answers each test scripts by request
// type; every request it gets is kept.
class MenusTest : public ResultsTest {
protected:
    using Answerer = std::function<std::vector<Packet>(const Packet& request)>;

    MenusTest() {
        // The server's thread may answer while the fixture goes: what it
        // reads lives as long as its handler.
        world_.SetHandler([answers = answers_](const Packet& request) {
            Answerer answer;
            {
                std::lock_guard lock(answers->mutex);
                const auto found = answers->byType.find(request.type);
                if (found != answers->byType.end()) answer = found->second;
            }
            return answer ? answer(request) : std::vector<Packet>{};
        });
        WorldClient::Get().Connect("127.0.0.1", world_.port());
        EXPECT_TRUE(FramesUntil([] { return WorldClient::Get().connected(); }));
    }

    // `answer` runs on the server's thread: it must not reach into the fixture.
    void AnswerWith(Packet::Type request, Answerer answer) {
        std::lock_guard lock(answers_->mutex);
        answers_->byType[request] = std::move(answer);
    }

    // Answers each request of that type with one reply of that body.
    template <class Body>
    void Reply(Packet::Type request, Packet::Type replyType, Body body) {
        AnswerWith(request, [replyType, body = std::make_shared<Body>(std::move(body))](const Packet& asked) {
            Packet reply;
            reply.id = asked.id;
            reply.type = replyType;
            Utility::AppendValue(reply, *body);
            std::vector<Packet> packets;
            packets.push_back(std::move(reply));
            return packets;
        });
    }

    template <class Body>
    std::vector<Body> Sent(Packet::Type type) const {
        std::vector<Body> bodies;
        for (const auto& packet : world_.ReceivedPackets()) {
            if (packet->type == type) bodies.push_back(*Utility::Get<Body>(*packet));
        }
        return bodies;
    }

    std::size_t SentCount(Packet::Type type) const {
        std::size_t count = 0;
        for (const auto& packet : world_.ReceivedPackets()) count += packet->type == type;
        return count;
    }

    // Frames until the server has got n requests of that type and the
    // answers have been handled.
    bool AfterRequests(Packet::Type type, std::size_t n) {
        return FramesUntil([&] { return SentCount(type) >= n; }) && SettleFrames();
    }
    bool SettleFrames() {
        for (int i = 0; i < 10; ++i) Frame();
        return FramesUntil([] { return !GameManager::Get().isLoading(); });
    }

    // Answers the newest open alert: 1 yes or OK, 0 no.
    void AnswerAlert(int answer) {
        Popup_Alert* alert = GameManager::Get().GetPopup<Popup_Alert>();
        ASSERT_NE(alert, nullptr);
        if (answer == 1) {
            alert->OnOK();
        } else {
            alert->OnNo();
        }
        Frame();
    }

    int EventCount(const std::string& name) {
        int count = 0;
        for (const RecordingAnalytics::Event& event : Analytics().events) count += event.name == name;
        return count;
    }

    static std::string Text(engine::SceneObject& row, const char* name) {
        return Utility::Get<engine::Label>(row, name)->text;
    }

private:
    struct Answers {
        std::mutex mutex;
        std::map<Packet::Type, Answerer> byType;
    };
    std::shared_ptr<Answers> answers_ = std::make_shared<Answers>();

protected:
    loopback::LoopbackServer world_;
};

}  // namespace menus_testing
