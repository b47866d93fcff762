/*
 * Backs the VST 2 validation groups. LoadPlugin opens an instance at the run's settings.
 * PinBuffers and FillInput prepare one block of test input per pin, Process32 and Process64 make
 * one processing call and advance the host transport, and Run chains these block by block into a
 * float Output. AskText reads a text through a guarded buffer, TextProblem judges that reply
 * against a bound, and ParamTitle uses AskText to name parameters in messages such as
 * InvalidParam's.
 */
#include "host/vst2/validate/ValidateSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace vhost::validate {

namespace {

// Large enough that a plug-in copying a long text whole stays inside it.
constexpr size_t kGuardedBuffer = 4096;
// The two patterns are bitwise complements of each other, so a byte the plug-in wrote can equal at
// most one of them.
constexpr unsigned char kGuardA = 0xA5;
constexpr unsigned char kGuardB = 0x5A;

}  // namespace

std::unique_ptr<PluginInstance> LoadPlugin(const Options& options, double rate, int block) {
    LoadOptions load;
    // Zero or a negative value means the run's own setting.
    load.sampleRate = rate > 0.0 ? rate : options.sampleRate;
    load.blockSize = block > 0 ? block : options.blockSize;
    return PluginInstance::Load(options.path, load);
}

template <typename T>
PinBuffers<T>::PinBuffers(int inputs, int outputs, int frames)
    : spare_(static_cast<size_t>(std::max(frames, 1))), frames_(frames) {
    // Negative pin counts give no pins. The pointer arrays below point into these vectors, so none
    // may be resized after construction.
    in.assign(static_cast<size_t>(std::max(inputs, 0)), std::vector<T>(size_t(frames)));
    out.assign(static_cast<size_t>(std::max(outputs, 0)), std::vector<T>(size_t(frames)));
    for (auto& v : in) inPtr.push_back(v.data());
    for (auto& v : out) outPtr.push_back(v.data());
    // A plug-in with no inputs or outputs still gets a pointer to the spare buffer, which holds at
    // least one sample even for zero frames.
    if (inPtr.empty()) inPtr.push_back(spare_.data());
    if (outPtr.empty()) outPtr.push_back(spare_.data());
}

template <typename T>
void PinBuffers<T>::FillOutputs(T value) {
    for (auto& v : out) std::fill(v.begin(), v.end(), value);
}

template struct PinBuffers<float>;
template struct PinBuffers<double>;

template <typename T>
void FillInput(PinBuffers<T>& buffers, Input kind, long position, int frames, double rate) {
    for (size_t pin = 0; pin < buffers.in.size(); ++pin) {
        T* x = buffers.in[pin].data();
        const int p = static_cast<int>(pin);
        for (int i = 0; i < frames; ++i) {
            const long n = position + i;
            switch (kind) {
                case Input::Signal:
                    x[i] = static_cast<T>(SignalSample(n, p, rate));
                    break;
                case Input::Loud:
                    // Uses pin p+3's signal, so each Loud pin differs from the Signal pin of the
                    // same index as well as being four times louder.
                    x[i] = 4 * static_cast<T>(SignalSample(n, p + 3, rate));
                    break;
                case Input::Silence:
                    x[i] = 0;
                    break;
                // The sign alternates with n+p, and the multiplier runs from 1 to 4000000 times
                // denorm_min; for n=0 on pin 0 the value is +1 times denorm_min.
                case Input::Denormal:
                    // Between the smallest subnormal and the smallest normal float.
                    x[i] = static_cast<T>(((n + p) % 2 ? -1.0f : 1.0f) *
                                          std::numeric_limits<float>::denorm_min() *
                                          static_cast<float>(1 + (n * 7919 + p) % 4000000));
                    break;
                case Input::NonFinite: {
                    const T values[] = {std::numeric_limits<T>::quiet_NaN(),
                                        std::numeric_limits<T>::infinity(),
                                        -std::numeric_limits<T>::infinity(), T(0.5)};
                    // Cycles through NaN, +inf, -inf and 0.5 with n+p: at n=5 on pin 2, index
                    // 7%4=3 gives 0.5.
                    x[i] = values[(n + p) % 4];
                    break;
                }
            }
        }
    }
}

template void FillInput(Buffers32&, Input, long, int, double);
template void FillInput(Buffers64&, Input, long, int, double);

void Process32(PluginInstance& plugin, Buffers32& buffers, int frames) {
    vexil::vst2::AEffect* e = plugin.Effect();
    // Replacing processing is preferred. Accumulating process adds into the outputs, so they are
    // zeroed first. A plug-in with neither is not called.
    if (plugin.SupportsReplacing()) {
        e->processReplacing(e, buffers.Inputs(), buffers.Outputs(), frames);
    } else if (e->process) {
        buffers.FillOutputs(0.0f);
        e->process(e, buffers.Inputs(), buffers.Outputs(), frames);
    }
    // The transport moves on by the frames asked for even when no call was made.
    plugin.Host().AdvanceTransport(frames);
}

void Process64(PluginInstance& plugin, Buffers64& buffers, int frames) {
    vexil::vst2::AEffect* e = plugin.Effect();
    // Without double support no call is made and the outputs keep what they held; the transport
    // still advances.
    if (plugin.SupportsDouble())
        e->processDoubleReplacing(e, buffers.Inputs(), buffers.Outputs(), frames);
    plugin.Host().AdvanceTransport(frames);
}

