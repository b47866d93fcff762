// Whether a block of samples stays within a level around zero: the formats'
// silence reports (VST 3's silence flags at exactly zero, CLAP's sleep just
// above the products' anti-denormal offsets).
#pragma once
#include <algorithm>

namespace vexil {

template <typename Sample>
bool QuietBlock(const Sample* x, int frames, double limit) {
    return std::all_of(x, x + frames, [limit](Sample v) { return v >= -limit && v <= limit; });
}

}  // namespace vexil
