// A hostile host: each input opens one product through its VST 2 interface
// and makes a sequence of dispatcher, parameter and processing calls with
// out-of-range indices, null and odd pointers, nonsense rates, sizes and
// samples, in any order. No editor window is opened. The work per input is
// bounded (calls, frames, chunk bytes).
//
// Checked besides the sanitizers: every parameter reads back as a finite
// value in 0..1, every output sample is finite whatever the input, and a
// chunk the plug-in writes is one it accepts back.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/support/Finding.h"
#include "fuzz/support/Vst2Session.h"

namespace {

// Caps the actions drawn per input; the closing check and round trip in Run come on top of this
// count.
constexpr int kMaxCalls = 64;
// Upper bound on the frames of a single process call.
constexpr int kMaxFramesPerCall = 3000;
// Frames summed over all process calls of one input; a call that would cross it is skipped.
constexpr int kMaxFramesPerInput = 24000;
// Longest chunk LoadChunk passes, 64 KiB.
constexpr std::size_t kMaxChunk = 1 << 16;
// Size of the zeroed buffer Scratch hands to calls that write text or records.
constexpr std::size_t kScratch = 1024;

// Values a careless or broken host hands over, besides random ones.
constexpr float kOddFloats[] = {0.0f,
                                -0.0f,
                                1.0f,
                                0.5f,
                                -1.0f,
                                2.0f,
                                1e-40f,
                                1e30f,
                                -1e30f,
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::max(),
                                std::numeric_limits<float>::denorm_min()};
// Common rates plus ones just outside or far beyond them (1, 100, 7999, 768001 and 1e7 Hz).
constexpr float kRates[] = {8000.0f,  11025.0f, 16000.0f,  22050.0f,  44100.0f,  48000.0f,
                            88200.0f, 96000.0f, 192000.0f, 384000.0f, 768000.0f, 1.0f,
                            100.0f,   7999.0f,  768001.0f, 1e7f};

// Turns the fuzzer's bytes into calls on one AEffect, drawing every choice from the same
// FuzzedDataProvider so a given input replays the same calls.
class HostileHost {
  public:
    HostileHost(FuzzedDataProvider& in, vhost::PluginInstance& plugin)
        : in_(in), plugin_(plugin), effect_(plugin.Effect()) {}

    // Each round consumes one selector from 0 to 9; the loop stops at kMaxCalls or when no bytes
    // remain.
    void Run() {
        for (int call = 0; call < kMaxCalls && in_.remaining_bytes() > 0; ++call) {
            switch (in_.ConsumeIntegralInRange(0, 9)) {
                case 0:
                    SetParameter();
                    break;
                case 1:
                    CheckParameters();
                    break;
                case 2:
                    Process(Form::Replacing);
                    break;
                case 3:
                    Process(Form::Accumulating);
                    break;
                case 4:
                    Process(Form::Double);
                    break;
                case 5:
                    KnownOpcode();
                    break;
                case 6:
                    AnyOpcode();
                    break;
                case 7:
                    LoadChunk();
                    break;
                case 8:
                    ChunkRoundTrip();
                    break;
                default:
                    Events();
                    break;
            }
        }
        // Whatever sequence ran, the instance ends with its parameters checked and both chunk
        // forms saved and reloaded.
        CheckParameters();
        ChunkRoundTrip();
    }

  private:
    enum class Form { Replacing, Accumulating, Double };

    // FUZZ_TRACE=1 in the environment lists the calls, for reading a finding.
    static void Trace(const char* format, ...) __attribute__((format(printf, 1, 2))) {
        // The environment is read once, on the first call, and the answer is kept in the static.
        static const bool on = std::getenv("FUZZ_TRACE") != nullptr;
        if (!on) return;
        va_list args;
        va_start(args, format);
        std::vfprintf(stderr, format, args);
        va_end(args);
        std::fputc('\n', stderr);
    }

