/*
 * Steps a state machine built from JSON through a small scene and checks its current state, its
 * progress through that state and what its effects wrote to the objects. The fixture and the
 * template test use the same controller text, once parsed directly and once read back through a
 * data file. Most checks follow a pattern: set parameters, advance a number of 1/60 second frames,
 * then read the state. Frame counts therefore stand for durations and must change together with
 * the state lengths. Parsing failures and the queued clip player are covered too.
 */
#include "engine/Animator.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "engine/Color.h"
#include "engine/ComponentTypes.h"
#include "engine/Resources.h"
#include "engine/Template.h"

namespace engine {
namespace {

// Stands in for a drawable with an opacity. The effect on path "." reaches it through HasAlpha,
// and the public field lets a test read back the value.
class Faded : public Component, public HasAlpha {
public:
    float Alpha() const override { return alpha; }
    void SetAlpha(float value) override { alpha = value; }
    float alpha = 1;
};

// A panel that opens on "Show" (switching its child on and fading in),
// closes on "Hide", drops to "Idle" once "Level" goes below 1 from any
// state, and settles from "Opening" to "Open" when that state has played.
constexpr const char* kPanel = R"({
  "entry": "Hidden",
  "parameters": {"Show": "trigger", "Hide": "trigger", "Level": {"type": "int", "default": 1}, "Busy": "bool"},
  "states": [
    {"name": "Hidden", "length": 0.2, "effects": [{"path": "Panel", "active": false}]},
    {"name": "Opening", "length": 0.5, "effects": [{"path": "Panel", "active": true}, {"path": ".", "alpha": [0, 1]}]},
    {"name": "Open", "length": 1, "loop": true},
    {"name": "Idle", "length": 0}
  ],
  "transitions": [
    {"from": "Hidden", "to": "Opening", "conditions": [{"parameter": "Show"}, {"parameter": "Busy", "mode": "ifNot"}]},
    {"from": "Opening", "to": "Open", "exitTime": 1},
    {"from": "Open", "to": "Hidden", "conditions": [{"parameter": "Hide"}]},
    {"from": "any", "to": "Idle", "conditions": [{"parameter": "Level", "mode": "less", "threshold": 1}]}
  ]})";

// Builds a "Root" with a "Panel" child, a Faded and an Animator running kPanel. The member
// initializer of object_ has already run when the constructor body uses it. PanelActive
// dereferences the child without a null check, so the child must keep the name "Panel".
class AnimatorTest : public testing::EngineTest {
protected:
    AnimatorTest() {
        SceneObject::Create("Panel", &object_);
        faded_ = &object_.AddComponent<Faded>();
        animator_ = &object_.AddComponent<Animator>();
        animator_->SetController(AnimatorController::Parse(kPanel, "Panel"));
        // Records each SetTrigger call by name at the time it is made, whether or not a transition
        // ever uses the trigger.
        animator_->onCall.Connect([this](const AnimatorCall& call) {
            if (call.kind == AnimatorCall::Kind::SetTrigger) triggers_.emplace_back(call.name);
        });
    }
    bool PanelActive() const { return object_.FindChild("Panel")->ActiveSelf(); }

    SceneObject& object_ = SceneObject::Create("Root");
    Faded* faded_;
    Animator* animator_;
    std::vector<std::string> triggers_;
};

