// The chunk form every format stores: a header (magic and version), then
// either the whole bank or the current program's values.
#include <cstring>

#include "framework/core/VexilBase.h"

namespace vexil {

bool VexilBase::WriteChunk(GrowBuffer& chunk, bool bank) {
    ScopedLock hold(lock_);
    const std::int32_t header[2] = {kChunkMagic, kChunkVersion};
    bool ok = chunk.Append(header, sizeof header);
    if (ok && bank) {
        StoreIntoCurrentPreset(nullptr);
        ok = SerializeBank(chunk);
    } else if (ok) {
        ok = SerializeParams(chunk);
    }
    return ok && chunk.Size() > 0;
}

bool VexilBase::ReadChunk(const GrowBuffer& chunk, bool bank) {
    ScopedLock hold(lock_);
    int position = 0;
    std::int32_t version = 0;
    std::int32_t magic = 0;
    if (chunk.Size() >= 4) std::memcpy(&magic, chunk.Data(), 4);
    if (chunk.Size() >= 4 && magic == kChunkMagic) {
        if (chunk.Size() >= 8) {
            std::memcpy(&version, chunk.Data() + 4, 4);
            position = kChunkHeaderSize;
        } else {
            position = -1;
        }
    }
    // Loading is all or nothing: a refused chunk has changed nothing, so
    // nothing is stored from it and no hook needs to run.
    if (bank && version >= kChunkVersion) {
        position = UnserializeBank(chunk, position);
    } else {
        position = UnserializeParams(chunk, position);
        if (position >= 0) StoreIntoCurrentPreset(nullptr);
    }
    if (position < 0) return false;
    NotifyAllParamsChanged();
    return true;
}

}  // namespace vexil
