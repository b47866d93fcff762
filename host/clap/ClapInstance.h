// One CLAP plug-in loaded from a .clap file and driven only through its
// exported interface, with the calls on the threads CLAP gives them: the
// main thread for set-up, state, parameters and the editor, the audio role
// for processing. Normalized values map linearly onto each parameter's
// range (stepped ones rounded); programs are the factory presets the
// library's preset-discovery factory lists, loaded through preset-load.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/clap/ClapAbi.h"
#include "host/Plugin.h"
#include "host/PluginModule.h"
#include "host/clap/ClapHostContext.h"

namespace vhost {

struct ClapProgram {
    std::string name;
    std::string key;
};

class ClapInstance final : public Plugin {
  public:
    // Loads the library, runs clap_entry's init, creates and initialises
    // the first plug-in of its factory, reads its ports, parameters and
    // programs. Throws HostError with a one-line reason.
    static std::unique_ptr<ClapInstance> Load(const std::string& path,
                                              const LoadOptions& options = {},
                                              const ClapHostOptions& hostOptions = {});
    // Closes the editor, deactivates, destroys, deinit, unloads.
    ~ClapInstance() override;

    // The interface itself, for checks that make their own calls.
    const vexil::clap::clap_plugin_entry_t* Entry() const { return entry_; }
    const vexil::clap::clap_plugin_t* Raw() const { return plugin_; }
    const vexil::clap::clap_plugin_descriptor_t* Descriptor() const { return desc_; }
    ClapHostContext& HostSide() { return *host_; }
    template <class T>
    const T* Ext(const char* id) const {
        return static_cast<const T*>(plugin_->get_extension(plugin_, id));
    }
    const std::vector<vexil::clap::clap_param_info_t>& ParamInfos() const { return params_; }
    const std::vector<vexil::clap::clap_audio_port_info_t>& Ports(bool input) const {
        return input ? inPorts_ : outPorts_;
    }
    const std::vector<ClapProgram>& Programs() const { return programs_; }
    // A parameter's plain value, and the plain value of a normalized one.
    double PlainValue(int index);
    double ToPlain(int index, float normalized) const;
    float ToNormalized(int index, double plain) const;
    // value_to_text; "" when refused.
    std::string TextOf(int index, double plain);
    // Sets plain values through flush, on the thread the state calls for.
    void Flush(const std::vector<std::pair<int, double>>& values);
    bool Processing() const { return processing_; }

    // The format-neutral interface.
    const char* FormatName() const override { return "CLAP"; }
    const std::string& Path() const override { return path_; }
    std::string Name() override;
    std::string Describe() override;
    int NumInputs() const override { return Channels(inPorts_); }
    int NumOutputs() const override { return Channels(outPorts_); }
    int NumParams() const override { return static_cast<int>(params_.size()); }
    std::string ParamName(int index) override;
    std::string ParamLabel(int) override { return ""; }
    std::string ParamDisplay(int index) override;
    float GetParam(int index) override;
    void SetParam(int index, float normalized) override;
    bool SetParamPlain(int index, double plain) override;
    std::string DisplayAt(int index, float normalized) override;
    int NumPrograms() const override { return static_cast<int>(programs_.size()); }
    int Program() override;
    void SetProgram(int index) override;
    std::string ProgramName() override;
    std::string ProgramNameIndexed(int index) override;
    std::vector<std::uint8_t> SaveState() override;
    bool LoadState(const std::vector<std::uint8_t>& data) override;
    double SampleRate() const override { return rate_; }
    std::int32_t BlockSize() const override { return block_; }
    void SetSampleRate(double rate) override;
    void SetBlockSize(std::int32_t frames) override;
    void Resume() override;
    void Suspend() override;
    bool Active() const override { return active_; }
    bool Supports(ProcessForm form) const override;
    bool Process(ProcessForm form, float** inputs, float** outputs, std::int32_t frames,
                 std::span<const ParamChange> changes) override;
    bool Process(double** inputs, double** outputs, std::int32_t frames,
                 std::span<const ParamChange> changes) override;
    TransportSettings& Transport() override { return transport_; }
    void RestartTransport() override;
    bool HasEditor() const override;
    bool SetEditorScale(double scale) override;
    std::optional<std::pair<int, int>> EditorExtent() override;
    bool OpenEditor(void* parent) override;
    void EditorIdle() override;
    void CloseEditor() override;
    bool EditorOpen() const override { return editorOpen_; }
    std::vector<EditEvent> TakeEdits() override;

  private:
    ClapInstance() = default;
    static int Channels(const std::vector<vexil::clap::clap_audio_port_info_t>& ports);
    void ReadPorts();
    void ReadParams();
    void ReadPrograms();
    bool Activate();
    template <typename T>
    bool Run(T** inputs, T** outputs, std::int32_t frames, std::span<const ParamChange> changes);
    void FillTransport();
    void TakeOutput();
    void NoteProgramLoaded();
    bool EnsureGui();

    std::string path_;
    std::unique_ptr<PluginModule> module_;
    const vexil::clap::clap_plugin_entry_t* entry_ = nullptr;
    bool entryStarted_ = false;
    std::unique_ptr<ClapHostContext> host_;
    const vexil::clap::clap_plugin_t* plugin_ = nullptr;
    const vexil::clap::clap_plugin_descriptor_t* desc_ = nullptr;
    const vexil::clap::clap_plugin_params_t* paramsExt_ = nullptr;
    const vexil::clap::clap_plugin_state_t* stateExt_ = nullptr;
    const vexil::clap::clap_plugin_gui_t* guiExt_ = nullptr;
    const vexil::clap::clap_plugin_preset_load_t* presetExt_ = nullptr;

    std::vector<vexil::clap::clap_param_info_t> params_;
    std::vector<vexil::clap::clap_audio_port_info_t> inPorts_, outPorts_;
    std::vector<ClapProgram> programs_;
    int program_ = 0;

    double rate_ = 44100.0;
    std::int32_t block_ = 512;
    bool active_ = false;
    bool processing_ = false;
    TransportSettings transport_;
    double samplePos_ = 0.0;
    std::int64_t steadyTime_ = 0;
    vexil::clap::clap_event_transport_t transportEvent_{};

    bool guiCreated_ = false;
    // The host's scale, once the plug-in took one.
    std::optional<double> editorScale_;
    bool editorOpen_ = false;

    // Per-block lists, kept between blocks so that processing does not
    // allocate once they have grown.
    std::vector<vexil::clap::clap_event_param_value_t> inEvents_;
    std::vector<EditEvent> outEvents_;
    std::vector<vexil::clap::clap_audio_buffer_t> inBuffers_, outBuffers_;

    std::mutex editsLock_;
    std::vector<EditEvent> edits_;
};

}  // namespace vhost
