/*
 * Writes and reads the framed product state laid out in ProductState.h. SaveProductState holds the
 * plug-in lock while it takes the chunk from WriteChunk and appends the header fields and that
 * chunk, each number little-endian through AppendU32. LoadProductState walks the same fields with
 * a bounds-checked Reader and refuses any mismatch in magic, layout, id, major version, length or
 * program before it takes the lock. Only then does it hand the chunk to ReadChunk.
 * MaxProductChunkSize and MaxProductStateSize set the ceiling a load accepts.
 */
#include "framework/core/ProductState.h"

#include <algorithm>
#include <cstring>

#include "framework/core/VexilBase.h"

namespace vexil {

namespace {

// Lowest byte first: 0x00010203 is written as 03 02 01 00. False when the buffer cannot grow.
bool AppendU32(GrowBuffer& out, std::uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 24)};
    return out.Append(b, 4);
}

// Reads forward through untrusted bytes; every read is checked.
class Reader {
  public:
    Reader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    bool U32(std::uint32_t& v) {
        // pos_ never passes size_, so the subtraction cannot wrap. Comparing what remains, rather
        // than pos_ + 4, cannot overflow.
        if (size_ - pos_ < 4) return false;
        const unsigned char* b = data_ + pos_;
        v = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
            std::uint32_t{b[3]} << 24;
        pos_ += 4;
        return true;
    }
    // Returns a pointer into the caller's bytes, not a copy. A refused read leaves the position
    // where it was.
    const unsigned char* Bytes(std::size_t n) {
        if (size_ - pos_ < n) return nullptr;
        const unsigned char* p = data_ + pos_;
        pos_ += n;
        return p;
    }
    bool AtEnd() const { return pos_ == size_; }

  private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace

// Each bank entry is a 4-byte length, at most 255 name bytes, a flag byte and the values. Without
// programs the chunk is the values alone, which is what max covers. With 10 parameters and 4
// programs: values 80, entry 340, body max(80, 1360) = 1360, result 2 * (8 + 1360) = 2736.
std::size_t MaxProductChunkSize(const VexilBase& plug) {
    const std::size_t values = 8 * static_cast<std::size_t>(plug.NParams());
    const std::size_t entry = 4 + (PresetRecord::kNameSize - 1) + 1 + values;
    const std::size_t body = std::max(values, entry * static_cast<std::size_t>(plug.NPresets()));
    return 2 * (static_cast<std::size_t>(kChunkHeaderSize) + body);
}

std::size_t MaxProductStateSize(const VexilBase& plug) {
    // 24 is the six fixed 4-byte header fields: magic, layout, id length, version, program and
    // chunk length.
    return 24 + std::strlen(plug.Info().id) + MaxProductChunkSize(plug);
}

bool SaveProductState(VexilBase& plug, GrowBuffer& out) {
    ScopedLock hold(plug.PluginLock());
    // A product without programs has no bank to hold its values: it stores
    // the current values instead.
    GrowBuffer chunk;
    if (!plug.WriteChunk(chunk, plug.NPresets() > 0)) return false;
    const char* id = plug.Info().id;
    const std::size_t idLength = std::strlen(id);
    return out.Append(kProductStateMagic, 4) && AppendU32(out, kProductStateLayout) &&
           AppendU32(out, static_cast<std::uint32_t>(idLength)) && out.Append(id, idLength) &&
           AppendU32(out, static_cast<std::uint32_t>(plug.Info().version)) &&
           AppendU32(out, static_cast<std::uint32_t>(plug.CurrentPreset())) &&
           AppendU32(out, static_cast<std::uint32_t>(chunk.Size())) &&
           out.Append(chunk.Data(), chunk.Size());
}

bool LoadProductState(VexilBase& plug, const void* data, std::size_t size) {
    // Oversized input is refused before any field is parsed.
    if (!data || size > MaxProductStateSize(plug)) return false;
    Reader in(static_cast<const unsigned char*>(data), size);
    const unsigned char* magic = in.Bytes(4);
    if (!magic || std::memcmp(magic, kProductStateMagic, 4) != 0) return false;
    std::uint32_t layout = 0, idLength = 0, version = 0, program = 0, chunkLength = 0;
    // Layout 0 and layouts newer than this build are refused.
    if (!in.U32(layout) || layout < 1 || layout > kProductStateLayout) return false;
    if (!in.U32(idLength)) return false;
    const char* id = plug.Info().id;
    // An idLength larger than the bytes left makes Bytes return null, so no length is trusted
    // before it is checked.
    const unsigned char* storedId = in.Bytes(idLength);
    if (!storedId || idLength != std::strlen(id) || std::memcmp(storedId, id, idLength) != 0)
        return false;
    if (!in.U32(version) || !in.U32(program) || !in.U32(chunkLength)) return false;
    // A state from a newer major version may mean something else.
    if ((version >> 16) > (static_cast<std::uint32_t>(plug.Info().version) >> 16)) return false;
    // A stored minor or bug-fix number above the product's own still loads. For example, 0x010900
    // loads into 0x010500, but 0x020000 does not.
    const unsigned char* chunkBytes = in.Bytes(chunkLength);
    // Trailing bytes after the chunk mark the state as damaged.
    if (!chunkBytes || !in.AtEnd()) return false;
    const bool bank = plug.NPresets() > 0;
    if (bank ? program >= static_cast<std::uint32_t>(plug.NPresets()) : program != 0) return false;

    GrowBuffer chunk;
    if (!chunk.Append(chunkBytes, chunkLength)) return false;
    // The lock is taken only after every header check has passed, so a refused state never touches
    // the product.
    ScopedLock hold(plug.PluginLock());
    if (!bank) {
        // The values form has one size per product; any other is damaged, and
        // is refused before a single value is read.
        GrowBuffer current;
        // Writing the current values gives the one size a values chunk may have.
        if (!plug.WriteChunk(current, false) || current.Size() != chunk.Size()) return false;
        return plug.ReadChunk(chunk, false);
    }
    if (!plug.ReadChunk(chunk, true)) return false;
    // Reading the bank and recalling its program each hand every value on.
    plug.RecallPreset(static_cast<int>(program));
    return true;
}

}  // namespace vexil
