// The products the fuzz targets drive, each through its VST 2 entry point.
// Products.cpp is the only file here that knows how a product is built.
#pragma once

#include <span>

#include "framework/vst/VstAbi.h"

class VexilBase;

namespace fuzz {

struct Product {
    const char* name;
    // Creates the product for a host, as the library's VSTPluginMain does.
    AEffect*(VSTCALLBACK* create)(audioMasterCallback audioMaster);
    // Creates the product's model alone, for the adapters of other formats.
    VexilBase* (*model)();
};

// Every product, in a fixed order: inputs pick a product by its position.
std::span<const Product> Products();

// The product's picks from one input byte.
const Product& ProductFor(unsigned char pick);

// The plug-in model behind an effect record made by `create` (its parameters
// and its editor, for the typed-text target).
VexilBase* ModelOf(AEffect* effect);

}  // namespace fuzz
