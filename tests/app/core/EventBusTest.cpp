/*
 * Drives event dispatch from registration to delivery: recorders are added to publishers, an event
 * is dispatched, and the journal of "name:type number" entries is compared with the expected
 * sequence. The recorders of a test append to the same vector, so the journal shows order across
 * listeners and across nested dispatches. Extra behaviour, such as throwing or changing the
 * registrations, is injected through a recorder's action. Event records come from a pool shared
 * through static functions, so the tests that expect exact pool counts drain it first and hold the
 * drained records until they end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/EventPublisher.h"
#include "engine/Log.h"

namespace {

// Records what it receives into a shared journal and then runs an optional action.
class Recorder : public EventListener {
public:
    // The journal is held by reference and must outlive the recorder, which is why the tests
    // declare it first.
    Recorder(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}
    void HandleEvent(GameEvent& e) override {
        // Written before the action runs, so a listener that throws still leaves its entry. The
        // type appears as its enum number, as in "b:7".
        journal_.push_back(name_ + ":" + std::to_string(static_cast<int>(e.type)));
        if (action) action(e);
    }
    // Assigned after construction, so a lambda can capture the recorder it belongs to. An empty
    // function means record only.
    std::function<void(GameEvent&)> action;

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

using Journal = std::vector<std::string>;

// Takes every waiting record out of the pool, so that a test sees only its own.
std::vector<GameEvent::Handle> DrainPool() {
    // The handles own the records taken out, so the caller must keep the returned vector for as
    // long as it relies on the pool count.
    std::vector<GameEvent::Handle> inFlight;
    while (GameEvent::PoolSize() > 0) inFlight.push_back(GameEvent::Get(GameEventType::MAP_LOADED));
    return inFlight;
}

TEST(EventBusTest, DeliversInRegistrationOrderAndOncePerListener) {
    Journal journal;
    Recorder a("a", journal), b("b", journal);
    EventPublisher publisher;
    // b goes in before a, against the order of construction, so the expected order can only come
    // from registration. The second registration of b must change nothing.
    publisher.AddListener(b);
    publisher.AddListener(a);
    publisher.AddListener(b);
    publisher.DispatchEvent(GameEventType::MY_PLAYER_UPDATED);
    EXPECT_EQ(journal, (Journal{"b:7", "a:7"}));

    EXPECT_TRUE(publisher.RemoveListener(b));
    // One removal is enough even though b was added twice; a second entry for b would make this
    // call return true.
    EXPECT_FALSE(publisher.RemoveListener(b));
    publisher.DispatchEvent(GameEventType::MY_CLAN_UPDATED);
    EXPECT_EQ(journal.back(), "a:11");
    EXPECT_EQ(journal.size(), 3u);
}

TEST(EventBusTest, AFailingListenerIsLoggedAndTheOthersStillRun) {
    Journal journal;
    Recorder first("first", journal), second("second", journal), third("third", journal);
    second.action = [](GameEvent&) { throw std::runtime_error("broken screen"); };
    EventPublisher publisher;
    publisher.AddListener(first);
    publisher.AddListener(second);
    publisher.AddListener(third);

    engine::LogCapture log;
    // The named variable keeps the drained records out of the pool until the test ends; a
    // discarded result would be destroyed at once.
    const auto drained = DrainPool();
    publisher.DispatchEvent(GameEventType::CHAT_UPDATED);
    EXPECT_EQ(journal, (Journal{"first:18", "second:18", "third:18"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "broken screen"));
    // The pool was empty before the dispatch, so this one record is the one just used: it came
    // back although a listener threw.
    EXPECT_EQ(GameEvent::PoolSize(), 1u);
}

TEST(EventBusTest, DispatchRunsOverASnapshotOfTheListeners) {
    Journal journal;
    Recorder remover("remover", journal), later("later", journal), adder("adder", journal), added("added", journal);
    EventPublisher publisher;
    // Removes itself and a listener that has not had its turn yet. In the first dispatch "later"
    // is still called, because the snapshot was taken before the removal.
    remover.action = [&](GameEvent&) {
        publisher.RemoveListener(remover);
        publisher.RemoveListener(later);
    };
    adder.action = [&](GameEvent&) { publisher.AddListener(added); };
    publisher.AddListener(remover);
    publisher.AddListener(later);
    publisher.AddListener(adder);

    publisher.DispatchEvent(GameEventType::MY_ROOM_UPDATED);
    EXPECT_EQ(journal, (Journal{"remover:12", "later:12", "adder:12"}));

    journal.clear();
    // With no action left on adder, the second dispatch shows just the effect of the first: two
    // listeners gone and one appended at the end.
    adder.action = nullptr;
    publisher.DispatchEvent(GameEventType::MY_ROOM_UPDATED);
    EXPECT_EQ(journal, (Journal{"adder:12", "added:12"}));
}

TEST(EventBusTest, AListenerDestroyedDuringADispatchIsNotCalled) {
    Journal journal;
    Recorder first("first", journal);
    auto doomed = std::make_unique<Recorder>("doomed", journal);
    EventPublisher publisher;
    // Destruction must act at once, unlike removal: a snapshot that still called this listener
    // would reach freed memory.
    first.action = [&](GameEvent&) { doomed.reset(); };
    publisher.AddListener(first);
    publisher.AddListener(*doomed);

    publisher.DispatchEvent(GameEventType::MY_BADGES_UPDATED);
    // The second dispatch checks that the destroyed listener is also absent from later snapshots.
    publisher.DispatchEvent(GameEventType::MY_BADGES_UPDATED);
    EXPECT_EQ(journal, (Journal{"first:21", "first:21"}));
}

TEST(EventBusTest, APublisherMayDieBeforeItsListeners) {
    Journal journal;
    Recorder listener("l", journal);
    {
        // This publisher ends with the listener still registered. The listener must remain usable
        // afterwards, both for a new registration and for its own destruction.
        EventPublisher publisher;
        publisher.AddListener(listener);
    }
    EventPublisher other;
    other.AddListener(listener);
    other.DispatchEvent(GameEventType::SOCKET_CONNECTED);
    EXPECT_EQ(journal, (Journal{"l:0"}));
}

TEST(EventBusTest, NestedDispatchRunsToCompletionWithItsOwnRecord) {
    Journal journal;
    Recorder outer("outer", journal), inner("inner", journal);
    // inner is registered with both publishers, so it is called once by the nested dispatch and
    // once by the outer one.
    EventPublisher publisher, nested;
    const GameEvent* outerRecord = nullptr;
    outer.action = [&](GameEvent& e) {
        outerRecord = &e;
        nested.DispatchEvent(GameEventType::CHAT_LIST_UPDATED);
        // Checked after the nested dispatch returns: had that dispatch reused the outer record,
        // the type here would have changed.
        EXPECT_EQ(e.type, GameEventType::CHAT_UPDATED);
    };
    inner.action = [&](GameEvent& e) {
        // inner also receives the outer event, so the address comparison is limited to the nested
        // one.
        if (e.type == GameEventType::CHAT_LIST_UPDATED) {
            EXPECT_NE(&e, outerRecord);
        }
    };
    publisher.AddListener(outer);
    publisher.AddListener(inner);
    nested.AddListener(inner);

    publisher.DispatchEvent(GameEventType::CHAT_UPDATED);
    // 20 stands before the second 18 because the nested dispatch finishes inside outer's action,
    // before the outer dispatch moves on to inner.
    EXPECT_EQ(journal, (Journal{"outer:18", "inner:20", "inner:18"}));
}

TEST(EventBusTest, ArgumentsReachTheListener) {
    Journal journal;
    Recorder listener("l", journal);
    std::shared_ptr<const std::string> packet;
    const std::string* receipt = nullptr;
    listener.action = [&](GameEvent& e) {
        // Copying the shared pointer keeps the packet alive after the dispatch. The receipt below
        // is a bare pointer into the record's arguments, so it is later compared with null and not
        // read.
        packet = *e.Arg<std::shared_ptr<const std::string>>(0);
        receipt = e.Arg<std::string>(1);
        // Asking for a type other than the stored one gives null, not a conversion.
        EXPECT_EQ(e.Arg<int>(0), nullptr);
    };
    EventPublisher publisher;
    publisher.AddListener(listener);
    publisher.DispatchEvent(GameEventType::SOCKET_GOT_PACKET, std::make_shared<const std::string>("body"),
                            std::string("receipt"));
    ASSERT_TRUE(packet);
    EXPECT_EQ(*packet, "body");
    EXPECT_NE(receipt, nullptr);
}

TEST(EventBusTest, PoolReusesTheOldestRecycledRecord) {
    const auto drained = DrainPool();
    EventPublisher publisher;
    publisher.DispatchEvent(GameEventType::MAP_LOADED);  // a dispatch without listeners still recycles
    EXPECT_EQ(GameEvent::PoolSize(), 1u);

    GameEvent::Handle first = GameEvent::Get(GameEventType::BOSS_POPUP_SHOWED, 5);
    GameEvent::Handle second = GameEvent::Get(GameEventType::BOSS_POPUP_SHOWED);
    EXPECT_NE(first.get(), second.get());
    first->Use();
    // The addresses are saved now because recycling moves the handles away.
    const GameEvent* firstRecord = first.get();
    const GameEvent* secondRecord = second.get();
    const std::size_t pooled = GameEvent::PoolSize();
    GameEvent::Recycle(std::move(first));
    GameEvent::Recycle(std::move(second));
    EXPECT_EQ(GameEvent::PoolSize(), pooled + 2);

    // Records leave the pool in the order they were recycled, so the first one returns here. Its
    // old argument 5 must be replaced by 2, and its flag cleared.
    GameEvent::Handle again = GameEvent::Get(GameEventType::LOBBY_SHOW_TAB, 2);
    EXPECT_EQ(again.get(), firstRecord);
    EXPECT_EQ(again->type, GameEventType::LOBBY_SHOW_TAB);
    EXPECT_EQ(*again->Arg<int>(0), 2);
    EXPECT_FALSE(again->args[1].has_value());
    EXPECT_FALSE(again->used);
    // "again" still holds the first record, so the next one handed out is the second.
    EXPECT_EQ(GameEvent::Get(GameEventType::LOBBY_SHOW_TAB).get(), secondRecord);
}

}  // namespace
