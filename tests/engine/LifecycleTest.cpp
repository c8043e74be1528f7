/*
 * Runs a real engine frame by frame and compares a text journal with the exact order of lifecycle
 * callbacks. Recorder components append entries such as "a:update" to the fixture's journal, and a
 * test clears it when only later entries matter. The sequences fix the contract: creation and
 * enabling happen during the call that causes them, starting waits for the next frame, and
 * destruction waits for the end of a frame. Handles are checked beside the journal, since they
 * must stay valid until that end and turn empty afterwards.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "EngineFixture.h"
#include "engine/Log.h"

namespace engine {
namespace {

using testing::EngineTest;
using testing::Recorder;
using Journal = std::vector<std::string>;

class LifecycleTest : public EngineTest {};

TEST_F(LifecycleTest, ActiveObjectRunsTheWholeCycleAndDestructionWaitsForTheEndOfTheFrame) {
    SceneObject& object = SceneObject::Create("A");
    object.AddComponent<Recorder>(journal_, "a");
    EXPECT_EQ(journal_, (Journal{"a:create", "a:enable"}));

    // The first frame gives start, update and late, the second only update and late, so a start
    // repeated per frame would show here.
    Frame(2);
    EXPECT_EQ(journal_, (Journal{"a:create", "a:enable", "a:start", "a:update", "a:late", "a:update", "a:late"}));

    journal_.clear();
    Handle<SceneObject> handle = object;
    // Destroy only marks the object: the handle still resolves and nothing is journaled until the
    // next frame, which runs update and late once more before disable and destroy.
    object.Destroy();
    EXPECT_TRUE(handle);
    EXPECT_TRUE(journal_.empty());
    Frame();
    EXPECT_EQ(journal_, (Journal{"a:update", "a:late", "a:disable", "a:destroy"}));
    EXPECT_FALSE(handle);
}

// Each change of the application's state reaches the enabled components
// once, started or not; an inactive object hears nothing.
TEST_F(LifecycleTest, EnabledComponentsHearEachPauseAndResumeOnce) {
    SceneObject::Create("A").AddComponent<Recorder>(journal_, "a");
    SceneObject& off = SceneObject::Create("Off");
    off.AddComponent<Recorder>(journal_, "off");
    off.SetActive(false);
    // Drops the create and enable entries and also the disable of "off", so that only pause and
    // resume can appear. No frame has run yet, so "a" hears them without having started.
    journal_.clear();
    Engine& engine = Engine::Get();
    engine.SetApplicationPaused(true);
    engine.SetApplicationPaused(true);
    EXPECT_TRUE(engine.ApplicationPaused());
    engine.SetApplicationPaused(false);
    engine.SetApplicationPaused(false);
    EXPECT_EQ(journal_, (Journal{"a:pause", "a:resume"}));
}

TEST_F(LifecycleTest, InactiveObjectDefersCreationToItsFirstActivation) {
    SceneObject& parent = SceneObject::Create("Parent");
    parent.SetActive(false);
    SceneObject& child = SceneObject::Create("Child", &parent);
    child.AddComponent<Recorder>(journal_, "c");
    SceneObject& never = SceneObject::Create("Never", &parent);
    never.AddComponent<Recorder>(journal_, "n");
    // This object is inactive in its own right, unlike the child, whose own flag stays true under
    // the inactive parent. Activating the parent therefore creates the child but not this one.
    never.SetActive(false);
    Frame();
    EXPECT_TRUE(journal_.empty());
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());

    parent.SetActive(true);
    EXPECT_EQ(journal_, (Journal{"c:create", "c:enable"}));
    // A second round of deactivation and activation adds only disable and enable: creation belongs
    // to the first activation alone.
    parent.SetActive(false);
    parent.SetActive(true);
    EXPECT_EQ(journal_, (Journal{"c:create", "c:enable", "c:disable", "c:enable"}));

    journal_.clear();
    never.Destroy();  // never created: no destruction step either
    Frame();
    EXPECT_EQ(journal_, (Journal{"c:start", "c:update", "c:late"}));
}

TEST_F(LifecycleTest, DisabledComponentStartsOnlyOnceEnabledAndStartsOnce) {
    SceneObject& object = SceneObject::Create("A");
    Recorder& recorder = object.AddComponent<Recorder>(journal_, "a");
    // The component was already created and enabled when it was added, so disabling it before the
    // first frame holds back only its start and updates.
    recorder.SetEnabled(false);
    Frame();
    EXPECT_EQ(journal_, (Journal{"a:create", "a:enable", "a:disable"}));

    journal_.clear();
    recorder.SetEnabled(true);
    Frame();
    // Toggling after the start must not bring a second start: the next frame goes straight to
    // update and late.
    recorder.SetEnabled(false);
    recorder.SetEnabled(true);
    Frame();
    EXPECT_EQ(journal_, (Journal{"a:enable", "a:start", "a:update", "a:late", "a:disable", "a:enable", "a:update", "a:late"}));
    EXPECT_TRUE(recorder.IsActiveAndEnabled());
}

TEST_F(LifecycleTest, DestroyingAParentTakesItsChildrenParentsFirst) {
    SceneObject& parent = SceneObject::Create("Parent");
    parent.AddComponent<Recorder>(journal_, "p");
    SceneObject& child = SceneObject::Create("Child", &parent);
    child.AddComponent<Recorder>(journal_, "c");
    Handle<SceneObject> childHandle = child;
    journal_.clear();

    parent.Destroy();
    // The child counts as destroyed as soon as its parent does, although both handles and
    // callbacks last until the step below has ended.
    EXPECT_TRUE(child.IsDestroyed());
    engine_.Step(0);
    // Only the last four entries are compared, as the step journals other calls before them. Both
    // disables come before the first destroy, and the parent leads in each pair. The subtraction
    // needs at least four entries in the journal.
    const Journal tail(journal_.end() - 4, journal_.end());
    EXPECT_EQ(tail, (Journal{"p:disable", "c:disable", "p:destroy", "c:destroy"}));
    EXPECT_FALSE(childHandle);
    EXPECT_TRUE(engine_.RootObjects().empty());
}

// Destroys a victim and adds a newcomer from inside an update.
class Saboteur : public Component {
public:
    // Takes a handle and not a reference, because the component outlives its victim and goes on
    // updating in later frames.
    Saboteur(Handle<SceneObject> victim, Journal& journal) : victim_(victim), journal_(journal) {}

protected:
    void OnUpdate() override {
        // The handle gives null once the victim is gone, which is what the second frame of the
        // test meets.
        if (SceneObject* victim = victim_.Get()) victim->Destroy();
        // Limits the addition to the first update; otherwise each frame would add another newcomer
        // and the second frame's journal would not match.
        if (!added_) {
            added_ = true;
            Owner().AddComponent<Recorder>(journal_, "newcomer");
        }
    }

private:
    Handle<SceneObject> victim_;
    Journal& journal_;
    bool added_ = false;
};

TEST_F(LifecycleTest, ObjectsDestroyedOrAddedDuringTheUpdatesAreSafeAndJoinNextFrame) {
    SceneObject& victim = SceneObject::Create("Victim");
    SceneObject& saboteur = SceneObject::Create("Saboteur");
    // Added before the victim's recorder, so its update comes first and the victim is already
    // marked when its own update is due. The newcomer is created and enabled in the middle of the
    // updates, but its start and first update wait for the next frame.
    saboteur.AddComponent<Saboteur>(victim, journal_);
    victim.AddComponent<Recorder>(journal_, "victim");
    journal_.clear();

    Frame();
    // The victim still gets this frame's calls: destruction is at its end.
    EXPECT_EQ(journal_, (Journal{"victim:start", "newcomer:create", "newcomer:enable", "victim:update", "victim:late",
                                 "victim:disable", "victim:destroy"}));
    journal_.clear();
    Frame();
    EXPECT_EQ(journal_, (Journal{"newcomer:start", "newcomer:update", "newcomer:late"}));
}

// Throws from each update, standing for a component whose own code fails.
class Faulty : public Component {
protected:
    void OnUpdate() override { throw std::runtime_error("boom"); }
};

TEST_F(LifecycleTest, AFailingCallbackIsLoggedAndTheOthersStillRun) {
    LogCapture log;
    SceneObject& object = SceneObject::Create("Broken");
    object.AddComponent<Faulty>();
    // Placed after the faulty component on the same object, so "next:update" shows that the
    // exception ended neither the object's remaining calls nor the frame.
    object.AddComponent<Recorder>(journal_, "next");
    Frame();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "OnUpdate of 'Broken' failed: boom"));
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "next:update"), journal_.end());
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesItsObject) {
    SceneObject& object = SceneObject::Create("A");
    Recorder& first = object.AddComponent<Recorder>(journal_, "first");
    object.AddComponent<Recorder>(journal_, "second");
    first.Destroy();
    // The count is read after a frame because a destroyed component, like an object, leaves only
    // at the frame's end.
    Frame();
    EXPECT_EQ(object.ComponentCount(), 1u);
    EXPECT_NE(std::find(journal_.begin(), journal_.end(), "first:destroy"), journal_.end());
    EXPECT_EQ(std::find(journal_.begin(), journal_.end(), "second:destroy"), journal_.end());
}

// Uses no fixture, since the test ends the engine itself and then expects that none exists. The
// journal is declared outside the engine's scope because the destruction callbacks still write to
// it. Being kept across loads does not spare an object here, and parent and child are both
// disabled before either is destroyed.
TEST(EngineEndTest, AnEndingEngineDestroysEveryObjectThroughItsStepsKeptOnesIncluded) {
    Journal journal;
    {
        Engine engine;
        SceneObject& kept = SceneObject::Create("Kept");
        kept.KeepAcrossLoads();
        kept.AddComponent<Recorder>(journal, "kept");
        SceneObject::Create("Plain", &kept).AddComponent<Recorder>(journal, "plain");
    }
    EXPECT_EQ(journal, (Journal{"kept:create", "kept:enable", "plain:create", "plain:enable", "kept:disable",
                                "plain:disable", "kept:destroy", "plain:destroy"}));
    EXPECT_FALSE(Engine::Exists());
    EXPECT_EQ(Object::LiveCount(), 0u);
}

TEST_F(LifecycleTest, HandlesTellADestroyedObjectFromANewOneInItsPlace) {
    SceneObject& first = SceneObject::Create("First");
    Handle<SceneObject> old = first;
    const ObjectId oldId = first.Id();
    first.Destroy();
    Frame();
    SceneObject& second = SceneObject::Create("Second");
    EXPECT_FALSE(old);
    EXPECT_EQ(old.Get(), nullptr);
    // Ids are not reused, so an old handle cannot resolve to the new object even if that should
    // occupy the same memory.
    EXPECT_NE(second.Id(), oldId);
    EXPECT_EQ(Object::Find(second.Id()), &second);

    Recorder& recorder = second.AddComponent<Recorder>(journal_, "r");
    // A handle to a derived type converts to a handle to its base and still yields the same
    // object.
    Handle<Component> component = Handle<Recorder>(recorder);
    EXPECT_EQ(component.Get(), &recorder);
}

}  // namespace
}  // namespace engine