    // One of three sources chosen by the input: a listed odd value, a probability in 0..1, or any
    // float, huge ones included.
    float Float() {
        switch (in_.ConsumeIntegralInRange(0, 2)) {
            case 0:
                return in_.PickValueInArray(kOddFloats);
            case 1:
                return in_.ConsumeProbability<float>();
            default:
                return in_.ConsumeFloatingPoint<float>();
        }
    }
    int Index(int count) {
        // Half the time any int; otherwise -2..count+1, so with count 4 the range -2..5 reaches
        // two past each end.
        if (in_.ConsumeBool()) return in_.ConsumeIntegral<int>();
        return in_.ConsumeIntegralInRange(-2, count + 1);
    }
    vexil::vst2::VstIntPtr Value() {
        // Same pattern as Index, with the small range -2..130.
        if (in_.ConsumeBool()) return in_.ConsumeIntegral<vexil::vst2::VstIntPtr>();
        return in_.ConsumeIntegralInRange<vexil::vst2::VstIntPtr>(-2, 130);
    }
    vexil::vst2::VstIntPtr Dispatch(vexil::vst2::VstInt32 opcode, vexil::vst2::VstInt32 index,
                                    vexil::vst2::VstIntPtr value, void* ptr, float opt) {
        Trace("dispatch %d index %d value %lld ptr %s opt %g", opcode, index,
              static_cast<long long>(value), ptr ? "set" : "null", static_cast<double>(opt));
        // Every dispatcher call made here goes through this point so Trace lists it.
        return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
    }
    // A NUL-terminated text of up to `max` bytes, or null.
    char* Text(std::size_t max) {
        // One draw in eight yields a null pointer instead of text.
        if (in_.ConsumeIntegralInRange(0, 7) == 0) return nullptr;
        std::string s = in_.ConsumeRandomLengthString(max);
        // Held in text_ so the pointer stays valid until the next Text call; the added zero
        // terminates even a text of the full max bytes.
        text_.assign(s.begin(), s.end());
        text_.push_back('\0');
        return text_.data();
    }
    // A zeroed buffer large enough for any text or record the interface
    // writes, or null.
    void* Scratch() {
        // One draw in eight gives null; otherwise the buffer is refilled with zeros on each call
        // so nothing from an earlier call shows through.
        if (in_.ConsumeIntegralInRange(0, 7) == 0) return nullptr;
        scratch_.assign(kScratch, 0);
        return scratch_.data();
    }

    void SetParameter() {
        const int index = Index(effect_->numParams);
        const float value = Float();
        Trace("setParameter %d %g", index, static_cast<double>(value));
        // Called straight through the AEffect, with an index that may be out of range.
        effect_->setParameter(effect_, index, value);
    }

    void CheckParameters() {
        for (int i = 0; i < effect_->numParams; ++i) {
            const float v = effect_->getParameter(effect_, i);
            if (!(v >= 0.0f && v <= 1.0f))
                fuzz::Finding("%s: parameter %d reads %g, outside 0..1", plugin_.Path().c_str(), i,
                              static_cast<double>(v));
        }
        // A read at a possibly invalid index; its value is not checked.
        effect_->getParameter(effect_, Index(effect_->numParams));
    }

    template <class T>
    void Fill(std::vector<T>& samples) {
        // One of six signal shapes for the whole channel.
        const int kind = in_.ConsumeIntegralInRange(0, 5);
        // One odd value per channel, used by shapes 3 and 4.
        const T odd = static_cast<T>(in_.PickValueInArray(kOddFloats));
        // Xorshift state; or-ing in 1 keeps it non-zero, since a zero state would stay zero.
        std::uint32_t noise = in_.ConsumeIntegral<std::uint32_t>() | 1u;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
            // Read as signed and divided by 2^31, giving white noise in [-1, 1).
            const T white = static_cast<T>(static_cast<std::int32_t>(noise)) / T(2147483648.0);
            switch (kind) {
                case 0:
                    samples[i] = T(0);
                    break;
                case 1:
                    samples[i] = white;
                    break;
                case 2:
                    samples[i] = white * T(1e-38);
                    break;  // denormal range
                case 3:
                    // An odd value where the noise's low byte is zero, about one sample in 256,
                    // plain noise elsewhere.
                    samples[i] = (noise & 0xFF) == 0 ? odd : white;
                    break;
                case 4:
                    samples[i] = odd;
                    break;
                default:
                    // A unit impulse at the first frame.
                    samples[i] = i == 0 ? T(1) : T(0);
                    break;
            }
        }
    }

