// VST 3 state streams of every product through the adapter's setState or
// setComponentState and getState. Input: one byte picking the product (bits
// 3..7), how the stream ends (bits 0..1: 0 or 3 ends, 1 fails, 2 reports one
// byte more than it gave) and the call (bit 2: setComponentState), one byte
// giving the longest read (1..256), then the state.
#include <cstdint>
#include <span>

#include "fuzz/support/Vst3Session.h"

namespace {

class Vst3State : public fuzz::StateSubject {
  public:
    Vst3State(fuzz::Vst3Session& session, std::size_t piece, fuzz::StreamEnd end, bool component)
        : session_(session), piece_(piece), end_(end), component_(component) {}

    bool Load(std::span<const std::uint8_t> bytes) override {
        return session_.Load(bytes, piece_, end_, component_);
    }
    fuzz::Bytes Save() override { return session_.Save(); }
    fuzz::Observation Observe() override { return session_.Observe(); }

  private:
    fuzz::Vst3Session& session_;
    std::size_t piece_;
    fuzz::StreamEnd end_;
    bool component_;
};

fuzz::StreamEnd EndFrom(std::uint8_t bits) {
    switch (bits & 3) {
        case 1:
            return fuzz::StreamEnd::Fails;
        case 2:
            return fuzz::StreamEnd::Overstates;
        default:
            return fuzz::StreamEnd::Ends;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    Vst3State subject(fuzz::PristineVst3(fuzz::ProductFor(data[0] >> 3)), std::size_t(data[1]) + 1,
                      EndFrom(data[0]), (data[0] & 4) != 0);
    fuzz::CheckState(subject, std::span(data + 2, size - 2), "VST 3 state");
    return 0;
}
