/*
 * IParameter is tested here: how the step sets the display digits, why a later setup keeps the
 * first kind, why setting rounds while display truncates, and how the shape exponent maps values.
 * It also covers value-text lookup, cutting of texts to their fields, and how NaN, infinity and
 * out-of-range input are contained. Format is the helper that turns one value into the text a host
 * would show.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "framework/core/IParameter.h"

namespace {

// The buffer holds kTextSize characters, which FormatValue must fill and terminate. With
// normalized set, x is a 0..1 position; otherwise it is a plain value.
std::string Format(const vexil::IParameter& p, double x, bool normalized) {
    char out[vexil::IParameter::kTextSize];
    p.FormatValue(x, normalized, out);
    return out;
}

}  // namespace

// The digits are the decimals the step needs: 0.25 needs 2, 0.5 needs 1, and 1/3, which has no
// short decimal form, gets 6.
TEST(Parameter, DisplayDigitsFollowTheStep) {
    const struct {
        double step;
        int digits;
    } cases[] = {{1, 0},    {0.5, 1},   {0.1, 1},       {0.25, 2}, {0.05, 2},
                 {0.01, 2}, {0.001, 3}, {1.0 / 3.0, 6}, {10, 0}};
    for (const auto& c : cases) {
        vexil::IParameter p;
        p.SetupContinuous("x", 0, 0, 100, c.step);
        EXPECT_EQ(p.DisplayDigits(), c.digits) << c.step;
    }
}

TEST(Parameter, SetupKeepsKindDefaultAndWidensRange) {
    vexil::IParameter p;
    // A range whose maximum equals its minimum is widened, so 0..0 becomes 0..1.
    p.SetupContinuous("x", 0, 0, 0, 1);
    EXPECT_EQ(p.Maximum(), 1.0);
    EXPECT_EQ(p.Kind(), vexil::ParamKind::Continuous);

    vexil::IParameter t;
    t.SetupToggle("t", true);
    EXPECT_EQ(t.Kind(), vexil::ParamKind::Toggle);
    EXPECT_EQ(t.Value(), 1.0);
    t.SetupContinuous("again", 0.3, 0, 5, 0.5);  // a later setup never changes the kind
    EXPECT_EQ(t.Kind(), vexil::ParamKind::Toggle);

    vexil::IParameter outside;
    outside.SetupContinuous("o", 150, 0, 100, 1);  // default kept, unclamped
    EXPECT_EQ(outside.Value(), 150);
    // The stored value stays at 150, while the position reported for it is clamped to 1.0.
    EXPECT_EQ(outside.Normalized(), 1.0);
}

TEST(Parameter, SettingRoundsWhereDisplayTruncates) {
    vexil::IParameter choice;
    choice.SetupChoice("c", 0, 5);
    for (int i = 0; i < 5; ++i) choice.AddValueText(i, ("choice " + std::to_string(i)).c_str());
    // A choice of 5 entries has values 0 to 4, so the maximum is the count minus one.
    EXPECT_EQ(choice.Maximum(), 4);
    // Position 0.4 is 1.6 of the 0..4 range. Setting it rounds to 2, but formatting the same
    // position truncates to 1 and shows "choice 1".
    choice.SetFromNormalized(0.4);
    EXPECT_EQ(choice.Value(), 2);
    EXPECT_EQ(Format(choice, 0.4, true), "choice 1");

    vexil::IParameter toggle;
    toggle.SetupToggle("t", false);
    const struct {
        double n;
        double v;
        const char* text;
    } cases[] = {{0.5, 1, "on"}, {0.49, 0, "off"}, {1.0, 1, "on"}, {0.0, 0, "off"}};
    for (const auto& c : cases) {
        toggle.SetFromNormalized(c.n);
        EXPECT_EQ(toggle.Value(), c.v) << c.n;
        char out[32];
        toggle.FormatCurrent(out);
        EXPECT_STREQ(out, c.text);
    }
}

TEST(Parameter, ShapeExponentMapsBothWays) {
    vexil::IParameter p;
    p.SetupContinuous("f", 0, 0, 100, 0.01);
    // With exponent 2, position 0.5 stands for 25 in 0..100 (0.5 squared times 100), and the
    // mapping holds in both directions.
    p.SetShapeExponent(2);
    p.SetShapeExponent(0);  // ignored
    EXPECT_DOUBLE_EQ(p.ToNormalized(25), 0.5);
    p.SetFromNormalized(0.5);
    EXPECT_DOUBLE_EQ(p.Value(), 25);
    // Plain values outside the range map to the nearest end position.
    EXPECT_DOUBLE_EQ(p.ToNormalized(-5), 0.0);
    EXPECT_DOUBLE_EQ(p.ToNormalized(500), 1.0);
}

TEST(Parameter, RoundingCountsFromZeroNotFromMinimum) {
    vexil::IParameter q;
    q.SetupChoice("q", 0, 3);
    q.SetupContinuous("q", 0, 0.3, 10.3, 1);  // kind stays Choice: rounded to whole numbers
    q.SetFromNormalized(0.0);
    EXPECT_EQ(q.Value(), 0.0);  // 0.3 rounds to 0, below the minimum
    q.SetFromNormalized(1.0);
    EXPECT_EQ(q.Value(), 10.0);  // the grid counts from zero: 10.3 rounds to 10
    q.SetFromNormalized(0.97);   // 10.0 + a bit: rounds to 10
    EXPECT_EQ(q.Value(), 10.0);
}

// With step 0.01, an exact zero (including -0.0) shows as "0", yet 0.004 shows as "0.00". With
// step 1, values truncate toward zero, so 19.9 shows 19 and -2.5 shows -2. Value texts are chosen
// by the truncated value, so 2.9 gives "two". The first text added for an index wins, and an empty
// text or no text falls back to the number. 1e300 shows the largest int.
TEST(Parameter, FormatValueTable) {
    vexil::IParameter two;
    two.SetupContinuous("x", 0, -10, 10, 0.01);
    vexil::IParameter zero;
    zero.SetupContinuous("x", 0, -10, 100, 1);
    vexil::IParameter texts;
    texts.SetupChoice("c", 0, 4);
    texts.AddValueText(0, "zero");
    texts.AddValueText(1, "");
    texts.AddValueText(2, "two");
    texts.AddValueText(2, "second two");
    const struct {
        const vexil::IParameter* p;
        double x;
        const char* text;
    } cases[] = {
        {&two, 0.0, "0"},
        {&two, -0.0, "0"},
        {&two, 0.004, "0.00"},
        {&two, 1.235, "1.24"},
        {&zero, 19.9, "19"},
        {&zero, -2.5, "-2"},
        {&texts, 0, "zero"},
        {&texts, 1, "1"},
        {&texts, 2.9, "two"},
        {&texts, 3, "3"},
        {&zero, 1e300, "2147483647"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(*c.p, c.x, false), c.text) << c.x;
}

// 1e300 with six decimals needs far more room than the field has, so the text is cut to kTextSize
// - 1 characters and terminated. The 'X' at kTextSize shows nothing was written past the field.
TEST(Parameter, DisplayTextNeverOverflowsItsField) {
    vexil::IParameter p;
    p.SetupContinuous("x", 0, 0, 1e300, 0.000001);
    char out[vexil::IParameter::kTextSize + 8];
    std::memset(out, 'X', sizeof out);
    p.FormatValue(1e300, false, out);
    EXPECT_EQ(std::strlen(out), vexil::IParameter::kTextSize - 1);
    EXPECT_EQ(out[vexil::IParameter::kTextSize], 'X');
}

// Each text is cut to its field, minus one byte for the terminator: the name to kNameSize, the
// label to kLabelSize, and a value text to 31 characters.
TEST(Parameter, TextsAreCutToTheirFields) {
    const std::string longName(100, 'n');
    const std::string longLabel(100, 'l');
    vexil::IParameter p;
    p.SetupContinuous(longName.c_str(), 0, 0, 1, 1, longLabel.c_str());
    p.AddValueText(0, longLabel.c_str());
    EXPECT_EQ(std::string(p.Name()), longName.substr(0, vexil::IParameter::kNameSize - 1));
    EXPECT_EQ(std::string(p.Label()), longLabel.substr(0, vexil::IParameter::kLabelSize - 1));
    EXPECT_EQ(std::string(p.ValueTextFor(0)), longLabel.substr(0, 31));

    // A 40-character name is kept whole.
    const char* forty = "Output Trim Of The Very Long Named Stage";
    p.SetupContinuous(forty, 0, 0, 1, 1);
    EXPECT_STREQ(p.Name(), forty);
}

TEST(Parameter, ValueTextLookupsTakeTheFirstMatch) {
    vexil::IParameter p;
    p.SetupChoice("c", 0, 3);
    p.AddValueText(1, "Sine");
    p.AddValueText(2, "Sine");
    // Two entries that share a text are both counted.
    EXPECT_EQ(p.ValueTextCount(), 2);
    int v = -1;
    // A lookup returns the lowest value with that text. Matching is case-sensitive, a null text
    // never matches, and an index without a text gives an empty string.
    EXPECT_TRUE(p.FindValueByText("Sine", v));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(p.FindValueByText("sine", v));
    EXPECT_FALSE(p.FindValueByText(nullptr, v));
    EXPECT_STREQ(p.ValueTextFor(7), "");
}

TEST(Parameter, GainFromDecibels) {
    vexil::IParameter p;
    p.SetupContinuous("g", -6.0, -60, 12, 0.1);
    // -6 dB gives a gain of 10^(-6/20), about 0.501.
    EXPECT_NEAR(p.GainFromDecibels(), std::pow(10.0, -6.0 / 20.0), 1e-12);
}

// Values a hostile host or chunk may hand in must not poison the parameter.
TEST(Parameter, NonFiniteAndOutOfRangeInputsAreContained) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    vexil::IParameter p;
    p.SetupContinuous("g", 3, 0, 10, 0.1);
    p.SetShapeExponent(1.5);
    // A NaN position is refused and the default of 3 is kept, while positions outside 0..1 are
    // clamped before the exponent is applied.
    p.SetFromNormalized(nan);
    EXPECT_EQ(p.Value(), 3);  // refused
    p.SetFromNormalized(-0.5);
    EXPECT_EQ(p.Value(), 0);  // nearest end, not a NaN from pow
    p.SetFromNormalized(7);
    EXPECT_EQ(p.Value(), 10);
    // SetClamped returns false and keeps the value for NaN, but it clamps -infinity to the minimum
    // and returns true.
    EXPECT_FALSE(p.SetClamped(nan));
    EXPECT_EQ(p.Value(), 10);  // the old value stays
    EXPECT_TRUE(p.SetClamped(-inf));
    EXPECT_EQ(p.Value(), 0);
    EXPECT_EQ(p.ToNormalized(nan), 0.0);
    // A negative or NaN exponent is ignored just as 0 is, so 1.5 stays.
    p.SetShapeExponent(-2);
    p.SetShapeExponent(nan);
    EXPECT_EQ(p.ShapeExponent(), 1.5);
    // Formatting a NaN position must complete without a fatal failure; its text is not checked.
    EXPECT_NO_FATAL_FAILURE(Format(p, nan, true));
}
