// The pixel combine rules, checked through the blit on single pixels
// against values worked out by hand from the rules.
#include <gtest/gtest.h>

#include "framework/editor/Drel.h"

namespace {
// One combine case: mode flags, opacity, the destination pixel before, the source pixel, and the
// destination pixel after.
struct CombineCase {
    const char* what;
    int mode;
    float opacity;
    std::uint32_t dest, src, expected;
};

// The copy values fit d * (256 - w) + s * w over 256, rounded down, with w the weight in 256ths: a
// quarter gives 255 * 192 / 256 = 191 (0xBF), and source alpha 0xFF weighs 255, so 255 * 255 / 256
// = 254 (0xFE). Add clamps at 255 (100 + 200) and at 0, and negative opacity subtracts: 0xC0 -
// 0x40 / 2 = 0xA0. For channel copy, channels count bytes from the low end (0 blue to 3 alpha),
// and the first argument is the target channel.
const CombineCase kCases[] = {
    {"copy opaque", vexil::DrelModeCopy, 1.0f, 0x00000000, 0xFFFFFFFF, 0xFFFFFFFF},
    {"copy half", vexil::DrelModeCopy, 0.5f, 0x00000000, 0xFFFFFFFF, 0x7F7F7F7F},
    {"copy quarter", vexil::DrelModeCopy, 0.25f, 0xFF000080, 0x00FF0000, 0xBF3F0060},
    {"copy zero opacity", vexil::DrelModeCopy, 0.0f, 0x12345678, 0xFFFFFFFF, 0x12345678},
    {"copy negative opacity", vexil::DrelModeCopy, -1.0f, 0x12345678, 0xFFFFFFFF, 0x12345678},
    {"copy alpha opaque weighs 255", vexil::DrelModeCopy | vexil::DrelUseSourceAlpha, 1.0f,
     0x00000000, 0xFFFFFFFF, 0xFEFEFEFE},
    {"copy alpha transparent source", vexil::DrelModeCopy | vexil::DrelUseSourceAlpha, 1.0f,
     0x12345678, 0x00FFFFFF, 0x12345678},
    {"copy alpha half", vexil::DrelModeCopy | vexil::DrelUseSourceAlpha, 1.0f, 0xFF00FF80,
     0x80FF0040, 0xBE7F7E5F},
    {"add clamps", vexil::DrelModeAdd, 1.0f, 0x64646464, 0xC8C8C8C8, 0xFFFFFFFF},
    {"add negative subtracts", vexil::DrelModeAdd, -0.5f, 0xC0C0C0C0, 0x40404040, 0xA0A0A0A0},
    {"add floors at zero", vexil::DrelModeAdd, -1.0f, 0x10101010, 0x40404040, 0x00000000},
    {"add alpha", vexil::DrelModeAdd | vexil::DrelUseSourceAlpha, 1.0f, 0x10101010, 0x80404040,
     0x50303030},
    {"add alpha transparent", vexil::DrelModeAdd | vexil::DrelUseSourceAlpha, 1.0f, 0x10101010,
     0x00FFFFFF, 0x10101010},
    {"dodge full white", vexil::DrelModeDodge, 1.0f, 0x00FF0001, 0xFFFFFFFF, 0x00FF00FF},
    {"dodge black keeps", vexil::DrelModeDodge, 1.0f, 0x80FE0010, 0x00000000, 0x80FE0010},
    {"dodge mid grey", vexil::DrelModeDodge, 1.0f, 0x40404040, 0x80808080, 0x81818181},
    {"dodge alpha zero", vexil::DrelModeDodge | vexil::DrelUseSourceAlpha, 1.0f, 0x40404040,
     0x00FFFFFF, 0x40404040},
    {"dodge alpha half", vexil::DrelModeDodge | vexil::DrelUseSourceAlpha, 1.0f, 0x40404040,
     0x80FFFFFF, 0x55808080},
    {"unknown mode draws nothing", 3, 1.0f, 0x12345678, 0xFFFFFFFF, 0x12345678},
    {"channel copy R into A", vexil::DrelChannelCopy(3, 2), 0.0f, 0x11223344, 0xAABBCCDD,
     0xBB223344},
    {"channel copy A into B", vexil::DrelChannelCopy(0, 3), 1.0f, 0x11223344, 0xAABBCCDD,
     0x112233AA},
};

class Combine : public testing::TestWithParam<CombineCase> {};

// 1 x 1 surfaces keep clipping out of the way, so only the combine rule decides the pixel.
TEST_P(Combine, BlitGivesTheRuleResult) {
    const CombineCase& c = GetParam();
    vexil::DrelMemorySurface dest(1, 1), src(1, 1);
    dest.Bits()[0] = c.dest;
    src.Bits()[0] = c.src;
    vexil::DrelBlit(&dest, &src, 0, 0, nullptr, c.opacity, c.mode);
    EXPECT_EQ(dest.Bits()[0], c.expected) << c.what << std::hex << " got 0x" << dest.Bits()[0];
}

// A fill with the source pixel as its colour must give the blit's result; channel copy modes are
// those whose 0xF0 bits are all set.
TEST_P(Combine, FillGivesTheSameResultExceptChannelCopy) {
    const CombineCase& c = GetParam();
    if ((c.mode & 0xF0) == 0xF0) GTEST_SKIP() << "channel copy is a blit-only mode";
    vexil::DrelMemorySurface dest(1, 1);
    dest.Bits()[0] = c.dest;
    vexil::DrelFillBox(&dest, 0, 0, 1, 1, c.src, c.opacity, c.mode);
    EXPECT_EQ(dest.Bits()[0], c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Rules, Combine, testing::ValuesIn(kCases));

// Weights are opacity in 256ths with the fraction cut off: 0.999 * 256 = 255.74 gives 255, and
// -0.001 * 256 = -0.256 gives 0.
TEST(DrelWeight, TruncatesTowardZero) {
    EXPECT_EQ(vexil::DrelWeight(1.0f), 256);
    EXPECT_EQ(vexil::DrelWeight(0.5f), 128);
    EXPECT_EQ(vexil::DrelWeight(0.999f), 255);
    EXPECT_EQ(vexil::DrelWeight(-0.5f), -128);
    EXPECT_EQ(vexil::DrelWeight(-0.001f), 0);
}
}  // namespace
