/*
 * Turns an LV2 property set into bytes and back, and moves property sets in and out of a running
 * plug-in through its state interface. The byte layout is a four-byte tag, a property count, then
 * each property's key, type, flags and value, then a port count and each port's symbol and float
 * bits. Every number is 32-bit little-endian and every string or blob carries a 32-bit length in
 * front. Decoding fills a temporary set and copies it into the caller's only when every byte was
 * consumed. Save and restore pass the plug-in callbacks that turn URIDs into URIs and back through
 * the instance's own map.
 */
#include "host/lv2/Lv2Properties.h"

#include <cstring>

#include "host/lv2/Lv2Instance.h"

namespace vhost {

namespace {

constexpr char kMagic[4] = {'Q', 'L', 'S', '1'};

// Writes the lowest byte first, whatever the machine's byte order: 0x01020304 goes out as 04 03 02
// 01.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutBytes(std::vector<std::uint8_t>& out, const void* data, std::size_t size) {
    Put32(out, static_cast<std::uint32_t>(size));
    const auto* b = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), b, b + size);
}

// A cursor over the input: every read checks what is left before touching a byte and moves 'at'
// only on success.
struct Reader {
    const std::vector<std::uint8_t>& in;
    std::size_t at = 0;
    bool Get32(std::uint32_t& v) {
        // Written as a subtraction from the size so that nothing can overflow; 'at' never passes
        // the end because every read checks first.
        if (in.size() - at < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
        at += 4;
        return true;
    }
    bool GetBytes(std::vector<std::uint8_t>& out) {
        std::uint32_t n;
        // A length read from damaged bytes that runs past the end fails here rather than reading
        // beyond the buffer.
        if (!Get32(n) || in.size() - at < n) return false;
        out.assign(in.begin() + static_cast<std::ptrdiff_t>(at),
                   in.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        return true;
    }
    bool GetText(std::string& out) {
        std::vector<std::uint8_t> b;
        if (!GetBytes(b)) return false;
        out.assign(b.begin(), b.end());
        return true;
    }
};

}  // namespace

std::vector<std::uint8_t> EncodeLv2State(const Lv2PropertySet& set) {
    std::vector<std::uint8_t> out(kMagic, kMagic + 4);
    Put32(out, static_cast<std::uint32_t>(set.properties.size()));
    for (const Lv2Property& p : set.properties) {
        PutBytes(out, p.key.data(), p.key.size());
        PutBytes(out, p.type.data(), p.type.size());
        Put32(out, p.flags);
        PutBytes(out, p.value.data(), p.value.size());
    }
    Put32(out, static_cast<std::uint32_t>(set.ports.size()));
    for (const Lv2PortValue& p : set.ports) {
        PutBytes(out, p.symbol.data(), p.symbol.size());
        std::uint32_t bits;
        // The float's bit pattern is copied exactly, so NaN payloads and negative zero survive,
        // and a set that is decoded and encoded again gives the same bytes.
        std::memcpy(&bits, &p.value, sizeof bits);
        Put32(out, bits);
    }
    return out;
}

bool DecodeLv2State(const std::vector<std::uint8_t>& bytes, Lv2PropertySet& set) {
    Lv2PropertySet result;
    // Anything shorter than the tag, or with another tag, is refused before any count is read.
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 4) != 0) return false;
    Reader r{bytes, 4};
    std::uint32_t count;
    if (!r.Get32(count)) return false;
    // The count comes from the bytes, so a large one in damaged data costs nothing up front: the
    // loop fails as soon as the data runs out.
    for (std::uint32_t i = 0; i < count; ++i) {
        Lv2Property p;
        if (!r.GetText(p.key) || !r.GetText(p.type) || !r.Get32(p.flags) || !r.GetBytes(p.value))
            return false;
        result.properties.push_back(std::move(p));
    }
    if (!r.Get32(count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        Lv2PortValue p;
        std::uint32_t bits;
        if (!r.GetText(p.symbol) || !r.Get32(bits)) return false;
        std::memcpy(&p.value, &bits, sizeof bits);
        result.ports.push_back(std::move(p));
    }
    // Trailing bytes make the whole input invalid, so only an exact encoding is accepted.
    if (r.at != bytes.size()) return false;
    set = std::move(result);
    return true;
}

namespace {

struct Context {
    Lv2Instance& plugin;
    Lv2PropertySet* out;
    const Lv2PropertySet* in;
};

// Null when there is no running instance or the plug-in offers no state interface.
const LV2_State_Interface* Interface(Lv2Instance& plugin) {
    return plugin.Instance()
               ? static_cast<const LV2_State_Interface*>(
                     lilv_instance_get_extension_data(plugin.Instance(), LV2_STATE__interface))
               : nullptr;
}

// The URI of a URID of the plug-in's map.
std::string Unmapped(Lv2Instance& plugin, LV2_URID id);

}  // namespace

LV2_State_Status SaveLv2State(Lv2Instance& plugin, Lv2PropertySet& set) {
    const LV2_State_Interface* state = Interface(plugin);
    // A plug-in without a state interface, or without a save function, succeeds and leaves the set
    // as it was.
    if (!state || !state->save) return LV2_STATE_SUCCESS;
    Context context{plugin, &set, nullptr};
    auto store = [](LV2_State_Handle handle, std::uint32_t key, const void* value, std::size_t size,
                    std::uint32_t type, std::uint32_t flags) {
        auto* c = static_cast<Context*>(handle);
        // A null value that claims a size is refused; a null value of size zero stores an empty
        // property.
        if (!value && size) return LV2_STATE_ERR_UNKNOWN;
        // Keys and types are kept as URIs, so the set does not depend on this process's URID
        // numbers.
        Lv2Property p{Unmapped(c->plugin, key), Unmapped(c->plugin, type), flags, {}};
        const auto* b = static_cast<const std::uint8_t*>(value);
        p.value.assign(b, b + size);
        c->out->properties.push_back(std::move(p));
        return LV2_STATE_SUCCESS;
    };
    return state->save(lilv_instance_get_handle(plugin.Instance()), store, &context,
                       LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
}

LV2_State_Status RestoreLv2State(Lv2Instance& plugin, const Lv2PropertySet& set) {
    const LV2_State_Interface* state = Interface(plugin);
    if (!state || !state->restore) return LV2_STATE_ERR_NO_FEATURE;
    Context context{plugin, nullptr, &set};
    auto retrieve = [](LV2_State_Handle handle, std::uint32_t key, std::size_t* size,
                       std::uint32_t* type, std::uint32_t* flags) -> const void* {
        auto* c = static_cast<Context*>(handle);
        const std::string uri = Unmapped(c->plugin, key);
        // Linear search that returns the first property with the key; its type is mapped back into
        // this process's URIDs, and the returned pointer points into the caller's set, which
        // outlives the restore call.
        for (const Lv2Property& p : c->in->properties) {
            if (p.key != uri) continue;
            if (size) *size = p.value.size();
            if (type) *type = c->plugin.Map(p.type.c_str());
            if (flags) *flags = p.flags;
            return p.value.data();
        }
        // A key that is not in the set gives null, which the plug-in reads as "no value".
        return nullptr;
    };
    return state->restore(lilv_instance_get_handle(plugin.Instance()), retrieve, &context,
                          LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
}

namespace {
// An ID the instance's map never handed out becomes an empty URI.
std::string Unmapped(Lv2Instance& plugin, LV2_URID id) {
    const char* uri = plugin.Unmap(id);
    return uri ? uri : "";
}
}  // namespace

}  // namespace vhost
