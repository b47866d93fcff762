// The sample rates a plug-in accepts, whatever the format asks for them.
#pragma once

namespace vexil {

// Hosts run from 8 kHz (telephony) up to 768 kHz. Anything outside, and any
// rate that is not a number, comes from a damaged project or a broken host;
// taking it would size delay lines from it.
inline constexpr double kMinSampleRate = 8000.0;
inline constexpr double kMaxSampleRate = 768000.0;

// False for NaN as well: the comparisons fail.
inline bool IsSupportedSampleRate(double rate) {
    return rate >= kMinSampleRate && rate <= kMaxSampleRate;
}

}  // namespace vexil
