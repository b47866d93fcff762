// The checks every format runs the same way, through the format-neutral
// Plugin interface alone: processing of silence, signal, NaN and odd block
// sizes; parameter values read back and set again; state into a fresh
// instance. Each format calls them inside its own groups, next to the checks
// only it has.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/Plugin.h"
#include "host/validate/Validate.h"

namespace vhost::validate {

// A fresh instance at the run's rate and block size.
using PluginLoader = std::function<std::unique_ptr<Plugin>()>;

// In the group "processing". The plug-in has outputs and 32-bit processing.
void CheckSharedProcessing(Group& g, const PluginLoader& load);
// In the group "parameters".
void CheckSharedParameters(Group& g, const PluginLoader& load);
// In the group "state".
void CheckSharedState(Group& g, const PluginLoader& load);

// The input every check feeds: tones and a little noise, different on every
// pin and the same on every platform, rounded to float so that 32- and
// 64-bit runs see the same samples.
float SignalSample(long position, int pin, double rate);
// A number as messages show it ("nan", "inf", "0.25").
std::string Number(double value);

}  // namespace vhost::validate
