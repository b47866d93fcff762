// The floor kernels as timed items, each on one second of prepared input,
// named "floor/<recurrence> [<instruction set>]".
#pragma once

#include <string>
#include <vector>

#include "bench/support/Harness.h"

namespace qbench {

// Floors for every instruction set this processor runs.
std::vector<Item> FloorItems();

// The item name of a floor in the instruction set the products pick on this
// processor (AVX2 with FMA when present, else SSE2).
std::string FloorItemName(const std::string& floor);

}  // namespace qbench