    template <class T>
    void ProcessWith(Form form, int frames) {
        // Buffers follow the channel counts the AEffect declares; outputs start zeroed, inputs are
        // filled.
        const int nIn = effect_->numInputs;
        const int nOut = effect_->numOutputs;
        std::vector<std::vector<T>> in(static_cast<std::size_t>(nIn),
                                       std::vector<T>(static_cast<std::size_t>(frames)));
        std::vector<std::vector<T>> out(static_cast<std::size_t>(nOut),
                                        std::vector<T>(static_cast<std::size_t>(frames)));
        for (auto& channel : in) Fill(channel);
        std::vector<T*> inPtrs, outPtrs;
        for (auto& channel : in) inPtrs.push_back(channel.data());
        for (auto& channel : out) outPtrs.push_back(channel.data());
        // Hosts hand null channels, null arrays and, for the in-place form,
        // the inputs as outputs.
        const int layout = in_.ConsumeIntegralInRange(0, 7);
        // Layouts: 1 nulls the first input channel, 2 the first output channel, 3 makes outputs
        // alias inputs only when the counts match, 4 and 5 null the whole input or output array
        // below, and 0, 6 and 7 leave the buffers as built.
        if (layout == 1 && nIn > 0) inPtrs[0] = nullptr;
        if (layout == 2 && nOut > 0) outPtrs[0] = nullptr;
        if (layout == 3 && nIn == nOut)
            for (int c = 0; c < nIn; ++c)
                outPtrs[static_cast<std::size_t>(c)] = inPtrs[static_cast<std::size_t>(c)];
        // The accumulating form adds to what the host's outputs hold; where
        // that was not finite (the inputs, in place) neither is the sum.
        std::vector<bool> checked(static_cast<std::size_t>(nOut), true);
        // Only the accumulating form reads the outputs beforehand; a channel already holding a
        // non-finite sample is left out of the check afterwards.
        if (form == Form::Accumulating)
            for (int c = 0; c < nOut; ++c)
                if (const T* held = outPtrs[static_cast<std::size_t>(c)])
                    for (int i = 0; i < frames; ++i)
                        if (!std::isfinite(held[i])) checked[static_cast<std::size_t>(c)] = false;
        // The first input sample is printed only when there is an input and at least one frame.
        Trace("process form %d, %d frames, layout %d, first input %g", static_cast<int>(form),
              frames, layout, nIn > 0 && frames > 0 ? static_cast<double>(in[0][0]) : 0.0);
        T** inArg = layout == 4 ? nullptr : inPtrs.data();
        T** outArg = layout == 5 ? nullptr : outPtrs.data();
        // Double buffers only ever reach processDoubleReplacing; float buffers go to
        // processReplacing or, for the accumulating form, process.
        if constexpr (sizeof(T) == sizeof(double)) {
            effect_->processDoubleReplacing(effect_, inArg, outArg, frames);
        } else if (form == Form::Replacing) {
            effect_->processReplacing(effect_, inArg, outArg, frames);
        } else {
            effect_->process(effect_, inArg, outArg, frames);
        }
        for (int c = 0; c < nOut; ++c) {
            const T* samples = outPtrs[static_cast<std::size_t>(c)];
            // Null output channels are skipped along with the channels excluded above.
            if (!samples || !checked[static_cast<std::size_t>(c)]) continue;
            for (int i = 0; i < frames; ++i)
                if (!std::isfinite(samples[i]))
                    fuzz::Finding("%s: output %d, frame %d of %d is %g (rate %g, block %d)",
                                  plugin_.Path().c_str(), c, i, frames,
                                  static_cast<double>(samples[i]), rate_, block_);
        }
    }

    void Process(Form form) {
        // Frames normally 0..kMaxFramesPerCall; one draw in sixteen replaces it with -1..-1000.
        int frames = in_.ConsumeIntegralInRange(0, kMaxFramesPerCall);
        if (in_.ConsumeIntegralInRange(0, 15) == 0) frames = -in_.ConsumeIntegralInRange(1, 1000);
        // Checked against what remains of the budget: with 22000 done, a call of 2500 is skipped
        // while one of 2000 runs. The remainder is never negative, so negative counts always pass.
        if (frames > kMaxFramesPerInput - framesDone_) return;
        // Only positive counts use up the budget.
        framesDone_ += frames > 0 ? frames : 0;
        if (frames < 0) {
            // Negative counts with no buffers at all.
            effect_->processReplacing(effect_, nullptr, nullptr, frames);
            return;
        }
        if (form == Form::Double) {
            // The double form runs only when the plug-in declares it; otherwise the round
            // processes nothing, though its frames were already counted.
            if (effect_->flags & vexil::vst2::effFlagsCanDoubleReplacing)
                ProcessWith<double>(form, frames);
        } else {
            ProcessWith<float>(form, frames);
        }
    }

