// One loaded and opened VST 2 plug-in, driven only through its exported
// interface: the calls a host makes, in the order hosts make them. Besides
// the host's format-neutral interface it offers every VST 2 call, for the
// format's own checks and tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/vst2/VstAbi.h"
#include "host/Plugin.h"
#include "host/PluginModule.h"
#include "host/vst2/HostContext.h"

namespace vhost {

using VstEntryPoint = vexil::vst2::AEffect*(VSTCALLBACK*)(vexil::vst2::audioMasterCallback host);

class PluginInstance : public Plugin {
  public:
    // Loads the library, runs its entry point with our audioMaster, checks
    // the record, then effOpen, the sample rate and the block size. Throws
    // HostError with a one-line reason when any of it fails.
    static std::unique_ptr<PluginInstance> Load(const std::string& path,
                                                const LoadOptions& options = {});
    // The same for a plug-in linked into this process: its entry point, and
    // the name that stands for the path in messages.
    static std::unique_ptr<PluginInstance> Open(VstEntryPoint entry, const std::string& name,
                                                const LoadOptions& options = {});
    // Suspends, closes the plug-in (effClose) and unloads the library.
    ~PluginInstance() override;
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    vexil::vst2::AEffect* Effect() const { return effect_; }
    HostContext& Host() { return *host_; }
    const std::string& Path() const override { return path_; }
    vexil::vst2::VstIntPtr Dispatch(vexil::vst2::VstInt32 opcode, vexil::vst2::VstInt32 index = 0,
                                    vexil::vst2::VstIntPtr value = 0, void* ptr = nullptr,
                                    float opt = 0.0f);

    // The record.
    int NumParams() const override { return effect_->numParams; }
    int NumPrograms() const override { return effect_->numPrograms; }
    int NumInputs() const override { return effect_->numInputs; }
    int NumOutputs() const override { return effect_->numOutputs; }
    vexil::vst2::VstInt32 Flags() const { return effect_->flags; }
    vexil::vst2::VstInt32 UniqueId() const { return effect_->uniqueID; }
    vexil::vst2::VstInt32 Version() const { return effect_->version; }
    bool HasFlag(vexil::vst2::VstInt32 flag) const { return (effect_->flags & flag) != 0; }

    // Names.
    std::string EffectName();
    std::string VendorName();
    std::string ProductName();
    vexil::vst2::VstInt32 VendorVersion();
    vexil::vst2::VstIntPtr CanDo(const std::string& text);
    std::optional<vexil::vst2::VstPinProperties> PinProperties(bool input, int index);

    // Parameters; values at the boundary are normalized (0..1).
    std::string ParamName(int index) override;
    std::string ParamLabel(int index) override;
    std::string ParamDisplay(int index) override;
    float GetParam(int index) override;
    void SetParam(int index, float normalized) override;
    // The display text the parameter would show at a normalized position.
    // Uses the plug-in's vendor-specific display query when it answers it,
    // otherwise sets the value, reads the text and restores the old value.
    std::string DisplayAt(int index, float normalized) override;

    // Programs.
    int Program() override;
    void SetProgram(int index) override;
    std::string ProgramName() override;
    void SetProgramName(const std::string& name);
    // Empty when the plug-in does not name programs by index.
    std::string ProgramNameIndexed(int index) override;

    // State chunks (bank when program is false).
    std::vector<std::uint8_t> GetChunk(bool program);
    bool SetChunk(const std::vector<std::uint8_t>& data, bool program);

    // Processing setup. Changing the rate or the block size suspends and
    // resumes around the call when the plug-in is active.
    void SetSampleRate(double rate) override;
    void SetBlockSize(vexil::vst2::VstInt32 frames) override;
    double SampleRate() const override { return host_->sampleRate; }
    vexil::vst2::VstInt32 BlockSize() const override { return host_->blockSize; }
    void Resume() override;   // effMainsChanged 1
    void Suspend() override;  // effMainsChanged 0
    bool Active() const override { return active_; }

    // The three processing calls. Each refuses (returns false) more frames
    // than the announced block size or a form the plug-in lacks, and moves
    // the transport on by the block afterwards.
    bool SupportsReplacing() const;
    bool SupportsAccumulating() const { return effect_->process != nullptr; }
    bool SupportsDouble() const;
    bool ProcessReplacing(float** inputs, float** outputs, vexil::vst2::VstInt32 frames);
    bool ProcessAccumulating(float** inputs, float** outputs, vexil::vst2::VstInt32 frames);
    bool ProcessDouble(double** inputs, double** outputs, vexil::vst2::VstInt32 frames);

    // Editor: a thin layer over the opcodes; the parent is a native window
    // (an HWND on Windows, an X11 window id carried in the pointer on Linux).
    bool HasEditor() const override { return HasFlag(vexil::vst2::effFlagsHasEditor); }
    std::optional<vexil::vst2::ERect> EditorRect();
    bool OpenEditor(void* parent) override;
    void EditorIdle() override;
    void CloseEditor() override;
    bool EditorOpen() const override { return editorOpen_; }
    // effClose with the editor left open, as hosts that tear a plug-in down
    // in one step do. Only destruction (which unloads the library) may follow.
    void CloseWithEditorOpen();

    // The format-neutral interface over the calls above. State is the bank
    // chunk; changes within a block split it at their frames.
    const char* FormatName() const override { return "VST 2"; }
    std::string Name() override { return EffectName(); }
    std::string Describe() override;
    std::vector<std::uint8_t> SaveState() override { return GetChunk(false); }
    bool LoadState(const std::vector<std::uint8_t>& data) override { return SetChunk(data, false); }
    bool Supports(ProcessForm form) const override;
    bool Process(ProcessForm form, float** inputs, float** outputs, vexil::vst2::VstInt32 frames,
                 std::span<const ParamChange> changes) override;
    bool Process(double** inputs, double** outputs, vexil::vst2::VstInt32 frames,
                 std::span<const ParamChange> changes) override;
    TransportSettings& Transport() override { return host_->transport; }
    void RestartTransport() override { host_->RestartTransport(); }
    std::optional<std::pair<int, int>> EditorExtent() override;
    std::vector<EditEvent> TakeEdits() override;

  private:
    PluginInstance() = default;
    static std::unique_ptr<PluginInstance> Start(std::unique_ptr<PluginInstance> plugin,
                                                 VstEntryPoint entry, const LoadOptions& options);

    std::string path_;
    std::unique_ptr<PluginModule> module_;  // null for a plug-in linked in
    std::unique_ptr<HostContext> host_;
    vexil::vst2::AEffect* effect_ = nullptr;
    bool active_ = false;
    bool editorOpen_ = false;
    std::optional<bool> hasDisplayQuery_;
};

// The unique id as its four characters, with non-printing ones as '.'.
std::string FourCharText(vexil::vst2::VstInt32 id);

}  // namespace vhost
