/*
 * Shared ground for the tests of popups that show progress and hand out rewards. SetProgress
 * writes records straight into the signed-in player, AnswerClaims makes the loopback world server
 * grant or refuse reward claims, and the static helpers read a popup's widgets by name. Tests
 * watch a claim through the reply counter and its logging through the recorded analytics events.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResultsFixture.h"
#include "app/UtilitySceneGraph.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Slider.h"
#include "net/schema/UtilityPacket.h"
#include "server/LoopbackServer.h"
#include "state/MyPlayer.h"
#include "ui/AnimatedButton.h"

namespace results_testing {

struct Progress {
    int id;
    // In the quest tests 100 is ready to claim, 101 already collected, 0 still under way, and a
    // record at -1 is left off the page.
    int state;
    int param1 = 0;
};

// The achievement, quest and guide popups over the built-in definitions,
// with a loopback world server that answers reward claims as the test says.
class ProgressTest : public ResultsTest {
protected:
    // Replaces the whole list of records, so it needs a signed-in player. No event is sent: a
    // popup that is already open redraws only when the test dispatches one.
    void SetProgress(const std::vector<Progress>& progress) {
        MyPlayer* player = MyPlayer::Get();
        ASSERT_NE(player, nullptr);
        player->achievements.clear();
        for (const Progress& p : progress) {
            TAchievement record;
            record.id = p.id;
            record.state = p.state;
            record.param1 = p.param1;
            player->achievements.push_back(std::move(record));
        }
    }

    // Claims are answered with `status` and those items; `replies` counts them.
    void AnswerClaims(int status, std::vector<int> itemDataIDs = {}) {
        world_.SetHandler([this, status, itemDataIDs](const Packet& request) {
            std::vector<Packet> answer;
            if (request.type != Packet::Type::GetAchievementReward) return answer;
            GetAchievementReward::Result result;
            result.status = status;
            result.message = status < 0 ? "Nothing to collect." : "";
            // Each id is granted with a count of 2, whatever the status, so a refusal may carry
            // items that must not be shown.
            for (int dataID : itemDataIDs) result.addItems.push_back(Item(dataID, 2));
            Packet reply;
            reply.id = request.id;
            reply.type = Packet::Type::GetAchievementRewardResult;
            Utility::AppendValue(reply, result);
            answer.push_back(std::move(reply));
            // Counted before the reply leaves the handler, so a changed count does not yet mean
            // that the client has dealt with it. Tests also wait for the loading to end.
            ++replies_;
            return answer;
        });
        WorldClient::Get().Connect("127.0.0.1", world_.port());
        ASSERT_TRUE(FramesUntil([] { return WorldClient::Get().connected(); }));
    }

    int EventCount(const std::string& name) {
        int count = 0;
        // The comparison adds 1 for each event of that name and 0 for the others.
        for (const RecordingAnalytics::Event& event : Analytics().events) count += event.name == name;
        return count;
    }

    static std::string Text(engine::SceneObject& row, const char* name) {
        return Utility::Get<engine::Label>(row, name)->text;
    }
    static std::string Text(const engine::Handle<engine::Label>& label) { return label->text; }
    static bool Shown(engine::SceneObject& row, const char* name) { return Utility::Get(row, name)->ActiveSelf(); }
    static float Bar(engine::SceneObject& row, const char* name) {
        return Utility::Get<engine::Slider>(row, name)->Value();
    }
    static AnimatedButton& Button(engine::SceneObject& row, const char* name) {
        return *Utility::Get<AnimatedButton>(row, name);
    }

    loopback::LoopbackServer world_;
    std::atomic<int> replies_{0};
};

}  // namespace results_testing
