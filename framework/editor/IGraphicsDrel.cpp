#include "framework/editor/IGraphicsDrel.h"

#include <algorithm>
#include <cmath>

#include "framework/core/EditorScale.h"
#include "framework/editor/BitmapFont.h"
#include "framework/editor/ImageCache.h"

namespace {
// Float coordinates far outside any surface are held back before the
// integer conversion, which would otherwise be undefined.
int ToPixel(double v) {
    if (!(v == v)) return -1;
    return int(std::clamp(v, -1.0e9, 1.0e9));
}

// Editor units beyond any editor's size; far positions stop there.
constexpr int kFarUnits = 1 << 24;

// The last device pixel of the unit-wide span at `unit`.
int LastDevicePixel(const IGraphicsDrel& g, int unit) {
    if (g.DrawScale() == 1.0) return unit;
    return g.DeviceCoord(std::clamp(unit, -kFarUnits, kFarUnits) + 1) - 1;
}
}  // namespace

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
    drawing_ = DrelNewDrawingSurface(editor_scale::DevicePixels(width_, drawScale_),
                                     editor_scale::DevicePixels(height_, drawScale_));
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

bool IGraphicsDrel::BlitRotated(const IImageStrip& strip, int centreX, int centreY, double angle,
                                int yOffset, const IBlendSpec* blend) {
    const IImageStrip device = DeviceStrip(strip);
    const int w = device.width, h = device.height;
    const int cx = DeviceCoord(centreX), cy = DeviceCoord(centreY);
    DrelRotatedBlit(drawing_, device.surface, cx - w / 2, cy - h / 2, w, h, 0.0f, 0.0f, float(w),
                    float(h), angle, false, BlendOpacity(blend), BlendMode(blend) | DrelFilter,
                    0.0f, float(yOffset * drawScale_));
    return true;
}

bool IGraphicsDrel::BlitRotatedMask(const IImageStrip& unitBase, const IImageStrip& unitMask,
                                    const IImageStrip& unitTop, int x, int y, double angle,
                                    const IBlendSpec* blend) {
    if (!scratch_ || !unitBase.surface) return true;
    // The base, the mask turned about its centre, then the top layer, composed
    // in the scratch surface at the drawing scale and drawn as one image.
    const IImageStrip base = DeviceStrip(unitBase);
    const IImageStrip mask = unitMask.surface ? DeviceStrip(unitMask) : unitMask;
    const IImageStrip top = unitTop.surface ? DeviceStrip(unitTop) : unitTop;
    DrelCopySurface(scratch_, base.surface);
    const double radians = angle * 3.14159265358979323846 / 180.0;
    if (mask.surface)
        DrelRotatedBlit(scratch_, mask.surface, (base.width - mask.width) / 2,
                        (base.height - mask.height) / 2, mask.width, mask.height, 0.0f, 0.0f,
                        float(mask.width), float(mask.height), radians, false, 1.0f,
                        DrelModeCopy | DrelUseSourceAlpha | DrelFilter);
    if (top.surface)
        DrelBlit(scratch_, top.surface, (base.width - top.width) / 2,
                 (base.height - top.height) / 2, nullptr, 1.0f, DrelModeCopy | DrelUseSourceAlpha);
    BlitDevice(scratch_, DeviceCoord(x), DeviceCoord(y), 0, 0, scratch_->Width(),
               scratch_->Height(), blend);
    return true;
}

bool IGraphicsDrel::PlotPoint(const IArgb& colour, float x, float y, const IBlendSpec* blend,
                              bool) {
    const int px = ToPixel(double(x) + 0.5), py = ToPixel(double(y) + 0.5);
    if (drawScale_ == 1.0) {
        DrelPutPixel(drawing_, px, py, colour.Packed(), BlendOpacity(blend), BlendMode(blend));
        return true;
    }
    // The unit's pixel is a block of device pixels.
    const IBox d = DeviceBox({px, py, px + 1, py + 1});
    for (int row = d.top; row < d.bottom; ++row)
        for (int col = d.left; col < d.right; ++col)
            DrelPutPixel(drawing_, col, row, colour.Packed(), BlendOpacity(blend),
                         BlendMode(blend));
    return true;
}

