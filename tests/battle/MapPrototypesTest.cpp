/*
 * Exercises small map components: a unit's hit points, key matching for placing areas, state flags
 * and a slot that asks a server for a building. The first three are called directly, without a
 * network. The slot's tests send a real request to a loopback server whose handler answers with
 * the status the test has set. Nothing comes back to the slot until the client is pumped, so these
 * tests pump until the outcome they wait for is visible.
 */
#include "battle/MapPrototypes.h"

#include <gtest/gtest.h>

#include "../support/FramesUntil.h"
#include "app/core/EventListener.h"
#include "app/core/GameEvent.h"
#include "battle/Cell_Enemy.h"
#include "battle/UnitState.h"
#include "engine/Engine.h"
#include "engine/widgets/Slider.h"
#include "net/WorldClient.h"
#include "net/schema/StatusCode.h"
#include "net/schema/UtilityPacket.h"
#include "server/LoopbackServer.h"

namespace {

TEST(MapPrototypesTest, APlayerUnitShowsItsHitPointsHealsUpToItsMaximumAndGoesAtZero) {
    engine::Engine engine;
    engine::SceneObject& object = engine::SceneObject::Create("Unit");
    PlayerUnit& unit = object.AddComponent<PlayerUnit>();
    unit.sliderHP = &engine::SceneObject::Create("HP", &object).AddComponent<engine::Slider>();
    // From 100 the hit leaves 70, shown as 0.7. Healing 50 would make 120 and is held at 100, and
    // the hit of 150 stops at 0 instead of going to -50.
    unit.HandleAttacked(30);
    EXPECT_FLOAT_EQ(unit.sliderHP->Value(), 0.7f);
    unit.Heal(50);
    EXPECT_EQ(unit.hp, 100);
    EXPECT_FLOAT_EQ(unit.sliderHP->Value(), 1.0f);
    unit.HandleAttacked(150);
    EXPECT_EQ(unit.hp, 0);
    EXPECT_TRUE(object.IsDestroyed());
}

// One shared key is enough, and two empty lists match as well. An empty string counts as a key, so
// it matches another empty string but not an empty list. Case matters.
TEST(MapPrototypesTest, APlacingAreaMatchesAnyOfItsKeys) {
    using Keys = std::vector<std::string>;
    struct Case {
        Keys pair, keys;
        bool matches;
    };
    const std::vector<Case> cases{
        {{}, {}, true},
        {{"B", "A"}, {"A"}, true},
        {{"B"}, {"A"}, false},
        {{""}, {""}, true},  // the default pair takes an empty key
        {{""}, {}, false},
        {{"a"}, {"A"}, false},
    };
    for (const Case& c : cases) {
        PlacingArea area;
        area.KeyPair = c.pair;
        EXPECT_EQ(area.KeyPairChecker(c.keys), c.matches) << c.pair.size() << "/" << c.keys.size();
    }
}

TEST(MapPrototypesTest, TheUnitStateFlagsAreSeparateBits) {
    engine::Engine engine;
    Cell_Enemy& view = engine::SceneObject::Create("Enemy").AddComponent<Cell_Enemy>();
    view.AddState(UnitState::SHOOTING | UnitState::KNOCKBACK);
    EXPECT_TRUE(view.HasState(UnitState::SHOOTING));
    EXPECT_TRUE(view.HasState(UnitState::SHOOTING | UnitState::KNOCKBACK));
    // Removing one flag must leave the other bit as it was.
    view.RemoveState(UnitState::SHOOTING);
    EXPECT_FALSE(view.HasState(UnitState::SHOOTING));
    EXPECT_TRUE(view.HasState(UnitState::KNOCKBACK));
}

// The building slot talks to a world server on loopback.
class MapBuildingItemTest : public ::testing::Test {
protected:
    MapBuildingItemTest() {
        world_.SetHandler([this](const Packet& request) {
            std::vector<Packet> answer;
            Packet reply;
            // The answer carries its request's id, so that it can be matched to the call that
            // waits for it.
            reply.id = request.id;
            if (request.type == Packet::Type::PutBuilding) {
                PutBuilding::Result result;
                result.status = status_;
                result.message = status_ < 0 ? "no room here" : "";
                reply.type = Packet::Type::PutBuildingResult;
                Utility::AppendValue(reply, result);
                answer.push_back(std::move(reply));
            }
            return answer;
        });
        WorldClient::Get().Connect("127.0.0.1", world_.port());
        slot_ = &engine::SceneObject::Create("Slot").AddComponent<MapBuildingItem>();
        slot_->id = 7;
    }
    // The client is shared by the whole process, so the connection is closed before the next test
    // opens its own.
    ~MapBuildingItemTest() override { WorldClient::Get().CloseSilently(); }

    bool PumpUntil(const std::function<bool()>& condition) {
        return test_support::StepsUntil([] { WorldClient::Get().Pump(); }, condition);
    }

    engine::Engine engine_;
    loopback::LoopbackServer world_;
    // Atomic because the test sets it while the server's handler may be reading it on another
    // thread.
    std::atomic<int> status_ = StatusCode::SUCCESS;
    MapBuildingItem* slot_ = nullptr;
};

TEST_F(MapBuildingItemTest, ChoosingTheSecondBuildingPutsBuilding1001OnThisSlot) {
    slot_->OnBuildingChosen(-1);  // cancelled: nothing is asked
    slot_->OnBuildingChosen(1);
    ASSERT_TRUE(PumpUntil([&] { return slot_->tbuilding().has_value(); }));
    EXPECT_EQ(slot_->tbuilding()->dataID, 1001);
    EXPECT_EQ(slot_->tbuilding()->id, 7);
    const auto sent = world_.ReceivedPackets();
    // Exactly one packet also proves that the cancelled choice of -1 sent nothing.
    ASSERT_EQ(sent.size(), 1u);
    const std::optional<PutBuilding> put = Utility::Get<PutBuilding>(*sent[0]);
    ASSERT_TRUE(put && put->building);
    EXPECT_EQ(put->building->dataID, 1001);
    EXPECT_EQ(put->building->id, 7);
}

TEST_F(MapBuildingItemTest, ARefusedBuildingLeavesTheSlotEmpty) {
    status_ = StatusCode::FAILED;
    slot_->OnBuildingChosen(0);
    // Waits for the request to reach the server, so that a slot still empty at the end cannot be
    // due to a request that never left.
    ASSERT_EQ(world_.WaitForPackets(Packet::Type::PutBuilding, 1, std::chrono::seconds(5)).size(), 1u);
    // Every packet is raised on the connection after its reply callback ran.
    struct Replies : EventListener {
        void HandleEvent(GameEvent& e) override {
            if (e.type == GameEventType::SOCKET_GOT_PACKET) ++count;
        }
        int count = 0;
    } replies;
    // Added before the pumping starts, or the reply's event could pass uncounted.
    WorldClient::Get().AddListener(replies);
    ASSERT_TRUE(PumpUntil([&] { return replies.count > 0; }));
    // The listener is a local object, so it must be taken off before it goes out of scope.
    WorldClient::Get().RemoveListener(replies);
    // An empty slot means something only now: the reply has been handled, so the refusal has had
    // its chance to change the slot.
    EXPECT_FALSE(slot_->tbuilding().has_value());
}

}  // namespace
