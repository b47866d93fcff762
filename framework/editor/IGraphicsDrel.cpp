#include "framework/editor/IGraphicsDrel.h"

#include <algorithm>
#include <cmath>

#include "framework/core/EditorScale.h"
#include "framework/editor/BitmapFont.h"
#include "framework/editor/ImageCache.h"

namespace vexil {

IGraphicsDrel::IGraphicsDrel(VexilBase* plug, int width, int height, int fps)
    : IGraphics(plug, width, height, fps) {}

IGraphicsDrel::~IGraphicsDrel() {
    delete drawing_;
    delete scratch_;
}

void IGraphicsDrel::PrepareSurfaces() {
    // Attaching twice must not leak the first pair.
    delete drawing_;
    delete scratch_;
    drawing_ =
        DrelNewDrawingSurface(DevicePixels(width_, drawScale_), DevicePixels(height_, drawScale_));
    scratch_ = new DrelMemorySurface();
}

int IGraphicsDrel::BlendMode(const IBlendSpec* blend) {
    switch (blend ? blend->kind : BlendNormal) {
        case BlendReplace:
            return DrelModeCopy;
        case BlendAdd:
            return DrelModeAdd | DrelUseSourceAlpha;
        case BlendDodge:
            return DrelModeDodge | DrelUseSourceAlpha;
        default:
            return DrelModeCopy | DrelUseSourceAlpha;
    }
}

float IGraphicsDrel::BlendOpacity(const IBlendSpec* blend) {
    return blend ? blend->weight : 1.0f;
}

void IGraphicsDrel::BlitDevice(DrelSurface* src, int dx, int dy, int sx, int sy, int w, int h,
                               const IBlendSpec* blend) {
    const IBox visible = IBox{dx, dy, dx + w, dy + h}.Intersection(DevicePaintBox());
    if (visible.Empty()) return;
    DrelBlitRegion(drawing_, src, visible.left, visible.top, sx + visible.left - dx,
                   sy + visible.top - dy, visible.W(), visible.H(), BlendOpacity(blend),
                   BlendMode(blend));
}

bool IGraphicsDrel::BlitStrip(const IImageStrip& strip, const IBox& box, int srcX, int srcY,
                              const IBlendSpec* blend) {
    if (drawScale_ == 1.0) {
        BlitDevice(DeviceStrip(strip).surface, box.left, box.top, srcX, srcY, box.W(), box.H(),
                   blend);
        return true;
    }
    // The image's own pixels at its own device size, placed at the rounded
    // device position: images stay sharp and frames stay whole.
    const IImageStrip device = DeviceStrip(strip);
    const double fx = double(device.width) / strip.width, fy = double(device.height) / strip.height;
    const int sx = int(std::lround(srcX * fx)), sy = int(std::lround(srcY * fy));
    const int w = int(std::lround((srcX + box.W()) * fx)) - sx;
    const int h = int(std::lround((srcY + box.H()) * fy)) - sy;
    BlitDevice(device.surface, DeviceCoord(box.left), DeviceCoord(box.top), sx, sy, w, h, blend);
    return true;
}

bool IGraphicsDrel::StrokeLine(const IArgb& colour, float x1, float y1, float x2, float y2,
                               const IBlendSpec* blend, bool antialias) {
    // Inside a redraw pass only the paint box was redrawn beneath the line;
    // drawing it elsewhere would blend it over itself (an additive needle
    // brightens with every partial redraw). Outside a pass it draws whole.
    //
    // Away from 1x the line is drawn at device resolution, one unit wide,
    // with its edges as soft as at 1x.
    const IBox paint = DevicePaintBox();
    const DrelBox clip = paint.Empty() ? DrelBox{0, 0, drawing_ ? drawing_->Width() : 0,
                                                 drawing_ ? drawing_->Height() : 0}
                                       : DrelBox{paint.left, paint.top, paint.right, paint.bottom};
    if (drawScale_ != 1.0) {
        const float s = float(drawScale_);
        DrelWideLineInBox(drawing_, x1 * s, y1 * s, x2 * s, y2 * s, s, colour.Packed(),
                          BlendOpacity(blend), BlendMode(blend), antialias, clip);
    } else if (paint.Empty()) {
        DrelLine(drawing_, x1, y1, x2, y2, colour.Packed(), BlendOpacity(blend), BlendMode(blend),
                 antialias);
    } else {
        DrelLineInBox(drawing_, x1, y1, x2, y2, colour.Packed(), BlendOpacity(blend),
                      BlendMode(blend), antialias, clip);
    }
    return true;
}

bool IGraphicsDrel::FillBox(const IArgb& colour, const IBox& box, const IBlendSpec* blend) {
    const IBox d = DeviceBox(box);
    DrelFillBox(drawing_, d.left, d.top, d.W(), d.H(), colour.Packed(), BlendOpacity(blend),
                BlendMode(blend));
    return true;
}

bool IGraphicsDrel::WriteText(const IFontSpec& font, const char* text, const IBox& box) {
    if (!text) return true;
    // As with a system font selected once into the drawing context, the
    // first call's size stays for the editor's life; the colour follows
    // every call.
    if (textScale_ == 0) textScale_ = BitmapFontScale(font.size);
    // At 1x a larger font is the 1x design magnified; at other scales the
    // densest drawn glyphs that fit.
    const BitmapTextScale glyphs = drawScale_ == 1.0 ? BitmapTextMagnified(textScale_)
                                                     : BitmapTextScaleAt(textScale_ * drawScale_);
    return DrawBitmapText(drawing_, text, DeviceBox(box), font.align, glyphs, font.colour.Packed());
}

IArgb IGraphicsDrel::ReadPixel(int x, int y) {
    return IArgb::FromPacked(DrelGetPixel(drawing_, DeviceCoord(x), DeviceCoord(y)));
}

void* IGraphicsDrel::SurfaceBits() {
    return drawing_ ? drawing_->Bits() : nullptr;
}

void IGraphicsDrel::ResizeEditor(int w, int h) {
    IGraphics::ResizeEditor(w, h);
    if (drawing_) drawing_->Resize(DevicePixels(w, drawScale_), DevicePixels(h, drawScale_));
}

IImageStrip IGraphicsDrel::LoadStrip(int resourceId, const char* name, int frames) {
    for (const Variant& v : variants_)
        if (v.resourceId == resourceId && v.base.frames == frames) return v.base;
    // An editor made at another scale decodes only that scale's images.
    if (drawScale_ != 1.0)
        if (IImageStrip strip = LoadAtDrawScale(resourceId, frames); strip.surface) return strip;
    const IImageStrip strip =
        LoadCachedStrip(resourceId, frames, [&] { return DecodePngResource(resourceId, name); });
    if (!strip.surface) return strip;
    for (const Variant& v : variants_)
        if (v.base.surface == strip.surface) return strip;
    // Held with its pixels at the drawing scale, remade when the scale changes.
    variants_.push_back(
        {strip, resourceId, drawScale_ == 1.0 ? strip : MakeVariant(strip, resourceId)});
    return strip;
}

DrelSurface* IGraphicsDrel::DecodePngResource(int resourceId, const char*) {
    if (resourceId < 0 || resourceId > 0xFFFF) return nullptr;
    return DrelLoadPngResource(module_, std::uint16_t(resourceId), nullptr);
}

bool IsRegisteredSurface(const DrelSurface* surface) {
    return IsLiveSurface(surface);
}

}  // namespace vexil
