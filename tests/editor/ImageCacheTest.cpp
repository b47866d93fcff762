// The module-wide image caches: one decode per id while the surface lives,
// shared between editors and safe from several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "FakePlug.h"
#include "TestGraphics.h"
#include "framework/editor/Drel.h"
#include "framework/editor/ImageCache.h"

namespace {
TEST(ImageCache, FirstLoadWinsAndEditorsShareTheImage) {
    FakePlug p1, p2;
    // Editors of two separate plug-ins share the module-wide cache.
    TestGraphics a(&p1, 10, 10, 18), b(&p2, 10, 10, 18);
    // The decode counter is static, so each test counts the difference.
    const int before = TestGraphics::decodes;
    const vexil::IImageStrip first = a.LoadStrip(2040, "img", 1);
    // Asks for 5 frames but gets the cached strip with the first load's 1.
    const vexil::IImageStrip second = b.LoadStrip(2040, "img", 5);
    EXPECT_EQ(TestGraphics::decodes - before, 1);
    EXPECT_EQ(second.surface, first.surface);
    EXPECT_EQ(second.frames, 1);
    EXPECT_EQ(first.height, 40);
    EXPECT_TRUE(vexil::IsRegisteredSurface(first.surface));
}

TEST(ImageCache, ReleasedImagesAreDecodedAgain) {
    FakePlug p;
    TestGraphics g(&p, 10, 10, 18);
    const vexil::IImageStrip first = g.LoadStrip(2041, "img", 2);
    // Releasing unregisters the surface, so the next load decodes again and takes the new frame
    // count 3.
    vexil::ReleaseSurface(first.surface);
    EXPECT_FALSE(vexil::IsRegisteredSurface(first.surface));
    const int before = TestGraphics::decodes;
    const vexil::IImageStrip again = g.LoadStrip(2041, "img", 3);
    EXPECT_EQ(TestGraphics::decodes - before, 1);
    EXPECT_EQ(again.frames, 3);
    vexil::ReleaseSurface(first.surface);  // no longer registered: ignored
    vexil::ReleaseSurface(nullptr);
}

TEST(ImageCache, ScaledAndCroppedCopiesAreCachedByKey) {
    FakePlug p;
    TestGraphics g(&p, 10, 10, 18);
    const vexil::IImageStrip strip = g.LoadStrip(2050, "img", 2);  // 10 x 50
    // Scaled copies are cached by target size: 5 by 25 returns the same surface, 5 by 26 a new
    // one, and the frame count carries over.
    const vexil::IImageStrip half = vexil::CachedScaledStrip(strip, 5, 25);
    EXPECT_EQ(vexil::CachedScaledStrip(strip, 5, 25).surface, half.surface);
    EXPECT_NE(vexil::CachedScaledStrip(strip, 5, 26).surface, half.surface);
    EXPECT_EQ(half.frames, 2);
    EXPECT_EQ(half.surface->Width(), 5);
    // Cropping {2,3,6,9} gives 4 by 6, with crop pixel (x,y) taken from source (x+2,y+3), as the
    // two checks below show.
    const vexil::IImageStrip crop = vexil::CachedCroppedStrip(strip, {2, 3, 6, 9});
    EXPECT_EQ(vexil::CachedCroppedStrip(strip, {2, 3, 6, 9}).surface, crop.surface);
    EXPECT_EQ(crop.width, 4);
    EXPECT_EQ(crop.height, 6);
    EXPECT_EQ(crop.surface->Row(0)[0], strip.surface->Row(3)[2]);
    EXPECT_EQ(crop.surface->Row(5)[3], strip.surface->Row(8)[5]);
    // A released derived image is made again on the next request.
    vexil::ReleaseSurface(crop.surface);
    const vexil::IImageStrip remade = vexil::CachedCroppedStrip(strip, {2, 3, 6, 9});
    EXPECT_TRUE(vexil::IsRegisteredSurface(remade.surface));
    EXPECT_EQ(remade.surface->Row(5)[3], strip.surface->Row(8)[5]);
}

TEST(ImageCache, ConcurrentEditorsDecodeEachImageOnce) {
    const int before = TestGraphics::decodes;
    std::vector<std::thread> threads;
    // Eight threads times six ids; each thread stores what it loaded in round 0.
    std::vector<vexil::IImageStrip> seen(8 * 6);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &seen] {
            FakePlug p;
            TestGraphics g(&p, 10, 10, 18);
            for (int round = 0; round < 50; ++round)
                for (int id = 0; id < 6; ++id) {
                    const vexil::IImageStrip s = g.LoadStrip(2100 + id, "img", 1);
                    vexil::CachedScaledStrip(s, 4 + id, 4);
                    // Crop heights vary with the round, so several keys are requested.
                    vexil::CachedCroppedStrip(s, {0, 0, 2, 2 + round % 3});
                    if (round == 0) seen[std::size_t(t * 6 + id)] = s;
                }
        });
    for (auto& t : threads) t.join();
    // However the threads interleave, each of the six ids is decoded exactly once and every thread
    // ends with thread 0's surface.
    EXPECT_EQ(TestGraphics::decodes - before, 6);
    for (int t = 1; t < 8; ++t)
        for (int id = 0; id < 6; ++id)
            EXPECT_EQ(seen[std::size_t(t * 6 + id)].surface, seen[std::size_t(id)].surface);
}

