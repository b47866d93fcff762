/*
 * Wraps one VST 2 effect record. Load or Open obtains an entry point, and Start builds the host
 * context, runs the entry point and checks the record before any opcode is sent; it then opens the
 * plug-in and sets the rate and block size. Almost every query goes through Dispatch into the
 * plug-in's dispatcher, with text read into oversized zeroed buffers and cut at the first
 * terminator. active_ and editorOpen_ track effMainsChanged and the editor, so the destructor can
 * undo them in order before effClose. The format-neutral Process calls split blocks at parameter
 * changes and forward each piece to one of the three processing calls.
 */
#include "host/vst2/PluginInstance.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

#include "host/HostError.h"
#include "host/vst2/PluginInfo.h"

namespace vhost {

namespace {

// Plug-ins copy names whole, past the interface's nominal lengths; give
// every text query room to spare.
constexpr size_t kTextBuffer = 1024;

// The vendor-specific display query answers this when it formatted a value.
constexpr vexil::vst2::VstIntPtr kDisplayQueryAnswer = 0xBEEF;

// strnlen stops at the buffer's end, so a plug-in that fills the whole buffer without a terminator
// still yields at most size characters.
std::string Terminated(const char* buffer, size_t size) {
    return std::string(buffer, strnlen(buffer, size));
}

// Zero-padded to eight digits, so a bad magic shows in full in the error message.
std::string Hex32(vexil::vst2::VstInt32 v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(v));
    return text;
}

}  // namespace

// Reads the bytes from most to least significant, e.g. 0x41424344 gives "ABCD". Each non-printing
// byte keeps its '.'.
std::string FourCharText(vexil::vst2::VstInt32 id) {
    std::string text(4, '.');
    for (int i = 0; i < 4; ++i) {
        unsigned char c =
            static_cast<unsigned char>((static_cast<std::uint32_t>(id) >> (24 - 8 * i)));
        if (std::isprint(c)) text[static_cast<size_t>(i)] = static_cast<char>(c);
    }
    return text;
}

std::unique_ptr<PluginInstance> PluginInstance::Load(const std::string& path,
                                                     const LoadOptions& options) {
    std::unique_ptr<PluginInstance> plugin(new PluginInstance());
    plugin->path_ = path;
    // module_ keeps the library loaded; the destructor releases it only after effClose.
    plugin->module_ = std::make_unique<PluginModule>(path);
    // VSTPluginMain, or the older name main.
    void* symbol = plugin->module_->FindSymbol("VSTPluginMain");
    if (!symbol) symbol = plugin->module_->FindSymbol("main");
    VstEntryPoint entry = reinterpret_cast<VstEntryPoint>(symbol);
    if (!entry)
        throw HostError("'" + path +
                        "': not a VST 2 plug-in (no VSTPluginMain or main entry point)");
    return Start(std::move(plugin), entry, options);
}

std::unique_ptr<PluginInstance> PluginInstance::Open(VstEntryPoint entry, const std::string& name,
                                                     const LoadOptions& options) {
    std::unique_ptr<PluginInstance> plugin(new PluginInstance());
    plugin->path_ = name;
    // module_ stays null on this path, so the destructor has no library to unload.
    if (!entry) throw HostError("'" + name + "': no entry point");
    return Start(std::move(plugin), entry, options);
}

