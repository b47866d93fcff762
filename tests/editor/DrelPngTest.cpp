// PNG decoding of every colour type into 0xAARRGGBB words, and clean
// failure on damaged or hostile bytes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <random>

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include "PngWriter.h"
#include "framework/editor/Drel.h"

namespace {
// One decoding check: a recipe handed to WritePng, and the 0xAARRGGBB words expected back, row by
// row. Fields a block does not set keep PngRecipe's defaults.
struct PngCase {
    const char* what;
    PngRecipe rule;
    std::vector<std::uint32_t> expected;  // row by row
};

std::vector<PngCase> Cases() {
    std::vector<PngCase> cases;
    {
        PngRecipe s;
        s.colourType = PNG_COLOR_TYPE_PALETTE;
        s.palette = {{10, 20, 30}};
        s.rows = {{0}};
        // Palette entry (10, 20, 30) becomes red 0x0A, green 0x14, blue 0x1E. With no transparency
        // chunk the alpha is 0xFF.
        cases.push_back({"1x1 palette is opaque", s, {0xFF0A141E}});
        // Reuses the same recipe with one tRNS alpha added, so only the alpha byte may change, to
        // 0x80.
        s.trnsAlpha = {0x80};
        cases.push_back({"palette with transparency", s, {0x800A141E}});
    }
    {
        PngRecipe s;
        s.colourType = PNG_COLOR_TYPE_PALETTE;
        s.depth = 2;
        s.width = 3;
        s.palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
        // At 2 bits per pixel the byte reads from its high end: 10 = 2, 01 = 1, 00 = 0. The last
        // two bits are row padding.
        s.rows = {{0b10010000}};  // indices 2, 1, 0
        cases.push_back({"2-bit palette", s, {0xFF070809, 0xFF040506, 0xFF010203}});
    }
    {
        PngRecipe s;
        s.width = 2;
        s.rows = {{1, 2, 3, 250, 251, 252}};
        cases.push_back({"RGB gets alpha 255", s, {0xFF010203, 0xFFFAFBFC}});
    }
    {
        PngRecipe s;
        s.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
        s.width = 2;
        s.rows = {{1, 2, 3, 4, 200, 100, 50, 0}};
        // Straight alpha: the colour bytes are not scaled by alpha, so the pixel with alpha 0
        // still reads 0xC86432.
        cases.push_back({"RGBA keeps straight alpha", s, {0x04010203, 0x00C86432}});
    }
    {
        PngRecipe s;
        s.colourType = PNG_COLOR_TYPE_RGB;
        s.depth = 16;
        s.rows = {{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}};
        // Each 16-bit sample keeps its high byte: 0x1122 gives 0x11, 0x3344 gives 0x33 and 0x5566
        // gives 0x55.
        cases.push_back({"16-bit RGB keeps the high bytes", s, {0xFF113355}});
    }
    {
        PngRecipe s;
        s.colourType = PNG_COLOR_TYPE_GRAY;
        s.depth = 1;
        s.width = 4;
        s.rows = {{0b10100000}};
        cases.push_back({"1-bit grey", s, {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000}});
    }
    {
        PngRecipe s;
        s.colourType = PNG_COLOR_TYPE_GRAY;
        s.width = 2;
        s.trnsGrey = true;
        s.trnsValue = 50;
        s.rows = {{50, 51}};
        // The grey level 50 (0x32) matches the tRNS value and becomes fully transparent while
        // keeping its colour. 51 stays opaque.
        cases.push_back({"grey with a transparent value", s, {0x00323232, 0xFF333333}});
    }
    {
        PngRecipe s;
        s.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
        s.depth = 16;
        s.rows = {{0xAB, 0xCD, 0x12, 0x34}};
        // Grey 0xABCD keeps 0xAB in all three colour bytes. Alpha 0x1234 keeps 0x12.
        cases.push_back({"16-bit grey with alpha", s, {0x12ABABAB}});
    }
    {
        PngRecipe s;
        s.width = 3;
        s.height = 3;
        // Every pixel of the interlaced 3 x 3 image has its own value, so a pixel put in the wrong
        // place by an interlace pass would show.
        s.interlaced = true;
        std::vector<std::uint32_t> want;
        for (int y = 0; y < 3; ++y) {
            std::vector<png_byte> row;
            for (int x = 0; x < 3; ++x) {
                row.insert(row.end(), {png_byte(x * 40), png_byte(y * 40), png_byte(x + y)});
                want.push_back(0xFF000000u | std::uint32_t(x * 40) << 16 |
                               std::uint32_t(y * 40) << 8 | std::uint32_t(x + y));
            }
            s.rows.push_back(row);
        }
        cases.push_back({"interlaced RGB", s, want});
    }
    return cases;
}

TEST(DrelPng, DecodesEveryColourTypeToArgbWords) {
    for (const PngCase& c : Cases()) {
        const std::vector<std::uint8_t> bytes = WritePng(c.rule);
        ASSERT_FALSE(bytes.empty()) << c.what;
        // With no target surface passed, the decoder returns a new surface, which the unique_ptr
        // deletes.
        std::unique_ptr<vexil::DrelSurface> s(
            vexil::DrelDecodePng(bytes.data(), bytes.size(), nullptr));
        ASSERT_NE(s, nullptr) << c.what;
        ASSERT_EQ(s->Width(), c.rule.width) << c.what;
        ASSERT_EQ(s->Height(), c.rule.height) << c.what;
        for (int y = 0; y < s->Height(); ++y)
            for (int x = 0; x < s->Width(); ++x)
                EXPECT_EQ(s->Row(y)[x], c.expected[std::size_t(y * s->Width() + x)])
                    << c.what << " at " << x << "," << y;
    }
}

// With a target passed, the same pointer comes back, and the 7 x 7 surface is resized to the
// picture's 2 x 1. The second pixel, bytes 4, 5, 6, reads 0xFF040506.
TEST(DrelPng, DecodesIntoAGivenSurfaceResizingIt) {
    PngRecipe rule;
    rule.width = 2;
    rule.rows = {{1, 2, 3, 4, 5, 6}};
    const auto bytes = WritePng(rule);
    vexil::DrelMemorySurface target(7, 7);
    EXPECT_EQ(vexil::DrelDecodePng(bytes.data(), bytes.size(), &target), &target);
    EXPECT_EQ(target.Width(), 2);
    EXPECT_EQ(target.Row(0)[1], 0xFF040506u);
}

// A 16 x 16 RGBA image: each row is 64 bytes, 4 per pixel. The values x * 7 + y * 13 wrap to a
// byte through png_byte, which varies the data.
std::vector<std::uint8_t> SamplePng() {
    PngRecipe rule;
    rule.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    rule.width = 16;
    rule.height = 16;
    for (int y = 0; y < 16; ++y) {
        std::vector<png_byte> row;
        for (int x = 0; x < 64; ++x) row.push_back(png_byte(x * 7 + y * 13));
        rule.rows.push_back(row);
    }
    return WritePng(rule);
}

// Every prefix from 0 bytes up to one short of the whole file is decoded. Each must either fail or
// match the full decode in all 256 pixels. The last check lets at most 15 prefixes succeed.
TEST(DrelPng, TruncatedBytesFailOrGiveTheWholeImage) {
    const auto bytes = SamplePng();
    std::unique_ptr<vexil::DrelSurface> whole(
        vexil::DrelDecodePng(bytes.data(), bytes.size(), nullptr));
    ASSERT_NE(whole, nullptr);
    int failures = 0;
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
        std::unique_ptr<vexil::DrelSurface> s(
            vexil::DrelDecodePng(cut.data(), cut.size(), nullptr));
        if (!s) {
            ++failures;
            continue;
        }
        // Only the closing chunk may be missing; the picture must be complete.
        ASSERT_EQ(s->Width(), 16);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(s->Bits()[i], whole->Bits()[i]) << "cut at " << n;
    }
    EXPECT_GT(failures, int(bytes.size()) - 16);
}

