// An LV2 plug-in's state as the host keeps it: the properties its state
// interface stores (keys and types by URI, so that they survive another
// process's URID numbers) and the control port values, in a byte form of
// ours that is read back strictly.
#pragma once

#include <lv2/state/state.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vhost {

class Lv2Instance;

struct Lv2Property {
    std::string key, type;
    std::uint32_t flags = 0;
    std::vector<std::uint8_t> value;
};

struct Lv2PortValue {
    std::string symbol;
    float value;
};

struct Lv2PropertySet {
    std::vector<Lv2Property> properties;
    std::vector<Lv2PortValue> ports;
};

std::vector<std::uint8_t> EncodeLv2State(const Lv2PropertySet& set);
// False for bytes that are not exactly an encoded set.
bool DecodeLv2State(const std::vector<std::uint8_t>& bytes, Lv2PropertySet& set);

// Through the plug-in's state interface; no interface stores nothing.
LV2_State_Status SaveLv2State(Lv2Instance& plugin, Lv2PropertySet& set);
LV2_State_Status RestoreLv2State(Lv2Instance& plugin, const Lv2PropertySet& set);

}  // namespace vhost
