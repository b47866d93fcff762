/*
 * Derives the URIs and port indices of the LV2 form from the product info alone, so every user of
 * them agrees.
 */
#include "framework/lv2/Lv2Layout.h"

namespace vexil::lv2 {

std::string PluginUri(const ProductInfo& info) {
    return std::string(kUriBase) + info.id;
}

std::string UiUri(const ProductInfo& info) {
    return PluginUri(info) + "#ui";
}

std::string StateUri(const ProductInfo& info) {
    return PluginUri(info) + "#state";
}

// Presets count from 1 in the URI: index 0 gives .../preset/1.
std::string PresetUri(const ProductInfo& info, int index) {
    return PluginUri(info) + "/preset/" + std::to_string(index + 1);
}

// Ports after the audio output are handed out in order. Without a side chain, atomIn is 4 and
// parameters start at 5. With one, it takes 4 and 5, atomIn is 6 and parameters start at 7.
// Negative counts become 0.
PortLayout LayoutOf(const ProductInfo& info, int numReadouts) {
    PortLayout layout;
    int next = PortLayout::kAudioOut + 2;
    if (info.sideChainInputs) {
        layout.sideChain = next;
        next += 2;
    }
    layout.atomIn = next++;
    layout.firstParam = next;
    layout.numParams = info.numParams > 0 ? info.numParams : 0;
    layout.numReadouts = numReadouts > 0 ? numReadouts : 0;
    return layout;
}

}  // namespace vexil::lv2
