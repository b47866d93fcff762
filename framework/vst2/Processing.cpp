// The three processing callbacks and the parameter callbacks. A call with
// more frames than the announced block size is processed in slices of at
// most the block size, so no scratch buffer is ever overrun.
#include <type_traits>

#include "framework/vst2/VexilVST.h"

namespace vexil::vst2 {

namespace {

VexilVST* PlugOf(AEffect* effect) {
    return effect ? static_cast<VexilVST*>(effect->object) : nullptr;
}

template <class T>
void Slice(T** slice, T** host, int n, int offset) {
    for (int i = 0; i < n; ++i) slice[i] = host && host[i] ? host[i] + offset : nullptr;
}

}  // namespace

// Both sample formats: the host's block in slices of at most the plug-in's
// block size, each processed through the port under the plug-in lock.
template <class T>
void VexilVST::ProcessSliced(T** inputs, T** outputs, VstInt32 sampleFrames, T** sliceIn,
                             T** sliceOut, bool accumulate) {
    ScopedLock hold(plug_->PluginLock());
    if (plug_->DoesMidi()) CallHost(audioMasterWantMidi);
    const int block = plug_->BlockSize();
    if (sampleFrames <= 0 || block <= 0) return;
    // The host hands one buffer per connected channel; only those are read.
    const int nIn = plug_->ConnectedInputs();
    const int nOut = plug_->ConnectedOutputs();
    for (int done = 0; done < sampleFrames;) {
        const int n = sampleFrames - done < block ? sampleFrames - done : block;
        Slice(sliceIn, inputs, nIn, done);
        Slice(sliceOut, outputs, nOut, done);
        if constexpr (std::is_same_v<T, float>)
            port_.Process(sliceIn, plug_->MaxInputs(), sliceOut, plug_->MaxOutputs(), n,
                          accumulate);
        else
            port_.Process(sliceIn, plug_->MaxInputs(), sliceOut, plug_->MaxOutputs(), n);
        done += n;
    }
}

void VexilVST::Process32(float** inputs, float** outputs, VstInt32 sampleFrames, Run run) {
    ProcessSliced(inputs, outputs, sampleFrames, sliceIn32_.get(), sliceOut32_.get(),
                  run == Run::Accumulating);
}

void VexilVST::Process64(double** inputs, double** outputs, VstInt32 sampleFrames) {
    ProcessSliced(inputs, outputs, sampleFrames, sliceIn64_.get(), sliceOut64_.get(), false);
}

void VSTCALLBACK VexilVST::VSTProcess(AEffect* effect, float** inputs, float** outputs,
                                      VstInt32 sampleFrames) {
    if (VexilVST* plug = PlugOf(effect)) {
        try {
            plug->Process32(inputs, outputs, sampleFrames, Run::Accumulating);
        } catch (...) {
        }
    }
}

void VSTCALLBACK VexilVST::VSTProcessReplacing(AEffect* effect, float** inputs, float** outputs,
                                               VstInt32 sampleFrames) {
    if (VexilVST* plug = PlugOf(effect)) {
        try {
            plug->Process32(inputs, outputs, sampleFrames, Run::Replacing32);
        } catch (...) {
        }
    }
}

void VSTCALLBACK VexilVST::VSTProcessDoubleReplacing(AEffect* effect, double** inputs,
                                                     double** outputs, VstInt32 sampleFrames) {
    if (VexilVST* plug = PlugOf(effect)) {
        try {
            plug->Process64(inputs, outputs, sampleFrames);
        } catch (...) {
        }
    }
}

float VSTCALLBACK VexilVST::VSTGetParameter(AEffect* effect, VstInt32 index) {
    VexilVST* vst = PlugOf(effect);
    if (!vst) return 0.0f;
    VexilBase* plug = &vst->Plug();
    ScopedLock hold(plug->PluginLock());
    const IParameter* param = plug->Param(index);
    return param ? static_cast<float>(param->Normalized()) : 0.0f;
}

void VSTCALLBACK VexilVST::VSTSetParameter(AEffect* effect, VstInt32 index, float value) {
    VexilVST* vst = PlugOf(effect);
    if (!vst) return;
    ScopedLock hold(vst->Plug().PluginLock());
    try {
        vst->Port().SetNormalizedFromHost(index, value);
    } catch (...) {
    }
}

}  // namespace vexil::vst2
