/*
 * Keeps process-wide caches of decoded image strips and of images derived from them (scaled,
 * cropped, resampled), plus a registry that owns each cached surface and gives it a serial number.
 * Strip loads look up a resource id, reuse the record while its surface is still registered, and
 * otherwise decode, register and store a new surface. The derived getters build a key from the
 * source pointer, its registry serial and four size or box numbers; Derive reuses a result only
 * while that result's surface is still registered. Each cache has its own mutex, and the registry
 * lock is only ever taken inside a cache lock, never around one.
 */
#include "framework/editor/ImageCache.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "framework/editor/Drel.h"
#include "framework/editor/DrelResample.h"

namespace vexil {

namespace {

// Entries stay in registration order; serials start at 1 and only grow, so a serial of 0 can mean
// "not registered".
struct Registry {
    std::mutex lock;
    struct Entry {
        DrelSurface* surface;
        std::uint64_t serial;
    };
    std::vector<Entry> entries;
    std::uint64_t nextSerial = 1;
    // Unloading the module frees every image.
    ~Registry() {
        // Surfaces still registered at destruction are deleted here; released ones were already
        // taken out of entries by ReleaseSurface.
        for (Entry& e : entries) delete e.surface;
    }
};

// Linear-search map from resource id to its last loaded record; an id keeps its slot after its
// surface is released, and the next load refills that slot.
struct StripCache {
    std::mutex lock;
    std::vector<int> ids;
    std::vector<IImageStrip> records;  // parallel to ids
};

// The serial makes a recycled address a different key. The four ints mean different things per
// cache: width and height for scaling, box corners for cropping, and width, cell height and frames
// for resampling.
struct DerivedKey {
    const DrelSurface* source;
    std::uint64_t serial;
    int a, b, c, d;
    bool operator==(const DerivedKey&) const = default;
};

// Same parallel-vector layout as StripCache, searched by whole-key equality; slots are never
// removed, only overwritten once their surface is no longer live.
struct DerivedCache {
    std::mutex lock;
    std::vector<DerivedKey> keys;
    std::vector<IImageStrip> records;  // parallel to keys
};

// Function-local statics: created on first use, from any thread, and
// destroyed at unload after every cache that refers to them.
Registry& TheRegistry() {
    static Registry r;
    return r;
}
StripCache& TheStrips() {
    static StripCache c;
    return c;
}
DerivedCache& TheScaled() {
    static DerivedCache c;
    return c;
}
DerivedCache& TheCropped() {
    static DerivedCache c;
    return c;
}
DerivedCache& TheResampled() {
    static DerivedCache c;
    return c;
}

// Lookup and make both run under the cache's lock, so two threads asking for the same key make it
// only once.
IImageStrip Derive(DerivedCache& cache, const DerivedKey& key,
                   IImageStrip (*make)(const IImageStrip&, const DerivedKey&),
                   const IImageStrip& strip) {
    TheRegistry();  // constructed before the cache so it outlives it
    std::lock_guard<std::mutex> hold(cache.lock);
    std::size_t i = 0;
    while (i < cache.keys.size() && !(cache.keys[i] == key)) ++i;
    // A slot whose surface was released is not returned; falling through rebuilds it and stores
    // the result in the same slot i.
    if (i < cache.keys.size() && IsLiveSurface(cache.records[i].surface)) return cache.records[i];
    IImageStrip made = make(strip, key);
    if (!made.surface) return made;  // nothing to cache; asked again, tried again
    RegisterSurface(made.surface);
    if (i < cache.keys.size()) {
        cache.records[i] = made;
    } else {
        cache.keys.push_back(key);
        cache.records.push_back(made);
    }
    return made;
}

// Stretches the whole source rectangle (0,0 to width,height) into a new key.a by key.b surface,
// keeping the frame count.
IImageStrip MakeScaled(const IImageStrip& strip, const DerivedKey& key) {
    auto* out = new DrelMemorySurface(key.a, key.b);
    DrelScaledBlit(out, strip.surface, 0, 0, key.a, key.b, 0.0f, 0.0f, float(strip.width),
                   float(strip.height), 1.0f, DrelFilter);
    return {out, key.a, key.b, strip.frames};
}

IImageStrip MakeCropped(const IImageStrip& strip, const DerivedKey& key) {
    // Box corners are left, top, right, bottom; an inverted box gives a zero extent, e.g. left 10
    // and right 4 give w 0.
    const int w = key.c > key.a ? key.c - key.a : 0, h = key.d > key.b ? key.d - key.b : 0;
    auto* out = new DrelMemorySurface(w, h);
    DrelBlitRegion(out, strip.surface, 0, 0, key.a, key.b, w, h, 1.0f, DrelModeCopy);
    return {out, w, h, strip.frames};
}

IImageStrip MakeResampled(const IImageStrip& strip, const DerivedKey& key) {
    // A null result from the resampler becomes an empty strip, which Derive hands back without
    // caching, so the next request tries again.
    DrelSurface* out = DrelResampleStrip(strip.surface, strip.frames, key.a, key.b);
    if (!out) return {};
    return {out, out->Width(), out->Height(), strip.frames};
}

}  // namespace

// Null is ignored, so a failed decode never enters the registry; every other surface gets the next
// serial.
void RegisterSurface(DrelSurface* surface) {
    if (!surface) return;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    r.entries.push_back({surface, r.nextSerial++});
}

// The entry is removed under the lock, but the delete happens after the lock is dropped. An
// unregistered pointer is left alone and false is returned.
bool ReleaseSurface(DrelSurface* surface) {
    if (!surface) return false;
    Registry& r = TheRegistry();
    DrelSurface* doomed = nullptr;
    {
        std::lock_guard<std::mutex> hold(r.lock);
        for (auto it = r.entries.begin(); it != r.entries.end(); ++it) {
            if (it->surface == surface) {
                doomed = it->surface;
                r.entries.erase(it);  // keeps the order of the rest
                break;
            }
        }
    }
    delete doomed;
    return doomed != nullptr;
}

bool IsLiveSurface(const DrelSurface* surface) {
    // Liveness is simply presence in the registry, because registered serials start at 1.
    return SurfaceSerial(surface) != 0;
}

std::uint64_t SurfaceSerial(const DrelSurface* surface) {
    if (!surface) return 0;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    for (const auto& e : r.entries)
        if (e.surface == surface) return e.serial;
    return 0;
}

// Finds the id's slot, creating an empty one on first sight, and returns the slot unchanged while
// its surface is live. Otherwise it decodes with the strip lock held, registers the result and
// stores it.
IImageStrip LoadCachedStrip(int resourceId, int frames,
                            const std::function<DrelSurface*()>& decode) {
    TheRegistry();
    StripCache& c = TheStrips();
    std::lock_guard<std::mutex> hold(c.lock);
    std::size_t i = 0;
    while (i < c.ids.size() && c.ids[i] != resourceId) ++i;
    if (i == c.ids.size()) {
        c.ids.push_back(resourceId);
        c.records.push_back({});
    } else if (IsLiveSurface(c.records[i].surface)) {
        return c.records[i];  // the frame count of the first load wins
    }
    DrelSurface* surface = decode();
    // Every image an editor asks for is part of the module.
    assert(surface && "imgResourceFound");
    // When asserts are compiled out, a failed decode stores a 0 by 0 record with a null surface.
    // That record is never live, so the next request decodes again.
    IImageStrip record = {surface, surface ? surface->Width() : 0, surface ? surface->Height() : 0,
                          frames};
    RegisterSurface(surface);
    c.records[i] = record;
    return record;
}

void LoadCachedStrips(const IImageRequest* requests, int count,
                      const std::function<DrelSurface*(int)>& decode) {
    if (!requests || count <= 0) return;
    TheRegistry();
    StripCache& c = TheStrips();
    // The strip lock is held across all decodes, so no other strip load can interleave; only
    // decode itself runs on the helper thread.
    std::lock_guard<std::mutex> hold(c.lock);
    auto cached = [&](int id) -> std::size_t {
        std::size_t i = 0;
        while (i < c.ids.size() && c.ids[i] != id) ++i;
        return i;
    };
    // Ids already live are skipped, and repeats within the batch are dropped, so each id is
    // decoded at most once per call.
    std::vector<IImageRequest> todo;
    for (int k = 0; k < count; ++k) {
        const IImageRequest& r = requests[k];
        const std::size_t i = cached(r.resourceId);
        if (i < c.ids.size() && IsLiveSurface(c.records[i].surface)) continue;
        if (std::any_of(todo.begin(), todo.end(),
                        [&](const IImageRequest& t) { return t.resourceId == r.resourceId; }))
            continue;  // the first request's frame count wins, as with LoadCachedStrip
        todo.push_back(r);
    }
    // Film strips are the large images; started first, they keep the two
    // threads busy until the end.
    std::stable_sort(todo.begin(), todo.end(), [](const IImageRequest& a, const IImageRequest& b) {
        // Sorts by descending frame count and is stable, so equal counts keep request order; e.g.
        // frames 1, 8, 1 become 8, 1, 1.
        return a.frames > b.frames;
    });
    std::vector<DrelSurface*> made(todo.size(), nullptr);
    // Shared claim counter: each thread takes the next index with fetch_add, so each request is
    // decoded by exactly one thread into its own slot of made. The join below makes those writes
    // visible here.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < todo.size();)
            made[k] = decode(todo[k].resourceId);
    };
    std::thread helper;
    // A helper is only started when there are at least two decodes to share.
    if (todo.size() > 1) {
        try {
            helper = std::thread(work);
        } catch (const std::system_error&) {
            // No thread to be had: this thread decodes them all.
        }
    }
    // The calling thread always takes part, so everything is decoded even when no helper could be
    // started.
    work();
    if (helper.joinable()) helper.join();
    for (std::size_t k = 0; k < todo.size(); ++k) {
        if (!made[k]) continue;  // LoadCachedStrip tries it again and reports it
        RegisterSurface(made[k]);
        const IImageStrip record = {made[k], made[k]->Width(), made[k]->Height(), todo[k].frames};
        // Looked up again because ids new to the cache are appended inside this loop.
        const std::size_t i = cached(todo[k].resourceId);
        if (i < c.ids.size()) {
            c.records[i] = record;
        } else {
            c.ids.push_back(todo[k].resourceId);
            c.records.push_back(record);
        }
    }
}

IImageStrip CachedScaledStrip(const IImageStrip& strip, int w, int h) {
    // The last two ints are unused for scaling and stay 0.
    const DerivedKey key = {strip.surface, SurfaceSerial(strip.surface), w, h, 0, 0};
    return Derive(TheScaled(), key, MakeScaled, strip);
}

IImageStrip CachedCroppedStrip(const IImageStrip& strip, const IBox& box) {
    const DerivedKey key = {
        strip.surface, SurfaceSerial(strip.surface), box.left, box.top, box.right, box.bottom};
    return Derive(TheCropped(), key, MakeCropped, strip);
}

IImageStrip CachedResampledStrip(const IImageStrip& strip, int width, int cellHeight) {
    const DerivedKey key = {
        strip.surface, SurfaceSerial(strip.surface), width, cellHeight, strip.frames, 0};
    return Derive(TheResampled(), key, MakeResampled, strip);
}

}  // namespace vexil
