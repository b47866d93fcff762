/*
 * Keeps the channel pointer tables a format adapter fills for one slice of the host's buffers.
 * There is one 32-bit and one 64-bit table for inputs and one of each for outputs. SetInput and
 * SetOutput fill entries per channel, ClearInputs empties the rest, and Run binds the tables of
 * the sample format in use before calling RunBlock or RunBlock32. Every table is allocated once,
 * in the constructor.
 */
#include "framework/core/SliceChannels.h"

#include <cstddef>

#include "framework/core/VexilBase.h"

namespace vexil {

namespace {

template <class T>
T* Pick(bool use, bool has, T* const* table, int c, int offset) {
    // Null unless this format is the one in use, the host has the channel, and both the table and
    // its entry are non-null. Otherwise it returns the channel pointer advanced by offset samples.
    return use && has && table && table[c] ? table[c] + offset : nullptr;
}

}  // namespace

SliceChannels::SliceChannels(const VexilBase& plug) : nIn_(plug.MaxInputs()) {
    // One entry more than the product's channel count. The trailing () starts every entry as null.
    const std::size_t nIn = static_cast<std::size_t>(plug.MaxInputs()) + 1;
    const std::size_t nOut = static_cast<std::size_t>(plug.MaxOutputs()) + 1;
    in32_.reset(new float*[nIn]());
    out32_.reset(new float*[nOut]());
    in64_.reset(new double*[nIn]());
    out64_.reset(new double*[nOut]());
}

void SliceChannels::SetInput(int k, bool wide, bool has, float* const* data32,
                             double* const* data64, int c, int offset) {
    // Both tables are written on every call, so the format not in use is reset to null and never
    // keeps a pointer from an earlier slice.
    in64_[k] = Pick(wide, has, data64, c, offset);
    in32_[k] = Pick(!wide, has, data32, c, offset);
}

void SliceChannels::SetOutput(int c, bool wide, bool has, float* const* data32,
                              double* const* data64, int offset) {
    out64_[c] = Pick(wide, has, data64, c, offset);
    out32_[c] = Pick(!wide, has, data32, c, offset);
}

void SliceChannels::ClearInputs(int k) {
    // A k at or past nIn_ changes nothing.
    for (; k < nIn_; ++k) in64_[k] = nullptr, in32_[k] = nullptr;
}

void SliceChannels::Run(VexilBase& plug, bool wide, int n) {
    if (wide) {
        plug.BindInputs(0, plug.MaxInputs(), in64_.get());
        plug.BindOutputs(0, plug.MaxOutputs(), out64_.get(), n);
        plug.RunBlock(n);
    } else {
        plug.BindInputs(0, plug.MaxInputs(), in32_.get(), n);
        plug.BindOutputs(0, plug.MaxOutputs(), out32_.get());
        plug.RunBlock32(n);
    }
}

}  // namespace vexil