    void KnownOpcode() {
        // Selector 21 falls to the default, effOpen.
        switch (in_.ConsumeIntegralInRange(0, 21)) {
            case 0:
                Dispatch(vexil::vst2::effSetProgram, 0, Value(), nullptr, 0);
                break;
            case 1:
                Dispatch(vexil::vst2::effSetProgramName, 0, 0, Text(300), 0);
                break;
            case 2: {
                static constexpr vexil::vst2::VstInt32 kTextQueries[] = {
                    vexil::vst2::effGetProgramName,        vexil::vst2::effGetParamLabel,
                    vexil::vst2::effGetParamDisplay,       vexil::vst2::effGetParamName,
                    vexil::vst2::effGetProgramNameIndexed, vexil::vst2::effGetEffectName,
                    vexil::vst2::effGetVendorString,       vexil::vst2::effGetProductString};
                const vexil::vst2::VstInt32 opcode = in_.PickValueInArray(kTextQueries);
                // Every text query gets a possibly invalid index and value and a 1024-byte buffer
                // or null.
                Dispatch(opcode, Index(effect_->numParams), Value(), Scratch(), 0);
                break;
            }
            case 3: {
                const float rate = in_.ConsumeBool() ? in_.PickValueInArray(kRates) : Float();
                Dispatch(vexil::vst2::effSetSampleRate, 0, 0, nullptr, rate);
                // Kept only for the messages of output findings.
                rate_ = rate;
                break;
            }
            case 4: {
                const vexil::vst2::VstIntPtr block =
                    in_.ConsumeBool() ? in_.ConsumeIntegralInRange(1, 4096) : Value();
                Dispatch(vexil::vst2::effSetBlockSize, 0, block, nullptr, 0);
                // Narrowed to int for the finding message only.
                block_ = static_cast<int>(block);
                break;
            }
            case 5:
                Dispatch(vexil::vst2::effMainsChanged, 0, in_.ConsumeBool() ? 1 : Value(), nullptr,
                         0);
                break;
            case 6: {
                vexil::vst2::ERect* rect = nullptr;
                // ptr is the address of a pointer for the plug-in to set, or null.
                Dispatch(vexil::vst2::effEditGetRect, 0, 0, in_.ConsumeBool() ? &rect : nullptr, 0);
                break;
            }
            case 7:
                // Without a parent window no window opens.
                Dispatch(vexil::vst2::effEditOpen, 0, 0, nullptr, 0);
                break;
            case 8:
                Dispatch(vexil::vst2::effEditClose, 0, 0, nullptr, 0);
                break;
            case 9:
                Dispatch(in_.ConsumeBool() ? vexil::vst2::effEditIdle : vexil::vst2::effIdle, 0, 0,
                         nullptr, 0);
                break;
            case 10:
                Dispatch(vexil::vst2::effCanBeAutomated, Index(effect_->numParams), 0, nullptr, 0);
                break;
            case 11: {
                vexil::vst2::VstPinProperties pin{};
                const bool input = in_.ConsumeBool();
                // Pin index from Index(4), so -2..5 in its small range.
                Dispatch(input ? vexil::vst2::effGetInputProperties
                               : vexil::vst2::effGetOutputProperties,
                         Index(4), 0, in_.ConsumeBool() ? &pin : nullptr, 0);
                break;
            }
            case 12: {
                vexil::vst2::VstSpeakerArrangement in{}, out{};
                // Channel counts from -4 to 8; only the input arrangement gets a type, drawn from
                // any 32-bit value.
                in.numChannels = in_.ConsumeIntegralInRange(-4, 8);
                out.numChannels = in_.ConsumeIntegralInRange(-4, 8);
                in.type = in_.ConsumeIntegral<vexil::vst2::VstInt32>();
                // The input arrangement travels in value as an integer holding its address, the
                // output in ptr; either may be 0 or null.
                Dispatch(vexil::vst2::effSetSpeakerArrangement, 0,
                         in_.ConsumeBool() ? reinterpret_cast<vexil::vst2::VstIntPtr>(&in) : 0,
                         in_.ConsumeBool() ? &out : nullptr, 0);
                break;
            }
            case 13: {
                vexil::vst2::VstSpeakerArrangement* in = nullptr;
                vexil::vst2::VstSpeakerArrangement* out = nullptr;
                // The get form passes the addresses of two pointers for the plug-in to fill.
                Dispatch(vexil::vst2::effGetSpeakerArrangement, 0,
                         in_.ConsumeBool() ? reinterpret_cast<vexil::vst2::VstIntPtr>(&in) : 0,
                         in_.ConsumeBool() ? &out : nullptr, 0);
                break;
            }
            case 14: {
                // The display query a host makes for a value it does not set.
                Dispatch(vexil::vst2::effVendorSpecific,
                         in_.ConsumeBool() ? vexil::vst2::effGetParamDisplay : Index(60), Value(),
                         Scratch(), Float());
                break;
            }
            case 15:
                Dispatch(vexil::vst2::effCanDo, 0, 0, Text(80), 0);
                break;
            case 16: {
                vexil::vst2::MidiKeyName key{};
                // Program and key indices may fall outside numPrograms and 0..127.
                key.thisProgramIndex = Index(effect_->numPrograms);
                key.thisKeyNumber = Index(128);
                Dispatch(vexil::vst2::effGetMidiKeyName, 0, 0, in_.ConsumeBool() ? &key : nullptr,
                         0);
                break;
            }
            case 17:
                Dispatch(vexil::vst2::effSetBypass, 0, Value(), nullptr, 0);
                break;
            case 18:
                Dispatch(vexil::vst2::effConnectInput, Index(4), Value(), nullptr, 0);
                break;
            case 19: {
                void* data = nullptr;
                // ptr is the address of a pointer to receive the chunk, or null.
                Dispatch(vexil::vst2::effGetChunk, Index(1), 0, in_.ConsumeBool() ? &data : nullptr,
                         0);
                break;
            }
            case 20: {
                static constexpr vexil::vst2::VstInt32 kQueries[] = {
                    vexil::vst2::effGetProgram,
                    vexil::vst2::effIdentify,
                    vexil::vst2::effGetPlugCategory,
                    vexil::vst2::effGetVendorVersion,
                    vexil::vst2::effGetTailSize,
                    vexil::vst2::effGetVstVersion,
                    vexil::vst2::effGetNumProgramCategories,
                    vexil::vst2::effCopyProgram,
                    vexil::vst2::effProcessVarIo,
                    vexil::vst2::effGetParameterProperties,
                    vexil::vst2::effGetVu};
                // Each query in this list gets the same mix of index, value, scratch buffer and
                // float.
                Dispatch(in_.PickValueInArray(kQueries), Index(effect_->numParams), Value(),
                         Scratch(), Float());
                break;
            }
            default:
                Dispatch(vexil::vst2::effOpen, 0, 0, nullptr, 0);
                break;
        }
    }

