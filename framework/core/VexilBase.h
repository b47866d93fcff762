// The plug-in model, which knows no plug-in format: parameters, presets and
// state, channel configurations and the processing frame, the display block
// and the editor factory, and the one recursive lock that serialises
// everything touching them outside the audio thread. Every parameter change,
// wherever it comes from, reaches the stored value and the product's
// ParamChanged hook, and the editor's own change reaches the host; the
// editor follows the stored values and the display block on its own thread.
// The host is reached only through the host services a format adapter
// attaches.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>

#include "framework/core/Channels.h"
#include "framework/core/DisplayBlock.h"
#include "framework/core/EditorFactory.h"
#include "framework/core/GrowBuffer.h"
#include "framework/core/HostServices.h"
#include "framework/core/IParameter.h"
#include "framework/core/ItemList.h"
#include "framework/core/PendingChanges.h"
#include "framework/core/Presets.h"
#include "framework/core/ProductInfo.h"
#include "framework/core/Readouts.h"
#include "framework/platform/RecursiveLock.h"

namespace vexil {

class PluginPort;

class VexilBase {
  public:
    static constexpr int kNameSize = 128;

    explicit VexilBase(const ProductInfo& info);
    VexilBase(const VexilBase&) = delete;
    VexilBase& operator=(const VexilBase&) = delete;

    virtual ~VexilBase();
    // The adapter that hosts this instance; it outlives every call through
    // it. Products and the editor reach the host only through it. Without
    // one attached, gestures go nowhere and timing reads as stopped at 0
    // with no tempo.
    void SetHostServices(IHostServices* host) { host_ = host; }
    IHostServices* HostServices() const { return host_; }
    const ProductInfo& Info() const { return *info_; }

    // Parameters. Param is null for an index outside 0..n-1.
    IParameter* Param(int paramIdx) const { return params_.Get(paramIdx); }
    int NParams() const { return params_.Count(); }

    // Fixed data.
    const char* EffectName() const { return effectName_; }
    const char* ProductName() const { return productName_; }
    const char* VendorName() const { return vendorName_; }
    int UniqueId() const { return uniqueId_; }
    int VersionNumber(bool asDecimal) const;
    bool DoesMidi() const { return doesMidi_; }
    bool UsesChunks() const { return usesChunks_; }
    bool IsInstrument() const { return isInstrument_; }

    double SampleRate() const { return sampleRate_; }
    // Rates outside 8 kHz..768 kHz (SampleRate.h) are refused; the old rate stays.
    void StoreSampleRate(double rate);
    int BlockSize() const { return blockSize_; }
    // Sizes scratch for blocks of up to `frames`; nonsense sizes are refused,
    // huge ones capped.
    void ChangeBlockSize(int frames);
    int Latency() const { return latency_; }
    // The product's editor, made by the format adapter when a host opens it.
    const EditorFactory& GetEditorFactory() const { return editorFactory_; }
    bool HasEditor() const { return editorFactory_.make != nullptr; }

    // Presets and state.
    void AddPresetValues(const char* name, ...);
    void AddPresetNamedValues(const char* name, int count, ...);
    void AddDefaultPresets(const char* name, int count);
    void EnsureDefaultPreset();
    bool RecallPreset(int index);
    void StoreIntoCurrentPreset(const char* name);
    int CurrentPreset() const { return currentPreset_; }
    int NPresets() const { return presets_.Count(); }
    // Name of a slot; the empty text for an index out of range.
    const char* PresetName(int index) const;
    bool PresetInitialized(int index) const;
    const PresetRecord* Preset(int index) const { return presets_.Get(index); }
    bool SerializeParams(GrowBuffer& chunk);
    int UnserializeParams(const GrowBuffer& chunk, int position);
    bool SerializeBank(GrowBuffer& chunk);
    int UnserializeBank(const GrowBuffer& chunk, int position);
    // The chunk a host stores: header, then the bank (with the current
    // values stored into the current program first) or the current values.
    // Appends to chunk; false when nothing could be written.
    bool WriteChunk(GrowBuffer& chunk, bool bank);
    // Loads a chunk as WriteChunk writes it (a headerless one is read as
    // bare values); false when it is refused.
    bool ReadChunk(const GrowBuffer& chunk, bool bank);

