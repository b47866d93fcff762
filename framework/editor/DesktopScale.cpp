/*
 * Turns desktop scaling hints into an editor scale: dots per inch divided by 96, clamped to
 * kMinEditorScale..kMaxEditorScale, with 0 meaning the hint is unusable. The GDK_SCALE and Xft.dpi
 * parsers both reduce their text to a DPI and pass it through DesktopScaleFromDpi, so all three
 * share one clamp.
 */
#include "framework/editor/DesktopScale.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "framework/core/EditorScale.h"

namespace vexil {

double DesktopScaleFromDpi(double dpi) {
    // NaN, infinite, zero or negative DPI gives 0, the "says nothing" answer, rather than a
    // clamped scale.
    if (!std::isfinite(dpi) || dpi <= 0.0) return 0.0;
    const double scale = dpi / 96.0;
    return scale < kMinEditorScale   ? kMinEditorScale
           : scale > kMaxEditorScale ? kMaxEditorScale
                                     : scale;
}

double DesktopScaleFromGdk(const char* value) {
    if (!value || !*value) return 0.0;
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    // Trailing text such as "2x", or a value of zero or below, is refused. "2" becomes 192 dpi and
    // scale 2.
    if (*end != '\0' || n <= 0) return 0.0;
    return DesktopScaleFromDpi(96.0 * double(n > 100 ? 100 : n));
}

double DesktopScaleFromResources(const char* resources) {
    if (!resources) return 0.0;
    constexpr const char kName[] = "Xft.dpi:";
    for (const char* line = resources; *line;) {
        const char* next = std::strchr(line, '\n');
        if (std::strncmp(line, kName, sizeof kName - 1) == 0) {
            const char* value = line + sizeof kName - 1;
            while (*value == ' ' || *value == '\t') ++value;
            char* end = nullptr;
            const double dpi = std::strtod(value, &end);
            // The number must end the line (trailing blanks allowed).
            while (end && (*end == ' ' || *end == '\t' || *end == '\r')) ++end;
            // An Xft.dpi line without a number lets the search go on to later lines.
            // "Xft.dpi:\t192" returns 2, while "Xft.dpi: 0" returns 0 at once.
            if (end != value && (*end == '\n' || *end == '\0')) return DesktopScaleFromDpi(dpi);
        }
        if (!next) break;
        line = next + 1;
    }
    return 0.0;
}

}  // namespace vexil
