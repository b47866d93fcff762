#include "host/validate/RunOutput.h"

#include <algorithm>
#include <cmath>

#include "host/validate/SharedChecks.h"

namespace vhost::validate {

// Scans channel by channel, frame by frame, and reports only the first non-finite sample.
std::string NonFinite(const Output& output) {
    for (std::size_t c = 0; c < output.size(); ++c)
        for (std::size_t i = 0; i < output[c].size(); ++i)
            if (!std::isfinite(output[c][i]))
                return "output " + std::to_string(c) + " is " + Number(output[c][i]) +
                       " at frame " + std::to_string(i);
    return {};
}

std::string Difference(const Output& a, const Output& b, double tolerance) {
    if (a.size() != b.size()) return "different numbers of outputs";
    for (std::size_t c = 0; c < a.size(); ++c) {
        if (a[c].size() != b[c].size()) return "different lengths";
        for (std::size_t i = 0; i < a[c].size(); ++i) {
            const double x = a[c][i], y = b[c][i];
            // The allowed gap grows with the first output's magnitude alone: at tolerance 1e-4 a
            // sample of 10 may differ by 1e-3, while one of 0.2 may still differ by 1e-4.
            const double allowed = tolerance * std::max(1.0, std::fabs(x));
            // The negated comparison makes a NaN on one side a difference, while NaN on both sides
            // counts as agreement.
            if (!(std::fabs(x - y) <= allowed) && !(std::isnan(x) && std::isnan(y)))
                return "output " + std::to_string(c) + " frame " + std::to_string(i) + ": " +
                       Number(x) + " against " + Number(y);
        }
    }
    return {};
}

}  // namespace vhost::validate
