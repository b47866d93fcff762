// How a product presents itself to a VST 3 host: its class id and the three
// forms of its class record.
#pragma once

#include "framework/core/ProductInfo.h"
#include "framework/vst3/Vst3Abi.h"

namespace vst3_class {

constexpr const char* kCategory = "Audio Module Class";
constexpr const char* kSdkVersion = "VST 3.7.14";

// The component's class id: stable for ever (hosts' projects name it).
vst3::Uid ComponentId(const ProductInfo& info);
// "Fx|..." for the kind of effect.
const char* SubCategories(EffectKind kind);

void Fill(const ProductInfo& info, vst3::PClassInfo& out);
void Fill(const ProductInfo& info, vst3::PClassInfo2& out);
void Fill(const ProductInfo& info, vst3::PClassInfoW& out);

}  // namespace vst3_class
