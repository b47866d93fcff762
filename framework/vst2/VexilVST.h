// The VST 2 adapter: owns one product, fills the effect record from its
// description, answers the processing, parameter and dispatcher callbacks,
// and implements the host services against the host callback. Host
// identification and the channel adjustment for some hosts live here.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/core/PluginPort.h"
#include "framework/core/VexilBase.h"
#include "framework/editor/EditorSlot.h"
#include "framework/vst2/VstAbi.h"

namespace vexil::vst2 {

// Where a product runs the host adjustment, and which host table it uses.
enum class HostAdjustmentStyle {
    // At the host's open call; hosts 17 and 18 ("orion" recognised).
    MultiEffect,
    // At every vendor-specific call (the first one counts); host 17 only.
    SingleEffect,
};

class VexilVST final : public IHostServices {
  public:
    static constexpr int kNameSize = VexilBase::kNameSize;
    static constexpr VstInt32 kIdentify = VstFourCC('N', 'v', 'E', 'f');
    static constexpr VstIntPtr kVendorSpecificAnswer = 0xBEEF;
    static constexpr VstIntPtr kCockosAnswer = 0xBEEF0000;
    static constexpr int kVstVersion = 2400;
    static constexpr int kInitialBlockSize = 1024;

    // Takes ownership of the product.
    VexilVST(audioMasterCallback audioMaster, VexilBase* plug);
    ~VexilVST() override;
    VexilVST(const VexilVST&) = delete;
    VexilVST& operator=(const VexilVST&) = delete;

    // Host services.
    void BeginEdit(int paramIdx) override;
    void Automate(int paramIdx, double normalized) override;
    void EndEdit(int paramIdx) override;
    std::int64_t SamplePosition() override;
    double Tempo() override;
    void TimeSignature(int& numerator, int& denominator) override;
    void EditorResized(int width, int height) override;
    void LatencyChanged(int samples) override;
    bool SendMidi(const MidiMessage& message) override;

    VexilBase& Plug() { return *plug_; }
    const VexilBase& Plug() const { return *plug_; }
    // Every change of a value and every product hook goes through the port.
    PluginPort& Port() { return port_; }
    AEffect* Effect() { return &effect_; }
    const ERect& EditorRect() const { return editorRect_; }
    // The editor while the host has it open, else null.
    IGraphics* EditorInstance() const { return editor_.Get(); }
    // Closes the editor's window and destroys the editor.
    void CloseEditor() { editor_.Destroy(); }
    // effEditIdle: the host's thread's turn for the editor.
    void EditorIdle();

    // Asks the host who it is, once; the host number of the table in use.
    int QueryHost();
    int HostId() const { return hostId_; }
    int HostVersion() const { return hostVersion_; }
    void SetHost(const char* vendor, const char* product, int version);
    // Maps the host's texts to a host number; -1 never results.
    int IdentifyHost(const char* vendor, const char* product) const;

    // The once-per-instance channel change for hosts that hand only two inputs.
    void HostAdjustment();
    void SetHostAdjustmentStyle(HostAdjustmentStyle style);
    HostAdjustmentStyle AdjustmentStyle() const { return adjustmentStyle_; }

    // The dispatcher's work once the lock is held (effClose excluded).
    VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    // The callbacks stored in the effect record.
    static VstIntPtr VSTCALLBACK VSTDispatcher(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                               VstIntPtr value, void* ptr, float opt);
    static void VSTCALLBACK VSTProcess(AEffect* effect, float** inputs, float** outputs,
                                       VstInt32 sampleFrames);
    static void VSTCALLBACK VSTProcessReplacing(AEffect* effect, float** inputs, float** outputs,
                                                VstInt32 sampleFrames);
    static void VSTCALLBACK VSTProcessDoubleReplacing(AEffect* effect, double** inputs,
                                                      double** outputs, VstInt32 sampleFrames);
    static float VSTCALLBACK VSTGetParameter(AEffect* effect, VstInt32 index);
    static void VSTCALLBACK VSTSetParameter(AEffect* effect, VstInt32 index, float value);

  private:
    enum class Run { Accumulating, Replacing32 };
    VstIntPtr CallHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);
    const VstTimeInfo* HostTime(VstInt32 flags);
    void Process32(float** inputs, float** outputs, VstInt32 sampleFrames, Run run);
    void Process64(double** inputs, double** outputs, VstInt32 sampleFrames);
    template <class T>
    void ProcessSliced(T** inputs, T** outputs, VstInt32 sampleFrames, T** sliceIn, T** sliceOut,
                       bool accumulate);
    VstIntPtr GetChunk(bool bank, void* ptr);
    VstIntPtr SetChunk(bool bank, VstIntPtr size, const void* ptr);
    VstIntPtr ProcessEvents(const VstEvents* events);
    VstIntPtr PinProperties(bool input, VstInt32 index, void* ptr);
    VstIntPtr SetSpeakerArrangement(VstSpeakerArrangement* in, VstSpeakerArrangement* out);
    VstIntPtr CanDo(const char* text) const;

    // Called once the product exists: the editor flag and rectangle.
    void TakeEditor();
    // Makes the editor and opens its window in parent; false when either
    // fails, and then an editor without a window is not kept.
    bool OpenEditorWindow(void* parent);

    std::unique_ptr<VexilBase> plug_;
    PluginPort port_;
    // Made on effEditOpen, destroyed on effEditClose and before the product.
    EditorSlot editor_;
    int hostId_ = -1;
    int hostVersion_ = 0;
    // Only the multi-effect recognises the "orion" host.
    bool hostTableHasOrion_ = false;
    ERect editorRect_{};
    audioMasterCallback audioMaster_;
    VstSpeakerArrangement inputArrangement_{};
    VstSpeakerArrangement outputArrangement_{};
    bool hostAdjustmentDone_ = false;
    GrowBuffer programChunk_;
    GrowBuffer bankChunk_;
    AEffect effect_{};
    HostAdjustmentStyle adjustmentStyle_ = HostAdjustmentStyle::SingleEffect;
    // Host buffers advanced by the slice offset, when a call is longer than a block.
    std::unique_ptr<float*[]> sliceIn32_, sliceOut32_;
    std::unique_ptr<double*[]> sliceIn64_, sliceOut64_;
};

}  // namespace vexil::vst2
