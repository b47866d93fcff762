/*
 * Base of every product. The constructor builds the parameters and the preset slots from
 * ProductInfo, copies the names and parses the channel layout. The destructor frees those lists.
 * ResetState, ParamChanged and SetActive do nothing but take the lock, and ProcessBlock copies
 * inputs to outputs. Parameter changes reach ParamChanged directly, or through pending_ when
 * Defers() is true, later delivered by ApplyPendingChanges.
 */
#include "framework/core/VexilBase.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/core/SampleRate.h"
#include "framework/platform/Trace.h"

namespace vexil {

VexilBase::VexilBase(const ProductInfo& info)
    : info_(&info),
      uniqueId_(info.vst2.uniqueId),
      version_(info.version),
      usesChunks_(info.usesChunks),
      isInstrument_(info.isInstrument),
      doesMidi_(info.doesMidi),
      latency_(info.latency),
      pending_(info.numParams) {
    const int nParams = info.numParams;
    const int nPresets = info.numPresets;
    const char* channelIOStr = info.channelIO;
    VEXIL_TRACE("%d:%s:%d", nParams, channelIOStr ? channelIOStr : "", nPresets);
    // params_ owns these. They are deleted in the destructor.
    for (int i = 0; i < nParams; ++i) params_.Add(new IParameter);
    for (int i = 0; i < nPresets; ++i) {
        auto* preset = new PresetRecord;
        // Slots are named "- 0 -", "- 1 -" and so on until a bank or preset names them.
        std::snprintf(preset->name, sizeof preset->name, "- %d -", i);
        presets_.Add(preset);
    }
    CopyText(effectName_, sizeof effectName_, info.vst2.effectName);
    CopyText(productName_, sizeof productName_, info.vst2.productName);
    CopyText(vendorName_, sizeof vendorName_, info.vendor);
    ParseChannelIO(channelIOStr);
}

VexilBase::~VexilBase() {
    VEXIL_TRACE("%s", effectName_);
    params_.DeleteAll();
    presets_.DeleteAll();
    ioConfigs_.DeleteAll();
    inputs_.DeleteAll();
    outputs_.DeleteAll();
}

void VexilBase::ResetState() {
    ScopedLock hold(lock_);
}

void VexilBase::ParamChanged(int) {
    ScopedLock hold(lock_);
}

void VexilBase::SetActive(bool) {
    ScopedLock hold(lock_);
}

void VexilBase::ProcessBlock(double** inputs, double** outputs, int nFrames) {
    if (nFrames <= 0) return;
    for (int i = 0; i < maxOut_; ++i) {
        if (!outputs[i]) continue;
        if (i < maxIn_ && inputs[i]) {
            // memmove allows overlapping buffers. The same pointer for input and output is left
            // untouched.
            if (outputs[i] != inputs[i])
                std::memmove(outputs[i], inputs[i], sizeof(double) * static_cast<size_t>(nFrames));
        } else {
            // An output with no matching input, or with a null input, is silenced.
            std::memset(outputs[i], 0, sizeof(double) * static_cast<size_t>(nFrames));
        }
    }
}

void VexilBase::ParamChangedOutside(int paramIdx) {
    // A deferred change only marks the index. ApplyPendingChanges delivers it later.
    if (Defers())
        pending_.Mark(paramIdx);
    else
        ParamChanged(paramIdx);
}

void VexilBase::ApplyPendingChanges() {
    // pending_.Take gets ParamChanged as the per-parameter callback and ResetState as the second
    // callback.
    pending_.Take(
        NParams(), [this](int i) { ParamChanged(i); }, [this] { ResetState(); });
}

int VexilBase::VersionNumber(bool asDecimal) const {
    if (!asDecimal) return version_;
    // 0x010203 gives 1 * 10000 + 2 * 100 + 3 = 10203.
    const int major = (version_ >> 16) & 0xFFFF;
    const int minor = (version_ >> 8) & 0xFF;
    const int bugfix = version_ & 0xFF;
    return major * 10000 + minor * 100 + bugfix;
}

void VexilBase::StoreSampleRate(double rate) {
    ScopedLock hold(lock_);
    // A rate out of range or NaN keeps the previous rate.
    if (IsSupportedSampleRate(rate)) sampleRate_ = rate;
}

void VexilBase::NotifyAllParamsChanged() {
    ScopedLock hold(lock_);
    // Deferred, every parameter is marked at once. Otherwise each gets ParamChanged, followed by a
    // single ResetState.
    if (Defers()) {
        pending_.MarkAll();
        return;
    }
    for (int i = 0, n = NParams(); i < n; ++i) ParamChanged(i);
    ResetState();
}

}  // namespace vexil
