// The product this library holds, for every format's entry point.
#include "products/quorvex_chorus/QuorvexChorus.h"

VEXIL_PRODUCT(quorvex::QuorvexChorus)
