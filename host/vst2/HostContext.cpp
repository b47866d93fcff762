/*
 * Answers every audioMaster call for one plug-in instance and records what the plug-in reported.
 * AudioMaster finds the instance's context through effect->user, falling back to the thread-local
 * context set by ConstructionScope while the entry point runs. Answer counts each opcode below 128
 * and records automation and gestures under a mutex. The transport position is moved by
 * RestartTransport and AdvanceTransport and read by FillTimeInfo.
 */
#include "host/vst2/HostContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vhost {

namespace {

// Returned for audioMasterVersion by Answer and by the fallback in AudioMaster.
constexpr vexil::vst2::VstInt32 kHostVstVersion = 2400;

// Host texts go into plug-in buffers the interface sizes at 64 bytes.
constexpr size_t kMaxHostText = 64;

// Thread-local, so an entry point running on another thread never sees this thread's context; its
// calls get the fallback answers instead.
thread_local HostContext* tConstructing = nullptr;

// Truncates to 63 bytes plus the terminator: a 100-character vendor name arrives as its first 63
// characters. A null buffer is left alone.
void CopyHostText(void* ptr, const std::string& text) {
    if (!ptr) return;
    size_t n = std::min(text.size(), kMaxHostText - 1);
    std::memcpy(ptr, text.data(), n);
    static_cast<char*>(ptr)[n] = '\0';
}

}  // namespace

// Saving the previous pointer lets nested scopes restore the outer context, provided they are
// destroyed in reverse order of creation.
HostContext::ConstructionScope::ConstructionScope(HostContext* context) : previous_(tConstructing) {
    tConstructing = context;
}

HostContext::ConstructionScope::~ConstructionScope() {
    tConstructing = previous_;
}

// Built once on first use; audioMasterCanDo compares against these exactly, case included.
const std::vector<std::string>& HostContext::CanDoTexts() {
    static const std::vector<std::string> texts = {
        "sendVstEvents",       "sendVstMidiEvent", "sendVstTimeInfo", "receiveVstEvents",
        "receiveVstMidiEvent", "supplyIdle",       "sizeWindow",
    };
    return texts;
}

vexil::vst2::VstIntPtr VSTCALLBACK HostContext::AudioMaster(vexil::vst2::AEffect* effect,
                                                            vexil::vst2::VstInt32 opcode,
                                                            vexil::vst2::VstInt32 index,
                                                            vexil::vst2::VstIntPtr value, void* ptr,
                                                            float opt) {
    HostContext* context = nullptr;
    // effect->user takes precedence; the construction context is used only when the effect record
    // or its user pointer is missing.
    if (effect && effect->user) context = static_cast<HostContext*>(effect->user);
    if (!context) context = tConstructing;
    if (context) return context->Answer(effect, opcode, index, value, ptr, opt);
    // A call we cannot place (another thread during construction): the
    // version is the one answer some plug-ins cannot start without.
    return opcode == vexil::vst2::audioMasterVersion ? kHostVstVersion : 0;
}

vexil::vst2::VstIntPtr HostContext::Answer(vexil::vst2::AEffect* effect,
                                           vexil::vst2::VstInt32 opcode,
                                           vexil::vst2::VstInt32 index,
                                           vexil::vst2::VstIntPtr value, void* ptr, float opt) {
    // Opcodes outside 0..127 are still answered but never counted, and CallCount reports 0 for
    // them.
    if (opcode >= 0 && opcode < static_cast<vexil::vst2::VstInt32>(calls_.size())) ++calls_[opcode];
    switch (opcode) {
        case vexil::vst2::audioMasterAutomate:
            // Automation stores the normalized value from opt and answers 0; the gesture calls
            // below store 0 and answer 1.
            Record(opcode, index, opt);
            return 0;
        case vexil::vst2::audioMasterBeginEdit:
        case vexil::vst2::audioMasterEndEdit:
            Record(opcode, index, 0.0f);
            return 1;
        case vexil::vst2::audioMasterVersion:
            return kHostVstVersion;
        case vexil::vst2::audioMasterCurrentId:
            return currentUniqueId;
        case vexil::vst2::audioMasterIdle:
            return 0;
        case vexil::vst2::audioMasterWantMidi:
            return 1;
        case vexil::vst2::audioMasterGetTime:
            // Returns the address of the member time record, so each call overwrites what the
            // previous caller was given; value carries the flags requested.
            return reinterpret_cast<vexil::vst2::VstIntPtr>(
                &FillTimeInfo(static_cast<vexil::vst2::VstInt32>(value)));
        case vexil::vst2::audioMasterProcessEvents: {
            if (!ptr) return 0;
            const auto* events = static_cast<const vexil::vst2::VstEvents*>(ptr);
            // Only positive counts add to the total; an empty or negative count is acknowledged
            // but ignored.
            if (events->numEvents > 0) receivedEvents_ += events->numEvents;
            return 1;
        }
        case vexil::vst2::audioMasterSizeWindow:
            // Width comes in index and height in value; the last request wins.
            requestedWidth_ = index;
            requestedHeight_ = static_cast<int>(value);
            return 1;
        case vexil::vst2::audioMasterGetSampleRate:
            // Truncated to a whole number: 44100.5 Hz is reported as 44100.
            return static_cast<vexil::vst2::VstIntPtr>(sampleRate);
        case vexil::vst2::audioMasterGetBlockSize:
            return blockSize;
        case vexil::vst2::audioMasterGetVendorString:
            CopyHostText(ptr, identity.vendor);
            // Answers 1 only when a buffer was given to fill.
            return ptr ? 1 : 0;
        case vexil::vst2::audioMasterGetProductString:
            CopyHostText(ptr, identity.product);
            return ptr ? 1 : 0;
        case vexil::vst2::audioMasterGetVendorVersion:
            return identity.vendorVersion;
        case vexil::vst2::audioMasterCanDo: {
            if (!ptr) return 0;
            const char* text = static_cast<const char*>(ptr);
            for (const std::string& known : CanDoTexts())
                if (known == text) return 1;
            return 0;
        }
        case vexil::vst2::audioMasterUpdateDisplay:
            return 1;
        default:
            return 0;
    }
}