    // Channels and the processing frame.
    int NIOConfigs() const { return ioConfigs_.Count(); }
    int MaxInputs() const { return maxIn_; }
    int MaxOutputs() const { return maxOut_; }
    bool LegalIO(int nIn, int nOut) const;
    void ConnectInputs(int first, int count, bool connected);
    void ConnectOutputs(int first, int count, bool connected);
    int ConnectedInputs() const;
    int ConnectedOutputs() const;
    // Host buffers go to connected channels in order. Null buffers read as
    // silence (inputs) or are not written (outputs).
    void BindInputs(int first, int count, double** buffers);
    void BindInputs(int first, int count, float** buffers, int nFrames);
    // An output that shares memory with a bound input makes that input move
    // to its own scratch copy first, so products may read inputs after
    // writing outputs.
    void BindOutputs(int first, int count, double** buffers, int nFrames);
    void BindOutputs(int first, int count, float** buffers);
    void RunBlock(int nFrames);  // 64-bit
    void RunBlock32(int nFrames);
    void RunBlockAccumulating(int nFrames);
    // A product that begins every block by copying input c into output c,
    // held to -ceiling..ceiling with NaN as silence, and then reads no input
    // again, can leave that copy to the frame: 32-bit input is then guarded
    // while it is converted, straight into the output's buffer, and
    // InputGuarded(c) tells ProcessBlock that inputs[c] is outputs[c] with
    // that done. A ceiling <= 0 turns it off (the default).
    void GuardInputsIntoOutputs(double ceiling) { inputCeiling_ = ceiling; }
    bool InputGuarded(int index) const;

    // Lamps and meters for hosts' own displays: stated in the constructor,
    // published by the audio thread.
    const ReadoutSet& Readouts() const { return readouts_; }
    void PublishReadout(int index, double value) { readouts_.Publish(index, value); }

    // What the editor shows from the audio: written by the product (on the
    // audio thread, or under the plug-in lock), read by the editor's timer.
    DisplayBlock& Display() { return display_; }
    const DisplayBlock& Display() const { return display_; }

    RecursiveLock& PluginLock() { return lock_; }

  protected:
    // The product's hooks. Only the model and its port call them: a format
    // adapter reaches them through PluginPort.
    virtual void ResetState();
    virtual void ParamChanged(int paramIdx);
    virtual void ProcessBlock(double** inputs, double** outputs, int nFrames);
    virtual void SetActive(bool on);

    // Parameter changes made outside the audio thread. Where the host
    // services defer them, they wait in the pending changes until the audio
    // thread takes them (ApplyPendingChanges); otherwise they reach the
    // product at once.
    void ParamChangedOutside(int paramIdx);
    // Audio thread, at the start of a block (or whenever nothing processes).
    void ApplyPendingChanges();
    // Sends every parameter to ParamChanged in index order, then ResetState
    // (through the pending changes where the host services defer them).
    void NotifyAllParamsChanged();

    // Called by a product's constructor; the size must be positive.
    void SetEditorFactory(const EditorFactory& factory) { editorFactory_ = factory; }
    PresetRecord* FreePresetSlot();
    bool AddReadout(const ReadoutInfo& info) { return readouts_.Add(info); }
    InputChannel* Input(int index) const { return inputs_.Get(index); }
    OutputChannel* Output(int index) const { return outputs_.Get(index); }

  private:
    friend class PluginPort;

    void ParseChannelIO(const char* channelIOStr);
    bool Defers() const { return host_ && host_->DefersParamChanges(); }
    void ReadPresetArguments(PresetRecord& slot, va_list& args);

    const ProductInfo* info_;
    IHostServices* host_ = nullptr;
    ItemList<IOConfig> ioConfigs_;
    char effectName_[kNameSize] = {};
    char productName_[kNameSize] = {};
    char vendorName_[kNameSize] = {};
    std::int32_t uniqueId_;
    std::int32_t version_;
    bool usesChunks_;
    bool isInstrument_;
    bool doesMidi_;
    double sampleRate_ = 44100.0;
    std::int32_t blockSize_ = 0;
    std::int32_t latency_;
    ItemList<IParameter> params_;
    EditorFactory editorFactory_;
    ItemList<PresetRecord> presets_;
    std::int32_t currentPreset_ = 0;
    std::unique_ptr<double*[]> inputSlots_;
    std::unique_ptr<double*[]> outputSlots_;
    ItemList<InputChannel> inputs_;
    ItemList<OutputChannel> outputs_;
    int maxIn_ = 0;
    int maxOut_ = 0;
    double inputCeiling_ = 0.0;
    PendingChanges pending_;
    ReadoutSet readouts_;
    DisplayBlock display_;
    RecursiveLock lock_;
};

}  // namespace vexil
