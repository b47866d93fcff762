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

namespace lv2_properties {

struct Property {
    std::string key, type;
    std::uint32_t flags = 0;
    std::vector<std::uint8_t> value;
};

struct Port {
    std::string symbol;
    float value;
};

struct Set {
    std::vector<Property> properties;
    std::vector<Port> ports;
};

std::vector<std::uint8_t> Encode(const Set& set);
// False for bytes that are not exactly an encoded set.
bool Decode(const std::vector<std::uint8_t>& bytes, Set& set);

// Through the plug-in's state interface; no interface stores nothing.
LV2_State_Status Save(Lv2Instance& plugin, Set& set);
LV2_State_Status Restore(Lv2Instance& plugin, const Set& set);

}  // namespace lv2_properties
}  // namespace vhost
