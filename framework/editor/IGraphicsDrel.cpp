#include "framework/editor/IGraphicsDrel.h"

#include "framework/editor/BitmapFont.h"
#include "framework/editor/ImageCache.h"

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
    drawing_ = DrelNewDrawingSurface(width_, height_);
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

bool IGraphicsDrel::BlitStrip(const IImageStrip& strip, const IBox& box, int srcX, int srcY,
                              const IBlendSpec* blend) {
    const IBox visible = box.Intersection(paintBox_);
    if (visible.Empty()) return true;
    DrelBlitRegion(drawing_, strip.surface, visible.left, visible.top,
                   srcX + visible.left - box.left, srcY + visible.top - box.top, visible.W(),
                   visible.H(), BlendOpacity(blend), BlendMode(blend));
    return true;
}

bool IGraphicsDrel::StrokeLine(const IArgb& colour, float x1, float y1, float x2, float y2,
                               const IBlendSpec* blend, bool antialias) {
    // Inside a redraw pass only the paint box was redrawn beneath the line;
    // drawing it elsewhere would blend it over itself (an additive needle
    // brightens with every partial redraw). Outside a pass it draws whole.
    if (paintBox_.Empty()) {
        DrelLine(drawing_, x1, y1, x2, y2, colour.Packed(), BlendOpacity(blend), BlendMode(blend),
                 antialias);
    } else {
        DrelLineInBox(drawing_, x1, y1, x2, y2, colour.Packed(), BlendOpacity(blend),
                      BlendMode(blend), antialias,
                      {paintBox_.left, paintBox_.top, paintBox_.right, paintBox_.bottom});
    }
    return true;
}

bool IGraphicsDrel::FillBox(const IArgb& colour, const IBox& box, const IBlendSpec* blend) {
    DrelFillBox(drawing_, box.left, box.top, box.W(), box.H(), colour.Packed(), BlendOpacity(blend),
                BlendMode(blend));
    return true;
}

bool IGraphicsDrel::WriteText(const IFontSpec& font, const char* text, const IBox& box) {
    if (!text) return true;
    // As with a system font selected once into the drawing context, the
    // first call's size stays for the editor's life; the colour follows
    // every call.
    if (textScale_ == 0) textScale_ = BitmapFontScale(font.size);
    return DrawBitmapText(drawing_, text, box, font.align, textScale_, font.colour.Packed());
}

IArgb IGraphicsDrel::ReadPixel(int x, int y) {
    return IArgb::FromPacked(DrelGetPixel(drawing_, x, y));
}

void* IGraphicsDrel::SurfaceBits() {
    return drawing_ ? drawing_->Bits() : nullptr;
}

void IGraphicsDrel::ResizeEditor(int w, int h) {
    IGraphics::ResizeEditor(w, h);
    if (drawing_) drawing_->Resize(w, h);
}

IImageStrip IGraphicsDrel::LoadStrip(int resourceId, const char* name, int frames) {
    return image_cache::LoadStrip(resourceId, frames,
                                  [&] { return DecodePngResource(resourceId, name); });
}

DrelSurface* IGraphicsDrel::DecodePngResource(int resourceId, const char*) {
    if (resourceId < 0 || resourceId > 0xFFFF) return nullptr;
    return DrelLoadPngResource(module_, std::uint16_t(resourceId), nullptr);
}

bool IsRegisteredSurface(const DrelSurface* surface) {
    return image_cache::IsRegistered(surface);
}
