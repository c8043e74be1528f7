/*
 * Checks pools that hand out copies of an original object or of a template and take them back for
 * reuse. A copy goes from idle to taken with Take and back with Return, which also ends its
 * routines and tweens, and tests follow it through the pool's two counts and the number of live
 * objects. ObjectPools finds or makes the pool for a source, and can return an object without
 * being told its pool. Frames are run where destruction has to finish before counting.
 */
#include "engine/ObjectPool.h"

#include "engine/ComponentTypes.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/Routine.h"
#include "engine/Scenes.h"
#include "engine/Template.h"
#include "engine/Tween.h"

namespace engine {
namespace {

// Counts the frames its routine has seen.
class Ticker : public Component {
public:
    int ticks = 0;
    void Begin() { StartRoutine(Tick()); }

private:
    // Counts once before its first wait and once per frame after it. It has no end of its own, so
    // it stops only when something else ends it, which is what the reuse test needs.
    Routine Tick() {
        for (;;) {
            ++ticks;
            co_await WaitFrames{1};
        }
    }
};

class ObjectPoolTest : public testing::EngineTest {
protected:
    // The two objects declared below are members, so they exist before this body runs. The
    // original gets a component and a child here, letting the tests check that copies carry both.
    ObjectPoolTest() {
        ComponentTypes::Get().Register<Ticker>("Ticker");
        original_.AddComponent<Ticker>();
        SceneObject::Create("Child", &original_);
    }
    SceneObject& original_ = SceneObject::Create("Cell");
    SceneObject& list_ = SceneObject::Create("List");
};

TEST_F(ObjectPoolTest, AReturnedObjectIsReusedWithoutItsRoutinesAndTweens) {
    ObjectPool& pool = ObjectPools::Get().ForOriginal(original_);
    SceneObject& first = pool.Take(&list_);
    EXPECT_EQ(first.Parent(), &list_);
    EXPECT_TRUE(first.ActiveSelf());
    ASSERT_NE(first.FindChild("Child"), nullptr);

    Ticker& ticker = *first.GetComponent<Ticker>();
    ticker.Begin();
    // The tween's length of 10 is far beyond the three frames run below, so it is still going when
    // the object is returned and must be ended by the return. It sits on the child to show that
    // the whole subtree is covered.
    Tweens::Get().Scale(*first.FindChild("Child"), {2, 2, 1}, 10);
    Frame(3);
    EXPECT_TRUE(pool.Return(first));
    EXPECT_FALSE(pool.Return(first));  // back already
    EXPECT_FALSE(first.ActiveSelf());
    EXPECT_NE(first.Parent(), &list_);
    EXPECT_FALSE(Tweens::Get().IsTweening(*first.FindChild("Child")));
    EXPECT_EQ(Routines::Get().Count(), 0u);

    // Remembered before the object is taken again: three more frames must leave the count
    // unchanged.
    const int ticks = ticker.ticks;
    SceneObject& again = pool.Take(&list_);
    EXPECT_EQ(&again, &first);
    Frame(3);
    EXPECT_EQ(ticker.ticks, ticks);  // its old routine did not come back with it
    EXPECT_EQ(pool.TakenCount(), 1u);
    EXPECT_EQ(pool.IdleCount(), 0u);
}

TEST_F(ObjectPoolTest, PrewarmClearAndObjectsFromElsewhere) {
    ObjectPool& pool = ObjectPools::Get().ForOriginal(original_);
    pool.Prewarm(3);
    EXPECT_EQ(pool.IdleCount(), 3u);
    // Measured after the prewarming, so an equal number after Take proves that an idle copy was
    // used.
    const std::size_t live = Object::LiveCount();
    pool.Take(nullptr);
    EXPECT_EQ(Object::LiveCount(), live);  // no new copy was made

    EXPECT_FALSE(ObjectPools::Get().Return(list_));  // never handed out: left alone
    EXPECT_TRUE(list_.ActiveSelf());

    pool.Clear();
    // Clear drops the three copies less the one taken, and the frame lets their destruction
    // finish. The taken copy stays counted as out.
    Frame();
    EXPECT_EQ(pool.IdleCount(), 0u);
    EXPECT_EQ(pool.TakenCount(), 1u);
    EXPECT_EQ(ObjectPools::Get().ForTemplate("No/Such/Template"), nullptr);
}

TEST_F(ObjectPoolTest, ALoadedTemplateHasOnePoolWhoseCopiesComeBack) {
    const auto source = std::make_shared<const Template>(Template::Capture(original_));
    ObjectPool& pool = ObjectPools::Get().ForSource(source);
    EXPECT_EQ(&ObjectPools::Get().ForSource(source), &pool);
    // Captured from the same original, yet a separate template object: pools go by the template's
    // identity and not by its content.
    const auto other = std::make_shared<const Template>(Template::Capture(original_));
    EXPECT_NE(&ObjectPools::Get().ForSource(other), &pool) << "another template, another pool";

    // The second argument asks for the copy to come out still inactive, so a caller can set it up
    // before its callbacks run.
    SceneObject& taken = pool.Take(&list_, false);
    EXPECT_EQ(taken.Parent(), &list_);
    EXPECT_FALSE(taken.ActiveSelf());
    EXPECT_TRUE(ObjectPools::Get().Return(taken));
    EXPECT_EQ(&pool.Take(&list_), &taken);
}

TEST_F(ObjectPoolTest, IdleObjectsSurviveASceneLoadAndTakenOnesGoWithTheirScene) {
    Scenes::Get().Register("Next", [] {});
    ObjectPool& pool = ObjectPools::Get().ForOriginal(original_);
    pool.Prewarm(2);
    // Of the two prewarmed copies one moves under the scene's list and one stays idle. After the
    // load the idle one is left, while the taken one has gone with the list and no longer counts
    // as taken.
    pool.Take(&list_);
    Scenes::Get().Load("Next");
    Frame();
    EXPECT_EQ(pool.IdleCount(), 1u);
    EXPECT_EQ(pool.TakenCount(), 0u);
    EXPECT_EQ(pool.Take(nullptr).Name(), "Cell");
}

TEST_F(ObjectPoolTest, APoolWhoseOriginalWentWithItsSceneGoesWhenTheNextIsMade) {
    SceneObject& other = SceneObject::Create("Row");
    ObjectPools::Get().ForOriginal(original_).Prewarm(2);
    ObjectPool& kept = ObjectPools::Get().ForOriginal(other);
    SceneObject& out = kept.Take(nullptr);
    original_.Destroy();
    other.Destroy();
    Frame();
    // Counted once the originals are gone, so that the later drop can come only from the pool's
    // own objects.
    const std::size_t live = Object::LiveCount();
    // Asking for a new pool is what triggers the removal of the orphaned one; the frame after it
    // completes the deferred destruction.
    ObjectPools::Get().ForOriginal(list_);
    Frame();
    // The orphaned pool's copies, its holder and their components went; the
    // pool with a copy out stays.
    EXPECT_LT(Object::LiveCount(), live);
    EXPECT_TRUE(ObjectPools::Get().Return(out));
}

}  // namespace
}  // namespace engine
