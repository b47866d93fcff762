// Sample rates from 8 kHz to 768 kHz are taken; anything else is refused
// and the previous rate kept, so a damaged project cannot size the chorus
// delay line from 1e9 Hz (3 GB) or worse.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/hostile_host/HostileHostKit.h"

namespace {

// Noise through the product after a host sets `rate` on an instance running
// at 48 kHz, suspended around the call as hosts do. Every parameter is set
// part way, so that each product's sound depends on the rate (the drive's
// first program, for one, passes the input unchanged).
std::vector<float> AfterRate(const char* product, float rate) {
    auto plugin = hostile::Open(product, 48000.0, 256);
    for (int i = 0; i < plugin->NumParams(); ++i) plugin->SetParam(i, 0.7f);
    plugin->Suspend();
    plugin->Dispatch(vexil::vst2::effSetSampleRate, 0, 0, nullptr, rate);
    plugin->Resume();
    return hostile::Noise(*plugin, 8, 256, 0.5);
}

}  // namespace

TEST(SampleRates, OutsideEightKilohertzTo768TheRateStays) {
    for (const char* product : hostile::kProducts) {
        SCOPED_TRACE(product);
        // The same calls with 48 kHz itself: what a kept rate sounds like.
        const std::vector<float> kept = AfterRate(product, 48000.0f);
        ASSERT_FALSE(kept.empty());
        for (float rate :
             {7999.99f, 768000.1f, 1e9f, 1e30f, NAN, INFINITY, -INFINITY, 0.0f, -48000.0f})
            EXPECT_EQ(AfterRate(product, rate), kept) << rate;
        for (float rate : {8000.0f, 768000.0f}) {
            const std::vector<float> taken = AfterRate(product, rate);
            EXPECT_NE(taken, kept) << rate;
            EXPECT_LT(hostile::Peak(taken), INFINITY) << rate;
        }
    }
}
