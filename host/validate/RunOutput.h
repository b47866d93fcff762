// What a run of a plug-in gave, one vector of samples per output, and the
// two questions every format's checks ask of it.
#pragma once

#include <string>
#include <vector>

namespace vhost::validate {

using Output = std::vector<std::vector<float>>;

// "" when every sample is finite, else where the first bad one is. An
// output without samples has none that is bad: a caller whose run gives
// nothing when it fails says so before asking.
std::string NonFinite(const Output& output);
// "" when the outputs agree within 'tolerance' (absolute, scaled up for
// loud outputs), else the first difference. Two outputs without samples
// agree.
std::string Difference(const Output& a, const Output& b, double tolerance);

}  // namespace vhost::validate
