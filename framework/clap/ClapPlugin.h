// The CLAP adapter: owns one product, answers the instance record and the
// extensions an audio effect with an editor offers, and implements the host
// services from what the host hands with each block. The audio thread never
// takes the plug-in lock: while active, changes from other threads reach it
// through the model's pending changes (see docs/plugin-model.md).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "framework/clap/ClapAbi.h"
#include "framework/core/GestureQueue.h"
#include "framework/core/PluginPort.h"
#include "framework/core/SliceChannels.h"
#include "framework/core/VexilBase.h"
#include "framework/editor/EditorSlot.h"

namespace vexil::clap {

class ClapPlugin final : public BlockTimingHost {
  public:
    // Takes ownership of the product.
    ClapPlugin(const clap_host_t* host, const clap_plugin_descriptor_t* desc, VexilBase* plug);
    ~ClapPlugin() override;
    ClapPlugin(const ClapPlugin&) = delete;
    ClapPlugin& operator=(const ClapPlugin&) = delete;

    const clap_plugin_t* Record() const { return &record_; }
    static ClapPlugin* From(const clap_plugin_t* plugin) {
        return plugin ? static_cast<ClapPlugin*>(plugin->plugin_data) : nullptr;
    }
    VexilBase& Plug() { return *plug_; }

    // Host services.
    void BeginEdit(int paramIdx) override;
    void Automate(int paramIdx, double normalized) override;
    void EndEdit(int paramIdx) override;
    bool DefersParamChanges() override { return active_.load(std::memory_order_acquire); }

    // The instance record's calls.
    bool Init();
    bool Activate(double rate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void Deactivate();
    bool StartProcessing();
    void StopProcessing();
    void Reset();
    clap_process_status Process(const clap_process_t* process);
    // How long input and output stay silent before the instance may sleep.
    std::uint32_t QuietSamples() const;
    const void* Extension(const char* id);

    // Parameters.
    bool ParamInfo(std::uint32_t index, clap_param_info_t* info);
    bool ParamValue(clap_id id, double* value);
    bool ValueToText(clap_id id, double value, char* out, std::uint32_t capacity);
    bool TextToValue(clap_id id, const char* text, double* value);
    void Flush(const clap_input_events_t* in, const clap_output_events_t* out);

    // State and factory programs.
    bool SaveState(const clap_ostream_t* stream);
    bool LoadState(const clap_istream_t* stream);
    bool LoadPreset(std::uint32_t kind, const char* location, const char* key);

    // Audio ports.
    bool HasSideChain() const;
    bool OffersMono() const;
    std::uint32_t PortCount(bool input) const;
    bool PortInfo(std::uint32_t index, bool input, clap_audio_port_info_t* info) const;
    std::uint32_t ConfigCount() const { return OffersMono() ? 2 : 0; }
    bool ConfigInfo(std::uint32_t index, clap_audio_ports_config_t* config) const;
    bool SelectConfig(clap_id id);

    // Editor.
    bool GuiApiSupported(const char* api, bool floating) const;
    bool GuiCreate(const char* api, bool floating);
    void GuiDestroy();
    bool GuiSize(std::uint32_t* width, std::uint32_t* height) const;
    bool GuiSetScale(double scale);
    // Null hints: only whether the editor resizes.
    bool GuiResizeHints(clap_gui_resize_hints_t* hints) const;
    bool GuiAdjustSize(std::uint32_t* width, std::uint32_t* height) const;
    bool GuiSetSize(std::uint32_t width, std::uint32_t height);
    bool GuiSetParent(const clap_window_t* window);
    bool GuiShow();
    bool GuiHide();
    // The editor's events and timer, when the host runs them (Linux).
    void OnTimer(clap_id id);
    void OnFd(int fd);
    // The main-thread work the adapter asked the host for.
    void OnMainThread();
    // The product changed values on its own: the host rereads them.
    void ParameterListChanged() override;

    // Diagnostics through the host's log, when it has one.
    void Log(std::int32_t severity, const char* message) const;
    // Logs a host calling a main-thread function from another thread.
    void CheckMainThread(const char* call) const;

  private:
    template <class T>
    const T* HostExtension(const char* id) const {
        return host_ && host_->get_extension
                   ? static_cast<const T*>(host_->get_extension(host_, id))
                   : nullptr;
    }
    void TakeTransport(const clap_event_transport_t* transport, std::int64_t position);
    void ApplyEvent(const clap_event_header_t* event);
    void Render(const clap_process_t* process, std::uint32_t from, std::uint32_t to);
    void PushGestures(const clap_output_events_t* out);
    void AskForFlush();
    void Connect();
    bool OpenEditorWindow(void* parent);
    void CloseEditorWindow();

    clap_plugin_t record_{};
    const clap_host_t* host_;
    const clap_host_params_t* hostParams_ = nullptr;
    const clap_host_state_t* hostState_ = nullptr;
    const clap_host_log_t* hostLog_ = nullptr;
    const clap_host_thread_check_t* hostThreads_ = nullptr;
    const clap_host_preset_load_t* hostPresets_ = nullptr;
    std::unique_ptr<VexilBase> plug_;
    // Every change of a value and every product hook goes through the port.
    PluginPort port_;
    // Made on gui create, destroyed on gui destroy and before the product.
    EditorSlot editor_;
    std::unique_ptr<double[]> defaults_;
    std::atomic<bool> active_{false};
    std::atomic<bool> processing_{false};
    bool mono_ = false;
    bool guiCreated_ = false;
    bool guiOpen_ = false;
    // What the editor registered with the host, when the host runs it.
    int hostFd_ = -1;
    clap_id hostTimer_ = CLAP_INVALID_ID;
    std::atomic<bool> rescanPending_{false};
    std::int64_t freeRunning_ = 0;
    // Frames of silent input and output in a row, up to the last block
    // (audio thread).
    std::uint64_t quietFrames_ = 0;
    GestureQueue gestures_;
    // Host buffers advanced to the slice being run, one per model channel.
    SliceChannels channels_;
};

}  // namespace vexil::clap