Output Run(PluginInstance& plugin, Input kind, long frames, bool wide, long start) {
    // A block size under 1 is taken as 1, so the loop below always makes progress.
    const int block = std::max(1, static_cast<int>(plugin.BlockSize()));
    const double rate = plugin.SampleRate();
    Output output(static_cast<size_t>(std::max(plugin.NumOutputs(), 0)),
                  std::vector<float>(static_cast<size_t>(frames)));
    // Only the buffer set for the chosen width gets pins; the other is built with none.
    Buffers32 b32(wide ? 0 : plugin.NumInputs(), wide ? 0 : plugin.NumOutputs(), block);
    Buffers64 b64(wide ? plugin.NumInputs() : 0, wide ? plugin.NumOutputs() : 0, block);
    for (long done = 0; done < frames;) {
        // The last block is shorter: 1000 frames at block 256 run as 256, 256, 256 and 232.
        const int n = static_cast<int>(std::min<long>(block, frames - done));
        if (wide) {
            FillInput(b64, kind, start + done, n, rate);
            Process64(plugin, b64, n);
            // The 64-bit output is narrowed to float in the shared Output.
            for (size_t c = 0; c < output.size(); ++c)
                for (int i = 0; i < n; ++i)
                    output[c][size_t(done + i)] = static_cast<float>(b64.out[c][size_t(i)]);
        } else {
            FillInput(b32, kind, start + done, n, rate);
            Process32(plugin, b32, n);
            for (size_t c = 0; c < output.size(); ++c)
                std::copy(b32.out[c].begin(), b32.out[c].begin() + n, output[c].begin() + done);
        }
        done += n;
    }
    return output;
}

TextReply AskText(PluginInstance& plugin, vexil::vst2::VstInt32 opcode, vexil::vst2::VstInt32 index,
                  vexil::vst2::VstIntPtr value) {
    TextReply reply;
    std::vector<unsigned char> buffer(kGuardedBuffer);
    for (unsigned char guard : {kGuardA, kGuardB}) {
        std::fill(buffer.begin(), buffer.end(), guard);
        vexil::vst2::VstIntPtr result = plugin.Dispatch(opcode, index, value, buffer.data());
        // Trailing guard bytes are trimmed, so written runs from the start to the last changed
        // byte; the larger count of the two passes is kept.
        size_t written = buffer.size();
        while (written > 0 && buffer[written - 1] == guard) --written;
        reply.written = std::max(reply.written, written);
        const auto* end = static_cast<const unsigned char*>(std::memchr(buffer.data(), 0, written));
        // Text and result come from the first pass only. Any pass that wrote bytes with no zero
        // among them clears terminated.
        if (guard == kGuardA) {
            reply.result = result;
            reply.text.assign(reinterpret_cast<const char*>(buffer.data()),
                              end ? size_t(end - buffer.data()) : written);
        }
        if (written > 0 && !end) reply.terminated = false;
    }
    return reply;
}

std::string TextProblem(const TextReply& reply, size_t bound, bool printable) {
    // Long texts are shown by their start only.
    const std::string shown =
        "'" + (reply.text.size() > 40 ? reply.text.substr(0, 40) + "..." : reply.text) + "'";
    // Termination is judged first, then the byte count, then printability. written includes the
    // terminator, so 'hello' written as 6 bytes passes a bound of 6.
    if (!reply.terminated)
        return shown + " is not terminated (" + std::to_string(reply.written) + " bytes written)";
    if (reply.written > bound)
        return "wrote " + std::to_string(reply.written) + " bytes (" + shown + "), more than the " +
               std::to_string(bound) + " a host sets aside";
    if (printable)
        for (char ch : reply.text) {
            const auto c = static_cast<unsigned char>(ch);
            // Bytes from 0x80 up pass, so multi-byte UTF-8 text is accepted; a tab is reported as
            // 0x09.
            if (c < 0x20 || c == 0x7f) {
                char code[8];
                std::snprintf(code, sizeof code, "0x%02X", c);
                return shown + " holds the control character " + code;
            }
        }
    return {};
}

std::vector<float> ParamValues(PluginInstance& plugin) {
    std::vector<float> values;
    for (int i = 0; i < plugin.NumParams(); ++i) values.push_back(plugin.GetParam(i));
    return values;
}

std::string InvalidParam(PluginInstance& plugin) {
    for (int i = 0; i < plugin.NumParams(); ++i) {
        const float v = plugin.GetParam(i);
        // NaN fails isfinite before the range comparisons are reached, since those comparisons are
        // false for NaN.
        if (!std::isfinite(v) || v < 0.0f || v > 1.0f)
            return ParamTitle(plugin, i) + " reads " + Number(v);
    }
    return {};
}

std::string ParamTitle(PluginInstance& plugin, int index) {
    std::string name = AskText(plugin, vexil::vst2::effGetParamName, index).text;
    if (name.size() > 40) name = name.substr(0, 40) + "...";
    return "parameter " + std::to_string(index) + (name.empty() ? "" : " (" + name + ")");
}

}  // namespace vhost::validate
