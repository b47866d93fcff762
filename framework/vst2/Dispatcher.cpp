// The dispatcher: routes the host's opcodes to the plug-in under its lock.
// Pointers from the host are checked before use; a null pointer where a
// result is expected answers 0.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "framework/core/ProductState.h"
#include "framework/platform/Trace.h"
#include "framework/vst2/VexilVST.h"

namespace vexil::vst2 {

namespace {

// Gives trace lines a readable name for each opcode; any opcode not listed traces with an empty
// name.
const char* OpcodeName(VstInt32 opcode) {
    switch (opcode) {
        case effOpen:
            return "effOpen";
        case effClose:
            return "effClose";
        case effSetProgram:
            return "effSetProgram";
        case effGetProgram:
            return "effGetProgram";
        case effSetProgramName:
            return "effSetProgramName";
        case effGetProgramName:
            return "effGetProgramName";
        case effGetParamLabel:
            return "effGetParamLabel";
        case effGetParamDisplay:
            return "effGetParamDisplay";
        case effGetParamName:
            return "effGetParamName";
        case effSetSampleRate:
            return "effSetSampleRate";
        case effSetBlockSize:
            return "effSetBlockSize";
        case effMainsChanged:
            return "effMainsChanged";
        case effEditGetRect:
            return "effEditGetRect";
        case effEditOpen:
            return "effEditOpen";
        case effEditClose:
            return "effEditClose";
        case effIdentify:
            return "effIdentify";
        case effGetChunk:
            return "effGetChunk";
        case effSetChunk:
            return "effSetChunk";
        case effProcessEvents:
            return "effProcessEvents";
        case effCanBeAutomated:
            return "effCanBeAutomated";
        case effGetProgramNameIndexed:
            return "effGetProgramNameIndexed";
        case effGetInputProperties:
            return "effGetInputProperties";
        case effGetOutputProperties:
            return "effGetOutputProperties";
        case effGetPlugCategory:
            return "effGetPlugCategory";
        case effProcessVarIo:
            return "effProcessVarIo";
        case effSetSpeakerArrangement:
            return "effSetSpeakerArrangement";
        case effGetEffectName:
            return "effGetEffectName";
        case effGetVendorString:
            return "effGetVendorString";
        case effGetProductString:
            return "effGetProductString";
        case effVendorSpecific:
            return "effVendorSpecific";
        case effCanDo:
            return "effCanDo";
        case effGetVstVersion:
            return "effGetVstVersion";
        case effGetMidiKeyName:
            return "effGetMidiKeyName";
        case effGetSpeakerArrangement:
            return "effGetSpeakerArrangement";
        default:
            return "";
    }
}

// Host values that must be an int index; anything outside becomes -1.
int IndexFrom(VstIntPtr value) {
    // On 64-bit hosts VstIntPtr holds values no int can; those map to -1 rather than wrapping, so
    // 0x100000002 never becomes index 2.
    return value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : -1;
}

int CountFrom(VstInt32 n, int max) {
    // Clamps a host count into 0..max: with max 4, -1 gives 0 and 9 gives 4.
    return n < 0 ? 0 : (n > max ? max : n);
}

}  // namespace

VstIntPtr VSTCALLBACK VexilVST::VSTDispatcher(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                              VstIntPtr value, void* ptr, float opt) {
    // A null effect, or one whose object was cleared by effClose, answers 0 without touching
    // anything.
    VexilVST* vst = effect ? static_cast<VexilVST*>(effect->object) : nullptr;
    if (!vst) return 0;
    VexilBase* plug = &vst->Plug();
    RecursiveLock& lock = plug->PluginLock();
    // Every opcode that reaches the plug-in runs under the product's recursive lock, so host calls
    // from different threads are serialised against each other and against anything else holding
    // that lock.
    lock.Lock();
    // Both idle opcodes are answered here without tracing or Dispatch; only effEditIdle does any
    // work.
    if (opcode == effEditIdle || opcode == effIdle) {
        // The host's thread: a scale the user chose on the editor's own
        // thread is asked of the host now.
        if (opcode == effEditIdle) {
            try {
                vst->EditorIdle();
            } catch (...) {
            }
        }
        lock.Unlock();
        return 0;
    }
    if (opcode == effClose) {
        // The lock dies with the plug-in: release it before deleting.
        VEXIL_TRACE("%d(%s):%d:%d", opcode, OpcodeName(opcode), index, static_cast<int>(value));
        // Clearing object first means any later call with this effect returns 0 at the check above
        // instead of reaching a deleted object.
        effect->object = nullptr;
        // A host may close the plug-in with its editor still open. Close the
        // window first, under the lock, so the window's thread is gone before
        // the product's members are destroyed under it.
        if (vst->EditorInstance() && vst->EditorInstance()->IsWindowOpen()) {
            try {
                vst->CloseEditor();
            } catch (...) {
            }
        }
        lock.Unlock();
        delete vst;
        return 0;
    }
    VstIntPtr result = 0;
    try {
        result = vst->Dispatch(opcode, index, value, ptr, opt);
    } catch (...) {
        // No exception crosses the host boundary.
        result = 0;
    }
    lock.Unlock();
    return result;
}

VstIntPtr VexilVST::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt) {
    VEXIL_TRACE("%d(%s):%d:%d", opcode, OpcodeName(opcode), index, static_cast<int>(value));
    // Text opcodes write into the host's buffer through this pointer; each one checks it for null
    // first.
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
        case effOpen:
            // The host adjustment runs here for the multi-effect style, and from effVendorSpecific
            // for the single-effect style.
            if (adjustmentStyle_ == HostAdjustmentStyle::MultiEffect) HostAdjustment();
            port_.RestartAll();
            return 0;
        case effSetProgram:
            // Without chunks, the current program is stored (with no new name) before the slot
            // named by value is recalled; an out-of-range value reaches RecallProgram as -1.
            if (!plug_->UsesChunks()) port_.StoreProgram(nullptr);
            port_.RecallProgram(IndexFrom(value));
            return 0;
        case effGetProgram:
            return plug_->CurrentPreset();
        case effSetProgramName:
            if (text) port_.StoreProgram(text);
            return 0;
        case effGetProgramName:
            if (text)
                CopyText(text, PresetRecord::kNameSize, plug_->PresetName(plug_->CurrentPreset()));
            return 0;
        case effGetParamLabel:
            if (const IParameter* param = plug_->Param(index); param && text)
                CopyText(text, IParameter::kLabelSize, param->Label());
            return 0;
        case effGetParamDisplay:
            if (const IParameter* param = plug_->Param(index); param && text)
                param->FormatCurrent(text, IParameter::kTextSize);
            return 0;
        case effGetParamName:
            if (const IParameter* param = plug_->Param(index); param && text)
                CopyText(text, IParameter::kNameSize, param->Name());
            return 0;
        case effSetSampleRate:
            plug_->StoreSampleRate(opt);
            // Changing the sample rate or the block size resets the port, as deactivation does
            // below.
            port_.Reset();
            return 0;
        case effSetBlockSize:
            // Clamps the pointer-sized value into 0..INT_MAX: -3 becomes 0 and, on a 64-bit host,
            // 5000000000 becomes INT_MAX.
            plug_->ChangeBlockSize(value > INT_MAX ? INT_MAX
                                                   : static_cast<int>(value < 0 ? 0 : value));
            port_.Reset();
            return 0;
        case effMainsChanged:
            if (value != 0) {
                port_.SetActive(true);
            } else {
                port_.SetActive(false);
                port_.Reset();
            }
            return 0;
        case effEditGetRect:
            if (!editor_.Available() || !ptr) return 0;
            // EditorResized(0, 0) is called before the address of editorRect_ is written through
            // the host's pointer; the rectangle is a member, so that address outlives this call.
            EditorResized(0, 0);
            *static_cast<ERect**>(ptr) = &editorRect_;
            return 1;
        case effEditOpen:
            // A window needs a parent; without one nothing is opened.
            if (!editor_.Available() || !ptr) return 0;
            return OpenEditorWindow(ptr) ? 1 : 0;
        case effEditClose:
            if (!editor_.Available()) return 0;
            CloseEditor();
            return 1;
        case effIdentify:
            return kIdentify;
        case effGetChunk:
            // Index 0 asks for a whole bank, any other index for a single program.
            return GetChunk(index == 0, ptr);
        case effSetChunk:
            return SetChunk(index == 0, value, ptr);
        case effProcessEvents:
            return ProcessEvents(static_cast<const VstEvents*>(ptr));
        case effCanBeAutomated:
            return 1;
        case effGetProgramNameIndexed:
            if (!text) return 0;
            CopyText(text, PresetRecord::kNameSize, plug_->PresetName(index));
            // Returns 1 only when the copied name is not empty; an empty name answers 0.
            return text[0] != '\0' ? 1 : 0;
        case effGetInputProperties:
            return PinProperties(true, index, ptr);
        case effGetOutputProperties:
            return PinProperties(false, index, ptr);
        case effGetPlugCategory:
            return kPlugCategEffect;
        case effProcessVarIo:
            return 0;
        case effSetSpeakerArrangement:
            // For this opcode the host passes the input arrangement in value and the output
            // arrangement in ptr; either may be null.
            return SetSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                         static_cast<VstSpeakerArrangement*>(ptr));
        case effGetEffectName:
            if (!text) return 0;
            CopyText(text, kNameSize, plug_->EffectName());
            return 1;
        case effGetVendorString:
            if (!text) return 0;
            CopyText(text, kNameSize, plug_->VendorName());
            return 1;
        case effGetProductString:
            if (!text) return 0;
            CopyText(text, kNameSize, plug_->ProductName());
            return 1;
        case effVendorSpecific:
            if (adjustmentStyle_ == HostAdjustmentStyle::SingleEffect) HostAdjustment();
            // Only the parameter-display query is answered: opt is formatted as a value of the
            // parameter numbered by value, into the host's text.
            if (index != effGetParamDisplay || !text) return 0;
            if (value >= 0 && value < plug_->NParams())
                plug_->Param(static_cast<int>(value))
                    ->FormatValue(opt, true, text, IParameter::kTextSize);
            return kVendorSpecificAnswer;
        case effCanDo:
            return CanDo(text);
        case effGetVstVersion:
            return kVstVersion;
        case effGetMidiKeyName:
            // No product names its keys: the name stays empty.
            if (!ptr) return 0;
            static_cast<MidiKeyName*>(ptr)->keyName[0] = '\0';
            return 0;
        case effGetSpeakerArrangement:
            // value and ptr each point to a pointer that receives the address of the matching
            // member arrangement; a null pointer skips that side.
            if (auto** in = reinterpret_cast<VstSpeakerArrangement**>(value))
                *in = &inputArrangement_;
            if (auto** out = static_cast<VstSpeakerArrangement**>(ptr)) *out = &outputArrangement_;
            return 1;
        default:
            return 0;
    }
}

