/*
 * Converts text between UTF-8 and UTF-16 in fixed-size buffers the caller provides, cutting only
 * at whole characters and terminating whenever the buffer has room. ToUtf16 replaces malformed
 * UTF-8 with U+FFFD and splits characters above U+FFFF into surrogate pairs, while FromUtf16 joins
 * valid pairs back and encodes each value in one to four bytes.
 */
#include "framework/vst3/Vst3Text.h"

#include <cstdint>

namespace vexil::vst3 {

void ToUtf16(TChar* dst, std::size_t units, const char* src) {
    if (!dst || units == 0) return;
    std::size_t at = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(src ? src : "");
    // The condition at + 1 < units keeps the last unit for the terminator.
    while (*s && at + 1 < units) {
        std::uint32_t c = *s++;
        // A stray continuation byte or a cut sequence shows as a replacement.
        const bool stray = c >= 0x80 && c < 0xC0;
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // Keeps only the lead byte's payload bits: 0xE2 has two more bytes, so the mask is 0x3F >>
        // 2 = 0x0F and c becomes 0x02.
        if (more) c &= 0x3Fu >> more;
        for (; more > 0 && (*s & 0xC0) == 0x80; --more) c = (c << 6) | (*s++ & 0x3Fu);
        if (stray || more > 0 || c > 0x10FFFF) c = 0xFFFD;
        if (c > 0xFFFF) {
            if (at + 2 >= units) break;
            c -= 0x10000;
            // For U+1F600, c becomes 0xF600, giving 0xD800 + 0x3D = 0xD83D and then 0xDC00 + 0x200
            // = 0xDE00.
            dst[at++] = static_cast<TChar>(0xD800 + (c >> 10));
            dst[at++] = static_cast<TChar>(0xDC00 + (c & 0x3FF));
        } else {
            dst[at++] = static_cast<TChar>(c);
        }
    }
    dst[at] = 0;
}

void FromUtf16(char* dst, std::size_t size, const TChar* src, std::size_t units) {
    if (!dst || size == 0) return;
    std::size_t at = 0;
    for (std::size_t i = 0; src && i < units && src[i]; ++i) {
        std::uint32_t c = src[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units && src[i + 1] >= 0xDC00 &&
            src[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (src[i + 1] - 0xDC00);
            ++i;
        }
        char bytes[4];
        int n = 0;
        if (c < 0x80) {
            bytes[n++] = static_cast<char>(c);
        } else if (c < 0x800) {
            bytes[n++] = static_cast<char>(0xC0 | (c >> 6));
            bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes[n++] = static_cast<char>(0xE0 | (c >> 12));
            bytes[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes[n++] = static_cast<char>(0xF0 | (c >> 18));
            bytes[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
        }
        // Drops the whole character rather than part of its bytes, and keeps one byte for the
        // terminator.
        if (at + static_cast<std::size_t>(n) >= size) break;
        for (int k = 0; k < n; ++k) dst[at++] = bytes[k];
    }
    dst[at] = '\0';
}

}  // namespace vexil::vst3
