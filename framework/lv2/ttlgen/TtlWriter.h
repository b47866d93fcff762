// The Turtle description of a product's LV2 bundle: what is read from the
// product, and how it is written.
#pragma once

#include <string>
#include <vector>

#include "framework/core/ProductInfo.h"

namespace vexil {
class VexilBase;
}  // namespace vexil

namespace vexil::lv2 {

struct ScalePoint {
    double value;
    std::string label;
};

struct ControlPort {
    std::string symbol;
    std::string name;
    double defaultValue, minimum, maximum;
    bool toggled = false;
    bool integer = false;
    bool enumeration = false;
    std::string unit;  // a units: name, or empty
    std::vector<ScalePoint> scalePoints;
};

// A control output: what the product publishes for hosts' displays.
struct OutputPort {
    std::string symbol;
    std::string name;
    double minimum, maximum;
};

struct Preset {
    int index;  // program slot
    std::string label;
    std::vector<double> values;  // one per control port
};

struct Bundle {
    const ProductInfo* info;
    std::vector<ControlPort> controls;
    std::vector<OutputPort> outputs;
    std::vector<Preset> presets;
};

// Reads the description from a fresh instance; programs is a second instance
// whose programs are recalled one after another.
Bundle Describe(VexilBase& fresh, VexilBase& programs);

// A number as a Turtle decimal: the shortest text that reads back as the
// same double, always with a decimal point and never with an exponent.
std::string Decimal(double v);
// A port symbol from a parameter name: lower-case letters, digits and '_'.
std::string SymbolFrom(const std::string& name);

bool WriteBundle(const Bundle& bundle, const std::string& dir, const std::string& binary,
                 const std::string& pluginTtl, std::string& error);

}  // namespace vexil::lv2
