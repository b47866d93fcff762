// The factory programs a CLAP library lists through its preset-discovery
// factory, for one plug-in: what a host's preset browser shows.
#pragma once

#include <string>
#include <vector>

#include "framework/clap/ClapAbi.h"

namespace vhost {

struct ClapProgram;

// Every preset the library's providers list for the plug-in 'pluginId' in
// locations inside the plug-in, in the order they come; empty when the
// library has no preset-discovery factory.
std::vector<ClapProgram> FactoryPrograms(const vexil::clap::clap_plugin_entry_t* entry,
                                         const char* pluginId);

}  // namespace vhost
