/*
 * Measures how fast the engine finds the widget under a point and routes pointer events through a
 * deep screen with nested masks. The screen is built once per run by a fixture that owns the
 * engine and counts the widgets it adds, and that count decides how many list rows are made. Both
 * benchmarks use the same fixed set of points. One only asks for the target at each point, while
 * the other sends presses, moves and releases and then steps the engine.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/RectMask.h"

namespace {

constexpr engine::Vec2 kScreen{720, 1280};
constexpr int kWidgets = 600;
constexpr int kEvents = 1000;

// A lobby-like screen: a header and a tab bar of buttons, a pager (mask)
// holding a list (mask) of rows, one of which holds a carousel (mask) of
// cards, and an overlay group that lets the pointer through. Every fourth
// widget is a label that catches nothing, as most labels do.
class Lobby {
public:
    Lobby() {
        engine_.SetScreenSize(kScreen);
        engine::SceneObject& root = Place(nullptr, "Lobby", {0, 0}, kScreen);
        engine::SceneObject& header = Place(&root, "Header", {0, 1180}, {720, 100});
        for (int i = 0; i < 8; ++i) AddButton(header, {10.0f + 88 * i, 10}, {80, 80});
        engine::SceneObject& tabs = Place(&root, "Tabs", {0, 0}, {720, 120});
        for (int i = 0; i < 5; ++i) AddButton(tabs, {144.0f * i, 0}, {144, 120});

        engine::SceneObject& pager = Place(&root, "Pager", {0, 120}, {720, 1060});
        pager.AddComponent<engine::RectMask>();
        // The pages are three screens wide and moved left by one, so the middle one shows. The
        // list at 730 therefore lands at x 10 in the pager.
        engine::SceneObject& pages = Place(&pager, "Pages", {-720, 0}, {2160, 1060});
        engine::SceneObject& list = Place(&pages, "List", {730, 10}, {700, 1040});
        list.AddComponent<engine::RectMask>();
        // The content's top meets the list's top, as -2000 + 3040 = 1040. Rows 0 to 7 lie wholly
        // inside the mask and row 8 in part; later rows are clipped away but still exist for the
        // hit test to deal with.
        engine::SceneObject& content = Place(&list, "Content", {0, -2000}, {700, 3040});
        engine::SceneObject* carousel = nullptr;
        // Leaves 120 of the count for the carousel's 60 cards, each a button with its label. A
        // full row adds five and row 20 adds one. The loop must get as far as row 20, or the
        // carousel pointer stays null below; with 126 widgets counted by then, kWidgets has to be
        // above 246.
        for (int row = 0; widgets_ < kWidgets - 120; ++row) {
            engine::SceneObject& cell = Place(&content, "Row " + std::to_string(row), {0, 3040 - 120.0f * (row + 1)}, {700, 110});
            AddWidget(cell);
            if (row == 20) {
                carousel = &Place(&cell, "Carousel", {10, 5}, {680, 100});
                carousel->AddComponent<engine::RectMask>();
                continue;
            }
            Place(&cell, "Icon", {10, 10}, {90, 90}).AddComponent<engine::Image>();
            AddLabel(cell, {110, 40}, {400, 60});
            AddButton(cell, {560, 20}, {120, 70});
            // The icon was added without AddWidget, so it is counted here.
            widgets_ += 1;
        }
        // Card 3 spans -70 to 30 and card 9 spans 590 to 690, so seven of the 60 cards overlap the
        // carousel's width of 680.
        for (int card = 0; card < 60; ++card) AddButton(*carousel, {-400 + 110.0f * card, 0}, {100, 100});

        engine::SceneObject& overlay = Place(&root, "Overlay", {0, 0}, kScreen);
        overlay.AddComponent<engine::CanvasGroup>().blocksRaycasts = false;
        while (widgets_ < kWidgets) {
            const float at = static_cast<float>(widgets_ % 20);
            AddButton(overlay, {30 * at, 60 * at}, {200, 80});
        }
    }

    // Points spread over the screen, the same on every run.
    static std::vector<engine::Vec2> Points() {
        std::vector<engine::Vec2> points;
        std::uint32_t seed = 12345;
        // The unsigned product wraps at 32 bits, which is well defined. The shift drops the low
        // bits, which repeat soonest in a generator of this kind.
        const auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
        for (int i = 0; i < kEvents; ++i) {
            points.push_back({static_cast<float>(next() % 720), static_cast<float>(next() % 1280)});
        }
        return points;
    }

    engine::Engine& Engine() { return engine_; }
    int Widgets() const { return widgets_; }

private:
    // Anchors and pivot all sit in the lower left corner, so `at` is the offset between the two
    // lower left corners and the size delta is the full size.
    engine::SceneObject& Place(engine::SceneObject* parent, const std::string& name, engine::Vec2 at, engine::Vec2 size) {
        engine::SceneObject& object = engine::SceneObject::Create(name, parent);
        engine::RectTransform& rect = object.Transform();
        rect.SetAnchors({0, 0}, {0, 0});
        rect.SetPivot({0, 0});
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(at);
        return object;
    }

    void AddWidget(engine::SceneObject& object) {
        object.AddComponent<engine::Image>();
        ++widgets_;
    }

    void AddButton(engine::SceneObject& parent, engine::Vec2 at, engine::Vec2 size) {
        engine::SceneObject& button = Place(&parent, "Button", at, size);
        AddWidget(button);
        button.AddComponent<engine::Button>();
        AddLabel(button, {0, 0}, size);
    }

    void AddLabel(engine::SceneObject& parent, engine::Vec2 at, engine::Vec2 size) {
        engine::Label& label = Place(&parent, "Label", at, size).AddComponent<engine::Label>();
        label.text = "Label";
        // The label covers its whole button, so it must not catch the pointer in the button's
        // place.
        label.raycastTarget = false;
        ++widgets_;
    }

    engine::Engine engine_;
    int widgets_ = 0;
};

// The topmost target under each of 1,000 points.
void BM_HitTestThousandPoints(benchmark::State& state) {
    Lobby lobby;
    const std::vector<engine::Vec2> points = Lobby::Points();
    engine::Input& input = engine::Input::Get();
    int hits = 0;
    for (auto _ : state) {
        for (const engine::Vec2 point : points) hits += input.TargetAt(point) ? 1 : 0;
    }
    // Uses the sum, so the compiler can't drop the lookups as dead code.
    benchmark::DoNotOptimize(hits);
    state.counters["widgets"] = lobby.Widgets();
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_HitTestThousandPoints)->Unit(benchmark::kMillisecond);

// 1,000 pointer events (presses, moves, releases) routed in one frame: hit
// testing, hovering and handing to the handlers.
void BM_RouteThousandPointerEvents(benchmark::State& state) {
    Lobby lobby;
    const std::vector<engine::Vec2> points = Lobby::Points();
    engine::Input& input = engine::Input::Get();
    for (auto _ : state) {
        // With 1,000 points this makes 333 rounds of three, 999 events. The move after the loop
        // uses the last point and brings the total to kEvents.
        for (std::size_t i = 0; i + 2 < points.size(); i += 3) {
            input.PointerDown(points[i]);
            input.PointerMove(points[i + 1]);
            input.PointerUp(points[i + 2]);
        }
        input.PointerMove(points.back());
        lobby.Engine().Step(1.0f / 60);
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_RouteThousandPointerEvents)->Unit(benchmark::kMillisecond);

}  // namespace
