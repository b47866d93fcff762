/*
 * Passes FixtureGain to the framework's VEXIL_PRODUCT macro as this binary's product.
 */
#include "tests/fixture_gain/FixtureGain.h"

VEXIL_PRODUCT(FixtureGain)
