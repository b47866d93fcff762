// Cost of the editor's redraw cycle as the window's timer drives it: a
// full-editor redraw (every widget dirty), a tick with nothing to draw, and
// the time from making the editor to its first drawn frame, each at the
// scales 100, 150 and 200 % (the argument). The editor is the product's own,
// built by its constructor; with no window open, presenting is a no-op, so
// the figures are the drawing alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

#include "framework/editor/EditorSlot.h"
#include "framework/editor/EditorWindowLogic.h"
#include "framework/editor/IGraphics.h"

#if defined(BENCH_EDITOR_MULTI)
#include "products/quorvex/Quorvex.h"
using Product = quorvex::Quorvex;
#define BENCH_PRODUCT_NAME "quorvex"
#else
#include "products/quorvex_phaser/QuorvexPhaser.h"
using Product = quorvex::QuorvexPhaser;
#define BENCH_PRODUCT_NAME "quorvex_phaser"
#endif

namespace {

// True when the background image was found and drawn: a benchmark of an
// editor missing its images would time almost nothing.
bool DrewPicture(vexil::IGraphics& g) {
    const auto* bits = static_cast<const std::uint32_t*>(g.SurfaceBits());
    if (!bits) return false;
    for (int i = 0, n = g.DeviceWidth() * g.DeviceHeight(); i < n; ++i)
        if ((bits[i] & 0xffffffu) != 0) return true;
    return false;
}

// Everything marked changed, then the tick the window runs: collect the
// dirty area and draw it.
double ScaleOf(const benchmark::State& state) {
    return double(state.range(0)) / 100.0;
}

void BM_FullRedraw(benchmark::State& state) {
    auto plug = std::make_unique<Product>();
    vexil::EditorSlot editor(*plug);
    editor.SetScale(ScaleOf(state));
    vexil::IGraphics& g = *editor.Make();
    vexil::EditorWindowLogic logic(g);
    vexil::IBox dirty;
    for (auto _ : state) {
        g.MarkAllChanged();
        if (logic.Tick(dirty)) g.RenderArea(dirty);
        benchmark::DoNotOptimize(g.SurfaceBits());
        benchmark::ClobberMemory();
    }
    if (!DrewPicture(g)) state.SkipWithError("the editor drew nothing: images missing");
    state.counters["width"] = g.DeviceWidth();
    state.counters["height"] = g.DeviceHeight();
    state.counters["pixels_per_s"] = benchmark::Counter(
        double(g.DeviceWidth()) * g.DeviceHeight(), benchmark::Counter::kIsIterationInvariantRate);
}

// A tick that finds nothing dirty: the cost of the timer while the editor
// sits idle with no audio running.
void BM_IdleTick(benchmark::State& state) {
    auto plug = std::make_unique<Product>();
    vexil::EditorSlot editor(*plug);
    editor.SetScale(ScaleOf(state));
    vexil::IGraphics& g = *editor.Make();
    vexil::EditorWindowLogic logic(g);
    g.MarkAllChanged();
    vexil::IBox dirty;
    if (logic.Tick(dirty)) g.RenderArea(dirty);
    for (auto _ : state) {
        bool any = logic.Tick(dirty);
        benchmark::DoNotOptimize(any);
        if (any) g.RenderArea(dirty);  // never in practice; keeps the loop honest
    }
    state.counters["widgets"] = g.WidgetCount();
}

// Opening: the editor made at the scale (its images found or made at that
// scale, its surface allocated), brought up to date and drawn whole once.
// Images stay in the module's caches once loaded, so the loop times a
// reopen; the first open in the process, which decodes (and resamples)
// them, is reported on its own as cold_ms (run one scale per process, with
// --benchmark_filter, for a first open at that scale alone).
void OpenAndDraw(vexil::EditorSlot& editor) {
    vexil::IGraphics& g = *editor.Make();
    vexil::EditorWindowLogic logic(g);
    g.MarkAllChanged();
    vexil::IBox dirty;
    if (logic.Tick(dirty)) g.RenderArea(dirty);
    benchmark::DoNotOptimize(g.SurfaceBits());
}

void BM_FirstFrame(benchmark::State& state) {
    auto plug = std::make_unique<Product>();
    vexil::EditorSlot editor(*plug);
    editor.SetScale(ScaleOf(state));
    // Once per scale and process (the benchmark runs this function again
    // to settle its iteration count).
    static std::map<std::int64_t, double> coldMs;
    if (!coldMs.count(state.range(0))) {
        const auto start = std::chrono::steady_clock::now();
        OpenAndDraw(editor);
        coldMs[state.range(0)] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        editor.Destroy();
    }
    for (auto _ : state) {
        OpenAndDraw(editor);
        state.PauseTiming();
        editor.Destroy();
        state.ResumeTiming();
    }
    state.counters["cold_ms"] = coldMs[state.range(0)];
}

}  // namespace

// The first-open figures come first, while the image caches are still cold.
BENCHMARK(BM_FirstFrame)
    ->Name(BENCH_PRODUCT_NAME "/FirstFrame")
    ->Arg(100)
    ->Arg(150)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRedraw)
    ->Name(BENCH_PRODUCT_NAME "/FullRedraw")
    ->Arg(100)
    ->Arg(150)
    ->Arg(200)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleTick)
    ->Name(BENCH_PRODUCT_NAME "/IdleTick")
    ->Arg(100)
    ->Arg(150)
    ->Arg(200)
    ->Unit(benchmark::kNanosecond);
