// The state the newer formats save: the same bank chunk a VST 2 host stores,
// behind a header that names the product and the version that wrote it, so
// a later version can read it and another product's state is refused.
//
//   offset  size  field (little-endian)
//   0       4     magic "QVXS"
//   4       4     layout version (1)
//   8       4     length N of the product id
//   12      N     product id, e.g. "com.norvu.quorvex.phaser"
//   12+N    4     product version (0xMMmmbb)
//   16+N    4     current program
//   20+N    4     length M of the chunk
//   24+N    M     the bank chunk (VexilBase::WriteChunk with bank = true)
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/core/GrowBuffer.h"

namespace vexil {

class VexilBase;

constexpr char kProductStateMagic[4] = {'Q', 'V', 'X', 'S'};
constexpr std::uint32_t kProductStateLayout = 1;
// The longest bank or program chunk the product can hold (every program
// filled, every name at its full length), doubled: a chunk longer than this
// is not the product's, and readers refuse it before taking more of it.
std::size_t MaxProductChunkSize(const VexilBase& plug);
// The same for the whole state: the header and the longest chunk.
std::size_t MaxProductStateSize(const VexilBase& plug);

// Appends the state to out; false when it could not be written.
bool SaveProductState(VexilBase& plug, GrowBuffer& out);

// Loads a state written by SaveProductState for this product. Refuses (false, nothing
// changed) a damaged, truncated or foreign state.
bool LoadProductState(VexilBase& plug, const void* data, std::size_t size);

}  // namespace vexil
