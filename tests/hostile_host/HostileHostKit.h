// The built products opened as a host opens them, and the few things these
// tests ask of them: noise through, parameters by name, what a host sees.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/vst2/PluginInstance.h"

namespace hostile {

inline const char* const kProducts[] = {"quorvex", "quorvex_phaser", "quorvex_chorus",
                                        "quorvex_drive"};

// Loaded, opened, rate and block size set, resumed.
std::unique_ptr<vhost::PluginInstance> Open(const std::string& product, double rate = 48000.0,
                                            int blockSize = 512);

// Index of the parameter with that name, or -1.
int ParamIndex(vhost::PluginInstance& plugin, const std::string& name);

// `blocks` blocks of `frames` frames of seeded white noise at `amplitude` on
// every input, through the 32-bit replacing call; every output sample in
// order, all channels of a block together.
std::vector<float> Noise(vhost::PluginInstance& plugin, int blocks, int frames, double amplitude,
                         std::uint32_t seed = 1);

// Largest magnitude, or infinity when any sample is not finite.
double Peak(const std::vector<float>& samples);

}  // namespace hostile
