// The VST 3 adapter: one object that is the component, the audio processor
// and the edit controller of one product instance (the single-object form;
// its connection point lets hosts that join the two sides do so). It
// implements the host services from what the host hands with each block.
// The audio thread never takes the plug-in lock: changes made on other
// threads reach it through the model's pending changes, always (a host may
// call process before activation), see docs/plugin-model.md.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/GestureQueue.h"
#include "framework/core/PluginPort.h"
#include "framework/core/SliceChannels.h"
#include "framework/core/VexilBase.h"
#include "framework/vst3/Vst3Abi.h"

class Vst3View;

class Vst3Plugin final : public vst3::IComponent,
                         public vst3::IAudioProcessor,
                         public vst3::IProcessContextRequirements,
                         public vst3::IEditController,
                         public vst3::IConnectionPoint,
                         public vst3::IUnitInfo,
                         public BlockTimingHost {
  public:
    // Parameter ids of the adapter's own parameters (the product's are its
    // indices); stable for ever, as hosts store automation by id.
    static constexpr vst3::ParamID kBypassId = 0x70000000;
    static constexpr vst3::ParamID kProgramId = 0x70000001;
    static constexpr vst3::ProgramListID kProgramListId = 1;

    // Takes ownership of the product.
    explicit Vst3Plugin(VexilBase* plug);
    ~Vst3Plugin() override;
    Vst3Plugin(const Vst3Plugin&) = delete;
    Vst3Plugin& operator=(const Vst3Plugin&) = delete;

    VexilBase& Plug() { return *plug_; }
    // Every change of a value and every product hook goes through the port.
    vexil::PluginPort& Port() { return port_; }

    // FUnknown
    vst3::tresult VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 VST3_API addRef() override;
    vst3::uint32 VST3_API release() override;

    // IPluginBase (both sides)
    vst3::tresult VST3_API initialize(vst3::FUnknown* context) override;
    vst3::tresult VST3_API terminate() override;

    // IComponent
    vst3::tresult VST3_API getControllerClassId(vst3::TUID classId) override;
    vst3::tresult VST3_API setIoMode(vst3::IoMode mode) override;
    vst3::int32 VST3_API getBusCount(vst3::MediaType type, vst3::BusDirection dir) override;
    vst3::tresult VST3_API getBusInfo(vst3::MediaType type, vst3::BusDirection dir,
                                      vst3::int32 index, vst3::BusInfo& bus) override;
    vst3::tresult VST3_API getRoutingInfo(vst3::RoutingInfo& inInfo,
                                          vst3::RoutingInfo& outInfo) override;
    vst3::tresult VST3_API activateBus(vst3::MediaType type, vst3::BusDirection dir,
                                       vst3::int32 index, vst3::TBool state) override;
    vst3::tresult VST3_API setActive(vst3::TBool state) override;
    vst3::tresult VST3_API setState(vst3::IBStream* state) override;
    vst3::tresult VST3_API getState(vst3::IBStream* state) override;

    // IAudioProcessor
    vst3::tresult VST3_API setBusArrangements(vst3::SpeakerArrangement* inputs, vst3::int32 numIns,
                                              vst3::SpeakerArrangement* outputs,
                                              vst3::int32 numOuts) override;
    vst3::tresult VST3_API getBusArrangement(vst3::BusDirection dir, vst3::int32 index,
                                             vst3::SpeakerArrangement& arr) override;
    vst3::tresult VST3_API canProcessSampleSize(vst3::int32 symbolicSampleSize) override;
    vst3::uint32 VST3_API getLatencySamples() override;
    vst3::tresult VST3_API setupProcessing(vst3::ProcessSetup& setup) override;
    vst3::tresult VST3_API setProcessing(vst3::TBool state) override;
    vst3::tresult VST3_API process(vst3::ProcessData& data) override;
    vst3::uint32 VST3_API getTailSamples() override;

    // IProcessContextRequirements
    vst3::uint32 VST3_API getProcessContextRequirements() override;

    // IEditController
    vst3::tresult VST3_API setComponentState(vst3::IBStream* state) override;
    vst3::tresult VST3_API setStateOfController(vst3::IBStream* state) override;
    vst3::tresult VST3_API getStateOfController(vst3::IBStream* state) override;
    vst3::int32 VST3_API getParameterCount() override;
    vst3::tresult VST3_API getParameterInfo(vst3::int32 paramIndex,
                                            vst3::ParameterInfo& info) override;
    vst3::tresult VST3_API getParamStringByValue(vst3::ParamID id, vst3::ParamValue valueNormalized,
                                                 vst3::String128 string) override;
    vst3::tresult VST3_API getParamValueByString(vst3::ParamID id, vst3::TChar* string,
                                                 vst3::ParamValue& valueNormalized) override;
    vst3::ParamValue VST3_API normalizedParamToPlain(vst3::ParamID id,
                                                     vst3::ParamValue valueNormalized) override;
    vst3::ParamValue VST3_API plainParamToNormalized(vst3::ParamID id,
                                                     vst3::ParamValue plainValue) override;
    vst3::ParamValue VST3_API getParamNormalized(vst3::ParamID id) override;
    vst3::tresult VST3_API setParamNormalized(vst3::ParamID id, vst3::ParamValue value) override;
    vst3::tresult VST3_API setComponentHandler(vst3::IComponentHandler* handler) override;
    vst3::IPlugView* VST3_API createView(vst3::FIDString name) override;

    // IConnectionPoint
    vst3::tresult VST3_API connect(vst3::IConnectionPoint* other) override;
    vst3::tresult VST3_API disconnect(vst3::IConnectionPoint* other) override;
    vst3::tresult VST3_API notify(vst3::IMessage* message) override;

    // IUnitInfo
    vst3::int32 VST3_API getUnitCount() override;
    vst3::tresult VST3_API getUnitInfo(vst3::int32 unitIndex, vst3::UnitInfo& info) override;
    vst3::int32 VST3_API getProgramListCount() override;
    vst3::tresult VST3_API getProgramListInfo(vst3::int32 listIndex,
                                              vst3::ProgramListInfo& info) override;
    vst3::tresult VST3_API getProgramName(vst3::ProgramListID listId, vst3::int32 programIndex,
                                          vst3::String128 name) override;
    vst3::tresult VST3_API getProgramInfo(vst3::ProgramListID listId, vst3::int32 programIndex,
                                          vst3::CString attributeId,
                                          vst3::String128 attributeValue) override;
    vst3::tresult VST3_API hasProgramPitchNames(vst3::ProgramListID listId,
                                                vst3::int32 programIndex) override;
    vst3::tresult VST3_API getProgramPitchName(vst3::ProgramListID listId, vst3::int32 programIndex,
                                               vst3::int16 midiPitch,
                                               vst3::String128 name) override;
    vst3::UnitID VST3_API getSelectedUnit() override;
    vst3::tresult VST3_API selectUnit(vst3::UnitID unitId) override;
    vst3::tresult VST3_API getUnitByBus(vst3::MediaType type, vst3::BusDirection dir,
                                        vst3::int32 busIndex, vst3::int32 channel,
                                        vst3::UnitID& unitId) override;
    vst3::tresult VST3_API setUnitProgramData(vst3::int32 listOrUnitId, vst3::int32 programIndex,
                                              vst3::IBStream* data) override;

    // Host services: editor gestures go to the component handler on the
    // host's user-interface thread.
    void BeginEdit(int paramIdx) override;
    void Automate(int paramIdx, double normalized) override;
    void EndEdit(int paramIdx) override;
    bool DefersParamChanges() override { return true; }

    // While the view is open, gestures and restarts wait for the host's
    // user-interface thread: the next tick of the view's timer when the host
    // runs one ('hostTicks'), else the host's next getParamNormalized or the
    // view's removal (the editor's own thread never calls the host).
    void SetUiPump(bool open, bool hostTicks);
    void UiTick();
    void ViewGone(Vst3View* view);

  private:
    int ProductParams() const { return plug_->NParams(); }
    // Every product lists its programs; switching needs two or more.
    bool HasProgramList() const { return ListedPrograms() >= 1; }
    bool HasProgramParam() const { return ListedPrograms() >= 2; }
    int ListedPrograms() const { return static_cast<int>(listed_.size()); }
    bool HasSideChain() const;
    bool OffersMono() const;
    void Connect();
    // The plain value of a normalized position, as the product stores it.
    double PlainOf(const IParameter& param, double normalized) const;
    // The program list and its parameter hold the filled program slots
    // only: entry k is slot listed_[k], at normalized k / (entries - 1).
    double ProgramNormalized(int program) const;
    int ProgramAt(double normalized) const;
    void SyncControllerValues();
    // Loads a program requested by either side. `tellHost`: the host's
    // program load through the controller, which it hears of at once.
    void TakeProgramRequest(bool tellHost = false);
    void Restart(vst3::int32 flags);
    void SendEdit(GestureQueue::Kind kind, int param, double normalized);
    void DeliverEdit(GestureQueue::Kind kind, int param, double normalized);
    // Processing.
    void TakeContext(const vst3::ProcessContext* context);
    void ApplyPoint(vst3::ParamID id, double value, vst3::IParameterChanges* out);
    void Render(vst3::ProcessData& data, int from, int to);
    void ReportEdits(vst3::IParameterChanges* out, vst3::int32 frame);
    bool LoadStream(vst3::IBStream* stream);

    std::atomic<vst3::uint32> refs_{1};
    std::unique_ptr<VexilBase> plug_;
    vexil::PluginPort port_;
    std::unique_ptr<double[]> defaults_;  // plain values at construction
    std::vector<int> listed_;             // slots of the program list's entries
    // The controller's values (normalized), user-interface thread only.
    std::unique_ptr<double[]> controller_;
    std::unique_ptr<double[]> beforeProgram_;  // controller_ before a program load
    double controllerBypass_ = 0.0;
    double controllerProgram_ = 0.0;
    bool initialized_ = false;
    vst3::FUnknown* context_ = nullptr;
    vst3::IComponentHandler* handler_ = nullptr;
    Vst3View* view_ = nullptr;
    std::atomic<bool> uiPump_{false};
    bool hostTicks_ = false;  // user-interface thread only
    std::atomic<vst3::int32> restartFlags_{0};
    GestureQueue edits_;
    // Parameters the editor or a program load changed, reported with the
    // next block.
    PendingChanges editedForOutput_;

    // Processing setup.
    std::atomic<bool> active_{false};
    std::atomic<bool> processing_{false};
    bool mono_ = false;
    bool sideChainActive_ = true;
    vst3::int32 sampleSize_ = vst3::kSample32;
    vst3::int32 maxBlock_ = 1024;
    double rate_ = 44100.0;
    std::int64_t freeRunning_ = 0;
    // Bypass: the target the host set and the mix toward the dry input.
    std::atomic<bool> bypass_{false};
    double bypassMix_ = 0.0;
    std::atomic<int> programRequest_{-1};
    // Queue cursors for one block, one per possible parameter queue.
    std::unique_ptr<vst3::int32[]> cursor_;
    int cursorCount_ = 0;
    // Host buffers advanced to the slice being run, and the dry input kept
    // for bypass fades.
    SliceChannels channels_;
    std::unique_ptr<double[]> dry_;
};
