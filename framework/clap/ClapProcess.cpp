// Processing: the block is split at each parameter and transport event and
// run in slices of at most the block size announced on activation. Nothing
// here takes the plug-in lock or allocates.
#include <cmath>
#include <cstring>

#include "framework/clap/ClapPlugin.h"
#include "framework/core/QuietBlock.h"

namespace vexil::clap {

namespace {

bool IsCore(const clap_event_header_t* event, std::uint16_t type, std::size_t size) {
    return event->space_id == CLAP_CORE_EVENT_SPACE_ID && event->type == type &&
           event->size >= size;
}

std::int64_t ToSamples(double seconds, double rate) {
    const double samples = std::floor(seconds * rate + 0.5);
    return samples >= 0.0 && samples < 9.2e18 ? static_cast<std::int64_t>(samples) : 0;
}

// Below -180 dBFS: where the products' offsets that keep recursions off
// denormals sit, far under anything a converter or a file can tell from
// zero.
constexpr double kQuiet = 1e-9;

// True when every channel of the ports stays within kQuiet over the frames.
bool Quiet(const clap_audio_buffer_t* ports, std::uint32_t count, std::uint32_t frames) {
    for (std::uint32_t p = 0; ports && p < count; ++p)
        for (std::uint32_t c = 0; c < ports[p].channel_count; ++c) {
            const int n = static_cast<int>(frames);
            if (ports[p].data64 && ports[p].data64[c]) {
                if (!QuietBlock(ports[p].data64[c], n, kQuiet)) return false;
            } else if (ports[p].data32 && ports[p].data32[c]) {
                if (!QuietBlock(ports[p].data32[c], n, kQuiet)) return false;
            }
        }
    return true;
}

}  // namespace

std::uint32_t ClapPlugin::QuietSamples() const {
    // Longer than any delay line, and than a modulated mix can hide a
    // ringing stage at zero.
    return static_cast<std::uint32_t>(2.0 * plug_->SampleRate());
}

void ClapPlugin::TakeTransport(const clap_event_transport_t* transport, std::int64_t position) {
    HostTiming t;
    t.samplePosition = position;
    if (transport) {
        const std::uint32_t flags = transport->flags;
        const double rate = plug_->SampleRate();
        if ((flags & CLAP_TRANSPORT_HAS_TEMPO) && std::isfinite(transport->tempo) &&
            transport->tempo > 0.0) {
            t.tempo = transport->tempo;
            t.hasTempo = true;
        }
        if (flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) {
            t.beatPosition = static_cast<double>(transport->song_pos_beats) / CLAP_BEATTIME_FACTOR;
            t.barStartBeats = static_cast<double>(transport->bar_start) / CLAP_BEATTIME_FACTOR;
            t.hasPosition = true;
        }
        if (flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) {
            t.samplePosition = ToSamples(
                static_cast<double>(transport->song_pos_seconds) / CLAP_SECTIME_FACTOR, rate);
            t.hasPosition = true;
        } else if (t.hasPosition && t.hasTempo) {
            t.samplePosition = ToSamples(t.beatPosition * 60.0 / t.tempo, rate);
        }
        if ((flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) && transport->tsig_num > 0 &&
            transport->tsig_denom > 0) {
            t.numerator = transport->tsig_num;
            t.denominator = transport->tsig_denom;
            t.hasSignature = true;
        }
        t.playing = (flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
        t.looping = (flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0;
    }
    SetTiming(t);
}

// A host value for a parameter, applied on the thread that runs the audio
// (or on the main thread while nothing can run).
void ClapPlugin::ApplyEvent(const clap_event_header_t* event) {
    if (!event) return;
    if (IsCore(event, CLAP_EVENT_TRANSPORT, sizeof(clap_event_transport_t))) {
        // Without a timeline the position runs on from where it is.
        TakeTransport(reinterpret_cast<const clap_event_transport_t*>(event),
                      timing_.samplePosition);
        return;
    }
    if (!IsCore(event, CLAP_EVENT_PARAM_VALUE, sizeof(clap_event_param_value_t))) return;
    const auto* change = reinterpret_cast<const clap_event_param_value_t*>(event);
    const IParameter* param =
        change->param_id < 0x7FFFFFFFu ? plug_->Param(static_cast<int>(change->param_id)) : nullptr;
    if (!param || !std::isfinite(change->value)) return;
    double value = change->value;
    if (param->Kind() != ParamKind::Continuous) value = std::floor(value + 0.5);
    port_.SetFromHost(static_cast<int>(change->param_id), value);
}

void ClapPlugin::Render(const clap_process_t* process, std::uint32_t from, std::uint32_t to) {
    VexilBase& p = *plug_;
    const int block = p.BlockSize();
    if (to <= from || block <= 0) return;
    const clap_audio_buffer_t* mainOut = process->audio_outputs && process->audio_outputs_count > 0
                                             ? &process->audio_outputs[0]
                                             : nullptr;
    const bool wide = mainOut && mainOut->data64;
    const int nIn = p.ConnectedInputs();
    const int nOut = p.ConnectedOutputs();
    for (std::uint32_t done = from; done < to;) {
        const std::uint32_t left = to - done;
        const int n = left < static_cast<std::uint32_t>(block) ? static_cast<int>(left) : block;
        // Model channels in port order: main input, then the side chain.
        int k = 0;
        for (std::uint32_t port = 0; port < process->audio_inputs_count && process->audio_inputs;
             ++port) {
            const clap_audio_buffer_t& buffer = process->audio_inputs[port];
            const std::uint32_t declared = port == 0 ? (mono_ ? 1u : 2u) : 2u;
            for (std::uint32_t c = 0; c < declared && k < nIn; ++c, ++k)
                channels_.SetInput(k, wide, c < buffer.channel_count, buffer.data32, buffer.data64,
                                   static_cast<int>(c), static_cast<int>(done));
        }
        channels_.ClearInputs(k);
        for (int c = 0; c < nOut; ++c)
            channels_.SetOutput(c, wide,
                                mainOut && static_cast<std::uint32_t>(c) < mainOut->channel_count,
                                mainOut ? mainOut->data32 : nullptr,
                                mainOut ? mainOut->data64 : nullptr, static_cast<int>(done));
        port_.Process(channels_, wide, n);
        AdvanceTiming(n);
        done += static_cast<std::uint32_t>(n);
    }
}

clap_process_status ClapPlugin::Process(const clap_process_t* process) {
    if (!process || !active_.load(std::memory_order_acquire)) return CLAP_PROCESS_ERROR;
    TakeTransport(process->transport, freeRunning_);
    port_.TakePendingChanges();
    PushGestures(process->out_events);
    const std::uint32_t frames = process->frames_count;
    // Looked at before the block runs: the output may be the same memory.
    const bool quietIn = Quiet(process->audio_inputs, process->audio_inputs_count, frames);
    std::uint32_t done = 0;
    const clap_input_events_t* in = process->in_events;
    const std::uint32_t count = in && in->size && in->get ? in->size(in) : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const clap_event_header_t* event = in->get(in, i);
        if (!event) continue;
        const std::uint32_t at = event->time < frames ? event->time : frames;
        if (at > done) {
            Render(process, done, at);
            done = at;
        }
        ApplyEvent(event);
    }
    Render(process, done, frames);
    freeRunning_ += frames;
    // Feedback can ring for as long as it likes (the tail is infinite), so
    // the host keeps calling while there is sound. Once input and output
    // have both been quiet for a while, nothing is left to ring: the
    // instance may sleep until input or events come.
    const bool quiet =
        quietIn && Quiet(process->audio_outputs, process->audio_outputs_count, frames);
    quietFrames_ = quiet ? quietFrames_ + frames : 0;
    return quietFrames_ >= QuietSamples() ? CLAP_PROCESS_SLEEP : CLAP_PROCESS_TAIL;
}

void ClapPlugin::PushGestures(const clap_output_events_t* out) {
    if (gestures_.Empty()) return;
    const bool canPush = out && out->try_push;
    gestures_.TakeAll([&](const GestureQueue::Item& item) {
        IParameter* param = plug_->Param(item.param);
        if (!canPush || !param) return;
        clap_event_param_value_t value{};
        value.header = {sizeof value, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE,
                        CLAP_EVENT_IS_LIVE};
        value.param_id = static_cast<clap_id>(item.param);
        value.note_id = -1;
        value.port_index = value.channel = value.key = -1;
        value.value = param->Value();
        clap_event_param_gesture_t gesture{};
        gesture.header = {sizeof gesture, 0, CLAP_CORE_EVENT_SPACE_ID,
                          item.kind == GestureQueue::Kind::Begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                                 : CLAP_EVENT_PARAM_GESTURE_END,
                          CLAP_EVENT_IS_LIVE};
        gesture.param_id = value.param_id;
        switch (item.kind) {
            case GestureQueue::Kind::Begin:
                out->try_push(out, &gesture.header);
                break;
            case GestureQueue::Kind::Value:
                out->try_push(out, &value.header);
                break;
            case GestureQueue::Kind::End:
                // The value the drag ended on, then the end: a value taken
                // while the editor was still storing it is set right.
                out->try_push(out, &value.header);
                out->try_push(out, &gesture.header);
                break;
        }
    });
}

void ClapPlugin::Flush(const clap_input_events_t* in, const clap_output_events_t* out) {
    VexilBase& p = *plug_;
    const bool active = active_.load(std::memory_order_acquire);
    if (active) {
        // The audio thread's role: no lock.
        port_.TakePendingChanges();
    } else {
        p.PluginLock().Lock();
    }
    const std::uint32_t count = in && in->size && in->get ? in->size(in) : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const clap_event_header_t* event = in->get(in, i);
        if (event && !IsCore(event, CLAP_EVENT_TRANSPORT, 0)) ApplyEvent(event);
    }
    PushGestures(out);
    if (!active) p.PluginLock().Unlock();
}

}  // namespace vexil::clap
