// How each product is created: the same construction path as its library's
// entry point, without the exported symbol (four products share this process).
#include "fuzz/support/Products.h"

#include "framework/vst2/EntryPoint.h"
#include "products/quorvex/Quorvex.h"
#include "products/quorvex_chorus/QuorvexChorus.h"
#include "products/quorvex_drive/QuorvexDrive.h"
#include "products/quorvex_phaser/QuorvexPhaser.h"

namespace fuzz {

namespace {

// Builds an effect the way the VST 2 entry point does; the lambda makes a new product object on
// each call.
template <class ProductClass>
vexil::vst2::AEffect* VSTCALLBACK Create(vexil::vst2::audioMasterCallback audioMaster) {
    return vexil::vst2::CreateVexilEffect(audioMaster,
                                          []() -> vexil::VexilBase* { return new ProductClass; });
}

// Returns a new model that the caller owns.
template <class ProductClass>
vexil::VexilBase* Model() {
    return new ProductClass;
}

// The order fixes the position inputs pick by; the LV2 session's state keys depend on it.
constexpr Product kProducts[] = {
    {"quorvex", &Create<quorvex::Quorvex>, &Model<quorvex::Quorvex>},
    {"quorvex_phaser", &Create<quorvex::QuorvexPhaser>, &Model<quorvex::QuorvexPhaser>},
    {"quorvex_chorus", &Create<quorvex::QuorvexChorus>, &Model<quorvex::QuorvexChorus>},
    {"quorvex_drive", &Create<quorvex::QuorvexDrive>, &Model<quorvex::QuorvexDrive>},
};

}  // namespace

std::span<const Product> Products() {
    return kProducts;
}

const Product& ProductFor(unsigned char pick) {
    // Picks wrap modulo the four entries: 5 gives quorvex_phaser.
    return kProducts[pick % std::size(kProducts)];
}

vexil::VexilBase* ModelOf(vexil::vst2::AEffect* effect) {
    // A null effect or object gives null; otherwise the object is taken as the VST 2 wrapper and
    // asked for its model.
    return effect && effect->object ? &static_cast<vexil::vst2::VexilVST*>(effect->object)->Plug()
                                    : nullptr;
}

}  // namespace fuzz
