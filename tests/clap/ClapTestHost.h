// A small CLAP host for the tests: loads a built .clap the way a host does
// (the library, clap_entry, init, the plug-in factory) and drives instances
// only through the interface.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/clap/ClapAbi.h"

namespace clap_test {

struct Product {
    const char* file;  // without the suffix
    const char* id;
    bool sideChain;
    bool mono;
};
const std::vector<Product>& Products();
std::string ClapPath(const char* file);
std::string Vst2Path(const char* file);

class Library {
  public:
    explicit Library(const std::string& path);  // fails the test when it cannot
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    bool Loaded() const { return entry_ != nullptr; }
    const vexil::clap::clap_plugin_entry_t* Entry() const { return entry_; }
    const vexil::clap::clap_plugin_factory_t* Factory() const;
    const vexil::clap::clap_plugin_descriptor_t* Descriptor() const;

  private:
    void* handle_ = nullptr;
    const vexil::clap::clap_plugin_entry_t* entry_ = nullptr;
};

// What the host saw of an instance.
struct HostRecord {
    int flushRequests = 0;
    int rescans = 0;
    int dirty = 0;
    std::vector<std::string> log;
    // The editor's requests for another window size, and the host's answer.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> resizeRequests;
    bool agreeToResize = true;
};

class Instance {
  public:
    // Creates and initialises the library's plug-in; Plugin() is null on failure.
    explicit Instance(const Library& library);
    ~Instance();  // deactivates if needed and destroys
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    const vexil::clap::clap_plugin_t* Plugin() const { return plugin_; }
    // Hands the plug-in to the caller, who destroys it.
    const vexil::clap::clap_plugin_t* Release() {
        const vexil::clap::clap_plugin_t* p = plugin_;
        plugin_ = nullptr;
        return p;
    }
    HostRecord& Record() { return record_; }
    template <class T>
    const T* Ext(const char* id) const {
        return static_cast<const T*>(plugin_->get_extension(plugin_, id));
    }
    const vexil::clap::clap_plugin_params_t* Params() const {
        return Ext<vexil::clap::clap_plugin_params_t>(vexil::clap::CLAP_EXT_PARAMS);
    }
    const vexil::clap::clap_plugin_state_t* State() const {
        return Ext<vexil::clap::clap_plugin_state_t>(vexil::clap::CLAP_EXT_STATE);
    }
    const vexil::clap::clap_plugin_gui_t* Gui() const {
        return Ext<vexil::clap::clap_plugin_gui_t>(vexil::clap::CLAP_EXT_GUI);
    }

    bool Activate(double rate, std::uint32_t maxFrames);
    void Deactivate();
    bool Active() const { return active_; }

    // Parameters by id.
    std::uint32_t ParamCount() const;
    double Value(vexil::clap::clap_id id) const;
    std::vector<double> Values() const;
    std::string Text(vexil::clap::clap_id id, double value) const;
    // Sets values through flush (inactive: main thread; active: audio role).
    void Set(vexil::clap::clap_id id, double value);
    bool LoadProgram(int index);

    // State through streams: whole, or in pieces of at most 'piece' bytes.
    std::vector<std::uint8_t> Save() const;
    bool Load(const std::vector<std::uint8_t>& bytes, std::size_t piece = 1u << 20,
              std::int64_t failAfter = -1) const;

    // One block of 64- or 32-bit audio through process, with events.
    vexil::clap::clap_process_status Process64(
        std::vector<std::vector<double>>& in, std::vector<std::vector<double>>& sideChain,
        std::vector<std::vector<double>>& out,
        const std::vector<vexil::clap::clap_event_param_value_t>& events = {},
        const vexil::clap::clap_event_transport_t* transport = nullptr);
    vexil::clap::clap_process_status Process32(
        std::vector<std::vector<float>>& in, std::vector<std::vector<float>>& out,
        const std::vector<vexil::clap::clap_event_param_value_t>& events = {});

  private:
    vexil::clap::clap_host_t host_{};
    const vexil::clap::clap_plugin_t* plugin_ = nullptr;
    HostRecord record_;
    bool active_ = false;
    bool processing_ = false;
};

// Runs check(product, instance) on a fresh instance of each product in
// turn, traced by the product's file; stops at the first fatal failure.
template <class Check>
void ForEachInstance(Check check) {
    for (const Product& product : Products()) {
        SCOPED_TRACE(product.file);
        Library library(ClapPath(product.file));
        Instance instance(library);
        ASSERT_NE(instance.Plugin(), nullptr);
        check(product, instance);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

vexil::clap::clap_event_param_value_t ValueEvent(std::uint32_t time, vexil::clap::clap_id id,
                                                 double value);

}  // namespace clap_test
