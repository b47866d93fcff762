/*
 * GrowBuffer's capacity rules are checked here: a growth reserves one kGranularity beyond the
 * request, a shrink happens only on request and only when the request is well below capacity, and
 * sizes that would overflow are refused with the size unchanged. A last test checks that
 * ItemList::Get rejects indices outside the list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/core/GrowBuffer.h"
#include "framework/core/ItemList.h"

// Resize(100) leaves the capacity at 100 plus one granule, and the later Resize(50) fits within
// it, so the capacity stays the same.
TEST(GrowBuffer, GrowsByRequestPlusOneGranule) {
    vexil::GrowBuffer b;
    ASSERT_TRUE(b.Resize(100));
    EXPECT_EQ(b.Size(), 100u);
    EXPECT_EQ(b.Capacity(), 100u + vexil::GrowBuffer::kGranularity);
    ASSERT_TRUE(b.Resize(50));  // within capacity: no reallocation
    EXPECT_EQ(b.Capacity(), 100u + vexil::GrowBuffer::kGranularity);
}

TEST(GrowBuffer, ShrinksOnlyWhenAskedAndFarBelowCapacity) {
    struct Case {
        std::size_t request;
        bool allowShrink;
        bool shrinks;
    };
    // As the first test shows, Resize(big) leaves a capacity of ten granules plus one, which is
    // eleven.
    const std::size_t big = 10 * vexil::GrowBuffer::kGranularity;
    // Without allowShrink even a request of zero keeps the capacity. With it, the buffer shrinks
    // only when the request falls more than four granules below the capacity.
    const Case cases[] = {
        {0, false, false},
        // The capacity is eleven granules: seven granules is exactly four below.
        {7 * vexil::GrowBuffer::kGranularity, true, false},
        {7 * vexil::GrowBuffer::kGranularity - 1, true, true},
        {0, true, true},
    };
    for (const Case& c : cases) {
        vexil::GrowBuffer b;
        ASSERT_TRUE(b.Resize(big));
        const std::size_t before = b.Capacity();
        ASSERT_TRUE(b.Resize(c.request, c.allowShrink));
        EXPECT_EQ(b.Size(), c.request);
        EXPECT_EQ(b.Capacity() < before, c.shrinks) << c.request << " " << c.allowShrink;
    }
}

TEST(GrowBuffer, AppendKeepsContentsAndRefusesOverflow) {
    vexil::GrowBuffer b;
    for (int i = 0; i < 3000; ++i) ASSERT_TRUE(b.Append(&i, sizeof i));
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(b.As<int>()[i], i);
    const std::size_t size = b.Size();
    // A length of SIZE_MAX would overflow Size() plus n, so both Append and Resize return false
    // and the size stays as it was.
    EXPECT_FALSE(b.Append(&size, static_cast<std::size_t>(-1)));
    EXPECT_EQ(b.Size(), size);
    EXPECT_FALSE(b.Resize(static_cast<std::size_t>(-1)));
    EXPECT_EQ(b.Size(), size);
}

// Filled piece by piece, as state readers fill it, the buffer is moved a
// logarithmic number of times, not once per piece or two.
TEST(GrowBuffer, AppendingPiecesGrowsGeometrically) {
    vexil::GrowBuffer b;
    std::vector<unsigned char> piece(4096, 0x5A);
    int growths = 0;
    std::size_t capacity = 0;
    for (int i = 0; i < 4096; ++i) {  // 16 MiB
        ASSERT_TRUE(b.Append(piece.data(), piece.size()));
        if (b.Capacity() != capacity) ++growths;
        capacity = b.Capacity();
    }
    EXPECT_EQ(b.Size(), std::size_t{4096} * 4096);
    // 4 KiB and 16 MiB are twelve doublings apart, so a limit of 14 growths passes only if each
    // growth multiplies the capacity rather than adding a fixed step.
    EXPECT_LE(growths, 14);
    EXPECT_EQ(b.Data()[b.Size() - 1], 0x5A);
}

TEST(ItemList, IndexOutsideYieldsNothing) {
    vexil::ItemList<int> list;
    EXPECT_EQ(list.Get(0), nullptr);
    list.Add(new int(7));
    list.Add(new int(8));
    EXPECT_EQ(*list.Get(1), 8);
    // Negative indices, the index just past Count(), and one far beyond it all give nullptr.
    for (int bad : {-1, 2, 1 << 30}) EXPECT_EQ(list.Get(bad), nullptr);
    // After DeleteAll, Count() is back to zero.
    list.DeleteAll();
    EXPECT_EQ(list.Count(), 0);
}
