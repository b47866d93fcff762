#include "framework/vst2/VexilVST.h"

#include <cmath>
#include <cstring>

#include "framework/platform/Trace.h"

namespace vexil::vst2 {

VexilVST::VexilVST(audioMasterCallback audioMaster, VexilBase* plug)
    : plug_(plug), port_(*plug), editor_(*plug), audioMaster_(audioMaster) {
    VexilBase& p = *plug_;
    const ProductInfo& info = p.Info();
    SetHostAdjustmentStyle(info.vst2.multiEffectHostTable ? HostAdjustmentStyle::MultiEffect
                                                          : HostAdjustmentStyle::SingleEffect);
    effect_.magic = kEffectMagic;
    effect_.dispatcher = &VSTDispatcher;
    effect_.process = &VSTProcess;
    effect_.setParameter = &VSTSetParameter;
    effect_.getParameter = &VSTGetParameter;
    effect_.numPrograms = p.NPresets();
    effect_.numParams = p.NParams();
    effect_.numInputs = p.MaxInputs();
    effect_.numOutputs = p.MaxOutputs();
    effect_.initialDelay = p.Latency();
    effect_.ioRatio = 1.0f;
    effect_.object = this;
    effect_.uniqueID = p.UniqueId();
    effect_.version = p.VersionNumber(true);
    effect_.processReplacing = &VSTProcessReplacing;
    effect_.processDoubleReplacing = &VSTProcessDoubleReplacing;
    VstInt32 flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing;
    if (p.UsesChunks()) flags |= effFlagsProgramChunks;
    if (p.LegalIO(1, -1)) flags |= effFlagsCanMono;
    if (p.IsInstrument()) flags |= effFlagsIsSynth;
    effect_.flags = flags;

    inputArrangement_.numChannels = p.MaxInputs();
    outputArrangement_.numChannels = p.MaxOutputs();

    const size_t nIn = static_cast<size_t>(p.MaxInputs()) + 1;
    const size_t nOut = static_cast<size_t>(p.MaxOutputs()) + 1;
    sliceIn32_.reset(new float*[nIn]());
    sliceOut32_.reset(new float*[nOut]());
    sliceIn64_.reset(new double*[nIn]());
    sliceOut64_.reset(new double*[nOut]());

    p.ConnectInputs(0, p.MaxInputs(), true);
    p.ConnectOutputs(0, p.MaxOutputs(), true);
    p.ChangeBlockSize(kInitialBlockSize);
    p.SetHostServices(this);
    TakeEditor();
}

VexilVST::~VexilVST() {
    programChunk_.Release();
    bankChunk_.Release();
    // The editor and the product go before the services they call.
    editor_.Destroy();
    plug_.reset();
}

VstIntPtr VexilVST::CallHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt) {
    if (!audioMaster_) return 0;
    return audioMaster_(&effect_, opcode, index, value, ptr, opt);
}

void VexilVST::BeginEdit(int paramIdx) {
    CallHost(audioMasterBeginEdit, paramIdx);
}

void VexilVST::Automate(int paramIdx, double normalized) {
    CallHost(audioMasterAutomate, paramIdx, 0, nullptr, static_cast<float>(normalized));
}

void VexilVST::EndEdit(int paramIdx) {
    CallHost(audioMasterEndEdit, paramIdx);
}

const VstTimeInfo* VexilVST::HostTime(VstInt32 flags) {
    return reinterpret_cast<const VstTimeInfo*>(CallHost(audioMasterGetTime, 0, flags));
}

std::int64_t VexilVST::SamplePosition() {
    const VstTimeInfo* time = HostTime(0);
    if (!time || !(time->samplePos >= 0.0)) return 0;
    // Beyond the 64-bit range (or infinite) is not a position a host means.
    if (!(time->samplePos < 9.2e18)) return 0;
    return static_cast<std::int64_t>(time->samplePos);
}

double VexilVST::Tempo() {
    const VstTimeInfo* time = HostTime(kVstTempoValid);
    if (!time || !(time->flags & kVstTempoValid)) return 0.0;
    if (!(time->tempo >= 0.0) || !std::isfinite(time->tempo)) return 0.0;
    return time->tempo;
}

void VexilVST::TimeSignature(int& numerator, int& denominator) {
    numerator = 0;
    denominator = 0;
    const VstTimeInfo* time = HostTime(kVstTimeSigValid);
    if (!time || !(time->flags & kVstTimeSigValid)) return;
    if (time->timeSigNumerator < 0 || time->timeSigDenominator < 0) return;
    numerator = time->timeSigNumerator;
    denominator = time->timeSigDenominator;
}

// The rectangle is the editor's size in device pixels at its scale, the
// same before the editor is made and while it is open.
void VexilVST::EditorResized(int, int) {
    if (!editor_.Available()) return;
    editorRect_.top = 0;
    editorRect_.left = 0;
    editorRect_.bottom = static_cast<std::int16_t>(editor_.Height());
    editorRect_.right = static_cast<std::int16_t>(editor_.Width());
}

// The scale (and with it the rectangle) is settled when the host first asks,
// not while a host scans its plug-ins. The format has no scale call: the
// scale is the user's remembered choice or the desktop's. The user's choice
// resizes the host's window where the host offers it ("sizeWindow").
void VexilVST::TakeEditor() {
    if (!editor_.Available()) return;
    effect_.flags |= effFlagsHasEditor;
    editor_.SetResizeHost([this](int width, int height) {
        char canDo[] = "sizeWindow";
        if (CallHost(audioMasterCanDo, 0, 0, canDo) != 1) return false;
        return CallHost(audioMasterSizeWindow, width, height) != 0;
    });
}

void VexilVST::EditorIdle() {
    editor_.Pump();
    EditorResized(0, 0);
}

bool VexilVST::OpenEditorWindow(void* parent) {
    IGraphics* editor = editor_.Make();
    if (editor && editor->OpenEditorWindow(parent)) return true;
    // A window already open from an earlier call stays as it was.
    if (editor && !editor->IsWindowOpen()) editor_.Destroy();
    return false;
}

void VexilVST::LatencyChanged(int samples) {
    effect_.initialDelay = samples;
}

bool VexilVST::SendMidi(const MidiMessage& message) {
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = message.offset;
    event.midiData[0] = static_cast<char>(message.status);
    event.midiData[1] = static_cast<char>(message.data1);
    event.midiData[2] = static_cast<char>(message.data2);
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&event);
    return CallHost(audioMasterProcessEvents, 0, 0, &events) == 1;
}

void VexilVST::SetHostAdjustmentStyle(HostAdjustmentStyle style) {
    adjustmentStyle_ = style;
    hostTableHasOrion_ = style == HostAdjustmentStyle::MultiEffect;
}

}  // namespace vexil::vst2
