// One LV2 plug-in loaded through lilv, by bundle path or by URI, driven the
// way hosts drive it: ports connected to buffers of ours, control inputs as
// parameters (normalized linearly over their range), presets as programs,
// the state interface as state, the transport through the atom port, and
// the plug-in's X11 UI embedded with instance access and idle calls.
#pragma once

#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/Plugin.h"

namespace vhost {

class Lv2Instance : public Plugin {
  public:
    struct Control {
        std::uint32_t index;
        std::string symbol, name, unit;
        float minimum, maximum, defaultValue;
        bool toggled, integer;
        std::vector<std::pair<float, std::string>> scalePoints;
    };

    // 'where' is a bundle folder (its first plug-in) or a plug-in URI looked
    // up on the LV2 path. Throws HostError with a one-line reason.
    static std::unique_ptr<Lv2Instance> Load(const std::string& where,
                                             const LoadOptions& options = {});
    ~Lv2Instance() override;
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    const char* FormatName() const override { return "LV2"; }
    const std::string& Path() const override { return path_; }
    std::string Name() override;
    std::string Describe() override;
    const std::string& Uri() const { return uri_; }

    int NumInputs() const override { return static_cast<int>(audioIn_.size()); }
    int NumOutputs() const override { return static_cast<int>(audioOut_.size()); }

    int NumParams() const override { return static_cast<int>(controls_.size()); }
    const Control& ControlAt(int index) const { return controls_[static_cast<size_t>(index)]; }
    std::string ParamName(int index) override;
    std::string ParamLabel(int index) override;
    std::string ParamDisplay(int index) override;
    float GetParam(int index) override;
    void SetParam(int index, float normalized) override;
    bool SetParamPlain(int index, double plain) override;
    std::string DisplayAt(int index, float normalized) override;
    // The port value itself.
    float PortValue(int index) const;
    void SetPortValue(int index, float value);
    // The control outputs as the last run left them, by symbol.
    std::map<std::string, float> Outputs() const;

    int NumPrograms() const override { return static_cast<int>(presets_.size()); }
    int Program() override { return program_; }
    void SetProgram(int index) override;
    std::string ProgramName() override;
    std::string ProgramNameIndexed(int index) override;

    // Every state property with the control values, in a form of ours;
    // LoadState is false when the bytes are damaged or the plug-in refuses
    // its properties, and then changes nothing.
    std::vector<std::uint8_t> SaveState() override;
    bool LoadState(const std::vector<std::uint8_t>& data) override;

    double SampleRate() const override { return sampleRate_; }
    std::int32_t BlockSize() const override { return blockSize_; }
    // Both take effect on a new instance (LV2 fixes them at instantiation);
    // the parameter values and the state are carried over.
    void SetSampleRate(double rate) override;
    void SetBlockSize(std::int32_t frames) override;
    void Resume() override;
    void Suspend() override;
    bool Active() const override { return active_; }
    void SettleWithoutAudio() override;

    bool Supports(ProcessForm form) const override { return form == ProcessForm::Replacing; }
    bool Process(ProcessForm form, float** inputs, float** outputs, std::int32_t frames,
                 std::span<const ParamChange> changes) override;
    bool Process(double**, double**, std::int32_t, std::span<const ParamChange>) override {
        return false;
    }
    // Runs with the ports as they are (any frame count, 0 too).
    void RunRaw(float** inputs, float** outputs, std::uint32_t frames);
    TransportSettings& Transport() override { return transport_; }
    void RestartTransport() override { position_ = 0; }

    bool HasEditor() const override { return ui_ != nullptr; }
    // Accepted by any UI before it opens (a UI that does not read the
    // option keeps its own scale); while open, through its options interface.
    bool SetEditorScale(double scale) override;
    std::optional<std::pair<int, int>> EditorExtent() override;
    bool OpenEditor(void* parent) override;
    void EditorIdle() override;
    void CloseEditor() override;
    bool EditorOpen() const override { return uiHandle_ != nullptr; }
    std::vector<EditEvent> TakeEdits() override;

    const LilvPlugin* Lilv() const { return plugin_; }
    LilvWorld* World() const { return world_; }
    LilvInstance* Instance() const { return instance_; }
    LV2_URID Map(const char* uri);
    const char* Unmap(LV2_URID id) const {
        return id >= 1 && id <= uris_.size() ? uris_[id - 1].c_str() : nullptr;
    }
    // The required features lilv names that this host does not provide.
    std::vector<std::string> MissingFeatures() const;

  private:
    Lv2Instance() = default;
    void Instantiate();
    void Release();
    void ConnectControls();
    void ConnectIdleAudio();
    void WriteTransport(std::uint32_t frames);
    // Control values the UI has not been told about yet.
    void NotifyUi();
    static void UiWrite(void* controller, std::uint32_t port, std::uint32_t size,
                        std::uint32_t format, const void* buffer);

    std::string path_, uri_;
    LilvWorld* world_ = nullptr;
    const LilvPlugin* plugin_ = nullptr;
    LilvInstance* instance_ = nullptr;
    double sampleRate_ = 44100.0;
    std::int32_t blockSize_ = 512;
    bool active_ = false;

    // URIDs, shared by the instance and its UI.
    std::map<std::string, LV2_URID> ids_;
    std::vector<std::string> uris_;
    LV2_URID_Map map_{};
    LV2_URID_Unmap unmap_{};
    std::vector<LV2_Options_Option> options_;
    // The UI's options: the host's scale, once one was given.
    std::optional<double> editorScale_;
    float uiOptionScale_ = 1.0f;
    std::vector<LV2_Options_Option> uiOptions_;
    std::int32_t optionBlock_ = 0;
    float optionRate_ = 0.0f;
    std::vector<LV2_Feature> featureData_;
    std::vector<const LV2_Feature*> features_;

    std::vector<std::uint32_t> audioIn_, audioOut_;
    std::vector<Control> controls_;
    std::vector<float> values_;
    std::vector<std::pair<std::uint32_t, std::string>> outputPorts_;
    std::vector<float> outputValues_;
    std::int32_t atomPort_ = -1;
    std::vector<std::uint64_t> atom_;
    std::vector<float> silence_, scratch_;

    std::vector<const LilvNode*> presets_;
    LilvNodes* presetNodes_ = nullptr;
    int program_ = 0;

    TransportSettings transport_;
    std::int64_t position_ = 0;

    // The UI.
    LilvUIs* uis_ = nullptr;
    const LilvUI* ui_ = nullptr;
    void* uiLibrary_ = nullptr;
    const LV2UI_Descriptor* uiDesc_ = nullptr;
    void* uiHandle_ = nullptr;
    LV2UI_Resize uiResize_{};
    LV2UI_Touch uiTouch_{};
    std::optional<std::pair<int, int>> uiSize_;
    std::vector<float> uiShown_;
    std::vector<EditEvent> edits_;
};

}  // namespace vhost