// The fixed seed makes the 2000 rounds repeat from run to run. Each round flips one to four random
// bits past the 8-byte signature.
TEST(DrelPng, DamagedBytesNeverCrash) {
    const auto bytes = SamplePng();
    std::mt19937 rng(5);
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::uint8_t> bad = bytes;
        const int flips = 1 + int(rng() % 4);
        for (int f = 0; f < flips; ++f)
            bad[8 + rng() % (bad.size() - 8)] ^= std::uint8_t(1 << (rng() % 8));
        std::unique_ptr<vexil::DrelSurface> s(
            vexil::DrelDecodePng(bad.data(), bad.size(), nullptr));
        if (s) {
            // Whatever damage is accepted must still give a picture of positive size.
            ASSERT_TRUE(s->Width() > 0 && s->Height() > 0);
        }
    }
}

// Appends a PNG chunk: the big-endian data length, the 4-byte type, the data, and the zlib CRC-32
// taken over type and data together.
void PutChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& d) {
    auto be32 = [&](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(v >> s));
    };
    be32(std::uint32_t(d.size()));
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), d.begin(), d.end());
    out.insert(out.end(), typed.begin(), typed.end());
    be32(std::uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

// 40000 rows of two grey pixels, 7 and 9. The second pixel of the last row must read 0xFF090909,
// which shows that the whole height was decoded.
TEST(DrelPng, TallFilmStripsDecode) {
    // A dense film strip: many frames stacked, far taller than wide.
    PngRecipe s;
    s.colourType = PNG_COLOR_TYPE_GRAY;
    s.width = 2;
    s.height = 40000;
    s.rows.assign(40000, {7, 9});
    const auto bytes = WritePng(s);
    std::unique_ptr<vexil::DrelSurface> strip(
        vexil::DrelDecodePng(bytes.data(), bytes.size(), nullptr));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->Height(), 40000);
    EXPECT_EQ(strip->Row(39999)[1], 0xFF090909u);
}

