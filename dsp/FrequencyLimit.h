#pragma once

// The highest frequency a filter section is tuned to, relative to its
// sample rate. From half the rate up a frequency means nothing to a sampled
// filter: the high pass's poles leave the unit circle there, and the other
// sections fold back onto lower frequencies. Hosts run as low as 8 kHz,
// far below twice the products' 18 kHz settings.
//
// 0.45 of the rate (90 % of the way to half of it) keeps a margin where the
// high pass is still well conditioned, and lies above every frequency the
// products reach at 44.1 kHz and up (18 kHz is 0.408 of 44.1 kHz), so at
// those rates the limit never acts.

namespace quorvex {

inline constexpr double kMaxFrequencyRatio = 0.45;

}  // namespace quorvex
