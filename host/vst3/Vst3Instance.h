// One VST 3 plug-in in the host: the bundle's library loaded, its module
// entry called, the factory's first audio class made and driven only
// through its interfaces, as the single object it offers or as component
// and controller (hosts find out which by asking the component for the
// controller's interface first).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/Plugin.h"
#include "host/vst3/Vst3HostObjects.h"

namespace vhost {

class Vst3Instance final : public Plugin {
  public:
    // Throws HostError with the reason when the bundle cannot be used.
    static std::unique_ptr<Vst3Instance> Load(const std::string& path, const LoadOptions& options);
    ~Vst3Instance() override;
    Vst3Instance(const Vst3Instance&) = delete;
    Vst3Instance& operator=(const Vst3Instance&) = delete;

    const char* FormatName() const override { return "VST 3"; }
    const std::string& Path() const override { return path_; }
    std::string Name() override { return name_; }
    std::string Describe() override;

    int NumInputs() const override { return mainIn_ + sideIn_; }
    int NumOutputs() const override { return mainOut_; }

    int NumParams() const override { return static_cast<int>(ids_.size()); }
    std::string ParamName(int index) override;
    std::string ParamLabel(int index) override;
    std::string ParamDisplay(int index) override;
    float GetParam(int index) override;
    void SetParam(int index, float normalized) override;
    bool SetParamPlain(int index, double plain) override;
    std::string DisplayAt(int index, float normalized) override;

    int NumPrograms() const override { return programs_ > 0 ? programs_ : 1; }
    int Program() override;
    void SetProgram(int index) override;
    std::string ProgramName() override { return ProgramNameIndexed(Program()); }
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
    void SettleWithoutAudio() override;

    bool Supports(ProcessForm form) const override;
    bool Process(ProcessForm form, float** inputs, float** outputs, std::int32_t frames,
                 std::span<const ParamChange> changes) override;
    bool Process(double** inputs, double** outputs, std::int32_t frames,
                 std::span<const ParamChange> changes) override;
    TransportSettings& Transport() override { return transport_; }
    void RestartTransport() override { position_ = 0; }

    bool HasEditor() const override { return hasEditor_; }
    bool SetEditorScale(double scale) override;
    std::optional<std::pair<int, int>> EditorExtent() override;
    bool OpenEditor(void* parent) override;
    void EditorIdle() override;
    void CloseEditor() override;
    bool EditorOpen() const override { return view_ != nullptr; }

    std::vector<EditEvent> TakeEdits() override;

    // The module and the instance's interfaces as they are, and the host's
    // objects handed to them, for the checks `validate` makes.
    vexil::vst3::IPluginFactory* Factory() const { return factory_; }
    const char* ClassId() const { return cid_; }
    vexil::vst3::IComponent* Component() const { return component_; }
    vexil::vst3::IAudioProcessor* Processor() const { return processor_; }
    vexil::vst3::IEditController* Controller() const { return controller_; }
    bool SeparateController() const { return separateController_; }
    vst3::ComponentHandler& Handler() { return handler_; }
    vst3::PlugFrame& Frame() { return frame_; }

  private:
    // The controller and, in a flush, the processor hear the value.
    void SetNormalized(int index, double normalized);
    Vst3Instance() = default;
    void Open(const std::string& path, const LoadOptions& options);
    bool Setup(std::int32_t sampleSize);
    template <class T>
    bool Run(T** inputs, T** outputs, std::int32_t frames, std::span<const ParamChange> changes);
    int IndexOf(vexil::vst3::ParamID id) const;

    std::string path_, name_;
    void* module_ = nullptr;
    vexil::vst3::IPluginFactory* factory_ = nullptr;
    char cid_[16] = {};
    vexil::vst3::IComponent* component_ = nullptr;
    vexil::vst3::IAudioProcessor* processor_ = nullptr;
    vexil::vst3::IEditController* controller_ = nullptr;
    bool separateController_ = false;
    vst3::HostApplication application_;
    vst3::ComponentHandler handler_;
    vst3::ParamChanges changes_;
    vst3::PlugFrame frame_;
    vexil::vst3::IPlugView* view_ = nullptr;
    // The host's content scale for views, once one was given.
    std::optional<double> editorScale_;
    // Tells the view the scale (the host's, when none is given).
    bool ScaleView(vexil::vst3::IPlugView* view, std::optional<double> scale = std::nullopt);
    bool hasEditor_ = false;

    std::vector<vexil::vst3::ParamID> ids_;
    vexil::vst3::ParamID programId_ = 0;
    int programs_ = 0;
    int mainIn_ = 2, sideIn_ = 0, mainOut_ = 2;
    double rate_ = 44100.0;
    std::int32_t block_ = 512;
    std::int32_t sampleSize_ = -1;
    bool active_ = false;
    std::int64_t position_ = 0;
    TransportSettings transport_;
};

}  // namespace vhost
