// A product opened through the CLAP adapter in process, driven only through
// the clap_plugin_t record and its extensions, with a host that offers
// nothing (every extension is optional for the plug-in).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "framework/clap/ClapAbi.h"
#include "fuzz/support/Products.h"
#include "fuzz/support/StateCheck.h"

namespace fuzz {

class ClapSession {
  public:
    explicit ClapSession(const Product& product);
    ~ClapSession();
    ClapSession(const ClapSession&) = delete;
    ClapSession& operator=(const ClapSession&) = delete;

    const vexil::clap::clap_plugin_t* Plugin() const { return plugin_; }
    // state.load through a stream that hands out at most 'piece' bytes a
    // read and, when 'failAtEnd', fails the read after the last byte.
    bool Load(std::span<const std::uint8_t> bytes, std::size_t piece, bool failAtEnd);
    // state.save through a stream that takes at most 5 bytes a write.
    Bytes Save();
    // Every parameter's value and text, and the saved state.
    Observation Observe();

  private:
    vexil::clap::clap_host_t host_{};
    const vexil::clap::clap_plugin_t* plugin_ = nullptr;
};

// One kept session per product, put back in its just-created state (by
// loading the state it saved then) before it is handed out.
ClapSession& PristineClap(const Product& product);

}  // namespace fuzz
