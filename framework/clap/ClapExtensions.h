// The extension tables the adapter offers, one per subject file.
#pragma once

#include "framework/clap/ClapAbi.h"

namespace vexil::clap {

// These are defined in the adapter's source files; kGui, kTimerSupport and kPosixFdSupport are in
// ClapGui.cpp. Declaring them extern const gives one shared instance rather than a private copy in
// each file that includes this header.
extern const clap_plugin_params_t kParams;
extern const clap_plugin_state_t kState;
extern const clap_plugin_preset_load_t kPresetLoad;
extern const clap_plugin_audio_ports_t kAudioPorts;
extern const clap_plugin_audio_ports_config_t kAudioPortsConfig;
extern const clap_plugin_gui_t kGui;
extern const clap_plugin_timer_support_t kTimerSupport;
extern const clap_plugin_posix_fd_support_t kPosixFdSupport;
extern const clap_plugin_latency_t kLatency;
extern const clap_plugin_tail_t kTail;
extern const clap_plugin_render_t kRender;

}  // namespace vexil::clap
