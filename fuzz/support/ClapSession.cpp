/*
 * Drives a product through the CLAP plug-in record alone. The constructor builds a host record
 * whose callbacks do nothing, wraps the product's model in the CLAP adapter and initialises it.
 * Load and Save pass state through stream records: reads hand out a limited piece of a span at a
 * time, and writes are accepted at most five bytes per call, so the plug-in has to loop over
 * partial reads and writes. Observe gathers every parameter's value and text through the params
 * extension and appends a full save. PristineClap keeps one session per product name and reloads
 * the state saved at creation before handing the session out again.
 */
#include "fuzz/support/ClapSession.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "framework/clap/ClapPlugin.h"
#include "fuzz/support/Finding.h"

namespace fuzz {

namespace {

// Shared by every session and handed to the adapter by address; as a namespace-scope constant it
// lives for the whole process, so it outlives every instance.
const vexil::clap::clap_plugin_descriptor_t kDescriptor{
    vexil::clap::CLAP_VERSION, "fuzz.product", "Fuzz", "", "", "", "", "1.0.0", "", nullptr};

// The read cursor behind the istream's ctx: pos never passes bytes.size(), and Load makes piece at
// least 1.
struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
    std::size_t piece = 1;
    bool failAtEnd = false;
};

// Asks the plug-in for the extension with the given id and casts the untyped result to T; the
// caller picks T to match the id.
template <class T>
const T* Ext(const vexil::clap::clap_plugin_t* plugin, const char* id) {
    return static_cast<const T*>(plugin->get_extension(plugin, id));
}

}  // namespace

ClapSession::ClapSession(const Product& product) {
    host_.clap_version = vexil::clap::CLAP_VERSION;
    host_.name = "fuzz host";
    host_.vendor = "";
    host_.url = "";
    host_.version = "1";
    // Every extension query gets null, so the plug-in sees a host that offers nothing.
    host_.get_extension = [](const vexil::clap::clap_host_t*, const char*) -> const void* {
        return nullptr;
    };
    host_.request_restart = [](const vexil::clap::clap_host_t*) {};
    host_.request_process = [](const vexil::clap::clap_host_t*) {};
    host_.request_callback = [](const vexil::clap::clap_host_t*) {};
    // The session keeps only the record the adapter returns and ends the instance through that
    // record's destroy.
    auto* adapter = new vexil::clap::ClapPlugin(&host_, &kDescriptor, product.model());
    plugin_ = adapter->Record();
    // Finding never returns, so any session that exists holds an initialised plug-in.
    if (!plugin_->init(plugin_)) Finding("%s: the CLAP instance refused init", product.name);
}

ClapSession::~ClapSession() {
    // Copying is deleted, so destroy runs at most once per record.
    if (plugin_) plugin_->destroy(plugin_);
}

bool ClapSession::Load(std::span<const std::uint8_t> bytes, std::size_t piece, bool failAtEnd) {
    // A piece of 0 becomes 1, so a read never returns 0 while bytes remain; the plug-in would take
    // 0 as the end of the stream.
    Reader reader{bytes, 0, std::max<std::size_t>(1, piece), failAtEnd};
    vexil::clap::clap_istream_t stream{
        &reader,
        [](const vexil::clap::clap_istream_t* s, void* buffer, std::uint64_t size) -> std::int64_t {
            auto* r = static_cast<Reader*>(s->ctx);
            // At the end, 0 signals end of stream; with failAtEnd, -1 signals a read error
            // instead.
            if (r->pos == r->bytes.size()) return r->failAtEnd ? -1 : 0;
            // The smallest of the request, the bytes left and the piece size; with 10 bytes, pos
            // 8, piece 4 and a 100-byte request, n is 2.
            const std::size_t n = static_cast<std::size_t>(
                std::min<std::uint64_t>({size, r->bytes.size() - r->pos, r->piece}));
            std::memcpy(buffer, r->bytes.data() + r->pos, n);
            r->pos += n;
            return static_cast<std::int64_t>(n);
        }};
    return Ext<vexil::clap::clap_plugin_state_t>(plugin_, vexil::clap::CLAP_EXT_STATE)
        ->load(plugin_, &stream);
}

Bytes ClapSession::Save() {
    Bytes bytes;
    vexil::clap::clap_ostream_t stream{
        &bytes,
        [](const vexil::clap::clap_ostream_t* s, const void* data,
           std::uint64_t size) -> std::int64_t {
            auto* out = static_cast<Bytes*>(s->ctx);
            // Takes at most 5 bytes and reports how many; a 12-byte write returns 5, so the
            // plug-in must write the remaining 7 in later calls.
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, 5));
            const auto* b = static_cast<const std::uint8_t*>(data);
            out->insert(out->end(), b, b + n);
            return static_cast<std::int64_t>(n);
        }};
    if (!Ext<vexil::clap::clap_plugin_state_t>(plugin_, vexil::clap::CLAP_EXT_STATE)
             ->save(plugin_, &stream))
        Finding("CLAP state: save failed");
    return bytes;
}

Observation ClapSession::Observe() {
    const auto* params =
        Ext<vexil::clap::clap_plugin_params_t>(plugin_, vexil::clap::CLAP_EXT_PARAMS);
    Bytes values, texts;
    // The count is asked again on every pass.
    for (std::uint32_t i = 0; i < params->count(plugin_); ++i) {
        vexil::clap::clap_param_info_t info{};
        if (!params->get_info(plugin_, i, &info))
            Finding("CLAP state: no info for parameter %u", i);
        double v = 0.0;
        if (!params->get_value(plugin_, info.id, &v)) Finding("CLAP state: no value for %u", i);
        // Written as a negated range test so a NaN value, which fails both comparisons, is caught
        // as well.
        if (!(v >= info.min_value && v <= info.max_value))
            Finding("CLAP state: parameter %u at %g, outside %g..%g", i, v, info.min_value,
                    info.max_value);
        AppendBytes(values, v);
        char text[256] = {};
        // Each accepted text is appended with its terminating zero, so "1.0" then "2" gives
        // "1.0\0" "2\0"; texts the plug-in refuses add nothing.
        if (params->value_to_text(plugin_, info.id, v, text, sizeof text))
            texts.insert(texts.end(), text, text + strnlen(text, sizeof text) + 1);
    }
    // The state part is a full Save, so observing also aborts when saving fails.
    return {{"values", values}, {"texts", texts}, {"state", Save()}};
}

ClapSession& PristineClap(const Product& product) {
    struct Kept {
        std::unique_ptr<ClapSession> session;
        Bytes pristine;
    };
    // Sessions live until the process exits, one per product name.
    static std::map<std::string, Kept> kept;
    Kept& k = kept[product.name];
    if (!k.session) {
        k.session = std::make_unique<ClapSession>(product);
        // On the first call the fresh session's state is saved as the pristine state, and the
        // session is returned without a load.
        k.pristine = k.session->Save();
    } else if (!k.session->Load(k.pristine, 1u << 20, false)) {
        Finding("%s: the CLAP instance refused the state it saved when created", product.name);
    }
    return *k.session;
}

}  // namespace fuzz