VstIntPtr VexilVST::GetChunk(bool bank, void* ptr) {
    if (!ptr) return 0;
    // Bank and program chunks use separate member buffers, so the data handed to the host stays
    // valid until the next get or set of the same kind.
    GrowBuffer& chunk = bank ? bankChunk_ : programChunk_;
    chunk.Clear();
    // A failed write answers 0 and leaves the host's pointer unwritten.
    if (!port_.WriteChunk(chunk, bank)) return 0;
    *static_cast<void**>(ptr) = chunk.Data();
    // The size is the return value; the data address goes back through ptr.
    return static_cast<VstIntPtr>(chunk.Size());
}

VstIntPtr VexilVST::SetChunk(bool bank, VstIntPtr size, const void* ptr) {
    // Longer than any chunk of this product (or than an int position can
    // say): not ours.
    if (!ptr || size < 0 || size > INT_MAX ||
        static_cast<std::uint64_t>(size) > MaxProductChunkSize(*plug_))
        return 0;
    // The host often hands back the very buffer it got from effGetChunk, so
    // the bytes are copied into a fresh buffer before the old one goes.
    GrowBuffer incoming;
    // A failed copy answers 0 and leaves the previous chunk in place.
    if (!incoming.Append(ptr, static_cast<size_t>(size))) return 0;
    GrowBuffer& chunk = bank ? bankChunk_ : programChunk_;
    // The member buffer is replaced only after the copy has succeeded, and ReadChunk then works on
    // the stored copy.
    chunk = std::move(incoming);
    return port_.ReadChunk(chunk, bank) ? 1 : 0;
}