bool IGraphicsDrel::PutPixel(const IArgb& colour, int x, int y) {
    if (!drawing_ || !drawing_->Bits()) return true;
    if (x < 0 || y < 0 || x >= kFarUnits || y >= kFarUnits) return true;
    const IBox d = DeviceBox({x, y, x + 1, y + 1});
    const int right = std::min(d.right, drawing_->Width()),
              bottom = std::min(d.bottom, drawing_->Height());
    for (int row = std::max(0, d.top); row < bottom; ++row)
        for (int col = std::max(0, d.left); col < right; ++col)
            drawing_->Row(row)[col] = colour.Packed();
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

bool IGraphicsDrel::StrokeArc(const IArgb& colour, float cx, float cy, float r, float fromAngle,
                              float toAngle, const IBlendSpec* blend, bool antialias) {
    const float s = float(drawScale_);
    const int passes = drawScale_ == 1.0 ? 1 : std::max(1, int(std::lround(drawScale_)));
    for (int k = 0; k < passes; ++k)
        DrelArc(drawing_, cx * s, cy * s, r * s + float(k) - float(passes - 1) / 2.0f, fromAngle,
                toAngle, colour.Packed(), BlendOpacity(blend), BlendMode(blend), antialias);
    return true;
}

bool IGraphicsDrel::StrokeCircle(const IArgb& colour, float cx, float cy, float r,
                                 const IBlendSpec* blend, bool antialias) {
    const float s = float(drawScale_);
    const int passes = drawScale_ == 1.0 ? 1 : std::max(1, int(std::lround(drawScale_)));
    for (int k = 0; k < passes; ++k)
        DrelCircle(drawing_, cx * s, cy * s, r * s + float(k) - float(passes - 1) / 2.0f,
                   colour.Packed(), BlendOpacity(blend), BlendMode(blend), antialias);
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
    if (drawScale_ == 1.0)
        return DrawBitmapText(drawing_, text, box, font.align, textScale_, font.colour.Packed());
    return DrawBitmapTextAt(drawing_, text, DeviceBox(box), font.align, textScale_ * drawScale_,
                            font.colour.Packed());
}

IArgb IGraphicsDrel::ReadPixel(int x, int y) {
    return IArgb::FromPacked(DrelGetPixel(drawing_, DeviceCoord(x), DeviceCoord(y)));
}

void* IGraphicsDrel::SurfaceBits() {
    return drawing_ ? drawing_->Bits() : nullptr;
}

void IGraphicsDrel::ResizeEditor(int w, int h) {
    IGraphics::ResizeEditor(w, h);
    if (drawing_)
        drawing_->Resize(editor_scale::DevicePixels(w, drawScale_),
                         editor_scale::DevicePixels(h, drawScale_));
}

IImageStrip IGraphicsDrel::LoadStrip(int resourceId, const char* name, int frames) {
    for (const Variant& v : variants_)
        if (v.resourceId == resourceId && v.base.frames == frames) return v.base;
    // An editor made at another scale decodes only that scale's images.
    if (drawScale_ != 1.0)
        if (IImageStrip strip = LoadAtDrawScale(resourceId, frames); strip.surface) return strip;
    const IImageStrip strip = image_cache::LoadStrip(
        resourceId, frames, [&] { return DecodePngResource(resourceId, name); });
    if (!strip.surface) return strip;
    for (const Variant& v : variants_)
        if (v.base.surface == strip.surface) return strip;
    // Held with its pixels at the drawing scale, remade when the scale changes.
    variants_.push_back(
        {strip, resourceId, drawScale_ == 1.0 ? strip : MakeVariant(strip, resourceId)});
    return strip;
}

IImageStrip IGraphicsDrel::ScaleStrip(const IImageStrip& strip, int w, int h) {
    return image_cache::ScaleStrip(strip, w, h);
}

IImageStrip IGraphicsDrel::CropStrip(const IImageStrip& strip, const IBox& box) {
    return image_cache::CropStrip(strip, box);
}

bool IGraphicsDrel::VerticalLine(const IArgb& colour, int x, int y1, int y2) {
    if (!drawing_ || !drawing_->Bits() || drawing_->Width() <= 0 || drawing_->Height() <= 0)
        return true;
    const int maxX = drawing_->Width() - 1, maxY = drawing_->Height() - 1;
    // A unit wide column: device columns [x0, x1], rows from y1's first to
    // y2's last device row.
    const int x0 = std::clamp(DeviceCoord(x), 0, maxX);
    const int x1 = std::clamp(LastDevicePixel(*this, x), x0, maxX);
    const int from = std::clamp(DeviceCoord(y1), 0, maxY);
    const int to = std::clamp(LastDevicePixel(*this, y2), 0, maxY);
    const std::uint32_t word = colour.Packed();
    for (int y = from; y <= to; ++y)
        for (int c = x0; c <= x1; ++c) drawing_->Row(y)[c] = word;
    return true;
}

bool IGraphicsDrel::HorizontalLine(const IArgb& colour, int y, int x1, int x2) {
    if (!drawing_ || !drawing_->Bits() || drawing_->Width() <= 0 || drawing_->Height() <= 0)
        return true;
    const int maxX = drawing_->Width() - 1, maxY = drawing_->Height() - 1;
    const int y0 = std::clamp(DeviceCoord(y), 0, maxY);
    const int y1 = std::clamp(LastDevicePixel(*this, y), y0, maxY);
    const int from = std::clamp(DeviceCoord(x1), 0, maxX);
    const int to = std::clamp(LastDevicePixel(*this, x2), 0, maxX);
    const std::uint32_t word = colour.Packed();
    for (int r = y0; r <= y1; ++r) {
        std::uint32_t* row = drawing_->Row(r);
        for (int x = from; x <= to; ++x) row[x] = word;
    }
    return true;
}

void IGraphicsDrel::RegisterSurface(const IImageStrip& strip) {
    image_cache::Register(strip.surface);
}

void IGraphicsDrel::ReleaseSurface(const IImageStrip& strip) {
    // The image's pixels at the drawing scale are no longer its own.
    std::erase_if(variants_, [&](const Variant& v) {
        return v.base.surface == strip.surface || v.device.surface == strip.surface;
    });
    image_cache::Release(strip.surface);
}

DrelSurface* IGraphicsDrel::DecodePngResource(int resourceId, const char*) {
    if (resourceId < 0 || resourceId > 0xFFFF) return nullptr;
    return DrelLoadPngResource(module_, std::uint16_t(resourceId), nullptr);
}

bool IsRegisteredSurface(const DrelSurface* surface) {
    return image_cache::IsRegistered(surface);
}
