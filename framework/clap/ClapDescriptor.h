// The descriptor a product's CLAP library announces, built once from its
// description: id, name, vendor, version text and feature strings.
#pragma once

#include "framework/clap/ClapAbi.h"
#include "framework/core/ProductInfo.h"

namespace vexil::clap {

// The product's descriptor; valid for the life of the library.
const clap_plugin_descriptor_t& DescriptorFor(const ProductInfo& info);

}  // namespace vexil::clap
