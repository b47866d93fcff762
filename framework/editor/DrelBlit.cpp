// Clipped region blit, surface copy, fills and single pixels.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "framework/editor/DrelInternal.h"

namespace vexil {

namespace {
// A mode is a channel copy when bits 4 to 7 are all set, whatever the low nibble holds. For
// example 0xF4 and 0xF0 both qualify, while 0x70 does not.
bool IsChannelCopy(int mode) {
    return (mode & 0xF0) == 0xF0;
}
}  // namespace

// The source box is clipped to the source first. A negative destination offset is then moved into
// the source start, and the right and bottom edges are trimmed to fit the destination. One of
// three paths follows: a byte-lane copy, a row memmove for an opaque plain copy, or a per-pixel
// DrelCombine.
void DrelBlit(DrelSurface* dest, DrelSurface* src, int dstX, int dstY, const DrelBox* srcBox,
              float opacity, int mode) {
    if (!dest || !src) return;
    // 64-bit arithmetic: extreme offsets clip away instead of overflowing.
    long long sx = 0, sy = 0, right = src->Width(), bottom = src->Height();
    long long dx = dstX, dy = dstY;
    if (srcBox) {
        // A negative box corner is raised to 0 without moving the destination position.
        sx = std::max(0, srcBox->left);
        sy = std::max(0, srcBox->top);
        right = std::min<long long>(srcBox->right, src->Width());
        bottom = std::min<long long>(srcBox->bottom, src->Height());
    }
    // With dstX = -3 and a 10-wide source, sx becomes 3 and dx becomes 0, so columns 3 to 9 land
    // at destination columns 0 to 6.
    if (dx < 0) {
        sx -= dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        dy = 0;
    }
    // With a 100-wide destination, dx = 90, sx = 0 and right = 20, the width would reach 110. So
    // right drops to 100 + 0 - 90 = 10, and 10 columns are copied.
    if (right - sx + dx > dest->Width()) right = dest->Width() + sx - dx;
    if (bottom - sy + dy > dest->Height()) bottom = dest->Height() + sy - dy;
    // Anything emptied by clipping, or a surface without pixels, returns before any row pointer is
    // formed.
    if (right <= sx || bottom <= sy || !dest->Bits() || !src->Bits()) return;

    const int w = int(right - sx);
    const int h = int(bottom - sy);
    std::uint32_t* srow = src->Row(int(sy)) + sx;
    std::uint32_t* drow = dest->Row(int(dy)) + dx;
    const std::ptrdiff_t sstep = src->RowStep();
    const std::ptrdiff_t dstep = dest->RowStep();

    if (IsChannelCopy(mode)) {
        // `to` and `from` are byte offsets 0 to 3 within each 32-bit pixel in memory. Mode 0xF4
        // copies byte 0 of each source pixel into byte 1 of the destination pixel.
        const int to = (mode >> 2) & 3;
        const int from = mode & 3;
        for (int y = 0; y < h; ++y, srow += sstep, drow += dstep) {
            auto* s = reinterpret_cast<const unsigned char*>(srow);
            auto* d = reinterpret_cast<unsigned char*>(drow);
            for (int x = 0; x < w; ++x) d[4 * x + to] = s[4 * x + from];
        }
        return;
    }
    // memmove rather than memcpy, so a blit within one surface whose source and destination rows
    // overlap still copies correctly.
    if ((mode & 0xFF) == DrelModeCopy && !(mode & DrelUseSourceAlpha) && opacity == 1.0f) {
        for (int y = 0; y < h; ++y, srow += sstep, drow += dstep)
            std::memmove(drow, srow, std::size_t(w) * 4);
        return;
    }
    // This rejects modes other than copy, add and dodge, and any opacity those modes ignore,
    // before any pixel is touched.
    if (!DrelModeDraws(mode, opacity)) return;
    // DrelWeight truncates opacity × 256. An opacity of 0.5 gives 128 and 1.0 gives 256.
    const int weight = DrelWeight(opacity);
    for (int y = 0; y < h; ++y, srow += sstep, drow += dstep)
        for (int x = 0; x < w; ++x) drow[x] = DrelCombine(drow[x], srow[x], weight, mode);
}

// The origin and size are turned into a box. The lambda adds them in 64 bits and saturates at
// INT32 limits, so srcX = 10 with srcW = INT_MAX yields right = INT32_MAX, which DrelBlit then
// cuts to the source width.
void DrelBlitRegion(DrelSurface* dest, DrelSurface* src, int dstX, int dstY, int srcX, int srcY,
                    int srcW, int srcH, float opacity, int mode) {
    // Saturating: a box reaching past INT_MAX is cut by the source size anyway.
    auto far = [](int a, int b) {
        long long v = (long long)a + b;
        return int(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    };
    DrelBox box = {srcX, srcY, far(srcX, srcW), far(srcY, srcH)};
    DrelBlit(dest, src, dstX, dstY, &box, opacity, mode);
}

// dest takes src's size, then the whole source is copied at full opacity through the memmove path.
// If dest ends up without pixels, DrelBlit draws nothing.
void DrelCopySurface(DrelSurface* dest, DrelSurface* src) {
    if (!dest || !src) return;
    dest->Resize(src->Width(), src->Height());
    DrelBlit(dest, src, 0, 0, nullptr, 1.0f, DrelModeCopy);
}

// The box is clipped in 64 bits, so x + w cannot overflow. Each covered pixel is combined with
// `colour` under the mode and weight.
void DrelFillBox(DrelSurface* s, int x, int y, int w, int h, std::uint32_t colour, float opacity,
                 int mode) {
    if (!s || !s->Bits() || !DrelModeDraws(mode, opacity)) return;
    // Given x = -5 and w = 10, x0 = 0 and x1 = 5, so only five columns are filled.
    long long x0 = std::max(0, x), y0 = std::max(0, y);
    long long x1 = std::min<long long>((long long)x + w, s->Width());
    long long y1 = std::min<long long>((long long)y + h, s->Height());
    if (x1 <= x0 || y1 <= y0) return;
    const int weight = DrelWeight(opacity);
    for (long long row = y0; row < y1; ++row) {
        std::uint32_t* p = s->Row(int(row));
        for (long long col = x0; col < x1; ++col)
            p[col] = DrelCombine(p[col], colour, weight, mode);
    }
}

// Each pixel in the clipped box becomes (p & andWord) | orWord, with no mode or opacity involved.
// An andWord of 0x00FFFFFF with an orWord of 0xFF000000 sets the top byte to 0xFF and keeps the
// rest.
void DrelMaskFill(DrelSurface* s, int x, int y, int w, int h, std::uint32_t andWord,
                  std::uint32_t orWord) {
    if (!s || !s->Bits()) return;
    long long x0 = std::max(0, x), y0 = std::max(0, y);
    long long x1 = std::min<long long>((long long)x + w, s->Width());
    long long y1 = std::min<long long>((long long)y + h, s->Height());
    // An empty or fully off-surface box leaves x1 <= x0 or y1 <= y0, so the loops do not run.
    for (long long row = y0; row < y1; ++row) {
        std::uint32_t* p = s->Row(int(row));
        for (long long col = x0; col < x1; ++col) p[col] = (p[col] & andWord) | orWord;
    }
}

// Coordinates off the surface are ignored silently.
void DrelPutPixel(DrelSurface* s, int x, int y, std::uint32_t colour, float opacity, int mode) {
    if (!s || !s->Bits() || x < 0 || y < 0 || x >= s->Width() || y >= s->Height()) return;
    if (!DrelModeDraws(mode, opacity)) return;
    std::uint32_t* p = s->Row(y) + x;
    *p = DrelCombine(*p, colour, DrelWeight(opacity), mode);
}

// Off the surface, and on a surface without pixels, this returns 0, which cannot be told apart
// from a pixel that is 0.
std::uint32_t DrelGetPixel(DrelSurface* s, int x, int y) {
    if (!s || !s->Bits() || x < 0 || y < 0 || x >= s->Width() || y >= s->Height()) return 0;
    return s->Row(y)[x];
}

}  // namespace vexil
