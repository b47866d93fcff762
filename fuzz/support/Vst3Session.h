// A product opened through the VST 3 adapter in process, driven only
// through the object's component and controller interfaces, with no host
// context (a host may hand none).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/support/Products.h"
#include "fuzz/support/StateCheck.h"

namespace vexil::vst3 {
class Vst3Plugin;
}  // namespace vexil::vst3

namespace fuzz {

// How a state stream misbehaves at its end.
enum class StreamEnd : std::uint8_t {
    Ends,        // reads 0 bytes, as a file does
    Fails,       // the read after the last byte fails
    Overstates,  // the last read reports one byte more than it gave
};

class Vst3Session {
  public:
    explicit Vst3Session(const Product& product);
    ~Vst3Session();
    Vst3Session(const Vst3Session&) = delete;
    Vst3Session& operator=(const Vst3Session&) = delete;

    // setState, or setComponentState when 'component', through a stream that
    // hands out at most 'piece' bytes a read and ends as 'end' says.
    bool Load(std::span<const std::uint8_t> bytes, std::size_t piece, StreamEnd end,
              bool component);
    // Chooses a factory program through the program-change parameter, as a
    // host's preset menu does; false when the product has no such choice.
    bool SelectProgram(int index);
    // getState through a stream that takes at most 5 bytes a write.
    Bytes Save();
    // Every parameter's normalized value and text (the adapter's bypass and
    // program included), and the saved state.
    Observation Observe();

  private:
    vexil::vst3::Vst3Plugin* plugin_ = nullptr;
};

// One kept session per product, put back in its just-created state (by
// loading the state it saved then) before it is handed out.
Vst3Session& PristineVst3(const Product& product);

}  // namespace fuzz