VstIntPtr VexilVST::ProcessEvents(const VstEvents* events) {
    if (!events) return 0;
    // A negative numEvents runs no iterations, and null entries are skipped.
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        VstEvent* event = events->events[i];
        if (!event) continue;
        if (event->type == kVstMidiType) {
            const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
            MidiMessage message;
            // Only the frame offset and the first three MIDI bytes are passed on, each byte
            // narrowed to uint8.
            message.offset = midi->deltaFrames;
            message.status = static_cast<std::uint8_t>(midi->midiData[0]);
            message.data1 = static_cast<std::uint8_t>(midi->midiData[1]);
            message.data2 = static_cast<std::uint8_t>(midi->midiData[2]);
            port_.HandleMidi(message);
        } else {
            // Any other event type goes back to the host wrapped in a one-event list; the result
            // of that call is ignored.
            VstEvents one{};
            one.numEvents = 1;
            one.events[0] = event;
            CallHost(audioMasterProcessEvents, 0, 0, &one);
        }
    }
    // Any non-null list answers 1, whatever it held.
    return 1;
}

VstIntPtr VexilVST::PinProperties(bool input, VstInt32 index, void* ptr) {
    const int max = input ? plug_->MaxInputs() : plug_->MaxOutputs();
    if (!ptr || index < 0 || index >= max) return 0;
    auto* pin = static_cast<VstPinProperties*>(ptr);
    // Even indices are flagged stereo, so pins pair up as 0/1, 2/3; labels count from 1, so index
    // 0 is "Input 1".
    pin->flags = kVstPinIsActive | (index % 2 == 0 ? kVstPinIsStereo : 0);
    std::snprintf(pin->label, sizeof pin->label, input ? "Input %d" : "Output %d", index + 1);
    return 1;
}

