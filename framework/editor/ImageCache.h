// The module-wide image caches and the live-surface registry, shared by
// every editor of every plug-in instance in the process.
#pragma once

#include <cstdint>
#include <functional>

#include "framework/editor/IGraphicsTypes.h"

namespace vexil {

// Registry of live surfaces. It has its own lock, taken inside the cache
// locks and never around them, so loads through different caches on
// different threads cannot corrupt it.
void RegisterSurface(DrelSurface* surface);
// Deletes the surface when it is registered; false otherwise.
bool ReleaseSurface(DrelSurface* surface);
bool IsLiveSurface(const DrelSurface* surface);
// Serial number the registry gave the surface (0 when not registered);
// derived images are keyed by it, so a new surface that happens to reuse
// a released one's address is never mistaken for it.
std::uint64_t SurfaceSerial(const DrelSurface* surface);

// Strip for a resource id: the cached record while its surface is live,
// else decoded with `decode` (under the strip-cache lock) and registered.
IImageStrip LoadCachedStrip(int resourceId, int frames,
                            const std::function<DrelSurface*()>& decode);
// The strips not yet live in the cache, each decoded with `decode(id)`
// and registered as LoadCachedStrip would, the largest first (by frame count),
// on the calling thread and one worker that has ended when this returns.
// The decodes only read their resources and make new surfaces; the cache
// is touched on the calling thread alone.
void LoadCachedStrips(const IImageRequest* requests, int count,
                      const std::function<DrelSurface*(int)>& decode);
IImageStrip CachedScaledStrip(const IImageStrip& strip, int w, int h);
IImageStrip CachedCroppedStrip(const IImageStrip& strip, const IBox& box);
// The strip with every frame resampled to width x cellHeight (area average,
// frames kept apart), made once per source and size, so once per display
// scale; a null surface when the strip cannot be resampled.
IImageStrip CachedResampledStrip(const IImageStrip& strip, int width, int cellHeight);

}  // namespace vexil
