#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "ui/UITableView.h"
#include "ui/UiTypes.h"

namespace {

constexpr int kRows = 10'000;
constexpr int kRowHeight = 100;
constexpr float kViewHeight = 1280;
constexpr float kFrame = 1.0f / 60;

struct Window {
    int start;
    int end;
};

// The rows the table keeps at a scroll position: the partly visible ones and one more.
Window WindowAt(float y) {
    return {std::max(0, static_cast<int>(y) / kRowHeight),
            std::min(static_cast<int>(y + kViewHeight) / kRowHeight + 1, kRows)};
}

int Entering(Window before, Window after) {
    int entering = 0;
    for (int row = after.start; row < after.end; ++row) entering += row < before.start || row >= before.end ? 1 : 0;
    return entering;
}

// A full-screen list of 10,000 rows of a button and a label, scrolled by a
// fixed distance every frame (wrapping back to the top at the end): the
// time of one frame, with how many rows were filled and how many cells live.
void BM_ScrollTenThousandRows(benchmark::State& state) {
    const float step = static_cast<float>(state.range(0));
    RegisterUiTypes();
    engine::Engine engine;
    engine.SetScreenSize({720, kViewHeight});
    engine::SceneObject& object = engine::SceneObject::Create("Table");
    object.SetActive(false);
    object.Transform().SetSizeDelta({720, kViewHeight});
    engine::SceneObject& row = engine::SceneObject::Create("Row", &object);
    row.Transform().SetAnchors({0, 1}, {1, 1});
    row.Transform().SetPivot({0.5f, 1});
    row.Transform().SetSizeDelta({0, kRowHeight});
    row.AddComponent<engine::Image>();
    row.AddComponent<engine::Button>();
    row.AddComponent<engine::Label>();
    auto& table = object.AddComponent<UITableView>();
    table.prefab = row;
    table.rowHeight = kRowHeight;
    object.SetActive(true);

    std::int64_t fills = 0;
    table.Initialize(kRows, [&](int index, engine::SceneObject& cell) {
        ++fills;
        cell.GetComponent<engine::Label>()->text = "Player " + std::to_string(index);
    }, [](int) {});
    engine.Step(kFrame);

    const float end = static_cast<float>(kRows * kRowHeight) - kViewHeight;
    engine::RectTransform& content = table.ContentView()->Transform();
    const std::int64_t fillsBefore = fills;
    std::int64_t rowsEntered = 0;
    float y = 0;
    for (auto _ : state) {
        const Window before = WindowAt(y);
        y += step;
        if (y > end) y = 0;
        rowsEntered += Entering(before, WindowAt(y));
        content.SetAnchoredPosition({0, y});
        engine.Step(kFrame);
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["fills/frame"] = static_cast<double>(fills - fillsBefore) / frames;
    state.counters["cells"] = static_cast<double>(table.ContentView()->ChildCount());
    // The window is the visible rows and one more; only rows entering it are filled.
    if (table.cells().size() > kViewHeight / kRowHeight + 2) state.SkipWithError("more live cells than the window");
    if (fills - fillsBefore != rowsEntered) state.SkipWithError("filled rows other than those entering");
}
BENCHMARK(BM_ScrollTenThousandRows)->Arg(5)->Arg(37)->Arg(400)->Arg(2000);

}  // namespace
