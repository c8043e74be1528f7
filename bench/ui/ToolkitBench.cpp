/*
 * Measures what one engine frame costs while long lists scroll and while a lobby of timers idles,
 * and how often such a frame allocates. Each benchmark registers the widget types, makes an Engine
 * of its own, then builds its objects and steps them. The two list benchmarks build a table from
 * shared helpers and hand it to RunFling with a fill counter that their row callbacks raise.
 * RunFling moves the content, compares the rows filled with those that entered the window, and
 * turns a mismatch into a benchmark error.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AllocationCount.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "ui/ScrollRectEx.h"
#include "ui/SmallWidgets.h"
#include "ui/TextTimeLeft.h"
#include "ui/UIAdvancedTableView.h"
#include "ui/UICursor.h"
#include "ui/UIMultiSectionTableView.h"
#include "ui/UiTypes.h"

namespace {

constexpr int kRows = 10'000;
// Both the screen and the list take this height, so the scrollable distance is the total row
// height minus it.
constexpr float kViewHeight = 1280;
constexpr float kFrame = 1.0f / 60;

// Rows of 80 to 200 units, the same on every run.
int RowHeight(int flat) { return 80 + (flat * 37) % 121; }

engine::SceneObject& MakeList(const char* name) {
    engine::SceneObject& object = engine::SceneObject::Create(name);
    // Stays inactive until the caller has added the table and set its templates and heights; the
    // caller then activates it.
    object.SetActive(false);
    object.Transform().SetSizeDelta({720, kViewHeight});
    return object;
}

// No height is set here: the tables get it from their height fields and from the per-row
// callbacks.
engine::SceneObject& MakeRow(engine::SceneObject& list, const std::string& name) {
    engine::SceneObject& row = engine::SceneObject::Create(name, &list);
    row.Transform().SetAnchors({0, 1}, {1, 1});
    row.Transform().SetPivot({0.5f, 1});
    row.AddComponent<engine::Image>();
    row.AddComponent<engine::Button>();
    row.AddComponent<engine::Label>();
    return row;
}

// Texts made before the timed loop, so a fill copies one into a label that
// has held one like it and the heap is left out of the measure.
std::vector<std::string> RowTexts() {
    std::vector<std::string> texts;
    for (int i = 0; i < kRows; ++i) texts.push_back("Player " + std::to_string(i) + " wrote a line");
    return texts;
}

// The frame lambda adds up `entered` as it goes; the other two are differences taken once, after
// the timed loop.
struct Fling {
    std::int64_t fills = 0;
    std::int64_t entered = 0;
    long allocations = 0;
};

// Scrolls `table` by `step` every frame, wrapping at the ends; counts the
// rows entering the window against the fills and the allocations of the
// frames after a warm-up pass over the whole list.
template <class Table>
void RunFling(benchmark::State& state, Table& table, engine::Engine& engine, Fling& fling, float from, float to,
              std::int64_t& fills) {
    // The table's owner must already carry a ScrollRectEx. With movement unrestricted and inertia
    // off, the content stays where each frame puts it, so the window depends on y alone.
    auto* scroll = table.Owner().template GetComponent<ScrollRectEx>();
    scroll->movementType = engine::ScrollRect::MovementType::Unrestricted;
    scroll->inertia = false;
    engine::RectTransform& content = table.ContentView()->Transform();
    const float step = static_cast<float>(state.range(0));
    float y = from;
    // The window is read before the move and again after the step, as a half-open range. With 10
    // to 25 before and 12 to 27 after, rows 25 and 26 count as entered; a row that stays must not
    // be filled again.
    const auto frame = [&] {
        const int start = table.WindowStart();
        const int end = table.WindowEnd();
        y += step;
        if (y > to) y = from;
        content.SetAnchoredPosition({0, y});
        engine.Step(kFrame);
        for (int row = table.WindowStart(); row < table.WindowEnd(); ++row) fling.entered += row < start || row >= end;
    };
    // Warm-up: every pool and list reaches its size.
    for (float warm = from; warm <= to; warm += step) frame();
    // The warm-up adds the same steps to the same start as y, so its last frame wraps and timing
    // begins at `from`. The fill counter belongs to the caller and runs on, hence a baseline
    // rather than a reset.
    fling.entered = 0;
    const std::int64_t fillsBefore = fills;
    const long allocationsBefore = AllocationCount();
    for (auto _ : state) frame();
    fling.fills = fills - fillsBefore;
    fling.allocations = AllocationCount() - allocationsBefore;
    const auto frames = static_cast<double>(state.iterations());
    state.counters["fills/frame"] = static_cast<double>(fling.fills) / frames;
    state.counters["allocs/frame"] = static_cast<double>(fling.allocations) / frames;
    state.counters["cells"] = static_cast<double>(table.cells().size());
    if (fling.fills != fling.entered) state.SkipWithError("filled rows other than those entering");
}

// Two sections of 5,000 rows of measured heights, flung at a steady speed.
void BM_MultiSectionFling(benchmark::State& state) {
    RegisterUiTypes();
    engine::Engine engine;
    engine.SetScreenSize({720, kViewHeight});
    engine::SceneObject& object = MakeList("Cards");
    auto& table = object.AddComponent<UIMultiSectionTableView>();
    // The order sets the section each template serves: 0 is Owned, 1 is Locked.
    table.sectionPrefabs = {&MakeRow(object, "Owned"), &MakeRow(object, "Locked")};
    table.sectionHeights = {80, 80};
    table.spacing = 6;
    table.paddingTop = 20;
    object.SetActive(true);
    const std::vector<std::string> texts = RowTexts();
    std::int64_t fills = 0;
    table.Initialize([](int) { return kRows / 2; },
                     [&](int section, int row, engine::SceneObject& cell) {
                         // Section and row become one flat index, for the text here and for the
                         // height below: section 1, row 7 is 1 * 10,000 / 2 + 7 = 5007, which is
                         // 88 units high.
                         ++fills;
                         cell.GetComponent<engine::Label>()->text = texts[static_cast<std::size_t>(section * kRows / 2 + row)];
                     },
                     [](int, int) {}, [](int section, int row) { return RowHeight(section * kRows / 2 + row); });
    engine.Step(kFrame);
    Fling fling;
    RunFling(state, table, engine, fling, 0, table.totalRowsHeight() - kViewHeight, fills);
}
// A step of 40 is less than the lowest row, 80. A step of 3000 is more than twice the view, so no
// visible row carries over to the next frame.
BENCHMARK(BM_MultiSectionFling)->Arg(40)->Arg(400)->Arg(3000);

// With a single section, the row number is already the flat index into the texts. It keeps only a
// reference to them, so they must outlive it.
class ChatSource : public UIAdvancedTableViewDelegate {
public:
    explicit ChatSource(const std::vector<std::string>& texts) : texts_(texts) {}
    void RefreshCellForRow(int, int row, engine::SceneObject& obj) override {
        ++fills;
        obj.GetComponent<engine::Label>()->text = texts_[static_cast<std::size_t>(row)];
    }
    void RowClicked(int, int) override {}
    int NumberOfSections() override { return 1; }
    int NumberOfRowsInSection(int) override { return kRows; }
    // Rows 0, 3, 6 and so on take the second template, so neighbouring rows mix the two. The
    // height does not depend on this choice.
    int PrefabIndexForRow(int, int row) override { return row % 3 == 0 ? 1 : 0; }
    int GetHeightForRow(int, int row) override { return RowHeight(row); }
    std::int64_t fills = 0;

private:
    const std::vector<std::string>& texts_;
};

// The chat's layout: 10,000 rows of two templates standing on the bottom
// edge, flung from the newest row back to the oldest.
void BM_AdvancedReverseFling(benchmark::State& state) {
    RegisterUiTypes();
    engine::Engine engine;
    engine.SetScreenSize({720, kViewHeight});
    engine::SceneObject& object = MakeList("Chat");
    auto& table = object.AddComponent<UIAdvancedTableView>();
    table.prefabs = {&MakeRow(object, "Theirs"), &MakeRow(object, "Mine")};
    table.prefabHeights = {80, 80};
    table.reverseScroll = true;
    object.SetActive(true);
    const std::vector<std::string> texts = RowTexts();
    ChatSource source(texts);
    table.Initialize(&source);
    engine.Step(kFrame);
    Fling fling;
    // Here the offsets run from minus the scrollable distance up to 0. RunFling only ever adds the
    // step, so the lower end has to be `from`.
    RunFling(state, table, engine, fling, -(table.totalRowsHeight() - kViewHeight), 0, source.fills);
}
BENCHMARK(BM_AdvancedReverseFling)->Arg(40)->Arg(400)->Arg(3000);

// A lobby frame: 40 count-down labels and the per-frame widgets, within the
// same second, so no text changes. Goal: under 0.3 ms.
void BM_LobbyTimersFrame(benchmark::State& state) {
    RegisterUiTypes();
    engine::Engine engine;
    engine.SetScreenSize({720, kViewHeight});
    double now = 1'700'000'000.25;
    // The clock returns a local that never changes, so the time left stays the same however many
    // frames run. It is installed before the timers get their targets.
    const engine::Time::Source previous = engine::Time::SetWallClock([&now] { return now; });
    engine::SceneObject& lobby = engine::SceneObject::Create("Lobby");
    for (int i = 0; i < 40; ++i) {
        engine::SceneObject& object = engine::SceneObject::Create("Timer" + std::to_string(i), &lobby);
        auto& timer = object.AddComponent<TextTimeLeft>();
        timer.text = &object.AddComponent<engine::Label>();
        timer.type = static_cast<TextTimeLeft::Type>(i % 3);
        // Targets lie an hour apart, from 59 seconds to 39 hours and 59 seconds ahead, while the
        // type cycles through 0, 1 and 2.
        timer.SetTargetTimeAt(now + 3600.0 * i + 59);
    }
    for (int i = 0; i < 4; ++i) {
        engine::SceneObject& shine = engine::SceneObject::Create("Shine", &lobby);
        shine.AddComponent<ShineCtrl>().image = &shine.AddComponent<engine::Image>();
        engine::SceneObject::Create("Spin", &lobby).AddComponent<Rotation>().Axis = {0, 0, 90};
        engine::SceneObject::Create("Scroll", &lobby).AddComponent<UIImageAnimator>();
    }
    // One frame runs before the baseline, which keeps its first-time work out of the count.
    engine.Step(kFrame);
    const long allocationsBefore = AllocationCount();
    for (auto _ : state) engine.Step(kFrame);
    state.counters["allocs/frame"] =
        static_cast<double>(AllocationCount() - allocationsBefore) / static_cast<double>(state.iterations());
    // The installed clock refers to `now`, which ends with this function, so the previous one must
    // be back before returning.
    engine::Time::SetWallClock(previous);
}
BENCHMARK(BM_LobbyTimersFrame);

}  // namespace
