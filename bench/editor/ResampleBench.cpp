// Cost of making a strip for a display scale between the drawn densities:
// the largest strip of the multi-effect (the gate meter, 101 frames) from
// its 2x set down to 1.25x and 1.75x, and from the 1.5x set down to 1.25x.
// Paid once per scale change, never per frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "framework/editor/DrelResample.h"

namespace {

void BM_ResampleMeterStrip(benchmark::State& state) {
    const float density = float(state.range(0)) / 100.0f, scale = float(state.range(1)) / 100.0f;
    constexpr int kWidth = 158, kFrameH = 114, kFrames = 101;
    const int cell = vexil::DrelScaledLength(kFrameH, density);
    vexil::DrelMemorySurface source(vexil::DrelScaledLength(kWidth, density), cell * kFrames);
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x)
            source.Row(y)[x] = 0xff000000u | std::uint32_t(x * 2654435761u ^ y * 40503u);
    const int w = vexil::DrelScaledLength(kWidth, scale),
              h = vexil::DrelScaledLength(kFrameH, scale);
    for (auto _ : state) {
        std::unique_ptr<vexil::DrelSurface> out(vexil::DrelResampleStrip(&source, kFrames, w, h));
        benchmark::DoNotOptimize(out->Bits());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(source.Width()) * source.Height());
}
BENCHMARK(BM_ResampleMeterStrip)
    ->Args({200, 125})
    ->Args({200, 175})
    ->Args({150, 125})
    ->Unit(benchmark::kMillisecond);

}  // namespace
