// What the LV2 form of a product looks like from outside, shared by the
// plug-in and the tool that writes its Turtle description: the URIs and the
// port indices.
#pragma once

#include <string>

#include "framework/core/ProductInfo.h"

namespace vexil::lv2 {

// Every URI of ours lives under this namespace; a product's plug-in URI is
// the namespace followed by its reverse-domain id, which never changes.
constexpr const char* kUriBase = "https://norvu.com/plugins/";

std::string PluginUri(const ProductInfo& info);
// The editor (an X11 UI in the plug-in's own binary).
std::string UiUri(const ProductInfo& info);
// The state property holding the product state.
std::string StateUri(const ProductInfo& info);
// The factory program at index (0-based).
std::string PresetUri(const ProductInfo& info, int index);

// Ports in index order: the stereo input, the stereo output, the stereo
// side chain (products with one), the atom input for the transport, one
// control input per parameter, then one control output per readout.
struct PortLayout {
    static constexpr int kAudioIn = 0;   // left, right
    static constexpr int kAudioOut = 2;  // left, right
    int sideChain = -1;                  // left, right; -1 without one
    int atomIn = 4;
    int firstParam = 5;
    int numParams = 0;
    int numReadouts = 0;
    int FirstReadout() const { return firstParam + numParams; }
    int Count() const { return FirstReadout() + numReadouts; }
};

PortLayout LayoutOf(const ProductInfo& info, int numReadouts);

}  // namespace vexil::lv2
