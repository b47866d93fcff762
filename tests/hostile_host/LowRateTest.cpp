// Filters whose frequency can reach half the sample rate are held below it,
// so that at the lowest rates hosts use every setting stays stable.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/hostile_host/HostileHostKit.h"

namespace {

using Settings = std::function<void(vhost::PluginInstance&)>;

// Peak of half-scale noise through the plug-in after `settings`, from a
// reset; 20 blocks of 512 frames, in which an unstable section overflows.
double PeakAt(vhost::PluginInstance& plugin, const Settings& settings) {
    plugin.Suspend();
    settings(plugin);
    plugin.Resume();
    const std::vector<float> out = hostile::Noise(plugin, 20, 512, 0.5);
    return out.empty() ? INFINITY : hostile::Peak(out);
}

// An unstable section makes the output infinite, or, where a later stage's
// clip catches the infinities, several times louder than the same setting
// at 44.1 kHz (where no limit acts): up to 3 times that level plus 3 is
// taken as sound. Stable settings stay within 1.6 of it; before the limit,
// settings like the one reported went over by 5 to 11.
bool Sound(double peak, double peakAt44k) {
    return peak <= 3.0 * peakAt44k + 3.0;
}

// Sets every parameter whose name contains `part` to `value`.
void SetAll(vhost::PluginInstance& plugin, const std::string& part, float value) {
    for (int i = 0; i < plugin.NumParams(); ++i)
        if (plugin.ParamName(i).find(part) != std::string::npos) plugin.SetParam(i, value);
}

}  // namespace

// The multi-effect's high pass above Nyquist, as reported: NaN and
// infinities in about half the blocks before it was held below.
TEST(LowRates, HighPassAboveNyquistAtSixteenKilohertz) {
    const Settings reported = [](vhost::PluginInstance& plugin) {
        plugin.SetParam(30, 0.0f);   // phaser off
        plugin.SetParam(58, 0.0f);   // limiter off
        plugin.SetParam(24, 0.85f);  // high pass at 9400 Hz
    };
    auto at44k = hostile::Open("quorvex", 44100.0, 512);
    auto plugin = hostile::Open("quorvex", 16000.0, 512);
    reported(*plugin);
    ASSERT_EQ(plugin->ParamDisplay(24), "9400");
    const std::vector<float> out = hostile::Noise(*plugin, 200, 512, 0.5);
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(Sound(hostile::Peak(out), PeakAt(*at44k, reported)));
}

// Every product at the low rates with its frequencies (every parameter in
// Hz) together at either end of their ranges and, with the other parameters
// as in the first program, at steps in between: at these rates the
// dangerous band lies inside the range (18 kHz happens to fold back to a
// stable setting at 8 kHz; 9.4 kHz at 16 kHz does not). At the ends the
// other parameters also all at their top. The multi-effect's cutoff filter
// and drive on, its modulation of every target at full strength or as the
// program has it, its cutoff in each shape without resonance (which leaves
// the ladder's own limit out) and with full resonance. The limiter is off so
// that it hides nothing.
TEST(LowRates, FrequenciesAcrossTheirRangeStayFiniteAndBounded) {
    const std::vector<std::pair<float, float>> resonanceAndShape = {
        {0.0f, 0.0f}, {0.0f, 0.5f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    const float positions[] = {0.0f, 0.7f, 0.8f, 0.85f, 0.9f, 0.95f, 1.0f};
    const double rates[] = {8000.0, 11025.0, 16000.0, 22050.0};
    for (const char* product : hostile::kProducts) {
        const bool multi = std::string(product) == "quorvex";
        auto at44k = hostile::Open(product, 44100.0, 512);
        std::vector<std::unique_ptr<vhost::PluginInstance>> low;
        for (double rate : rates) low.push_back(hostile::Open(product, rate, 512));
        for (bool topEverything : {false, true})
            for (bool fullModulation : {false, true})
                for (const auto& [resonance, shape] : resonanceAndShape)
                    for (float position : positions) {
                        if (!multi && (fullModulation || &resonance != &resonanceAndShape[0].first))
                            continue;
                        if (topEverything && position != 0.0f && position != 1.0f) continue;
                        const Settings settings = [&](vhost::PluginInstance& plugin) {
                            plugin.SetProgram(0);
                            for (int i = 0; i < plugin.NumParams(); ++i) {
                                if (plugin.ParamLabel(i) == "Hz")
                                    plugin.SetParam(i, position);
                                else if (topEverything)
                                    plugin.SetParam(i, 1.0f);
                            }
                            if (multi) {
                                SetAll(plugin, "enable", 1.0f);
                                if (fullModulation) SetAll(plugin, "modulation strength", 1.0f);
                                SetAll(plugin, "resonance", resonance);
                                SetAll(plugin, "cutoff filter shape", shape);
                            }
                            SetAll(plugin, "brickwall limit", 0.0f);
                        };
                        const double reference = PeakAt(*at44k, settings);
                        for (std::size_t r = 0; r < low.size(); ++r) {
                            const double peak = PeakAt(*low[r], settings);
                            EXPECT_TRUE(Sound(peak, reference))
                                << product << " at " << rates[r] << " Hz: peak " << peak
                                << ", at 44.1 kHz " << reference << "; frequencies at " << position
                                << (topEverything ? ", everything else at the top" : "")
                                << (fullModulation ? ", full modulation" : "") << ", resonance "
                                << resonance << ", cutoff shape " << shape;
                        }
                    }
    }
}
