// Audio ports: a stereo main input and output, the multi-effect's stereo
// side chain as a second input, and the single effects' mono layout offered
// as a second configuration.
#include <cstring>

#include "framework/clap/ClapExtensions.h"
#include "framework/clap/ClapPlugin.h"

namespace vexil::clap {

namespace {

// Port and configuration ids equal their indices, so ConfigInfo's index 1 and SelectConfig's id 1
// both mean mono.
constexpr clap_id kMainPort = 0;
constexpr clap_id kSideChainPort = 1;
constexpr clap_id kStereoConfig = 0;
constexpr clap_id kMonoConfig = 1;

std::uint32_t CLAP_ABI PortsCount(const clap_plugin_t* plugin, bool input) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self ? self->PortCount(input) : 0u;
}

bool CLAP_ABI PortsGet(const clap_plugin_t* plugin, std::uint32_t index, bool input,
                       clap_audio_port_info_t* info) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && info && self->PortInfo(index, input, info);
}

std::uint32_t CLAP_ABI ConfigCount(const clap_plugin_t* plugin) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self ? self->ConfigCount() : 0u;
}

bool CLAP_ABI ConfigGet(const clap_plugin_t* plugin, std::uint32_t index,
                        clap_audio_ports_config_t* config) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && config && self->ConfigInfo(index, config);
}

bool CLAP_ABI ConfigSelect(const clap_plugin_t* plugin, clap_id id) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && self->SelectConfig(id);
}

}  // namespace

const clap_plugin_audio_ports_t kAudioPorts{PortsCount, PortsGet};
const clap_plugin_audio_ports_config_t kAudioPortsConfig{ConfigCount, ConfigGet, ConfigSelect};

bool ClapPlugin::HasSideChain() const {
    // A side chain needs the product's side-chain flag and at least four inputs, two for the main
    // pair and two for the side chain.
    return plug_->Info().sideChainInputs && plug_->MaxInputs() >= 4;
}

bool ClapPlugin::OffersMono() const {
    // Mono is offered only without a side chain and only when the product accepts one input and
    // one output.
    return !HasSideChain() && plug_->LegalIO(1, 1);
}

std::uint32_t ClapPlugin::PortCount(bool input) const {
    // There is always one output port, and there are two input ports only with a side chain.
    return input && HasSideChain() ? 2u : 1u;
}

bool ClapPlugin::PortInfo(std::uint32_t index, bool input, clap_audio_port_info_t* info) const {
    if (index >= PortCount(input)) return false;
    std::memset(info, 0, sizeof *info);
    const bool main = index == 0;
    info->id = main ? kMainPort : kSideChainPort;
    CopyText(info->name, sizeof info->name, main ? (input ? "Input" : "Output") : "Side chain");
    info->flags = (main ? CLAP_AUDIO_PORT_IS_MAIN : 0u) | CLAP_AUDIO_PORT_SUPPORTS_64BITS |
                  CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE;
    // Mono applies only to the main port; the side chain stays stereo.
    info->channel_count = main && mono_ ? 1u : 2u;
    info->port_type = info->channel_count == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
    // The main input and output share id 0, so they form the in-place pair. The side chain has no
    // partner.
    info->in_place_pair = main ? kMainPort : CLAP_INVALID_ID;
    return true;
}

bool ClapPlugin::ConfigInfo(std::uint32_t index, clap_audio_ports_config_t* config) const {
    // When mono is not offered, ConfigCount is 0, so every index fails here.
    if (index >= ConfigCount()) return false;
    std::memset(config, 0, sizeof *config);
    const bool mono = index == 1;
    config->id = mono ? kMonoConfig : kStereoConfig;
    CopyText(config->name, sizeof config->name, mono ? "Mono" : "Stereo");
    config->input_port_count = 1;
    config->output_port_count = 1;
    config->has_main_input = true;
    config->main_input_channel_count = mono ? 1u : 2u;
    config->main_input_port_type = mono ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
    config->has_main_output = true;
    config->main_output_channel_count = mono ? 1u : 2u;
    config->main_output_port_type = mono ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
    return true;
}

bool ClapPlugin::SelectConfig(clap_id id) {
    CheckMainThread("audio-ports-config select");
    // Switching is refused while active, for unknown ids, and when mono is not offered at all.
    if (!OffersMono() || active_.load() || (id != kStereoConfig && id != kMonoConfig)) return false;
    ScopedLock hold(plug_->PluginLock());
    mono_ = id == kMonoConfig;
    // Under the product's lock the channels are rewired for the new layout, and the port is reset
    // to match.
    Connect();
    port_.Reset();
    return true;
}

}  // namespace vexil::clap
