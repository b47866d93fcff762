// LV2 state of every product through the adapter's state interface: the
// properties a host's retrieve function hands back, of any key, type, flags
// and size, truncated or missing, followed by a block run as hosts do.
// Input: one byte picking the product, then the properties in the form
// fuzz/support/Lv2Session.h describes.
#include <cstdint>
#include <span>

#include "fuzz/support/Lv2Session.h"

namespace {

class Lv2State : public fuzz::StateSubject {
  public:
    explicit Lv2State(fuzz::Lv2Session& session) : session_(session) {}

    bool Load(std::span<const std::uint8_t> bytes) override { return session_.Load(bytes); }
    fuzz::Bytes Save() override { return session_.Save(); }
    fuzz::Observation Observe() override { return session_.Observe(); }

  private:
    fuzz::Lv2Session& session_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    Lv2State subject(fuzz::PristineLv2(fuzz::ProductFor(data[0])));
    fuzz::CheckState(subject, std::span(data + 1, size - 1), "LV2 state");
    return 0;
}