void HostContext::RestartTransport(double samplePos) {
    samplePos_ = samplePos;
    // Flags the next time record with kVstTransportChanged until the next AdvanceTransport.
    transportChanged_ = true;
}

void HostContext::AdvanceTransport(vexil::vst2::VstInt32 frames) {
    // The position moves only while playing, so during a block GetTime sees the block's start. The
    // changed flag lasts for one block.
    if (transport.playing && frames > 0) samplePos_ += frames;
    transportChanged_ = false;
}

const vexil::vst2::VstTimeInfo& HostContext::FillTimeInfo(vexil::vst2::VstInt32 requestedFlags) {
    vexil::vst2::VstTimeInfo& t = time_;
    // Cleared first, so fields not requested stay zero rather than keeping the previous call's
    // values.
    t = vexil::vst2::VstTimeInfo{};
    t.samplePos = samplePos_;
    t.sampleRate = sampleRate;
    // A non-positive rate gives 0 s instead of a division by zero. For example, 88200 samples at
    // 44100 Hz is 2 s.
    const double seconds = sampleRate > 0.0 ? samplePos_ / sampleRate : 0.0;
    t.flags = (transport.playing ? vexil::vst2::kVstTransportPlaying : 0) |
              (transportChanged_ ? vexil::vst2::kVstTransportChanged : 0);
    // Fill what was asked for and flag it valid; the rest stays zero.
    if (requestedFlags & vexil::vst2::kVstNanosValid) {
        t.nanoSeconds = seconds * 1e9;
        t.flags |= vexil::vst2::kVstNanosValid;
    }
    // Always computed because the bar position needs it. For example, 2 s at 120 bpm is 4 quarter
    // notes.
    const double ppq = seconds * transport.tempo / 60.0;
    if (requestedFlags & vexil::vst2::kVstPpqPosValid) {
        t.ppqPos = ppq;
        t.flags |= vexil::vst2::kVstPpqPosValid;
    }
    if (requestedFlags & vexil::vst2::kVstTempoValid) {
        t.tempo = transport.tempo;
        t.flags |= vexil::vst2::kVstTempoValid;
    }
    if ((requestedFlags & vexil::vst2::kVstBarsValid) && transport.timeSigDenominator > 0) {
        // Quarter notes per bar: a 6/8 bar holds three.
        const double barLength =
            4.0 * transport.timeSigNumerator / static_cast<double>(transport.timeSigDenominator);
        // For 4/4, a bar is 4 quarters, so ppq 9.5 gives floor(2.375)·4 = 8. The 1e-9 keeps a
        // position rounded to just under a boundary, such as 7.9999999999, in bar 8. A
        // non-positive bar length gives 0.
        t.barStartPos = barLength > 0.0 ? std::floor(ppq / barLength + 1e-9) * barLength : 0.0;
        t.flags |= vexil::vst2::kVstBarsValid;
    }
    if (requestedFlags & vexil::vst2::kVstTimeSigValid) {
        // Copied as they are, even when a zero denominator kept the bars flag off.
        t.timeSigNumerator = transport.timeSigNumerator;
        t.timeSigDenominator = transport.timeSigDenominator;
        t.flags |= vexil::vst2::kVstTimeSigValid;
    }
    return t;
}

void HostContext::Record(vexil::vst2::VstInt32 opcode, vexil::vst2::VstInt32 index, float value) {
    // The plug-in may call from threads other than the one reading the record, so every access
    // takes this lock.
    std::lock_guard<std::mutex> lock(editsLock_);
    edits_.push_back({opcode, index, value});
}

std::vector<HostEditEvent> HostContext::EditEvents() const {
    std::lock_guard<std::mutex> lock(editsLock_);
    return edits_;
}

std::vector<HostEditEvent> HostContext::TakeEditEvents() {
    std::vector<HostEditEvent> taken;
    std::lock_guard<std::mutex> lock(editsLock_);
    // Swapping inside the lock leaves edits_ empty in the same step, so no call can land between
    // the read and the clear.
    taken.swap(edits_);
    return taken;
}

void HostContext::ClearEditEvents() {
    std::lock_guard<std::mutex> lock(editsLock_);
    edits_.clear();
}

int HostContext::CallCount(vexil::vst2::VstInt32 opcode) const {
    // Out-of-range opcodes give 0 instead of indexing past the array.
    if (opcode < 0 || opcode >= static_cast<vexil::vst2::VstInt32>(calls_.size())) return 0;
    return calls_[opcode].load();
}

}  // namespace vhost
