// The rules every state format must keep, whatever bytes a host hands in:
// - a refused load changes nothing a host can observe;
// - what an accepted load leaves behind is saved, and that save loads again
//   into the same observable state and saves to the same bytes.
// A format's state target wraps one plug-in instance in a StateSubject and
// calls CheckState; see fuzz/README.md.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace fuzz {

using Bytes = std::vector<std::uint8_t>;

// Named parts of what a host can see of an instance's state.
using Observation = std::vector<std::pair<std::string, Bytes>>;

class StateSubject {
  public:
    virtual ~StateSubject() = default;
    // Hands state bytes in as the format's host would; true when accepted.
    virtual bool Load(std::span<const std::uint8_t> bytes) = 0;
    // The state as the format's host would save it.
    virtual Bytes Save() = 0;
    // Everything observable: parameter values, the current program, saved
    // forms of the state, names.
    virtual Observation Observe() = 0;
};

// Loads `input` into the subject and checks the rules above; a broken rule
// is a finding (the process aborts with a message naming `what`).
void CheckState(StateSubject& subject, std::span<const std::uint8_t> input, const char* what);

// Appends the bytes of a plain value.
template <class T>
void AppendBytes(Bytes& out, const T& value) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

}  // namespace fuzz
