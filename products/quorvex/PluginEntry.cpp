// The product this library holds, for every format's entry point.
#include "products/quorvex/Quorvex.h"

VEXIL_PRODUCT(quorvex::Quorvex)
