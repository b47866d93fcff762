// State through the host's streams: the bytes product_state writes (the
// VST 2 bank chunk behind a header naming product and version), then a short
// record of the adapter's own setting, bypass:
//   "QVB3", u32 record version (1), u32 bypass (0 or 1), little-endian.
// Streams may read short, fail or hold anything: each is read for exactly
// the lengths it announces, and nothing changes unless all of it is sound.
#include <cstring>

#include "framework/core/ProductState.h"
#include "framework/vst3/Vst3Plugin.h"

namespace vexil::vst3 {

namespace {

constexpr char kTrailerMagic[4] = {'Q', 'V', 'B', '3'};
constexpr std::uint32_t kTrailerVersion = 1;
constexpr std::size_t kMaxIdLength = 256;

std::uint32_t U32At(const unsigned char* b) {
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
           std::uint32_t{b[3]} << 24;
}

// Appends exactly n bytes read from the stream, in pieces.
bool ReadInto(IBStream* stream, GrowBuffer& out, std::size_t n) {
    unsigned char piece[4096];
    while (n > 0) {
        const int32 want = static_cast<int32>(n < sizeof piece ? n : sizeof piece);
        int32 got = 0;
        if (stream->read(piece, want, &got) != kResultOk || got <= 0 || got > want) return false;
        if (!out.Append(piece, static_cast<std::size_t>(got))) return false;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool WriteAll(IBStream* stream, const unsigned char* data, std::size_t n) {
    while (n > 0) {
        const int32 want = static_cast<int32>(n < (1u << 20) ? n : (1u << 20));
        int32 wrote = 0;
        if (stream->write(const_cast<unsigned char*>(data), want, &wrote) != kResultOk ||
            wrote <= 0 || wrote > want)
            return false;
        data += wrote;
        n -= static_cast<std::size_t>(wrote);
    }
    return true;
}

}  // namespace

bool Vst3Plugin::LoadStream(IBStream* stream) {
    if (!stream) return false;
    try {
        // Magic, layout, id length; the id, version, program, chunk length;
        // the chunk; the adapter's record.
        GrowBuffer bytes;
        if (!ReadInto(stream, bytes, 12)) return false;
        const std::uint32_t idLength = U32At(bytes.Data() + 8);
        if (std::memcmp(bytes.Data(), kProductStateMagic, 4) != 0 || idLength > kMaxIdLength)
            return false;
        if (!ReadInto(stream, bytes, idLength + 12u)) return false;
        const std::uint32_t chunkLength = U32At(bytes.Data() + bytes.Size() - 4);
        // Longer than any state of this product: refused before reading it.
        const std::size_t most = MaxProductStateSize(*plug_);
        if (bytes.Size() > most || chunkLength > most - bytes.Size()) return false;
        if (!ReadInto(stream, bytes, chunkLength)) return false;
        GrowBuffer trailer;
        if (!ReadInto(stream, trailer, 12)) return false;
        const unsigned char* t = trailer.Data();
        const std::uint32_t bypass = U32At(t + 8);
        if (std::memcmp(t, kTrailerMagic, 4) != 0 || U32At(t + 4) != kTrailerVersion || bypass > 1)
            return false;
        // Nothing has changed so far; the product refuses what is not its own.
        programRequest_.store(-1);
        if (!port_.LoadState(bytes.Data(), bytes.Size())) return false;
        bypass_.store(bypass != 0);
    } catch (...) {
        return false;
    }
    SyncControllerValues();
    return true;
}

tresult VST3_API Vst3Plugin::setState(IBStream* state) {
    return LoadStream(state) ? kResultOk : kResultFalse;
}

// One object: the controller's view of the component's state is its own.
tresult VST3_API Vst3Plugin::setComponentState(IBStream* state) {
    return LoadStream(state) ? kResultOk : kResultFalse;
}

tresult VST3_API Vst3Plugin::getState(IBStream* state) {
    if (!state) return kInvalidArgument;
    TakeProgramRequest();
    GrowBuffer bytes;
    try {
        if (!port_.SaveState(bytes)) return kResultFalse;
        const std::uint32_t bypass = bypass_.load() ? 1u : 0u;
        const unsigned char record[12] = {
            'Q', 'V', 'B', '3', kTrailerVersion, 0, 0, 0, static_cast<unsigned char>(bypass),
            0,   0,   0};
        if (!bytes.Append(record, sizeof record)) return kResultFalse;
    } catch (...) {
        return kResultFalse;
    }
    return WriteAll(state, bytes.Data(), bytes.Size()) ? kResultOk : kResultFalse;
}

// The controller keeps nothing of its own.
tresult VST3_API Vst3Plugin::setStateOfController(IBStream*) {
    return kResultOk;
}

tresult VST3_API Vst3Plugin::getStateOfController(IBStream*) {
    return kResultOk;
}

}  // namespace vexil::vst3
