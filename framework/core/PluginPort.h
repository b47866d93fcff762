// The one way a format adapter reaches the product: host values into the
// parameter store and on to the product's ParamChanged hook, the editor's
// changes with their gestures, the pending changes the audio thread takes,
// programs and state, activation and the processing of a slice. An adapter
// reads names, counts, texts and channel layouts from the model directly
// (Model()); everything that changes a value or calls a product hook goes
// through here, so that every format follows the same path.
//
// A port is a view: it holds no state of its own and may be made wherever
// the model is at hand. Which thread may call what is the model's rule: the
// store and the pending changes take writes from any thread without a lock;
// hooks run on the audio thread, or under the plug-in lock while nothing
// processes.
#pragma once

#include <cstddef>

#include "framework/core/IParameter.h"
#include "framework/core/MidiMessage.h"
#include "framework/core/PendingChanges.h"
#include "framework/core/VexilBase.h"

namespace vexil {

class GrowBuffer;
class SliceChannels;

class PluginPort {
  public:
    explicit PluginPort(VexilBase& plug) : plug_(&plug) {}

    const VexilBase& Model() const { return *plug_; }

    // A host value, on the audio thread (or while nothing processes): stored,
    // then the product notified at once. The adapter splits its block at the
    // value's sample offset and calls this between the slices. False when
    // there is no such parameter or a plain value is not a number (a position
    // that is not a number keeps the value and still notifies).
    bool SetFromHost(int paramIdx, double plain);
    bool SetNormalizedFromHost(int paramIdx, double normalized);
    // A host value whose notification waits in the pending changes, taken
    // with the others by TakePendingChanges (values read in a batch, all
    // stored before any reaches the product). False as SetFromHost, and when
    // the value was already held.
    bool SetFromHostPending(int paramIdx, double plain);
    // Only the stored value, for hosts that set values while the processor
    // is not set up; activation makes every setting again. A position that
    // is not a number keeps the value; false only without such a parameter.
    bool StoreNormalized(int paramIdx, double normalized);

    // The editor's change, on its own thread: the host is told, the value
    // stored and the product notified (through the pending changes where the
    // host services defer them). A gesture brackets a drag. A change for an
    // index without a parameter is ignored.
    void BeginEdit(int paramIdx);
    void SetFromEditor(int paramIdx, double normalized);
    void EndEdit(int paramIdx);

    // Audio thread, at the start of a block (or whenever nothing processes):
    // the changes made outside it reach the product.
    void TakePendingChanges();

    // The changes for the host's output: the parameters marked (by the
    // adapter's host services as the editor's changes reach them, or by a
    // program load) are cleared and each handed to report(index, position)
    // with the position it holds now, in index order. Wait-free.
    template <class Report>
    void TakeChangesForHost(PendingChanges& marks, Report&& report) {
        marks.Take(
            plug_->NParams(),
            [&](int i) {
                if (const IParameter* param = plug_->Param(i)) report(i, param->Normalized());
            },
            [] {});
    }

    // Programs and state. Each change of values reaches the product as the
    // model's loads do (every parameter, then a reset).
    bool RecallProgram(int index);
    void StoreProgram(const char* name);
    void EnsureDefaultProgram();
    bool WriteChunk(GrowBuffer& chunk, bool bank);
    bool ReadChunk(const GrowBuffer& chunk, bool bank);
    // The product state of framework/core/ProductState.h.
    bool SaveState(GrowBuffer& out);
    bool LoadState(const void* data, std::size_t size);
    // Every parameter again and a cleared signal state.
    void RestartAll();

    // Lifecycle and processing.
    void SetActive(bool on);
    void Reset();
    // One slice of at most the block size: the channels bound by the
    // adapter, or the first nIn inputs and nOut outputs given as tables.
    void Process(SliceChannels& channels, bool wide, int frames);
    void Process(float** inputs, int nIn, float** outputs, int nOut, int frames, bool accumulate);
    void Process(double** inputs, int nIn, double** outputs, int nOut, int frames);
    // Incoming MIDI; no product plays it, so it goes on to the host.
    void HandleMidi(const MidiMessage& message);

  private:
    VexilBase* plug_;
};

}  // namespace vexil
