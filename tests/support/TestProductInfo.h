// Descriptions for the small plug-ins that tests build directly on the
// plug-in model. A test plug-in derives from TestInfoHolder before VexilBase,
// so its description exists before the model that keeps a reference to it.
#pragma once

#include "framework/core/ProductInfo.h"

struct TestInfoHolder {
    vexil::ProductInfo info;
};

inline vexil::ProductInfo MakeTestInfo(int nParams, const char* io, int nPresets, const char* name,
                                       const char* vendor, int version = 0x10002,
                                       const char* productName = "", int uniqueId = 0x51767854,
                                       int vendorId = 0x4E6F7276) {
    return vexil::ProductInfo{name,
                              "com.norvu.test",
                              vendor,
                              "",
                              "",
                              "",
                              version,
                              vexil::EffectKind::Utility,
                              nParams,
                              nPresets,
                              io,
                              false,
                              0,
                              false,
                              false,
                              false,
                              {name, productName, uniqueId, vendorId, false}};
}
