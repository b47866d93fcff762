// How a product presents itself to a VST 3 host: its class id and the three
// forms of its class record.
#pragma once

#include "framework/core/ProductInfo.h"
#include "framework/vst3/Vst3Abi.h"

namespace vexil::vst3 {

constexpr const char* kClassCategory = "Audio Module Class";
constexpr const char* kSdkVersion = "VST 3.7.14";

// The component's class id: stable for ever (hosts' projects name it).
Uid ComponentId(const ProductInfo& info);
// "Fx|..." for the kind of effect.
const char* SubCategories(EffectKind kind);

void FillClassInfo(const ProductInfo& info, PClassInfo& out);
void FillClassInfo(const ProductInfo& info, PClassInfo2& out);
void FillClassInfo(const ProductInfo& info, PClassInfoW& out);

}  // namespace vexil::vst3