std::unique_ptr<PluginInstance> PluginInstance::Start(std::unique_ptr<PluginInstance> plugin,
                                                      VstEntryPoint entry,
                                                      const LoadOptions& options) {
    const std::string& path = plugin->path_;
    plugin->host_ = std::make_unique<HostContext>();
    HostContext& host = *plugin->host_;
    host.identity = options.identity;
    host.sampleRate = options.sampleRate;
    host.blockSize = options.blockSize;

    vexil::vst2::AEffect* effect = nullptr;
    {
        // The scope lasts only for the entry point call. effect->user is set to the host only
        // after the record passes the checks below.
        HostContext::ConstructionScope scope(&host);
        effect = entry(&HostContext::AudioMaster);
    }
    // Each check relies on the one before it: a null record cannot be read, a wrong magic means no
    // field can be trusted, and without a dispatcher not even effClose can be sent. effect_ is
    // still null when any of them throws, so destroying plugin sends nothing to the plug-in and
    // only unloads the library.
    if (!effect)
        throw HostError("'" + path + "': not a VST 2 plug-in (the entry point returned no effect)");
    if (effect->magic != vexil::vst2::kEffectMagic)
        throw HostError("'" + path + "': not a VST 2 plug-in (bad magic " + Hex32(effect->magic) +
                        ")");
    if (!effect->dispatcher)
        throw HostError("'" + path + "': not a VST 2 plug-in (the effect has no dispatcher)");
    if (effect->numParams < 0 || effect->numPrograms < 0 || effect->numInputs < 0 ||
        effect->numOutputs < 0) {
        // A real record with nonsense in it: let the plug-in free itself. (A
        // record with a wrong magic is not touched at all.)
        effect->dispatcher(effect, vexil::vst2::effClose, 0, 0, nullptr, 0.0f);
        throw HostError("'" + path + "': broken effect record (negative counts)");
    }

    // Only a record that passed every check gets the host pointer and becomes effect_. From here
    // on, the destructor is the one that closes it.
    effect->user = &host;
    host.currentUniqueId = effect->uniqueID;
    plugin->effect_ = effect;

    // effOpen comes first, then the rate and block size already stored in the host context. The
    // plug-in ends up set up but suspended, and active_ stays false until Resume.
    plugin->Dispatch(vexil::vst2::effOpen);
    plugin->Dispatch(vexil::vst2::effSetSampleRate, 0, 0, nullptr,
                     static_cast<float>(options.sampleRate));
    plugin->Dispatch(vexil::vst2::effSetBlockSize, 0, options.blockSize);
    return plugin;
}

// Undoes the state in reverse: the editor first, then processing, then effClose while the library
// and host context still exist. After CloseWithEditorOpen, effect_ is null and this goes straight
// to unloading.
PluginInstance::~PluginInstance() {
    if (effect_) {
        if (editorOpen_) CloseEditor();
        if (active_) Suspend();
        // The plug-in may still call the host while it closes.
        Dispatch(vexil::vst2::effClose);
        effect_ = nullptr;
    }
    // The library is unloaded before the host context is released.
    module_.reset();
    host_.reset();
}

