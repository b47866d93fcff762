/*
 * Turns 0xAARRGGBB surface words into whatever a true-colour visual stores. X11SameLayout probes a
 * 1x1 image to learn whether the visual holds 32-bit little-endian words with red, green and blue
 * where the surface has them. X11PutSurface then either lends the surface's own rows to the server
 * or builds a converted copy of the clipped box, fitting each channel into the visual's masks
 * through PlaceChannel.
 */
#include "framework/editor/x11/X11Pixels.h"

#include <X11/Xutil.h>

#include <cstdint>
#include <cstdlib>

namespace vexil {

namespace {

// Zero bits below the mask's lowest set bit; 0 for a zero mask. For example, 0xff00 gives 8.
int MaskShift(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++shift;
    return shift;
}

// Set bits in the mask: 0xf800, the red mask of a 5-6-5 visual, gives 5.
int MaskBits(unsigned long mask) {
    int bits = 0;
    while (mask) bits += int(mask & 1), mask >>= 1;
    return bits;
}

// One 8-bit channel into the bits of a visual's colour mask.
unsigned long PlaceChannel(unsigned int value, unsigned long mask) {
    int bits = MaskBits(mask);
    if (bits == 0) return 0;
    // A wider mask shifts the value up, a narrower one keeps its top bits. With 0xf800, 200
    // becomes 200 >> 3 = 25, then 25 << 11.
    unsigned long v = bits >= 8 ? (unsigned long)value << (bits - 8) : value >> (8 - bits);
    return (v << MaskShift(mask)) & mask;
}

}  // namespace

bool X11SameLayout(Display* display, Visual* visual, int depth) {
    bool same = false;
    if (XImage* probe =
            XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, nullptr, 1, 1, 32, 0)) {
        same = probe->bits_per_pixel == 32 && probe->byte_order == LSBFirst &&
               visual->red_mask == 0xff0000 && visual->green_mask == 0xff00 &&
               visual->blue_mask == 0xff;
        XDestroyImage(probe);
    }
    return same;
}

void X11PutSurface(Display* display, Drawable target, GC gc, Visual* visual, int depth,
                   bool sameLayout, DrelSurface& surface, const IBox& box) {
    if (!surface.Bits()) return;
    const int sw = surface.Width();
    const int sh = surface.Height();
    const IBox b = box.Intersection({0, 0, sw, sh});
    if (b.W() <= 0 || b.H() <= 0) return;
    // The direct path needs top-down rows: the image spans the whole surface, its row span in
    // 32-bit words times 4 as bytes per line, and only the box is sent.
    if (sameLayout && !surface.IsBottomUp()) {
        XImage* image = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0,
                                     reinterpret_cast<char*>(surface.Bits()), unsigned(sw),
                                     unsigned(sh), 32, surface.RowSpan() * 4);
        if (!image) return;
        XPutImage(display, target, gc, image, b.left, b.top, b.left, b.top, unsigned(b.W()),
                  unsigned(b.H()));
        image->data = nullptr;  // the surface owns the pixels
        XDestroyImage(image);
        return;
    }
    // Otherwise an image just the size of the box, in the visual's own format, filled pixel by
    // pixel.
    XImage* image = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, nullptr,
                                 unsigned(b.W()), unsigned(b.H()), 32, 0);
    if (!image) return;
    // bytes_per_line was computed by Xlib for the box width. The malloc'd buffer belongs to the
    // image and goes with XDestroyImage.
    image->data = static_cast<char*>(std::malloc(size_t(image->bytes_per_line) * size_t(b.H())));
    if (!image->data) {
        XDestroyImage(image);
        return;
    }
    for (int y = 0; y < b.H(); ++y) {
        const std::uint32_t* row = surface.Row(b.top + y) + b.left;
        for (int x = 0; x < b.W(); ++x) {
            std::uint32_t p = row[x];
            // The alpha byte is dropped; each colour channel is fitted to its mask and the three
            // are ORed together.
            unsigned long pixel = PlaceChannel((p >> 16) & 255, visual->red_mask) |
                                  PlaceChannel((p >> 8) & 255, visual->green_mask) |
                                  PlaceChannel(p & 255, visual->blue_mask);
            XPutPixel(image, x, y, pixel);
        }
    }
    // The copy starts at its own origin and lands at the box's place in the target.
    XPutImage(display, target, gc, image, 0, 0, b.left, b.top, unsigned(b.W()), unsigned(b.H()));
    XDestroyImage(image);
}

}  // namespace vexil
