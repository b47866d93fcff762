// A product opened by our host code through its VST 2 interface, the way a
// DAW opens it: entry point, open, sample rate, block size, resume.
#pragma once

#include <memory>

#include "fuzz/support/Products.h"
#include "fuzz/support/StateCheck.h"
#include "host/vst2/PluginInstance.h"

namespace fuzz {

constexpr double kSessionRate = 44100.0;
constexpr int kSessionBlock = 512;

// A new instance.
std::unique_ptr<vhost::PluginInstance> OpenVst2(const Product& product);

// One instance per product kept for the whole run (opening the multi-effect
// costs far more than most inputs), handed out in the state it had right
// after opening: its bank and program are loaded back, and when that does not
// bring back everything observable the instance is replaced by a new one.
// For targets whose inputs only load state and set parameters.
vhost::PluginInstance& PristineVst2(const Product& product);

// What a host can see of the state: program, parameter values, program
// name, program chunk and bank chunk.
Observation ObserveVst2(vhost::PluginInstance& plugin);

}  // namespace fuzz
