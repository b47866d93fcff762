/*
 * Checks one input against the state rules. CheckState observes the subject, then loads the input.
 * When the load is refused, it compares a new observation with the one taken before. When the load
 * is accepted, it observes, saves, reloads that save, and requires both the same observation and
 * the same saved bytes. ExpectSame compares the observations part by part in order and aborts at
 * the first difference.
 */
#include "fuzz/support/StateCheck.h"

#include <algorithm>

#include "fuzz/support/Finding.h"

namespace fuzz {

namespace {

// Fails with the first part that differs and where.
void ExpectSame(const Observation& before, const Observation& after, const char* what,
                const char* rule) {
    // Sizes are compared first, so indexing after with after[i] stays in range.
    if (before.size() != after.size())
        Finding("%s: %s (the observation has %zu parts, then %zu)", what, rule, before.size(),
                after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const Bytes& a = before[i].second;
        const Bytes& b = after[i].second;
        if (a == b) continue;
        // The first differing byte: for 1 2 3 against 1 9 3, that is byte 1.
        const auto [pa, pb] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        Finding("%s: %s (%s: %zu bytes, then %zu; first difference at byte %zu)", what, rule,
                before[i].first.c_str(), a.size(), b.size(),
                static_cast<std::size_t>(pa - a.begin()));
    }
}

}  // namespace

void CheckState(StateSubject& subject, std::span<const std::uint8_t> input, const char* what) {
    const Observation before = subject.Observe();
    if (!subject.Load(input)) {
        ExpectSame(before, subject.Observe(), what, "a refused load changed the state");
        return;
    }
    const Observation loaded = subject.Observe();
    const Bytes saved = subject.Save();
    if (!subject.Load(saved)) Finding("%s: the plug-in refused its own saved state", what);
    ExpectSame(loaded, subject.Observe(), what, "reloading the saved state changed the state");
    // A second save must match the first byte for byte.
    if (subject.Save() != saved) Finding("%s: the reloaded state saves to other bytes", what);
}

}  // namespace fuzz
