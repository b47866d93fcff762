// The device side of the editor's scale: coordinates in editor units turned
// into device pixels, and every image an editor loaded held at the scale it
// is drawn at.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/core/EditorScale.h"
#include "framework/editor/DrelDensity.h"
#include "framework/editor/IGraphicsDrel.h"
#include "framework/editor/ImageCache.h"
#include "framework/platform/Resources.h"

namespace vexil {

namespace {

int RoundPixel(double v) {
    return int(std::lround(std::clamp(v, -1.0e9, 1.0e9)));
}

// The drawn set for an exact density, in percent; 0 for scales between.
int DrawnPercent(double scale) {
    for (int d : kDrelDensities)
        if (scale * 100.0 == double(d)) return d;
    return 0;
}

}  // namespace

int IGraphicsDrel::DeviceCoord(int units) const {
    return drawScale_ == 1.0 ? units : RoundPixel(units * drawScale_);
}

IBox IGraphicsDrel::DeviceBox(const IBox& box) const {
    if (drawScale_ == 1.0 || box.Empty()) return box;
    return {DeviceCoord(box.left), DeviceCoord(box.top), DeviceCoord(box.right),
            DeviceCoord(box.bottom)};
}

IBox IGraphicsDrel::DeviceCover(const IBox& box) const {
    if (drawScale_ == 1.0 || box.Empty()) return box;
    const double s = drawScale_;
    return {int(std::floor(box.left * s)), int(std::floor(box.top * s)),
            int(std::ceil(box.right * s)), int(std::ceil(box.bottom * s))};
}

IBox IGraphicsDrel::UnitCover(const IBox& deviceBox) const {
    if (drawScale_ == 1.0 || deviceBox.Empty()) return deviceBox;
    const double s = drawScale_;
    return {int(std::floor(deviceBox.left / s)), int(std::floor(deviceBox.top / s)),
            int(std::ceil(deviceBox.right / s)), int(std::ceil(deviceBox.bottom / s))};
}

int IGraphicsDrel::UnitCoord(int device) const {
    if (drawScale_ == 1.0) return device;
    // The unit whose device span [DeviceCoord(u), DeviceCoord(u + 1)) holds
    // the pixel; the estimate is off by one at most where spans round.
    int u = int(std::floor(std::clamp((device + 0.5) / drawScale_, -1.0e8, 1.0e8)));
    if (DeviceCoord(u) > device) --u;
    if (DeviceCoord(u + 1) <= device) ++u;
    return u;
}

IBox IGraphicsDrel::DevicePaintBox() const {
    return DeviceCover(paintBox_);
}

void IGraphicsDrel::ScaleChanged() {
    ApplyDrawScale(scale_);
}

void IGraphicsDrel::ApplyDrawScale(double scale) {
    if (!ValidEditorScale(scale)) return;
    drawScale_ = scale;
    // Made here, once per scale, so that no frame waits for a decode or a
    // resample.
    for (Variant& v : variants_)
        v.device = scale == 1.0 && !denseKeys_ ? v.base : MakeVariant(v.base, v.resourceId);
    if (drawing_) drawing_->Resize(DevicePixels(width_, scale), DevicePixels(height_, scale));
    MarkAllChanged();
}

IImageStrip IGraphicsDrel::DeviceStrip(const IImageStrip& strip) {
    if (drawScale_ == 1.0 && !denseKeys_) return strip;
    if (!strip.surface || strip.width <= 0 || strip.height <= 0) return strip;
    for (Variant& v : variants_) {
        if (v.base.surface != strip.surface) continue;
        // Made when the scale was taken; only a failed make is tried again.
        if (!v.device.surface) v.device = MakeVariant(strip, v.resourceId);
        if (v.device.surface) return v.device;
        break;
    }
    if (drawScale_ == 1.0) return strip;
    // Not loaded by id (a crop or a composed image): resampled as it is.
    const int frames = std::max(1, strip.frames);
    IImageStrip made =
        CachedResampledStrip(strip, DrelScaledLength(strip.width, float(drawScale_)),
                             DrelScaledLength(strip.height / frames, float(drawScale_)));
    return made.surface ? made : strip;
}

IImageStrip IGraphicsDrel::MakeVariant(const IImageStrip& base, int resourceId) const {
    const int frames = std::max(1, base.frames);
    auto load = [&](int percent) -> IImageStrip {
        const int id = DrelDensityResourceId(resourceId, percent);
        if (id < 0 || !FindResourceBytes(id, "PNG").data) return {};
        return LoadCachedStrip(id, frames, [&] {
            return const_cast<IGraphicsDrel*>(this)->DecodePngResource(id, nullptr);
        });
    };
    const int exact = DrawnPercent(drawScale_);
    if (exact == 100) {
        // The 1x image itself (not yet decoded when the editor was made at
        // another scale).
        IImageStrip one = load(100);
        return one.surface ? one : base;
    }
    if (exact != 0) {
        IImageStrip drawn = load(exact);
        if (drawn.surface) return drawn;
    }
    // Between the drawn sets: from the nearest larger set (2x above 2), or
    // from the 1x image when the module has no denser set of it.
    IImageStrip source = load(int(std::lround(DrelSourceDensity(float(drawScale_)) * 100.0f)));
    if (!source.surface) source = base;
    return CachedResampledStrip(source, DrelScaledLength(base.width, float(drawScale_)),
                                DrelScaledLength(base.height / frames, float(drawScale_)));
}

int IGraphicsDrel::DrawScaleResourceId(int resourceId) const {
    if (drawScale_ == 1.0) return resourceId;
    auto present = [](int id) { return id >= 0 && FindResourceBytes(id, "PNG").data; };
    const int exact = DrawnPercent(drawScale_);
    if (exact == 100) return resourceId;
    if (exact != 0) {
        const int id = DrelDensityResourceId(resourceId, exact);
        if (present(id)) return id;
    }
    const int id = DrelDensityResourceId(
        resourceId, int(std::lround(DrelSourceDensity(float(drawScale_)) * 100.0f)));
    return present(id) ? id : resourceId;
}

void IGraphicsDrel::PreloadStrips(const IImageRequest* requests, int count) {
    if (!requests || count <= 0) return;
    std::vector<IImageRequest> wanted;
    wanted.reserve(std::size_t(count));
    for (int k = 0; k < count; ++k)
        wanted.push_back({DrawScaleResourceId(requests[k].resourceId), requests[k].frames});
    LoadCachedStrips(wanted.data(), count,
                     [this](int id) { return DecodePngResource(id, nullptr); });
}

IImageStrip IGraphicsDrel::LoadAtDrawScale(int resourceId, int frames) {
    // The 1x image's size from its header, without decoding it.
    const ResourceBytes png = FindResourceBytes(resourceId, "PNG");
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!png.data || png.size < 24 || !std::equal(kSignature, kSignature + 8, png.data)) return {};
    auto word = [&](int at) {
        return int(std::uint32_t(png.data[at]) << 24 | std::uint32_t(png.data[at + 1]) << 16 |
                   std::uint32_t(png.data[at + 2]) << 8 | std::uint32_t(png.data[at + 3]));
    };
    const int width = word(16), height = word(20);
    if (width <= 0 || height <= 0 || width > 1 << 16 || height > 1 << 20) return {};
    const IImageStrip unit = {nullptr, width, height, frames};
    const IImageStrip device = MakeVariant(unit, resourceId);
    if (!device.surface) return {};
    // Handed out in editor units; the surface only names the image.
    const IImageStrip key = {device.surface, width, height, frames};
    variants_.push_back({key, resourceId, device});
    denseKeys_ = true;
    return key;
}

}  // namespace vexil
