/*
 * Prints "FINDING: " and the printf-formatted message to stderr, flushes it so it survives the
 * abort, then aborts the process.
 */
#include "fuzz/support/Finding.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

void Finding(const char* format, ...) {
    std::fputs("FINDING: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::abort();
}

}  // namespace fuzz
