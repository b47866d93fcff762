// CLAP state streams of every product through the adapter's state.load and
// state.save. Input: one byte picking the product (bits 1..7) and whether
// the stream fails after its last byte (bit 0), one byte giving the longest
// read (1..256), then the state.
#include <cstdint>
#include <span>

#include "fuzz/support/ClapSession.h"

namespace {

class ClapState : public fuzz::StateSubject {
  public:
    ClapState(fuzz::ClapSession& session, std::size_t piece, bool failAtEnd)
        : session_(session), piece_(piece), failAtEnd_(failAtEnd) {}

    bool Load(std::span<const std::uint8_t> bytes) override {
        return session_.Load(bytes, piece_, failAtEnd_);
    }
    fuzz::Bytes Save() override { return session_.Save(); }
    fuzz::Observation Observe() override { return session_.Observe(); }

  private:
    fuzz::ClapSession& session_;
    std::size_t piece_;
    bool failAtEnd_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    ClapState subject(fuzz::PristineClap(fuzz::ProductFor(data[0] >> 1)), std::size_t(data[1]) + 1,
                      (data[0] & 1) != 0);
    fuzz::CheckState(subject, std::span(data + 2, size - 2), "CLAP state");
    return 0;
}
