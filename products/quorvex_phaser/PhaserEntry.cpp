// The product this library holds, for every format's entry point.
#include "products/quorvex_phaser/QuorvexPhaser.h"

VEXIL_PRODUCT(quorvex::QuorvexPhaser)
