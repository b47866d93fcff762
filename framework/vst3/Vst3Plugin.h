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

namespace vexil::vst3 {

class Vst3View;

class Vst3Plugin final : public IComponent,
                         public IAudioProcessor,
                         public IProcessContextRequirements,
                         public IEditController,
                         public IConnectionPoint,
                         public IUnitInfo,
                         public BlockTimingHost {
  public:
    // Parameter ids of the adapter's own parameters (the product's are its
    // indices); stable for ever, as hosts store automation by id.
    static constexpr ParamID kBypassId = 0x70000000;
    static constexpr ParamID kProgramId = 0x70000001;
    static constexpr ProgramListID kProgramListId = 1;

    // Takes ownership of the product.
    explicit Vst3Plugin(VexilBase* plug);
    ~Vst3Plugin() override;
    Vst3Plugin(const Vst3Plugin&) = delete;
    Vst3Plugin& operator=(const Vst3Plugin&) = delete;

    VexilBase& Plug() { return *plug_; }

    // FUnknown
    tresult VST3_API queryInterface(const TUID iid, void** obj) override;
    uint32 VST3_API addRef() override;
    uint32 VST3_API release() override;

    // IPluginBase (both sides)
    tresult VST3_API initialize(FUnknown* context) override;
    tresult VST3_API terminate() override;

    // IComponent
    tresult VST3_API getControllerClassId(TUID classId) override;
    tresult VST3_API setIoMode(IoMode mode) override;
    int32 VST3_API getBusCount(MediaType type, BusDirection dir) override;
    tresult VST3_API getBusInfo(MediaType type, BusDirection dir, int32 index,
                                BusInfo& bus) override;
    tresult VST3_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    tresult VST3_API activateBus(MediaType type, BusDirection dir, int32 index,
                                 TBool state) override;
    tresult VST3_API setActive(TBool state) override;
    tresult VST3_API setState(IBStream* state) override;
    tresult VST3_API getState(IBStream* state) override;

    // IAudioProcessor
    tresult VST3_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                        SpeakerArrangement* outputs, int32 numOuts) override;
    tresult VST3_API getBusArrangement(BusDirection dir, int32 index,
                                       SpeakerArrangement& arr) override;
    tresult VST3_API canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 VST3_API getLatencySamples() override;
    tresult VST3_API setupProcessing(ProcessSetup& setup) override;
    tresult VST3_API setProcessing(TBool state) override;
    tresult VST3_API process(ProcessData& data) override;
    uint32 VST3_API getTailSamples() override;

    // IProcessContextRequirements
    uint32 VST3_API getProcessContextRequirements() override;

    // IEditController
    tresult VST3_API setComponentState(IBStream* state) override;
    tresult VST3_API setStateOfController(IBStream* state) override;
    tresult VST3_API getStateOfController(IBStream* state) override;
    int32 VST3_API getParameterCount() override;
    tresult VST3_API getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
    tresult VST3_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                           String128 string) override;
    tresult VST3_API getParamValueByString(ParamID id, TChar* string,
                                           ParamValue& valueNormalized) override;
    ParamValue VST3_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue VST3_API plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    ParamValue VST3_API getParamNormalized(ParamID id) override;
    tresult VST3_API setParamNormalized(ParamID id, ParamValue value) override;
    tresult VST3_API setComponentHandler(IComponentHandler* handler) override;
    IPlugView* VST3_API createView(FIDString name) override;

    // IConnectionPoint
    tresult VST3_API connect(IConnectionPoint* other) override;
    tresult VST3_API disconnect(IConnectionPoint* other) override;
    tresult VST3_API notify(IMessage* message) override;

    // IUnitInfo
    int32 VST3_API getUnitCount() override;
    tresult VST3_API getUnitInfo(int32 unitIndex, UnitInfo& info) override;
    int32 VST3_API getProgramListCount() override;
    tresult VST3_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) override;
    tresult VST3_API getProgramName(ProgramListID listId, int32 programIndex,
                                    String128 name) override;
    tresult VST3_API getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                                    String128 attributeValue) override;
    tresult VST3_API hasProgramPitchNames(ProgramListID listId, int32 programIndex) override;
    tresult VST3_API getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                         String128 name) override;
    UnitID VST3_API getSelectedUnit() override;
    tresult VST3_API selectUnit(UnitID unitId) override;
    tresult VST3_API getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                  UnitID& unitId) override;
    tresult VST3_API setUnitProgramData(int32 listOrUnitId, int32 programIndex,
                                        IBStream* data) override;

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
    void Restart(int32 flags);
    void SendEdit(GestureQueue::Kind kind, int param, double normalized);
    void DeliverEdit(GestureQueue::Kind kind, int param, double normalized);
    // Processing.
    void TakeContext(const ProcessContext* context);
    void ApplyPoint(ParamID id, double value, IParameterChanges* out);
    void Render(ProcessData& data, int from, int to);
    void ReportEdits(IParameterChanges* out, int32 frame);
    bool LoadStream(IBStream* stream);

    std::atomic<uint32> refs_{1};
    std::unique_ptr<VexilBase> plug_;
    // Every change of a value and every product hook goes through the port.
    PluginPort port_;
    std::unique_ptr<double[]> defaults_;  // plain values at construction
    std::vector<int> listed_;             // slots of the program list's entries
    // The controller's values (normalized), user-interface thread only.
    std::unique_ptr<double[]> controller_;
    std::unique_ptr<double[]> beforeProgram_;  // controller_ before a program load
    double controllerBypass_ = 0.0;
    double controllerProgram_ = 0.0;
    bool initialized_ = false;
    FUnknown* context_ = nullptr;
    IComponentHandler* handler_ = nullptr;
    Vst3View* view_ = nullptr;
    std::atomic<bool> uiPump_{false};
    bool hostTicks_ = false;  // user-interface thread only
    std::atomic<int32> restartFlags_{0};
    GestureQueue edits_;
    // Parameters the editor or a program load changed, reported with the
    // next block.
    PendingChanges editedForOutput_;

    // Processing setup.
    std::atomic<bool> active_{false};
    std::atomic<bool> processing_{false};
    bool mono_ = false;
    bool sideChainActive_ = true;
    int32 sampleSize_ = kSample32;
    int32 maxBlock_ = 1024;
    double rate_ = 44100.0;
    std::int64_t freeRunning_ = 0;
    // Bypass: the target the host set and the mix toward the dry input.
    std::atomic<bool> bypass_{false};
    double bypassMix_ = 0.0;
    std::atomic<int> programRequest_{-1};
    // Queue cursors for one block, one per possible parameter queue.
    std::unique_ptr<int32[]> cursor_;
    int cursorCount_ = 0;
    // Host buffers advanced to the slice being run, and the dry input kept
    // for bypass fades.
    SliceChannels channels_;
    std::unique_ptr<double[]> dry_;
};

}  // namespace vexil::vst3
