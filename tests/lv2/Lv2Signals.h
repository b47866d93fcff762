// Test signals and preset values shared by the LV2 tests.
#pragma once

#include <lilv/lilv.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/lv2/Lv2TestHost.h"

namespace lv2_test {

// Deterministic noise in [-0.5, 0.5).
inline std::vector<float> Noise(std::size_t frames, std::uint32_t seed) {
    std::vector<float> out(frames);
    for (auto& s : out) {
        // Linear congruential step, wrapping modulo 2^32 through unsigned overflow; seed is a
        // by-value copy, so the same seed always yields the same sequence.
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits over 2^24 give [0, 1), which fits a float exactly; e.g. seed >> 8 ==
        // 8388608 gives 0.5 - 0.5 = 0.
        s = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    return out;
}

inline bool AllFinite(const float* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(data[i])) return false;
    return true;
}

// The port values a preset sets, by symbol, and how often each was set.
struct PresetValues {
    std::string label;
    std::map<std::string, float> values;
    std::map<std::string, int> counts;
};

inline PresetValues ReadPreset(const LilvNode* preset) {
    World& world = World::Get();
    PresetValues out;
    LilvState* state = lilv_state_new_from_world(world.Lilv(), world.Urids().MapFeature(), preset);
    // A preset lilv cannot turn into a state yields an empty label and no values.
    if (!state) return out;
    out.label = lilv_state_get_label(state) ? lilv_state_get_label(state) : "";
    const LV2_URID floatType = world.Urids().Map(LV2_ATOM__Float);
    const LV2_URID doubleType = world.Urids().Map(LV2_ATOM__Double);
    struct Ctx {
        PresetValues* out;
        LV2_URID f, d;
    } ctx{&out, floatType, doubleType};
    lilv_state_emit_port_values(
        state,
        [](const char* symbol, void* user, const void* value, std::uint32_t size,
           std::uint32_t type) {
            auto* c = static_cast<Ctx*>(user);
            // Values that are neither a float nor a double of the matching size are kept as NaN
            // but still counted.
            float v = NAN;
            if (type == c->f && size == sizeof(float)) v = *static_cast<const float*>(value);
            if (type == c->d && size == sizeof(double))
                v = static_cast<float>(*static_cast<const double*>(value));
            c->out->values[symbol] = v;
            // A count above 1 shows the preset sets that port more than once; values keeps the
            // last one.
            ++c->out->counts[symbol];
        },
        &ctx);
    lilv_state_free(state);
    return out;
}

}  // namespace lv2_test
