// The descriptor a product's CLAP library announces, built once from its
// description: id, name, vendor, version text and feature strings.
#pragma once

#include "framework/clap/ClapAbi.h"
#include "framework/core/ProductInfo.h"

namespace clap_desc {

// The product's descriptor; valid for the life of the library.
const clap_plugin_descriptor_t& For(const ProductInfo& info);

}  // namespace clap_desc
