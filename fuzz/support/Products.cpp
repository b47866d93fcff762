// How each product is created: the same construction path as its library's
// entry point, without the exported symbol (four products share this process).
#include "fuzz/support/Products.h"

#include "framework/vst/EntryPoint.h"
#include "products/quorvex/Quorvex.h"
#include "products/quorvex_chorus/QuorvexChorus.h"
#include "products/quorvex_drive/QuorvexDrive.h"
#include "products/quorvex_phaser/QuorvexPhaser.h"

namespace fuzz {

namespace {

template <class ProductClass>
AEffect* VSTCALLBACK Create(audioMasterCallback audioMaster) {
    return CreateVexilEffect(audioMaster, []() -> VexilBase* { return new ProductClass; });
}

template <class ProductClass>
VexilBase* Model() {
    return new ProductClass;
}

constexpr Product kProducts[] = {
    {"quorvex", &Create<quorvex::Quorvex>, &Model<quorvex::Quorvex>},
    {"quorvex_phaser", &Create<QuorvexPhaser>, &Model<QuorvexPhaser>},
    {"quorvex_chorus", &Create<QuorvexChorus>, &Model<QuorvexChorus>},
    {"quorvex_drive", &Create<QuorvexDrive>, &Model<QuorvexDrive>},
};

}  // namespace

std::span<const Product> Products() {
    return kProducts;
}

const Product& ProductFor(unsigned char pick) {
    return kProducts[pick % std::size(kProducts)];
}

VexilBase* ModelOf(AEffect* effect) {
    return effect && effect->object ? &static_cast<VexilVST*>(effect->object)->Plug() : nullptr;
}

}  // namespace fuzz
