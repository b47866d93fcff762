/*
 * Implements parameter setup, the mapping between plain values and positions, clamping and display
 * text. A position n maps to minimum + n^exponent * (maximum - minimum), and ToNormalized applies
 * the matching root, so the shape exponent bends both directions alike. Value texts are fixed-size
 * records in a GrowBuffer, searched linearly, and they win over numbers when formatting.
 */
#include "framework/core/IParameter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace vexil {

void CopyText(char* dst, std::size_t size, const char* src) {
    if (!dst || size == 0) return;
    if (!src) {
        dst[0] = '\0';
        return;
    }
    std::size_t n = 0;
    while (n + 1 < size && src[n] != '\0') ++n;
    // memmove rather than memcpy, so dst and src may overlap.
    std::memmove(dst, src, n);
    dst[n] = '\0';
}

int TruncToInt(double v) {
    if (std::isnan(v)) return 0;
    // Saturating before the cast avoids the undefined conversion of an out-of-range double, so 3e9
    // gives the int maximum.
    if (v >= 2147483647.0) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

void IParameter::SetupContinuous(const char* name, double defaultValue, double minimum,
                                 double maximum, double step, const char* label) {
    if (kind_ == ParamKind::Unset) kind_ = ParamKind::Continuous;
    CopyText(name_, sizeof name_, name);
    CopyText(label_, sizeof label_, label);
    Store(defaultValue);
    minimum_ = minimum;
    // The range is widened to at least one step: minimum 0, maximum 0 and step 1 give maximum 1.
    maximum_ = maximum < minimum + step ? minimum + step : maximum;
    step_ = step;
    displayDigits_ = 0;
    // Display digits count the step's decimal places, at most six. Step 0.5 becomes 5.0 after one
    // multiply, giving 1 digit; a whole or infinite step gives 0.
    double s = step;
    while (std::isfinite(s) && s != std::floor(s) && displayDigits_ < 6) {
        ++displayDigits_;
        s *= 10.0;
    }
}

void IParameter::SetupToggle(const char* name, bool defaultValue) {
    // The kind is set before SetupContinuous, whose own Unset check then leaves it as Toggle.
    // SetupChoice relies on the same order.
    if (kind_ == ParamKind::Unset) kind_ = ParamKind::Toggle;
    SetupContinuous(name, defaultValue ? 1.0 : 0.0, 0.0, 1.0, 1.0, "");
    AddValueText(0, "off");
    AddValueText(1, "on");
}

void IParameter::SetupChoice(const char* name, int defaultValue, int count) {
    if (kind_ == ParamKind::Unset) kind_ = ParamKind::Choice;
    // A count of 3 gives the range 0..2. A count of 1 gives maximum 0, which the widening in
    // SetupContinuous raises to 1.
    SetupContinuous(name, defaultValue, 0.0, static_cast<double>(count) - 1.0, 1.0, "");
}

void IParameter::SetShapeExponent(double e) {
    // Zero keeps the previous exponent; so does anything that would make
    // the mapping undefined.
    if (e > 0.0 && std::isfinite(e)) shapeExponent_ = e;
}

void IParameter::AddValueText(int value, const char* text) {
    ValueText entry{};
    entry.value = value;
    CopyText(entry.text, sizeof entry.text, text);
    valueTexts_.Append(&entry, sizeof entry);
}

void IParameter::SetFromNormalized(double n) {
    if (std::isnan(n)) return;
    if (n < 0.0) n = 0.0;
    if (n > 1.0) n = 1.0;
    double v = minimum_ + std::pow(n, shapeExponent_) * (maximum_ - minimum_);
    // Only kinds other than Continuous snap to the step: a Choice over 0..2 at position 0.6 gives
    // 1.2, rounded to 1. Rounding can pass the maximum, hence the clamp after it.
    if (RoundsToStep() && step_ > 0.0) v = std::floor(v / step_ + 0.5) * step_;
    if (v >= maximum_) v = maximum_;
    Store(v);
}

double IParameter::ToNormalized(double x) const {
    const double range = maximum_ - minimum_;
    if (!(range > 0.0)) return 0.0;
    double q = x;
    if (std::isnan(q)) q = minimum_;
    if (q < minimum_) q = minimum_;
    if (q > maximum_) q = maximum_;
    // With exponent 2 over 0..100, the value 25 gives sqrt(0.25) = 0.5, the position
    // SetFromNormalized maps back to 25.
    return std::pow((q - minimum_) / range, 1.0 / shapeExponent_);
}

bool IParameter::SetClamped(double v) {
    if (std::isnan(v)) return false;
    Store(ClampedFrom(Value(), v));
    return true;
}

double IParameter::ClampedFrom(double current, double v) const {
    if (std::isnan(v)) return current;
    if (v < minimum_) v = minimum_;
    if (v > maximum_) v = maximum_;
    return v;
}

void IParameter::FormatValue(double x, bool isNormalized, char* out, std::size_t size) const {
    if (!out || size == 0) return;
    const double v =
        isNormalized ? minimum_ + std::pow(x, shapeExponent_) * (maximum_ - minimum_) : x;
    if (ValueTextCount() > 0) {
        // Value texts are looked up by the truncated value. A value without an entry gets the
        // empty string and falls through to the numeric text.
        const char* text = ValueTextFor(TruncToInt(v));
        if (text[0] != '\0') {
            CopyText(out, size, text);
            return;
        }
    }
    if (v == 0.0) {
        CopyText(out, size, "0");
    } else if (displayDigits_ == 0) {
        std::snprintf(out, size, "%d", TruncToInt(v));
    } else {
        char format[16];
        std::snprintf(format, sizeof format, "%%.%df", displayDigits_);
        std::snprintf(out, size, format, v);
    }
}

int IParameter::ValueTextCount() const {
    return static_cast<int>(valueTexts_.Size() / sizeof(ValueText));
}

const char* IParameter::ValueTextFor(int value) const {
    const ValueText* entries = valueTexts_.As<ValueText>();
    for (int i = 0, n = ValueTextCount(); i < n; ++i)
        if (entries[i].value == value) return entries[i].text;
    return "";
}

bool IParameter::FindValueByText(const char* text, int& value) const {
    if (!text) return false;
    const ValueText* entries = valueTexts_.As<ValueText>();
    for (int i = 0, n = ValueTextCount(); i < n; ++i) {
        if (std::strcmp(entries[i].text, text) == 0) {
            value = entries[i].value;
            return true;
        }
    }
    return false;
}

bool IParameter::FindValueByText(const char* text, double& value) const {
    int v = 0;
    if (!FindValueByText(text, v)) return false;
    value = v;
    return true;
}

double IParameter::GainFromDecibels() const {
    return std::exp(Value() * 0.1151292546497);
}

}  // namespace vexil
