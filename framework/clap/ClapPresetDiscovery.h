// The preset-discovery factory: one provider that lists the product's
// factory programs, found inside the plug-in (location kind PLUGIN) by their
// index as load key.
#pragma once

#include "framework/clap/ClapAbi.h"

namespace vexil::clap {

const clap_preset_discovery_factory_t& PresetDiscoveryFactory();

}  // namespace vexil::clap
