// Parameter, program and bank chunks. Chunks come from hosts and are
// untrusted: every read is bounds-checked in 64-bit arithmetic.
#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/core/VexilBase.h"
#include "framework/platform/Trace.h"

namespace vexil {

static_assert(std::endian::native == std::endian::little,
              "chunks store little-endian numbers by copying memory");

namespace {

bool Fits(std::int64_t position, std::int64_t bytes, std::size_t size) {
    return position >= 0 && position + bytes <= static_cast<std::int64_t>(size);
}

// End of one value per parameter read from position, or -1 when the chunk
// does not hold them all or the end is past what an int position can say.
std::int64_t ValuesEnd(std::int64_t position, int nParams, std::size_t size) {
    const std::int64_t bytes = std::int64_t{8} * nParams;
    if (!Fits(position, bytes, size) || position + bytes > INT_MAX) return -1;
    return position + bytes;
}

double ReadDouble(const GrowBuffer& chunk, std::int64_t at) {
    double v = 0.0;
    std::memcpy(&v, chunk.Data() + at, sizeof v);
    return v;
}

}  // namespace

bool VexilBase::SerializeParams(GrowBuffer& chunk) {
    ScopedLock hold(lock_);
    for (int i = 0, n = NParams(); i < n; ++i) {
        const double v = Param(i)->Value();
        if (!chunk.Append(&v, sizeof v)) return false;
    }
    return true;
}

int VexilBase::UnserializeParams(const GrowBuffer& chunk, int position) {
    ScopedLock hold(lock_);
    VEXIL_TRACE("%d:%d", static_cast<int>(chunk.Size()), position);
    const int n = NParams();
    // All or nothing: a chunk that does not hold every value changes nothing.
    const std::int64_t end = ValuesEnd(position, n, chunk.Size());
    if (end < 0) return -1;
    for (int i = 0; i < n; ++i) {
        IParameter* param = Param(i);
        // A value that is not a number is refused and the old value stays.
        param->SetClamped(ReadDouble(chunk, position + std::int64_t{8} * i));
    }
    NotifyAllParamsChanged();
    return static_cast<int>(end);
}

bool VexilBase::SerializeBank(GrowBuffer& chunk) {
    ScopedLock hold(lock_);
    for (int i = 0, n = NPresets(); i < n; ++i) {
        const PresetRecord* slot = presets_.Get(i);
        const std::int32_t length =
            static_cast<std::int32_t>(strnlen(slot->name, sizeof slot->name - 1));
        const unsigned char flag = slot->initialized ? 1 : 0;
        if (!chunk.Append(&length, sizeof length) || !chunk.Append(slot->name, length) ||
            !chunk.Append(&flag, 1))
            return false;
        if (slot->initialized && !chunk.Append(slot->values.Data(), slot->values.Size()))
            return false;
    }
    return true;
}

int VexilBase::UnserializeBank(const GrowBuffer& chunk, int position) {
    ScopedLock hold(lock_);
    VEXIL_TRACE("%d:%d", static_cast<int>(chunk.Size()), position);
    const std::size_t size = chunk.Size();
    const int nParams = NParams();
    const int nPresets = NPresets();
    // The whole bank is read into a scratch copy first and committed only
    // when every entry is complete, so that a damaged bank changes nothing.
    // Each initialized entry's values pass through the live parameters as
    // they would when applied one after the other: clamped, and a value that
    // is not a number keeps what the parameter held before.
    struct Entry {
        char name[PresetRecord::kNameSize] = {};
        bool initialized = false;
    };
    std::vector<Entry> entries(static_cast<std::size_t>(nPresets));
    const std::size_t row = static_cast<std::size_t>(nParams);
    std::vector<double> live((static_cast<std::size_t>(nPresets) + 1) * row);
    for (int p = 0; p < nParams; ++p)
        if (const IParameter* param = Param(p)) live[static_cast<std::size_t>(p)] = param->Value();
    std::int64_t at = position;
    for (int i = 0; i < nPresets; ++i) {
        if (!Fits(at, 4, size)) return -1;
        std::int32_t length = 0;
        std::memcpy(&length, chunk.Data() + at, sizeof length);
        // A negative length would walk backwards through the chunk.
        if (length < 0) return -1;
        const std::int64_t flagAt = at + 4 + length;
        if (!Fits(flagAt, 1, size)) return -1;
        Entry& entry = entries[static_cast<std::size_t>(i)];
        // Names longer than the field are cut to 255 bytes; a NUL inside the
        // name ends it, as the text it was stored from.
        const std::size_t take = std::min(static_cast<std::size_t>(length), sizeof entry.name - 1);
        std::memcpy(entry.name, chunk.Data() + at + 4, take);
        entry.initialized = chunk.Data()[flagAt] != 0;
        at = flagAt + 1;
        // Row i + 1 of `live` holds the values after entry i.
        const double* before = live.data() + static_cast<std::size_t>(i) * row;
        double* after = live.data() + static_cast<std::size_t>(i + 1) * row;
        std::copy(before, before + row, after);
        if (!entry.initialized) continue;
        const std::int64_t end = ValuesEnd(at, nParams, size);
        if (end < 0) return -1;
        for (int p = 0; p < nParams; ++p)
            after[p] =
                Param(p)->ClampedFrom(before[p], ReadDouble(chunk, at + std::int64_t{8} * p));
        at = end;
    }
    if (at > INT_MAX) return -1;
    // Room for the values first, so that the commit below cannot fail half
    // way. Only slots that take values grow, and their old values are
    // replaced anyway.
    const std::size_t bytes = sizeof(double) * row;
    for (int i = 0; i < nPresets; ++i)
        if (entries[static_cast<std::size_t>(i)].initialized &&
            !presets_.Get(i)->values.Resize(bytes))
            return -1;

    for (int i = 0; i < nPresets; ++i) {
        const Entry& entry = entries[static_cast<std::size_t>(i)];
        PresetRecord* slot = presets_.Get(i);
        CopyText(slot->name, sizeof slot->name, entry.name);
        slot->initialized = entry.initialized;
        // An entry without values leaves the slot's old ones, unused until
        // the slot is filled again.
        if (entry.initialized && bytes > 0)
            std::memcpy(slot->values.Data(), live.data() + static_cast<std::size_t>(i + 1) * row,
                        bytes);
    }
    // The live values as the last entry left them matter when the current
    // slot has none of its own: recalling it then makes a user preset of them.
    const double* last = live.data() + static_cast<std::size_t>(nPresets) * row;
    for (int p = 0; p < nParams; ++p) Param(p)->SetClamped(last[p]);
    NotifyAllParamsChanged();
    RecallPreset(currentPreset_);
    return static_cast<int>(at);
}

}  // namespace vexil