vexil::vst2::VstIntPtr PluginInstance::Dispatch(vexil::vst2::VstInt32 opcode,
                                                vexil::vst2::VstInt32 index,
                                                vexil::vst2::VstIntPtr value, void* ptr,
                                                float opt) {
    // There is no null check: effect_ must be set. That holds from Start until effClose in the
    // destructor or in CloseWithEditorOpen.
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string PluginInstance::EffectName() {
    // The buffer is zero-initialized, so a plug-in that writes nothing gives an empty string; the
    // same holds for every text query below.
    char text[kTextBuffer] = {};
    Dispatch(vexil::vst2::effGetEffectName, 0, 0, text);
    return Terminated(text, sizeof text);
}

std::string PluginInstance::VendorName() {
    char text[kTextBuffer] = {};
    Dispatch(vexil::vst2::effGetVendorString, 0, 0, text);
    return Terminated(text, sizeof text);
}

std::string PluginInstance::ProductName() {
    char text[kTextBuffer] = {};
    Dispatch(vexil::vst2::effGetProductString, 0, 0, text);
    return Terminated(text, sizeof text);
}

vexil::vst2::VstInt32 PluginInstance::VendorVersion() {
    return static_cast<vexil::vst2::VstInt32>(Dispatch(vexil::vst2::effGetVendorVersion));
}

vexil::vst2::VstIntPtr PluginInstance::CanDo(const std::string& text) {
    // The dispatcher takes a non-const pointer, so the copy gives it a writable, terminated buffer
    // in place of the caller's string.
    std::string copy = text;
    return Dispatch(vexil::vst2::effCanDo, 0, 0, copy.data());
}

std::optional<vexil::vst2::VstPinProperties> PluginInstance::PinProperties(bool input, int index) {
    vexil::vst2::VstPinProperties pin{};
    // A zero answer means the plug-in has no properties for that pin.
    if (!Dispatch(input ? vexil::vst2::effGetInputProperties : vexil::vst2::effGetOutputProperties,
                  index, 0, &pin))
        return std::nullopt;
    // Both labels are forced to end in a terminator, so a plug-in that filled them completely
    // cannot make later reads run past the field.
    pin.label[sizeof pin.label - 1] = '\0';
    pin.shortLabel[sizeof pin.shortLabel - 1] = '\0';
    return pin;
}

std::string PluginInstance::ParamName(int index) {
    char text[kTextBuffer] = {};
    Dispatch(vexil::vst2::effGetParamName, index, 0, text);
    return Terminated(text, sizeof text);
}

std::string PluginInstance::ParamLabel(int index) {
    char text[kTextBuffer] = {};
    Dispatch(vexil::vst2::effGetParamLabel, index, 0, text);
    return Terminated(text, sizeof text);
}

std::string PluginInstance::ParamDisplay(int index) {
    char text[kTextBuffer] = {};
    Dispatch(vexil::vst2::effGetParamDisplay, index, 0, text);
    return Terminated(text, sizeof text);
}

float PluginInstance::GetParam(int index) {
    // A record without getParameter reads every parameter as 0. Without setParameter, SetParam
    // does nothing.
    return effect_->getParameter ? effect_->getParameter(effect_, index) : 0.0f;
}

void PluginInstance::SetParam(int index, float normalized) {
    if (effect_->setParameter) effect_->setParameter(effect_, index, normalized);
}

std::string PluginInstance::DisplayAt(int index, float normalized) {
    // hasDisplayQuery_ is unset until the first call, so the vendor-specific query is tried once.
    // Comparing its answer with kDisplayQueryAnswer decides, for the life of this instance,
    // whether later calls use the query or go straight to the fallback.
    if (hasDisplayQuery_.value_or(true)) {
        char text[kTextBuffer] = {};
        vexil::vst2::VstIntPtr answer =
            Dispatch(vexil::vst2::effVendorSpecific, vexil::vst2::effGetParamDisplay, index, text,
                     normalized);
        if (!hasDisplayQuery_) hasDisplayQuery_ = answer == kDisplayQueryAnswer;
        if (*hasDisplayQuery_) return Terminated(text, sizeof text);
    }
    // The fallback briefly moves the live parameter. It sets the position, reads
    // effGetParamDisplay, then restores the value read beforehand.
    const float old = GetParam(index);
    SetParam(index, normalized);
    std::string text = ParamDisplay(index);
    SetParam(index, old);
    return text;
}

int PluginInstance::Program() {
    return static_cast<int>(Dispatch(vexil::vst2::effGetProgram));
}

void PluginInstance::SetProgram(int index) {
    Dispatch(vexil::vst2::effSetProgram, 0, index);
}

std::string PluginInstance::ProgramName() {
    char text[kTextBuffer] = {};
    Dispatch(vexil::vst2::effGetProgramName, 0, 0, text);
    return Terminated(text, sizeof text);
}

void PluginInstance::SetProgramName(const std::string& name) {
    std::string copy = name;
    Dispatch(vexil::vst2::effSetProgramName, 0, 0, copy.data());
}

std::string PluginInstance::ProgramNameIndexed(int index) {
    char text[kTextBuffer] = {};
    Dispatch(vexil::vst2::effGetProgramNameIndexed, index, -1, text);
    return Terminated(text, sizeof text);
}

std::vector<std::uint8_t> PluginInstance::GetChunk(bool program) {
    void* data = nullptr;
    // The plug-in writes a pointer to memory it owns into data and returns the byte count, and the
    // bytes are copied at once. A size of zero or less, or no pointer, gives an empty vector.
    vexil::vst2::VstIntPtr size = Dispatch(vexil::vst2::effGetChunk, program ? 1 : 0, 0, &data);
    if (size <= 0 || !data) return {};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

bool PluginInstance::SetChunk(const std::vector<std::uint8_t>& data, bool program) {
    // The plug-in may keep reading while it loads; hand it a copy it can own
    // for the call.
    std::vector<std::uint8_t> copy = data;
    // Any nonzero answer from effSetChunk counts as accepted. An empty chunk is passed as a null
    // pointer with size 0.
    return Dispatch(vexil::vst2::effSetChunk, program ? 1 : 0,
                    static_cast<vexil::vst2::VstIntPtr>(copy.size()),
                    copy.empty() ? nullptr : copy.data()) != 0;
}

void PluginInstance::SetSampleRate(double rate) {
    // The rate changes only while the plug-in is suspended, and its earlier state is restored
    // afterwards. The host context is updated before the plug-in is told.
    const bool wasActive = active_;
    if (wasActive) Suspend();
    host_->sampleRate = rate;
    Dispatch(vexil::vst2::effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
    if (wasActive) Resume();
}

void PluginInstance::SetBlockSize(vexil::vst2::VstInt32 frames) {
    const bool wasActive = active_;
    if (wasActive) Suspend();
    host_->blockSize = frames;
    Dispatch(vexil::vst2::effSetBlockSize, 0, frames);
    if (wasActive) Resume();
}

void PluginInstance::Resume() {
    // active_ is set after the call and reflects only the last effMainsChanged sent, not whether
    // the plug-in acted on it.
    Dispatch(vexil::vst2::effMainsChanged, 0, 1);
    active_ = true;
}

void PluginInstance::Suspend() {
    Dispatch(vexil::vst2::effMainsChanged, 0, 0);
    active_ = false;
}

bool PluginInstance::SupportsReplacing() const {
    // Both the flag and the function pointer must be present; a flag with a null pointer counts as
    // unsupported.
    return HasFlag(vexil::vst2::effFlagsCanReplacing) && effect_->processReplacing != nullptr;
}

bool PluginInstance::SupportsDouble() const {
    return HasFlag(vexil::vst2::effFlagsCanDoubleReplacing) &&
           effect_->processDoubleReplacing != nullptr;
}

bool PluginInstance::ProcessReplacing(float** inputs, float** outputs,
                                      vexil::vst2::VstInt32 frames) {
    // Negative counts, and counts above the block size last given with effSetBlockSize, are
    // refused before the plug-in runs. The transport moves on only after a call that ran.
    if (!SupportsReplacing() || frames < 0 || frames > host_->blockSize) return false;
    effect_->processReplacing(effect_, inputs, outputs, frames);
    host_->AdvanceTransport(frames);
    return true;
}

bool PluginInstance::ProcessAccumulating(float** inputs, float** outputs,
                                         vexil::vst2::VstInt32 frames) {
    if (!SupportsAccumulating() || frames < 0 || frames > host_->blockSize) return false;
    effect_->process(effect_, inputs, outputs, frames);
    host_->AdvanceTransport(frames);
    return true;
}

bool PluginInstance::ProcessDouble(double** inputs, double** outputs,
                                   vexil::vst2::VstInt32 frames) {
    if (!SupportsDouble() || frames < 0 || frames > host_->blockSize) return false;
    effect_->processDoubleReplacing(effect_, inputs, outputs, frames);
    host_->AdvanceTransport(frames);
    return true;
}

std::optional<vexil::vst2::ERect> PluginInstance::EditorRect() {
    if (!HasEditor()) return std::nullopt;
    vexil::vst2::ERect* rect = nullptr;
    // The plug-in hands back a pointer to its own rectangle, which is copied before returning. A
    // zero answer or a null pointer gives no size.
    if (!Dispatch(vexil::vst2::effEditGetRect, 0, 0, &rect) || !rect) return std::nullopt;
    return *rect;
}

bool PluginInstance::OpenEditor(void* parent) {
    if (!HasEditor() || editorOpen_) return false;
    // editorOpen_ follows effEditOpen's answer, so after a refused open CloseEditor and EditorIdle
    // do nothing.
    editorOpen_ = Dispatch(vexil::vst2::effEditOpen, 0, 0, parent) != 0;
    return editorOpen_;
}

void PluginInstance::EditorIdle() {
    if (editorOpen_) Dispatch(vexil::vst2::effEditIdle);
}

void PluginInstance::CloseEditor() {
    if (!editorOpen_) return;
    Dispatch(vexil::vst2::effEditClose);
    editorOpen_ = false;
}

// Clears effect_ and editorOpen_ without sending effEditClose, so the destructor neither closes
// the editor nor sends effClose again. After this only destruction may follow, since every other
// call goes through effect_.
void PluginInstance::CloseWithEditorOpen() {
    if (!effect_) return;
    if (active_) Suspend();
    Dispatch(vexil::vst2::effClose);
    effect_ = nullptr;
    editorOpen_ = false;
}

std::string PluginInstance::Describe() {
    return DescribePlugin(*this);
}

bool PluginInstance::Supports(ProcessForm form) const {
    switch (form) {
        case ProcessForm::Replacing:
            return SupportsReplacing();
        case ProcessForm::Accumulating:
            return SupportsAccumulating();
        case ProcessForm::Double:
            return SupportsDouble();
    }
    // Reached only for a form value outside the three enumerators.
    return false;
}

namespace {

// Runs a block in pieces split at the changes' frames, each change set
// through setParameter where its piece starts.
template <typename T, typename Call>
bool SplitAtChanges(PluginInstance& plugin, T** inputs, T** outputs, vexil::vst2::VstInt32 frames,
                    std::span<const ParamChange> changes, Call call) {
    // With no changes, the whole block goes to the process call, which does its own frame checks.
    if (changes.empty()) return call(inputs, outputs, frames);
    // The bounds are checked here as well, because the pieces are shorter than frames and would
    // each pass the per-call check.
    if (frames < 0 || frames > plugin.BlockSize()) return false;
    // These are working copies of the channel pointer arrays, advanced to the start of each piece;
    // channel counts are clamped at zero.
    std::vector<T*> in(inputs, inputs + std::max(0, plugin.NumInputs()));
    std::vector<T*> out(outputs, outputs + std::max(0, plugin.NumOutputs()));
    // An empty channel list is passed as a pointer to one null entry, never as a null array.
    T* none = nullptr;
    vexil::vst2::VstInt32 done = 0;
    size_t next = 0;
    // Changes are taken in ascending frame order. With frames 256 and changes at 0 and 100: the
    // change at 0 is set, frames 0..99 run, the change at 100 is set, frames 100..255 run, and the
    // loop ends. A change at frame 256 is set after the last piece; later ones are never set.
    while (done < frames || next < changes.size()) {
        while (next < changes.size() &&
               static_cast<vexil::vst2::VstInt32>(changes[next].frame) <= done) {
            plugin.SetParam(changes[next].index, changes[next].normalized);
            ++next;
        }
        if (done >= frames) break;
        vexil::vst2::VstInt32 end = frames;
        if (next < changes.size())
            end = std::min(frames, static_cast<vexil::vst2::VstInt32>(changes[next].frame));
        for (size_t i = 0; i < in.size(); ++i) in[i] = inputs[i] + done;
        for (size_t i = 0; i < out.size(); ++i) out[i] = outputs[i] + done;
        // A failed piece stops the block at once. Earlier pieces have already run and moved the
        // transport.
        if (!call(in.empty() ? &none : in.data(), out.empty() ? &none : out.data(), end - done))
            return false;
        done = end;
    }
    return true;
}

}  // namespace

bool PluginInstance::Process(ProcessForm form, float** inputs, float** outputs,
                             vexil::vst2::VstInt32 frames, std::span<const ParamChange> changes) {
    return SplitAtChanges(*this, inputs, outputs, frames, changes,
                          [&](float** in, float** out, vexil::vst2::VstInt32 n) {
                              // The float overload refuses Double, because ProcessDouble takes
                              // double buffers.
                              switch (form) {
                                  case ProcessForm::Replacing:
                                      return ProcessReplacing(in, out, n);
                                  case ProcessForm::Accumulating:
                                      return ProcessAccumulating(in, out, n);
                                  case ProcessForm::Double:
                                      break;
                              }
                              return false;
                          });
}

bool PluginInstance::Process(double** inputs, double** outputs, vexil::vst2::VstInt32 frames,
                             std::span<const ParamChange> changes) {
    return SplitAtChanges(*this, inputs, outputs, frames, changes,
                          [&](double** in, double** out, vexil::vst2::VstInt32 n) {
                              return ProcessDouble(in, out, n);
                          });
}

std::optional<std::pair<int, int>> PluginInstance::EditorExtent() {
    auto rect = EditorRect();
    if (!rect) return std::nullopt;
    return std::make_pair(rect->right - rect->left, rect->bottom - rect->top);
}

std::vector<EditEvent> PluginInstance::TakeEdits() {
    std::vector<EditEvent> edits;
    // Drains the events recorded by the host context. Begin and end opcodes become their own
    // kinds, and every other event counts as a value change.
    for (const HostEditEvent& e : host_->TakeEditEvents()) {
        EditEvent::Kind kind =
            e.opcode == vexil::vst2::audioMasterBeginEdit ? EditEvent::Kind::Begin
            : e.opcode == vexil::vst2::audioMasterEndEdit ? EditEvent::Kind::End
                                                          : EditEvent::Kind::Value;
        edits.push_back({kind, e.index, e.value});
    }
    return edits;
}

}  // namespace vhost
