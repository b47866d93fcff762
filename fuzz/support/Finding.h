// A broken invariant: printed with its context, then the process aborts so
// the fuzzer keeps the input as a finding.
#pragma once

namespace fuzz {

[[noreturn]] void Finding(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace fuzz