    // Any other opcode, with a zeroed scratch buffer or null: the opcodes
    // whose pointers must point at particular records, effClose and a
    // window-opening effEditOpen are left to the cases above.
    void AnyOpcode() {
        // Opcodes from -4 to 140 reach past both ends of the listed ones.
        const vexil::vst2::VstInt32 opcode = in_.ConsumeIntegralInRange(-4, 140);
        switch (opcode) {
            case vexil::vst2::effClose:
            case vexil::vst2::effEditOpen:
            case vexil::vst2::effSetChunk:
            case vexil::vst2::effProcessEvents:
            case vexil::vst2::effSetSpeakerArrangement:
            case vexil::vst2::effGetSpeakerArrangement:
                return;
            default:
                break;
        }
        // index and value both come from -2..130.
        Dispatch(opcode, in_.ConsumeIntegralInRange(-2, 130), in_.ConsumeIntegralInRange(-2, 130),
                 Scratch(), Float());
    }

    void LoadChunk() {
        // Up to 64 KiB of raw bytes; value carries their count.
        std::string bytes = in_.ConsumeRandomLengthString(kMaxChunk);
        // An empty chunk is sometimes passed as a null pointer with size 0.
        Dispatch(vexil::vst2::effSetChunk, Index(1),
                 static_cast<vexil::vst2::VstIntPtr>(bytes.size()),
                 bytes.empty() && in_.ConsumeBool() ? nullptr : bytes.data(), 0);
    }