VstIntPtr VexilVST::SetSpeakerArrangement(VstSpeakerArrangement* in, VstSpeakerArrangement* out) {
    if (in) {
        // With MaxInputs 4 and two channels asked for, inputs 0 and 1 are connected and 2 and 3
        // disconnected; a count above the maximum connects all of them and disconnects none.
        const int n = CountFrom(in->numChannels, plug_->MaxInputs());
        plug_->ConnectInputs(0, n, true);
        plug_->ConnectInputs(n, plug_->MaxInputs() - n, false);
    }
    if (out) {
        const int n = CountFrom(out->numChannels, plug_->MaxOutputs());
        plug_->ConnectOutputs(0, n, true);
        plug_->ConnectOutputs(n, plug_->MaxOutputs() - n, false);
    }
    // Answers 1 whether or not either side was given.
    return 1;
}

VstIntPtr VexilVST::CanDo(const char* text) const {
    if (!text) return 0;
    // Time info is always accepted; the four MIDI abilities are accepted only by products that do
    // MIDI.
    if (std::strcmp(text, "receiveVstTimeInfo") == 0) return 1;
    if (plug_->DoesMidi()) {
        for (const char* midi :
             {"sendVstEvents", "sendVstMidiEvent", "receiveVstEvents", "receiveVstMidiEvent"})
            if (std::strcmp(text, midi) == 0) return 1;
    }
    // Both Cockos queries answer kCockosAnswer rather than 1; any other text answers 0.
    if (std::strcmp(text, "hasCockosExtensions") == 0) return kCockosAnswer;
    if (std::strcmp(text, "hasCockosViewAsConfig") == 0) return kCockosAnswer;
    return 0;
}

}  // namespace vexil::vst2
