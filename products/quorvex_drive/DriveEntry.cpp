// The product this library holds, for every format's entry point.
#include "products/quorvex_drive/QuorvexDrive.h"

VEXIL_PRODUCT(quorvex::QuorvexDrive)