// A surface whose every pixel says which image it is and where.
vexil::DrelSurface* PatternFor(int id) {
    // Width 3 to 7 and height 4, 8 or 12 follow the id, e.g. 2201 gives 4 by 12, and each pixel
    // packs the id, row and column.
    auto* s = new vexil::DrelMemorySurface(3 + id % 5, 4 * (1 + id % 3));
    for (int y = 0; y < s->Height(); ++y)
        for (int x = 0; x < s->Width(); ++x) s->Row(y)[x] = std::uint32_t(id) << 16 | y << 8 | x;
    return s;
}

// Counts this process's threads from /proc/self/task; elsewhere it returns 0, so the later
// comparison always holds.
int ThreadCount() {
#if defined(__linux__)
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
#else
    return 0;
#endif
}

// Decoded ahead on two threads: each missing image once (the first frame
// count wins, a live one is kept), the pixels the decode made, the worker
// gone when the call returns, and later loads finding every image ready.
TEST(ImageCache, ImagesDecodedAheadAreTheSerialOnesAndNoThreadOutlivesTheCall) {
    // Loaded first so the batch below finds 2200 live and keeps it.
    const vexil::IImageStrip live =
        vexil::LoadCachedStrip(2200, 1, [] { return PatternFor(2200); });
    std::mutex lock;
    std::multiset<int> decoded;
    std::set<std::thread::id> threads;
    std::atomic<int> running{0};
    // 2201 appears twice with different frame counts; it is decoded once and the first count, 3,
    // is kept.
    const vexil::IImageRequest wanted[] = {{2201, 3}, {2202, 1}, {2200, 1}, {2203, 12},
                                           {2201, 7}, {2204, 2}, {2205, 1}};
    const int before = ThreadCount();
    vexil::LoadCachedStrips(wanted, 7, [&](int id) {
        // running and the 5 ms sleep let overlapping decodes be seen; the lock guards the shared
        // sets.
        ++running;
        {
            std::lock_guard<std::mutex> hold(lock);
            decoded.insert(id);
            threads.insert(std::this_thread::get_id());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        --running;
        return id == 2205 ? nullptr : PatternFor(id);  // one damaged image
    });
    EXPECT_EQ(running.load(), 0);
    // Equal counts mean no worker thread was left behind.
    EXPECT_EQ(ThreadCount(), before);
    EXPECT_EQ(decoded, (std::multiset<int>{2201, 2202, 2203, 2204, 2205}));
    EXPECT_LE(threads.size(), 2u);
    // At most two threads decoded, one of them the calling thread.
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 1u);

    // Fails the test if called, proving the loads below come from the cache; the 99 frames they
    // ask for are ignored.
    auto never = []() -> vexil::DrelSurface* {
        ADD_FAILURE() << "decoded again";
        return nullptr;
    };
    EXPECT_EQ(vexil::LoadCachedStrip(2200, 1, never).surface, live.surface);
    for (int id : {2201, 2202, 2203, 2204}) {
        const vexil::IImageStrip strip = vexil::LoadCachedStrip(id, 99, never);
        ASSERT_TRUE(vexil::IsRegisteredSurface(strip.surface));
        EXPECT_EQ(strip.frames, id == 2201 ? 3 : id == 2203 ? 12 : id == 2204 ? 2 : 1);
        std::unique_ptr<vexil::DrelSurface> serial(PatternFor(id));
        ASSERT_EQ(strip.width, serial->Width());
        ASSERT_EQ(strip.height, serial->Height());
        for (int y = 0; y < strip.height; ++y)
            for (int x = 0; x < strip.width; ++x)
                ASSERT_EQ(strip.surface->Row(y)[x], serial->Row(y)[x]);
    }
    // The damaged one is tried again by the load that needs it.
    EXPECT_NE(vexil::LoadCachedStrip(2205, 1, [] { return PatternFor(2205); }).surface, nullptr);
}
}  // namespace
