// Text between our 8-bit strings (UTF-8) and the interface's UTF-16.
#pragma once

#include <cstddef>

#include "framework/vst3/Vst3Abi.h"

namespace vexil::vst3 {

// Copies src into dst of `units` code units, cut to fit and always
// terminated; a null src gives the empty text.
void ToUtf16(TChar* dst, std::size_t units, const char* src);

// Copies at most `units` code units of src (stopping at its terminator) into
// dst of size bytes as UTF-8, cut to fit and terminated.
void FromUtf16(char* dst, std::size_t size, const TChar* src, std::size_t units);

}  // namespace vexil::vst3
