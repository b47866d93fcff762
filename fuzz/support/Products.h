// The products the fuzz targets drive, each through its VST 2 entry point.
// Products.cpp is the only file here that knows how a product is built.
#pragma once

#include <span>

#include "framework/vst2/VstAbi.h"

namespace vexil {
class VexilBase;
}  // namespace vexil

namespace fuzz {

struct Product {
    const char* name;
    // Creates the product for a host, as the library's VSTPluginMain does.
    vexil::vst2::AEffect*(VSTCALLBACK* create)(vexil::vst2::audioMasterCallback audioMaster);
    // Creates the product's model alone, for the adapters of other formats.
    vexil::VexilBase* (*model)();
};

// Every product, in a fixed order: inputs pick a product by its position.
std::span<const Product> Products();

// The product's picks from one input byte.
const Product& ProductFor(unsigned char pick);

// The plug-in model behind an effect record made by `create` (its parameters
// and its editor, for the typed-text target).
vexil::VexilBase* ModelOf(vexil::vst2::AEffect* effect);

}  // namespace fuzz
