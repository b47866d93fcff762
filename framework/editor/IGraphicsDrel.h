// The drawing side of the editor on Drel surfaces: the window-sized drawing
// surface, blend mapping, paint-box clipping, and images loaded through the
// module-wide caches shared by every plug-in instance in the process.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/editor/Drel.h"
#include "framework/editor/IGraphics.h"

namespace vexil {

class IGraphicsDrel : public IGraphics {
  public:
    IGraphicsDrel(VexilBase* plug, int width, int height, int fps);
    ~IGraphicsDrel() override;

    void PrepareSurfaces() override;
    bool BlitStrip(const IImageStrip& strip, const IBox& box, int srcX, int srcY,
                   const IBlendSpec* blend = nullptr) override;
    bool StrokeLine(const IArgb& colour, float x1, float y1, float x2, float y2,
                    const IBlendSpec* blend = nullptr, bool antialias = false) override;
    bool FillBox(const IArgb& colour, const IBox& box, const IBlendSpec* blend = nullptr) override;
    // Platform-free text with the built-in bitmap font; the Windows window
    // replaces it with the system's text routines.
    bool WriteText(const IFontSpec& font, const char* text, const IBox& box) override;
    IArgb ReadPixel(int x, int y) override;
    void* SurfaceBits() override;
    void ResizeEditor(int w, int h) override;
    IImageStrip LoadStrip(int resourceId, const char* name, int frames) override;
    // The images at the drawing scale's density, decoded on two threads.
    void PreloadStrips(const IImageRequest* requests, int count) override;
    // Decodes the "PNG" resource of the module set with SetModule (null = the
    // module this code is linked into).
    DrelSurface* DecodePngResource(int resourceId, const char* name) override;

    void SetModule(void* module) { module_ = module; }
    void* Module() const { return module_; }
    DrelSurface* DrawingSurface() const { return drawing_; }

    // The device side of the editor's scale. Layout and widgets work in
    // editor units; the drawing surface holds device pixels. DrawScale is
    // the scale the surface is drawn at, owned by the thread that draws (a
    // window's thread takes a new scale between frames).
    double DrawScale() const { return drawScale_; }
    // The strip's pixels at the drawing scale: the drawn 1.5x or 2x set,
    // else resampled from the nearest larger set once per scale; the strip
    // itself at 1x.
    IImageStrip DeviceStrip(const IImageStrip& strip);
    // A position or box in editor units as device pixels, edges rounded.
    int DeviceCoord(int units) const;
    IBox DeviceBox(const IBox& box) const;
    // The device pixels a box in editor units touches (edges outward), and
    // the editor units a box of device pixels touches.
    IBox DeviceCover(const IBox& box) const;
    IBox UnitCover(const IBox& deviceBox) const;
    // The editor unit under a device pixel.
    int UnitCoord(int device) const;

    // Drel mode word and opacity for a blend record (null = normal, 1.0).
    static int BlendMode(const IBlendSpec* blend);
    static float BlendOpacity(const IBlendSpec* blend);

  protected:
    void ScaleChanged() override;
    // Draws from now on at `scale`: the surface takes the device size, the
    // images their pixels at the scale, and every widget is marked to draw.
    void ApplyDrawScale(double scale);
    // The paint box in device pixels (empty outside a redraw pass).
    IBox DevicePaintBox() const;
    // Copies w x h source pixels to the device position, clipped to the
    // paint box.
    void BlitDevice(DrelSurface* src, int dx, int dy, int sx, int sy, int w, int h,
                    const IBlendSpec* blend);

    // An image loaded by id and its pixels at the drawing scale.
    struct Variant {
        IImageStrip base;
        int resourceId;
        IImageStrip device;
    };
    IImageStrip MakeVariant(const IImageStrip& base, int resourceId) const;
    // Image `resourceId` for an editor drawing at another scale than 1x:
    // only that scale's pixels are made; the record has the 1x size (read
    // from the image's header) and names the image by those pixels. Null
    // when the module lacks the image or its header is unreadable.
    IImageStrip LoadAtDrawScale(int resourceId, int frames);
    // The id of the image MakeVariant first reads for `resourceId` at the
    // drawing scale (the id itself at 1x).
    int DrawScaleResourceId(int resourceId) const;

    std::vector<Variant> variants_;
    double drawScale_ = 1.0;
    bool denseKeys_ = false;  // some image is named by pixels other than its 1x ones
    DrelSurface* drawing_ = nullptr;
    DrelSurface* scratch_ = nullptr;
    void* module_ = nullptr;
    int textScale_ = 0;  // bitmap-font scale fixed by the first WriteText
};

// True while the surface is in the module-wide live-surface registry.
bool IsRegisteredSurface(const DrelSurface* surface);

}  // namespace vexil