TEST_F(AnimatorTest, TriggersAndParametersMoveTheStateAndItsEffectsFollow) {
    ASSERT_NE(animator_->Controller(), nullptr);
    EXPECT_EQ(animator_->CurrentStateName(), "Hidden");
    EXPECT_FALSE(PanelActive());

    // "Hidden" needs both "Show" set and "Busy" false to leave. Setting "Busy" first blocks it,
    // while "Level" at its default of 1 is not less than 1 and keeps the "any" transition quiet.
    animator_->SetBool("Busy", true);
    animator_->SetTrigger("Show");
    Frame(3);
    EXPECT_EQ(animator_->CurrentStateName(), "Hidden");  // held back by "Busy", the trigger waits

    animator_->SetBool("Busy", false);
    Frame();
    EXPECT_EQ(animator_->CurrentStateName(), "Opening");
    EXPECT_TRUE(PanelActive());
    Frame(15);  // a quarter second into a half-second state
    EXPECT_NEAR(animator_->NormalizedTime(), 0.5f, 0.01f);
    EXPECT_NEAR(faded_->alpha, 0.5f, 0.02f);

    // With the 15 frames before, this makes 33 frames or 0.55 s, past the 0.5 s length, so the
    // transition with exitTime 1 has fired. Exactly 30 frames would sit on the boundary.
    Frame(18);
    EXPECT_EQ(animator_->CurrentStateName(), "Open");
    animator_->SetTrigger("Show");  // not used by any transition from here: it stays set, harmlessly
    animator_->SetTrigger("Hide");
    // Both triggers are set, yet this frame ends in "Hidden" and only the next one reaches
    // "Opening", so the two steps can be checked separately.
    Frame();
    EXPECT_EQ(animator_->CurrentStateName(), "Hidden");
    EXPECT_FALSE(PanelActive());
    Frame();
    EXPECT_EQ(animator_->CurrentStateName(), "Opening");  // the waiting "Show" was still set
    EXPECT_EQ(triggers_, (std::vector<std::string>{"Show", "Show", "Hide"}));

    // The machine is in "Opening" here, which has no transition of its own to "Idle"; the "any"
    // transition takes it there because 0 is less than 1.
    animator_->SetInteger("Level", 0);
    Frame();
    EXPECT_EQ(animator_->CurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(animator_->NormalizedTime(), 1);  // a state without length is over at once
    Frame(3);
    EXPECT_EQ(animator_->CurrentStateName(), "Idle");  // "any" does not re-enter its own target
}

TEST_F(AnimatorTest, PlayRestartAndRebindSetTheStateAndItsTime) {
    // Play takes effect at once, without a frame in between, and its second argument is the
    // normalized time to start from.
    animator_->Play("Open", 0.5f);
    EXPECT_EQ(animator_->CurrentStateName(), "Open");
    EXPECT_FLOAT_EQ(animator_->NormalizedTime(), 0.5f);
    // 90 frames are 1.5 s of a state 1 s long, so the time goes from 0.5 to 0.5 + 1.5 = 2 instead
    // of wrapping at 1.
    Frame(90);
    EXPECT_NEAR(animator_->NormalizedTime(), 2, 0.01f);  // a looping state counts its loops
    EXPECT_EQ(animator_->CurrentState().nameHash, Animator::StringToHash("Open"));

    animator_->Restart();
    EXPECT_FLOAT_EQ(animator_->NormalizedTime(), 0);
    animator_->Play("Nowhere");  // logged, nothing changes
    EXPECT_EQ(animator_->CurrentStateName(), "Open");

    animator_->SetInteger("Level", 5);
    animator_->SetTrigger("Hide");
    // Rebind returns to the entry state and puts "Level" back from 5 to its declared default of 1,
    // again before any frame runs.
    animator_->Rebind();
    EXPECT_EQ(animator_->CurrentStateName(), "Hidden");
    EXPECT_EQ(animator_->GetInteger("Level"), 1);
    Frame(2);
    EXPECT_EQ(animator_->CurrentStateName(), "Hidden");  // the trigger went with the rebind
}

TEST(AnimatorControllerTest, AFileThatNamesWhatItLacksIsRefused) {
    // Must exist before the first Parse, since the count at the end covers all three refusals.
    // They are a top level that is no object, a transition to a state that is not declared, and a
    // condition on a parameter that is not declared.
    LogCapture log;
    EXPECT_EQ(AnimatorController::Parse("[1, 2]", "List"), nullptr);
    EXPECT_EQ(AnimatorController::Parse(R"({"states": [{"name": "A"}], "transitions": [{"to": "B"}]})", "Lost"), nullptr);
    EXPECT_EQ(AnimatorController::Parse(
                  R"({"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"parameter": "Go"}]}]})",
                  "Unknown"),
              nullptr);
    EXPECT_EQ(log.Lines().size(), 3u);
}

TEST_F(AnimatorTest, TheClipPlayerPlaysQueuedClipsOneAfterAnother) {
    Animation& clips = object_.AddComponent<Animation>();
    clips.clips = {{"Open", 0.5f}, {"Pulse", 0.25f}};
    EXPECT_FALSE(clips.IsPlaying());
    EXPECT_TRUE(clips.Play("Open"));
    EXPECT_TRUE(clips.PlayQueued("Pulse"));
    EXPECT_FALSE(clips.PlayQueued("Nothing"));
    // "Open" lasts 0.5 s, or 30 frames, so one more frame lands inside "Pulse". The next 15 bring
    // the total to 46, past the 45 frames (0.75 s) that both clips take together.
    Frame(31);
    EXPECT_TRUE(clips.IsPlaying("Pulse"));
    Frame(15);
    EXPECT_FALSE(clips.IsPlaying());
}

TEST_F(AnimatorTest, ATemplatesAnimatorReadsItsControllerFromItsDataFile) {
    // The resource root is shared by the whole process, so it is kept here and put back at the end
    // for the tests that follow.
    const std::filesystem::path previous = Resources::Root();
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("animator-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Animations");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // template reads it.
    std::ofstream(root / "Animations" / "Panel.json") << kPanel;
    Resources::SetRoot(root);
    // The template names its component type as a string, so the name has to be registered before
    // Parse and Instantiate.
    ComponentTypes::Get().Register<Animator>("Animator");
    const auto made = Template::Parse(
        R"({"name": "Popup", "components": [{"type": "Animator", "fields": {"controller": "Animations/Panel"}}],
            "children": [{"name": "Panel"}]})",
        "Popup");
    ASSERT_NE(made, nullptr);
    SceneObject& popup = made->Instantiate();
    Animator* animator = popup.GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->CurrentStateName(), "Hidden");
    EXPECT_FALSE(popup.FindChild("Panel")->ActiveSelf());
    // The popup has no Faded for the alpha effect, and it still reaches "Opening".
    animator->SetTrigger("Show");
    Frame();
    EXPECT_EQ(animator->CurrentStateName(), "Opening");
    Resources::SetRoot(previous);
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace engine