    // A chunk the plug-in writes must load back.
    void ChunkRoundTrip() {
        for (const bool program : {true, false}) {
            // Goes through the session's GetChunk and SetChunk rather than the raw dispatcher, the
            // program form first.
            const fuzz::Bytes saved = plugin_.GetChunk(program);
            // An empty save is reported, and the reload is still attempted.
            if (saved.empty())
                fuzz::Finding("%s: no %s chunk to save", plugin_.Path().c_str(),
                              program ? "program" : "bank");
            if (!plugin_.SetChunk(saved, program))
                fuzz::Finding("%s: the plug-in refused its own %s chunk", plugin_.Path().c_str(),
                              program ? "program" : "bank");
        }
    }

    void Events() {
        // Up to 12 events, each sized as a MIDI event even when its type says otherwise.
        const int n = in_.ConsumeIntegralInRange(0, 12);
        std::vector<vexil::vst2::VstMidiEvent> events(static_cast<std::size_t>(n));
        for (vexil::vst2::VstMidiEvent& e : events) {
            e.type =
                in_.ConsumeBool() ? vexil::vst2::kVstMidiType : in_.ConsumeIntegralInRange(0, 8);
            e.byteSize = static_cast<vexil::vst2::VstInt32>(sizeof e);
            // Offsets are half the time 0..511, otherwise any 32-bit value, negatives included.
            e.deltaFrames = in_.ConsumeBool() ? in_.ConsumeIntegralInRange(0, 511)
                                              : in_.ConsumeIntegral<vexil::vst2::VstInt32>();
            for (char& b : e.midiData) b = static_cast<char>(in_.ConsumeIntegral<std::uint8_t>());
        }
        // The record holds numEvents pointers, past its declared two.
        std::vector<vexil::vst2::VstEvent*> pointers;
        for (vexil::vst2::VstMidiEvent& e : events)
            pointers.push_back(reinterpret_cast<vexil::vst2::VstEvent*>(&e));
        // One draw in eight nulls the first event pointer.
        if (n > 0 && in_.ConsumeIntegralInRange(0, 7) == 0) pointers[0] = nullptr;
        // Header plus one pointer per event; the header already counts its declared two slots, so
        // the record has room to spare, and the vector zero-fills it.
        std::vector<std::uint8_t> record(sizeof(vexil::vst2::VstEvents) +
                                         sizeof(vexil::vst2::VstEvent*) * pointers.size());
        auto* list = reinterpret_cast<vexil::vst2::VstEvents*>(record.data());
        list->numEvents = n;
        if (n > 0)
            std::memcpy(record.data() + offsetof(vexil::vst2::VstEvents, events), pointers.data(),
                        sizeof(vexil::vst2::VstEvent*) * pointers.size());
        // The event list itself is null one time in sixteen.
        Dispatch(vexil::vst2::effProcessEvents, 0, 0,
                 in_.ConsumeIntegralInRange(0, 15) == 0 ? nullptr : list, 0);
    }

    FuzzedDataProvider& in_;
    vhost::PluginInstance& plugin_;
    vexil::vst2::AEffect* effect_;
    // Frames processed so far this input, counted against kMaxFramesPerInput.
    int framesDone_ = 0;
    // Last rate and block size sent, starting from the session's values, for finding messages.
    double rate_ = fuzz::kSessionRate;
    int block_ = fuzz::kSessionBlock;
    // Backing storage for Text and Scratch; each call replaces the previous contents.
    std::vector<char> text_;
    std::vector<std::uint8_t> scratch_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // The first byte picks the product; every later byte drives HostileHost.
    const fuzz::Product& product = fuzz::ProductFor(in.ConsumeIntegral<std::uint8_t>());
    // This target opens its own instance through OpenVst2 instead of taking a kept pristine one.
    auto plugin = fuzz::OpenVst2(product);
    HostileHost(in, *plugin).Run();
    return 0;
}
