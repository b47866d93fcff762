// The LV2 adapter: owns one product, takes the host's ports, runs the audio
// in slices of at most the product's block size, applies control-port
// changes and the transport at block start, and saves and restores the
// product state. The audio thread never takes the plug-in lock: every change
// made elsewhere waits in the model's pending changes.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "framework/core/HostServices.h"
#include "framework/core/PluginPort.h"
#include "framework/core/VexilBase.h"
#include "framework/lv2/Lv2Layout.h"

namespace vexil::lv2 {

class Lv2Plugin final : public BlockTimingHost {
  public:
    // Block length used when the host names none.
    static constexpr int kDefaultBlockSize = 1024;
    // Sensible transport until the host sends one (some never do).
    static constexpr double kDefaultTempo = 120.0;

    // An instance of the product that 'create' makes; null when the rate is
    // unusable or the product cannot be made.
    static Lv2Plugin* Create(double sampleRate, const LV2_Feature* const* features,
                             VexilBase* (*create)());
    // The state interface the plug-in hands out (its extension data); the
    // instance handle is a Lv2Plugin.
    static const LV2_State_Interface& StateInterface();
    ~Lv2Plugin() override;
    Lv2Plugin(const Lv2Plugin&) = delete;
    Lv2Plugin& operator=(const Lv2Plugin&) = delete;

    void Connect(std::uint32_t port, void* data);
    void Activate();
    void Run(std::uint32_t frames);
    void Deactivate();

    LV2_State_Status Save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    // Host services. The editor's gestures and values wait here until the
    // UI hands them to the host on the host's own thread (LV2 hears about
    // parameter changes only through the UI's writes and the ports).
    void BeginEdit(int paramIdx) override { MarkGesture(paramIdx, kGestureBegin); }
    void Automate(int paramIdx, double) override { MarkGesture(paramIdx, kGestureValue); }
    void EndEdit(int paramIdx) override { MarkGesture(paramIdx, kGestureEnd); }
    bool DefersParamChanges() override { return true; }

    VexilBase& Plug() { return *plug_; }
    const PortLayout& Layout() const { return layout_; }

    enum : unsigned { kGestureBegin = 1, kGestureValue = 2, kGestureEnd = 4 };
    // Calls take(paramIdx, bits) for every parameter with gestures waiting
    // and clears them. Any thread marks without waiting; one thread takes.
    template <class Take>
    void TakeGestures(Take&& take) {
        if (!gesturesWaiting_.exchange(false, std::memory_order_acquire)) return;
        for (int i = 0; i < layout_.numParams; ++i)
            if (const unsigned bits = gestures_[i].exchange(0, std::memory_order_acquire))
                take(i, bits);
    }
    // One UI at a time: false when another is attached.
    bool AttachUi() { return !uiAttached_.exchange(true); }
    void DetachUi() { uiAttached_.store(false); }

  private:
    struct Urids {
        LV2_URID atomBlank = 0, atomObject = 0, atomChunk = 0, atomInt = 0, atomLong = 0,
                 atomFloat = 0, atomDouble = 0, timePosition = 0, timeFrame = 0, timeSpeed = 0,
                 timeBpm = 0, timeBar = 0, timeBarBeat = 0, timeBeatsPerBar = 0, timeBeatUnit = 0,
                 state = 0;
    };

    Lv2Plugin(VexilBase* plug, const LV2_URID_Map* map);
    void MarkGesture(int paramIdx, unsigned bit);
    void ApplyControlPorts();
    void TakePosition(const void* object);
    // Processes frames [from, to) of the connected buffers.
    void Render(std::uint32_t from, std::uint32_t to);

    std::unique_ptr<VexilBase> plug_;
    // Every change of a value and every product hook goes through the port.
    PluginPort port_;
    PortLayout layout_;
    const LV2_URID_Map* map_;
    Urids urids_;
    float* in_[4] = {};
    float* out_[2] = {};
    const void* atomIn_ = nullptr;
    std::unique_ptr<const float*[]> paramPorts_;
    // Port values as last read, bit for bit; a port is applied when it differs.
    std::unique_ptr<std::uint32_t[]> lastSeen_;
    std::unique_ptr<bool[]> seen_;
    std::unique_ptr<std::atomic<unsigned>[]> gestures_;
    std::atomic<bool> gesturesWaiting_{false};
    std::atomic<bool> uiAttached_{false};
    float* readoutPorts_[ReadoutSet::kCapacity] = {};
    float* sliceIn_[4] = {};
    float* sliceOut_[2] = {};
};

}  // namespace vexil::lv2
