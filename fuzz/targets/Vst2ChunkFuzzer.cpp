// Program and bank chunks of every product through effSetChunk/effGetChunk.
// Input: one byte picking the product (bits 1..7) and the form (bit 0: 0 for
// a program chunk, 1 for a bank chunk), then the chunk.
#include <cstdint>
#include <span>

#include "fuzz/support/StateCheck.h"
#include "fuzz/support/Vst2Session.h"

namespace {

class ChunkSubject : public fuzz::StateSubject {
  public:
    ChunkSubject(vhost::PluginInstance& plugin, bool program)
        : plugin_(plugin), program_(program) {}

    bool Load(std::span<const std::uint8_t> bytes) override {
        return plugin_.SetChunk(fuzz::Bytes(bytes.begin(), bytes.end()), program_);
    }
    fuzz::Bytes Save() override { return plugin_.GetChunk(program_); }
    fuzz::Observation Observe() override { return fuzz::ObserveVst2(plugin_); }

  private:
    vhost::PluginInstance& plugin_;
    bool program_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool program = (data[0] & 1) == 0;
    ChunkSubject subject(fuzz::PristineVst2(fuzz::ProductFor(data[0] >> 1)), program);
    fuzz::CheckState(subject, std::span(data + 1, size - 1),
                     program ? "program chunk" : "bank chunk");
    return 0;
}
