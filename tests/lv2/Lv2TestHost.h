// A small LV2 host over lilv for the tests: the built bundles in one world,
// a URID map, and an instance with its ports connected to buffers of ours,
// its transport fed through the atom port and its state saved and restored
// through the plug-in's state interface.
#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lv2_test {

class UridMap {
  public:
    UridMap();
    LV2_URID Map(const char* uri);
    const char* Unmap(LV2_URID urid) const;
    LV2_URID_Map* MapFeature() { return &map_; }
    LV2_URID_Unmap* UnmapFeature() { return &unmap_; }

  private:
    std::map<std::string, LV2_URID> ids_;
    std::vector<std::string> uris_;
    LV2_URID_Map map_;
    LV2_URID_Unmap unmap_;
};

// The world holding every bundle of the build's plug-ins folder.
class World {
  public:
    static World& Get();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    LilvWorld* Lilv() { return world_; }
    UridMap& Urids() { return urids_; }
    // Our plug-ins' URIs, sorted.
    std::vector<std::string> PluginUris() const;
    const LilvPlugin* Plugin(const std::string& uri) const;
    // The bundle's folder name without ".lv2", e.g. "quorvex_phaser".
    std::string BundleName(const LilvPlugin* plugin) const;
    // The factory presets of a plug-in, in program order.
    std::vector<const LilvNode*> Presets(const LilvPlugin* plugin);

  private:
    World();
    LilvWorld* world_;
    UridMap urids_;
    std::vector<LilvNodes*> kept_;
};

// One state property as the plug-in stored it.
struct StoredProperty {
    std::vector<std::uint8_t> value;
    LV2_URID type = 0;
    std::uint32_t flags = 0;
};
using StateTable = std::map<LV2_URID, StoredProperty>;

struct ControlInfo {
    std::uint32_t index;
    std::string symbol;
    float defaultValue, minimum, maximum;
};

class Instance {
  public:
    // maxBlock 0: the host gives neither options nor a block length.
    Instance(const LilvPlugin* plugin, double rate, int maxBlock, bool withMap = true);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool Ok() const { return instance_ != nullptr; }
    LilvInstance* Lilv() { return instance_; }
    std::uint32_t NumPorts() const { return numPorts_; }
    int PortIndex(const char* symbol) const;
    const std::vector<ControlInfo>& Controls() const { return controls_; }

    // Connects audio ports to buffers of 'capacity' frames (the side chain
    // too when connectSideChain), the atom port, and every control port to
    // its value cell holding the default.
    void ConnectAll(std::size_t capacity, bool connectSideChain = true);
    void Connect(std::uint32_t port, void* data) {
        lilv_instance_connect_port(instance_, port, data);
    }
    float* Audio(const char* symbol);
    float& Control(const std::string& symbol);
    float& ControlAt(std::size_t i) { return controlValues_[i]; }
    // The control outputs (connected by ConnectAll) and what run wrote there.
    const std::vector<ControlInfo>& Readouts() const { return readouts_; }
    float Readout(const std::string& symbol) const;

    void Activate();
    void Deactivate();
    // Runs once; the transport, if set, reaches this run at frame 0 only.
    void Run(std::uint32_t frames);
    void SetTransport(std::int64_t frame, double bpm, bool rolling);

    const LV2_State_Interface* State();
    LV2_State_Status Save(StateTable& out);
    LV2_State_Status Restore(const StateTable& in);
    // The single property of our state, the bytes the plug-in saved.
    std::vector<std::uint8_t> SavedBytes();

  private:
    const LilvPlugin* plugin_;
    LilvInstance* instance_ = nullptr;
    std::uint32_t numPorts_ = 0;
    std::int32_t maxBlock_ = 0;
    std::vector<LV2_Options_Option> options_;
    LV2_Feature mapFeature_{}, unmapFeature_{}, optionsFeature_{};
    std::vector<const LV2_Feature*> features_;
    std::map<std::string, std::vector<float>> audio_;
    std::vector<ControlInfo> controls_;
    std::unique_ptr<float[]> controlValues_;
    std::vector<ControlInfo> readouts_;
    std::vector<float> readoutValues_;
    std::vector<std::uint64_t> atom_;  // 8-byte aligned
    bool transportPending_ = false;
    std::int64_t frame_ = 0;
    double bpm_ = 120.0;
    bool rolling_ = false;
    bool active_ = false;
};

// Turns a stored property table into one with a changed property.
StoredProperty& OurProperty(StateTable& table);

}  // namespace lv2_test
