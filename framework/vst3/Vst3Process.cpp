// Processing: the block is split at each parameter point and run in slices
// of at most the block size set up before activation. Nothing here takes the
// plug-in lock or allocates.
#include <cmath>

#include "framework/core/QuietBlock.h"
#include "framework/vst3/Vst3Plugin.h"

namespace vexil::vst3 {

namespace {

// Samples over which bypass fades between the effect and the dry input.
constexpr double kBypassFade = 256.0;

// Bit c set for each channel of the bus whose samples are all exactly zero,
// so that the host may skip work on them downstream.
uint64 SilentChannels(const AudioBusBuffers& bus, bool wide, int frames) {
    uint64 flags = 0;
    for (int32 c = 0; c < bus.numChannels && c < 64; ++c) {
        bool silent = false;
        if (wide && bus.channelBuffers64 && bus.channelBuffers64[c]) {
            silent = QuietBlock(bus.channelBuffers64[c], frames, 0.0);
        } else if (!wide && bus.channelBuffers32 && bus.channelBuffers32[c]) {
            silent = QuietBlock(bus.channelBuffers32[c], frames, 0.0);
        }
        if (silent) flags |= uint64{1} << c;
    }
    return flags;
}

}  // namespace

// Without a context the last one's tempo and signature stay, the position
// runs on by itself.
void Vst3Plugin::TakeContext(const ProcessContext* context) {
    HostTiming t = timing_;
    t.samplePosition = freeRunning_;
    if (context) {
        t = HostTiming{};
        const uint32 state = context->state;
        t.samplePosition = context->projectTimeSamples;
        if ((state & kTempoValid) && std::isfinite(context->tempo) && context->tempo > 0.0) {
            t.tempo = context->tempo;
            t.hasTempo = true;
        }
        if ((state & kProjectTimeMusicValid) && std::isfinite(context->projectTimeMusic)) {
            t.beatPosition = context->projectTimeMusic;
            t.hasPosition = true;
            if ((state & kBarPositionValid) && std::isfinite(context->barPositionMusic))
                t.barStartBeats = context->barPositionMusic;
        }
        if ((state & kTimeSigValid) && context->timeSigNumerator > 0 &&
            context->timeSigDenominator > 0) {
            t.numerator = context->timeSigNumerator;
            t.denominator = context->timeSigDenominator;
            t.hasSignature = true;
        }
        t.playing = (state & kPlaying) != 0;
        t.looping = (state & kCycleActive) != 0;
    }
    SetTiming(t);
}

// A host value for a parameter at its point in the block.
void Vst3Plugin::ApplyPoint(ParamID id, double value, IParameterChanges*) {
    if (!std::isfinite(value)) return;
    value = value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value;
    if (id == kBypassId) {
        bypass_.store(value >= 0.5, std::memory_order_relaxed);
        return;
    }
    if (id == kProgramId) {
        // Programs are loaded under the plug-in lock, so on the host's
        // user-interface thread (its next call, or the editor's timer).
        if (HasProgramParam()) programRequest_.store(ProgramAt(value));
        return;
    }
    const IParameter* param = id < 0x7FFFFFFFu ? plug_->Param(static_cast<int>(id)) : nullptr;
    if (!param) return;
    // A host repeating the position of the value held (its echo of a
    // program's values) leaves that value exact: the way back from the
    // position can land a hair beside it.
    if (value == param->Normalized()) return;
    port_.SetNormalizedFromHost(static_cast<int>(id), value);
}

void Vst3Plugin::Render(ProcessData& data, int from, int to) {
    VexilBase& p = *plug_;
    const int block = p.BlockSize();
    if (to <= from || block <= 0) return;
    const bool wide = sampleSize_ == kSample64;
    AudioBusBuffers* mainOut = data.outputs && data.numOutputs > 0 ? &data.outputs[0] : nullptr;
    const int nIn = p.ConnectedInputs();
    const int nOut = p.ConnectedOutputs();
    const int mainChannels = mono_ ? 1 : 2;
    for (int done = from; done < to;) {
        const int n = to - done < block ? to - done : block;
        // Model channels in bus order: main input, then the side chain.
        int k = 0;
        for (int bus = 0; bus < data.numInputs && data.inputs && bus < 2; ++bus) {
            const AudioBusBuffers& buffer = data.inputs[bus];
            const bool use = bus == 0 || sideChainActive_;
            for (int c = 0; c < (bus == 0 ? mainChannels : 2) && k < nIn; ++c, ++k)
                channels_.SetInput(k, wide, use && c < buffer.numChannels, buffer.channelBuffers32,
                                   buffer.channelBuffers64, c, done);
        }
        channels_.ClearInputs(k);
        for (int c = 0; c < nOut; ++c)
            channels_.SetOutput(c, wide, mainOut && c < mainOut->numChannels,
                                mainOut ? mainOut->channelBuffers32 : nullptr,
                                mainOut ? mainOut->channelBuffers64 : nullptr, done);
        const double target = bypass_.load(std::memory_order_relaxed) ? 1.0 : 0.0;
        const bool fading = bypassMix_ != 0.0 || target != 0.0;
        // The dry input, kept before the effect may write over it in place.
        if (fading)
            for (int c = 0; c < mainChannels; ++c) {
                const double* in64 = channels_.In64(c);
                const float* in32 = channels_.In32(c);
                double* dry = dry_.get() + c * block;
                for (int i = 0; i < n; ++i) dry[i] = in64 ? in64[i] : in32 ? in32[i] : 0.0;
            }
        port_.Process(channels_, wide, n);
        if (fading) {
            const double step = 1.0 / kBypassFade;
            double mix = bypassMix_;
            for (int i = 0; i < n; ++i) {
                mix = target > mix ? (mix + step < target ? mix + step : target)
                                   : (mix - step > target ? mix - step : target);
                for (int c = 0; c < mainChannels && c < nOut; ++c) {
                    const double dry = dry_[c * block + i];
                    if (double* out = channels_.Out64(c))
                        out[i] = mix == 1.0 ? dry : out[i] * (1.0 - mix) + dry * mix;
                    else if (float* out32 = channels_.Out32(c))
                        out32[i] = static_cast<float>(
                            mix == 1.0 ? dry : out32[i] * (1.0 - mix) + dry * mix);
                }
            }
            bypassMix_ = mix;
        }
        AdvanceTiming(n);
        done += n;
    }
}

// Values the editor or a program load set, for hosts that follow what the
// processor reports.
void Vst3Plugin::ReportEdits(IParameterChanges* out, int32 frame) {
    port_.TakeChangesForHost(editedForOutput_, [&](int i, double normalized) {
        if (!out) return;
        int32 index = 0;
        const ParamID id = static_cast<ParamID>(i);
        if (IParamValueQueue* queue = out->addParameterData(id, index))
            queue->addPoint(frame, normalized, index);
    });
}

tresult VST3_API Vst3Plugin::process(ProcessData& data) {
    if (data.numSamples < 0) return kInvalidArgument;
    IParameterChanges* in = data.inputParameterChanges;
    int32 queues = in ? in->getParameterCount() : 0;
    if (queues > cursorCount_) queues = cursorCount_;
    if (!active_.load(std::memory_order_acquire)) {
        // Before activation only the values are kept: activation makes
        // every setting again.
        for (int32 q = 0; q < queues; ++q) {
            IParamValueQueue* queue = in->getParameterData(q);
            const int32 points = queue ? queue->getPointCount() : 0;
            int32 offset = 0;
            double value = 0.0;
            if (points <= 0 || queue->getPoint(points - 1, offset, value) != kResultOk) continue;
            const ParamID id = queue->getParameterId();
            if (!std::isfinite(value)) continue;
            if (id == kBypassId) bypass_.store(value >= 0.5);
            if (id == kProgramId && HasProgramParam()) programRequest_.store(ProgramAt(value));
            if (id < 0x7FFFFFFFu) port_.StoreNormalized(static_cast<int>(id), value);
        }
        return data.numSamples == 0 ? kResultOk : kNotInitialized;
    }
    // A flush (no frames) applies its points and nothing else: changes from
    // other threads wait for the next block, which brings the transport that
    // tempo-synced settings are made from.
    const int frames = data.numSamples;
    if (frames > 0) {
        TakeContext(data.processContext);
        port_.TakePendingChanges();
    }
    if (data.outputs)
        for (int32 b = 0; b < data.numOutputs; ++b) data.outputs[b].silenceFlags = 0;

    for (int32 q = 0; q < queues; ++q) cursor_[q] = 0;
    int done = 0;
    for (;;) {
        // The earliest point not yet applied, in any queue.
        int next = -1;
        for (int32 q = 0; q < queues; ++q) {
            IParamValueQueue* queue = in->getParameterData(q);
            int32 offset = 0;
            double value = 0.0;
            if (!queue || cursor_[q] >= queue->getPointCount() ||
                queue->getPoint(cursor_[q], offset, value) != kResultOk)
                continue;
            offset = offset < done ? done : offset > frames ? frames : offset;
            if (next < 0 || offset < next) next = offset;
        }
        if (next < 0) break;
        Render(data, done, next);
        done = next;
        for (int32 q = 0; q < queues; ++q) {
            IParamValueQueue* queue = in->getParameterData(q);
            if (!queue) continue;
            const int32 count = queue->getPointCount();
            int32 offset = 0;
            double value = 0.0;
            while (cursor_[q] < count && queue->getPoint(cursor_[q], offset, value) == kResultOk &&
                   (offset < frames ? offset : frames) <= done) {
                ApplyPoint(queue->getParameterId(), value, data.outputParameterChanges);
                ++cursor_[q];
            }
            // A point the queue cannot give is skipped.
            if (cursor_[q] < count && queue->getPoint(cursor_[q], offset, value) != kResultOk)
                ++cursor_[q];
        }
    }
    Render(data, done, frames);
    freeRunning_ += frames;
    // After the block's own changes: the values the block ended with.
    ReportEdits(data.outputParameterChanges, frames > 0 ? frames - 1 : 0);
    if (data.outputs && frames > 0)
        for (int32 b = 0; b < data.numOutputs; ++b)
            data.outputs[b].silenceFlags =
                SilentChannels(data.outputs[b], sampleSize_ == kSample64, frames);
    return kResultOk;
}

}  // namespace vexil::vst3