// 60000 x 60000 is 3.6 billion pixels. 16384 x 65536 is 2^30 pixels, or 4 GiB at 4 bytes each.
// Both must be refused from the header alone, since the data chunk holds no pixels to decode.
TEST(DrelPng, HugeDimensionsAreRefusedWithoutTakingTheMemory) {
    // RGBA with a valid header and one empty data chunk: 60000 x 60000, and
    // 16384 x 65536, within each side's limit but not the pixel count's.
    const std::vector<std::vector<std::uint8_t>> headers = {
        {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60, 8, 6, 0, 0, 0},
        {0, 0, 0x40, 0x00, 0, 1, 0x00, 0x00, 8, 6, 0, 0, 0}};
    for (const auto& header : headers) {
        std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        PutChunk(png, "IHDR", header);
        PutChunk(png, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
        PutChunk(png, "IEND", {});
        EXPECT_EQ(vexil::DrelDecodePng(png.data(), png.size(), nullptr), nullptr);
    }
}

// The process's peak memory in kilobytes (0 where it is not measured).
long PeakKilobytes() {
#if defined(_WIN32)
    return 0;
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#endif
}

TEST(DrelPng, AncillaryChunksClaimingGigabytesTakeNoMemory) {
    // A scale chunk in front of the pixels claiming 2000 MB, with the rest of
    // a real file behind its header.
    const auto real = SamplePng();
    // 8 signature bytes, 12 bytes of chunk length, type and CRC around IHDR, and its 13 data
    // bytes.
    const std::size_t afterHeader = 8 + 12 + 13;
    for (const char* type : {"sCAL", "iCCP", "zTXt", "tEXt", "sPLT"}) {
        SCOPED_TRACE(type);
        std::vector<std::uint8_t> png(real.begin(), real.begin() + std::ptrdiff_t(afterHeader));
        // The length field 0x7D000000 is 2,097,152,000 bytes, that is, 2000 × 1024 × 1024.
        const std::uint8_t claim[8] = {0x7D,
                                       0x00,
                                       0x00,
                                       0x00,
                                       std::uint8_t(type[0]),
                                       std::uint8_t(type[1]),
                                       std::uint8_t(type[2]),
                                       std::uint8_t(type[3])};
        png.insert(png.end(), claim, claim + 8);
        png.insert(png.end(), real.begin() + std::ptrdiff_t(afterHeader), real.end());
        const long before = PeakKilobytes();
        EXPECT_EQ(vexil::DrelDecodePng(png.data(), png.size(), nullptr), nullptr);
        // The claimed chunk runs past the end of the bytes, so decoding fails. Peak memory may
        // grow by no more than 256 MB while it does.
        EXPECT_LT(PeakKilobytes() - before, 256 * 1024);
    }
}

// Text bytes, a null pointer with a nonzero size, and the first 7 of the 8 signature bytes all
// give null.
TEST(DrelPng, NotAPng) {
    const std::uint8_t junk[] = "definitely not an image";
    EXPECT_EQ(vexil::DrelDecodePng(junk, sizeof junk, nullptr), nullptr);
    EXPECT_EQ(vexil::DrelDecodePng(nullptr, 100, nullptr), nullptr);
    const std::uint8_t sig[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A};
    EXPECT_EQ(vexil::DrelDecodePng(sig, sizeof sig, nullptr), nullptr);
}
}  // namespace
