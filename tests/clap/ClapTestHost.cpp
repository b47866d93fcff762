/*
 * Loads a built plug-in library through its exported clap_entry and drives instances only through
 * the C interface, as a host would. Library owns the loaded library and the entry's init/deinit
 * pair, and hands out the factory and its first descriptor. Instance builds a clap_host_t whose
 * host_data points at its own HostRecord, creates and initialises the plug-in, and wraps
 * parameters, state streams and process calls. Every host callback finds that record through
 * host_data. A Library must outlive each Instance made from it, because the plug-in's destroy and
 * every other call run code inside the loaded library.
 */
#include "tests/clap/ClapTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace clap_test {

// Built once on first call as a function-local static, so every caller shares one list. Each entry
// gives the file name without suffix, the plug-in id, and the side-chain and mono flags; the first
// entry is the only one with a side chain.
const std::vector<Product>& Products() {
    static const std::vector<Product> products{
        {"quorvex", "com.norvu.quorvex", true, false},
        {"quorvex_phaser", "com.norvu.quorvex.phaser", false, true},
        {"quorvex_chorus", "com.norvu.quorvex.chorus", false, true},
        {"quorvex_drive", "com.norvu.quorvex.drive", false, true},
    };
    return products;
}

// Joins the compile-time directory macro, a slash, the file name and ".clap"; for file "x" the
// result is "<dir>/x.clap".
std::string ClapPath(const char* file) {
    return std::string(QUORVEX_PLUGIN_DIR) + "/" + file + ".clap";
}

// Same as ClapPath, but the suffix comes from a compile-time macro rather than a fixed string.
std::string Vst2Path(const char* file) {
    return std::string(QUORVEX_PLUGIN_DIR) + "/" + file + CLAP_TEST_VST2_SUFFIX;
}

// Failures are reported with non-fatal EXPECT checks so the test keeps running; the caller then
// sees Loaded() false. RTLD_NOW resolves every symbol at load, so a missing dependency fails here
// rather than on a later call. RTLD_LOCAL keeps the plug-in's symbols from resolving other
// libraries.
Library::Library(const std::string& path) {
#if defined(_WIN32)
    handle_ = LoadLibraryA(path.c_str());
    void* symbol =
        handle_
            ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), "clap_entry"))
            : nullptr;
#else
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* symbol = handle_ ? dlsym(handle_, "clap_entry") : nullptr;
#endif
    EXPECT_NE(handle_, nullptr) << path;
    EXPECT_NE(symbol, nullptr) << path << ": no clap_entry";
    // Without the symbol, entry_ stays null but handle_ may still be set, and the destructor still
    // unloads it.
    if (!symbol) return;
    entry_ = static_cast<const vexil::clap::clap_plugin_entry_t*>(symbol);
    // A refused init clears entry_, so the destructor skips deinit and Factory returns null.
    if (!entry_->init(path.c_str())) {
        ADD_FAILURE() << path << ": init refused";
        entry_ = nullptr;
    }
}

// deinit runs only when init succeeded (entry_ non-null). It runs before the library is unloaded,
// because the entry's functions live in that library.
Library::~Library() {
    if (entry_) entry_->deinit();
#if defined(_WIN32)
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
#else
    if (handle_) dlclose(handle_);
#endif
}

// Null when loading or init failed, so callers need one null check whether the failure was loading
// or init.
const vexil::clap::clap_plugin_factory_t* Library::Factory() const {
    return entry_ ? static_cast<const vexil::clap::clap_plugin_factory_t*>(
                        entry_->get_factory(vexil::clap::CLAP_PLUGIN_FACTORY_ID))
                  : nullptr;
}

// Only descriptor index 0 is used, so a factory with several plug-ins is tested through its first
// one alone.
const vexil::clap::clap_plugin_descriptor_t* Library::Descriptor() const {
    const vexil::clap::clap_plugin_factory_t* factory = Factory();
    return factory ? factory->get_plugin_descriptor(factory, 0) : nullptr;
}

namespace {

// Precondition: host is the clap_host_t of an Instance, whose constructor sets host_data to its
// record_. Callbacks therefore update the record of the instance the plug-in was created for.
HostRecord& RecordOf(const vexil::clap::clap_host_t* host) {
    return *static_cast<HostRecord*>(host->host_data);
}

void CLAP_ABI RequestFlush(const vexil::clap::clap_host_t* host) {
    ++RecordOf(host).flushRequests;
}
// The rescan flags are ignored; only the number of calls is recorded.
void CLAP_ABI Rescan(const vexil::clap::clap_host_t* host, std::uint32_t) {
    ++RecordOf(host).rescans;
}
void CLAP_ABI Clear(const vexil::clap::clap_host_t*, vexil::clap::clap_id, std::uint32_t) {}
void CLAP_ABI MarkDirty(const vexil::clap::clap_host_t* host) {
    ++RecordOf(host).dirty;
}
// The severity is ignored, and a null message is stored as an empty string so the log never holds
// a null.
void CLAP_ABI Log(const vexil::clap::clap_host_t* host, std::int32_t, const char* message) {
    RecordOf(host).log.emplace_back(message ? message : "");
}
// Both thread checks answer true, so a plug-in asserting its thread passes whichever thread calls.
bool CLAP_ABI IsMain(const vexil::clap::clap_host_t*) {
    return true;
}
bool CLAP_ABI IsAudio(const vexil::clap::clap_host_t*) {
    return true;
}

// Every request is recorded before the answer, so tests see refused requests too. The answer is
// whatever the test set in agreeToResize.
bool CLAP_ABI RequestResize(const vexil::clap::clap_host_t* host, std::uint32_t width,
                            std::uint32_t height) {
    HostRecord& record = RecordOf(host);
    record.resizeRequests.emplace_back(width, height);
    return record.agreeToResize;
}
bool CLAP_ABI GuiRequest(const vexil::clap::clap_host_t*) {
    return false;
}
void CLAP_ABI GuiClosed(const vexil::clap::clap_host_t*, bool) {}

// Positional aggregate initialisation: the order rescan, clear, request_flush must match the
// struct's field order.
const vexil::clap::clap_host_params_t kHostParams{Rescan, Clear, RequestFlush};
void CLAP_ABI HintsChanged(const vexil::clap::clap_host_t*) {}

// The same refusing callback fills both slots after request_resize.
const vexil::clap::clap_host_gui_t kHostGui{HintsChanged, RequestResize, GuiRequest, GuiRequest,
                                            GuiClosed};
const vexil::clap::clap_host_state_t kHostState{MarkDirty};
const vexil::clap::clap_host_log_t kHostLog{Log};
const vexil::clap::clap_host_thread_check_t kHostThreads{IsMain, IsAudio};

// Compares the id against each supported extension. Unknown ids get null. The returned tables are
// namespace-scope constants, so the pointers stay valid for the whole run.
const void* CLAP_ABI HostExtension(const vexil::clap::clap_host_t*, const char* id) {
    if (!std::strcmp(id, vexil::clap::CLAP_EXT_PARAMS)) return &kHostParams;
    if (!std::strcmp(id, vexil::clap::CLAP_EXT_STATE)) return &kHostState;
    if (!std::strcmp(id, vexil::clap::CLAP_EXT_LOG)) return &kHostLog;
    if (!std::strcmp(id, vexil::clap::CLAP_EXT_THREAD_CHECK)) return &kHostThreads;
    if (!std::strcmp(id, vexil::clap::CLAP_EXT_GUI)) return &kHostGui;
    return nullptr;
}
// Restart, process and callback requests are accepted and ignored.
void CLAP_ABI HostRequest(const vexil::clap::clap_host_t*) {}

// Presents a vector of event headers as CLAP input events, and stores output events as byte
// copies. Both ctx fields point at this object, so it must stay where it was built. A copy would
// still point at the original.
struct EventList {
    std::vector<const vexil::clap::clap_event_header_t*> events;
    vexil::clap::clap_input_events_t in{};
    std::vector<std::vector<std::uint8_t>> pushed;
    vexil::clap::clap_output_events_t out{};
    EventList() {
        in.ctx = this;
        // Capture-less lambdas convert to plain function pointers, which the C struct needs.
        in.size = [](const vexil::clap::clap_input_events_t* list) -> std::uint32_t {
            return static_cast<std::uint32_t>(static_cast<EventList*>(list->ctx)->events.size());
        };
        in.get = [](const vexil::clap::clap_input_events_t* list,
                    std::uint32_t i) -> const vexil::clap::clap_event_header_t* {
            auto& list_events = static_cast<EventList*>(list->ctx)->events;
            // An index past the end yields null instead of reading out of bounds.
            return i < list_events.size() ? list_events[i] : nullptr;
        };
        out.ctx = this;
        // Copies event->size bytes, so pushed events outlive the plug-in's own buffer. Every push
        // is accepted.
        out.try_push = [](const vexil::clap::clap_output_events_t* list,
                          const vexil::clap::clap_event_header_t* event) -> bool {
            auto* bytes = reinterpret_cast<const std::uint8_t*>(event);
            static_cast<EventList*>(list->ctx)->pushed.emplace_back(bytes, bytes + event->size);
            return true;
        };
    }
};

// pos is the next byte to read, piece caps each read, and failAfter makes reads fail once pos
// reaches it (-1 never fails).
struct StreamBuffer {
    std::vector<std::uint8_t> bytes;
    std::size_t pos = 0;
    std::size_t piece = 0;
    std::int64_t failAfter = -1;
};

}  // namespace

// The header is {size, time, space, type, flags}. The note, port, channel and key fields are -1,
// the CLAP wildcard, so the event addresses the parameter as a whole.
vexil::clap::clap_event_param_value_t ValueEvent(std::uint32_t time, vexil::clap::clap_id id,
                                                 double value) {
    vexil::clap::clap_event_param_value_t e{};
    e.header = {sizeof e, time, vexil::clap::CLAP_CORE_EVENT_SPACE_ID,
                vexil::clap::CLAP_EVENT_PARAM_VALUE, 0};
    e.param_id = id;
    e.note_id = -1;
    e.port_index = e.channel = e.key = -1;
    e.value = value;
    return e;
}

// host_data points at record_, so the Instance must not move. Copying is deleted, which also
// suppresses the implicit move. If init fails, the plug-in is destroyed at once and plugin_ stays
// null.
Instance::Instance(const Library& library) {
    host_.clap_version = vexil::clap::CLAP_VERSION;
    host_.host_data = &record_;
    host_.name = "quorvex test host";
    host_.vendor = "Norvu";
    host_.url = "";
    host_.version = "1.0";
    host_.get_extension = HostExtension;
    host_.request_restart = HostRequest;
    host_.request_process = HostRequest;
    host_.request_callback = HostRequest;
    const vexil::clap::clap_plugin_factory_t* factory = library.Factory();
    const vexil::clap::clap_plugin_descriptor_t* desc = library.Descriptor();
    if (!factory || !desc) return;
    plugin_ = factory->create_plugin(factory, &host_, desc->id);
    if (plugin_ && !plugin_->init(plugin_)) {
        plugin_->destroy(plugin_);
        plugin_ = nullptr;
    }
}

// After Release(), plugin_ is null and nothing is torn down. Otherwise the plug-in is deactivated
// before destroy, as CLAP requires.
Instance::~Instance() {
    if (!plugin_) return;
    Deactivate();
    plugin_->destroy(plugin_);
}

// Precondition: plugin_ is non-null. The minimum frame count is 1. start_processing is tried only
// after a successful activate, and its result is kept so Deactivate knows whether to stop. The
// return value reflects activation alone.
bool Instance::Activate(double rate, std::uint32_t maxFrames) {
    active_ = plugin_->activate(plugin_, rate, 1, maxFrames);
    if (active_) processing_ = plugin_->start_processing(plugin_);
    return active_;
}

// The order is stop_processing, then deactivate. Calling this while inactive does nothing.
void Instance::Deactivate() {
    if (!active_) return;
    if (processing_) plugin_->stop_processing(plugin_);
    processing_ = false;
    plugin_->deactivate(plugin_);
    active_ = false;
}

// Precondition: the plug-in exposes the params extension, because Params() is dereferenced
// unchecked.
std::uint32_t Instance::ParamCount() const {
    return Params()->count(plugin_);
}

// If get_value fails, a non-fatal failure is recorded and the sentinel -12345 is returned.
double Instance::Value(vexil::clap::clap_id id) const {
    double v = -12345.0;
    EXPECT_TRUE(Params()->get_value(plugin_, id, &v));
    return v;
}

// Treats indices 0..count-1 as parameter ids, so it only matches plug-ins whose ids equal their
// indices.
std::vector<double> Instance::Values() const {
    std::vector<double> values;
    for (std::uint32_t i = 0; i < ParamCount(); ++i) values.push_back(Value(i));
    return values;
}

// The buffer is zeroed, so it stays terminated even if the plug-in writes nothing. A refusal
// returns the marker "<refused>".
std::string Instance::Text(vexil::clap::clap_id id, double value) const {
    char text[256] = {};
    if (!Params()->value_to_text(plugin_, id, value, text, sizeof text)) return "<refused>";
    return text;
}

// A single event at time 0 goes through flush. e stays alive on the stack until flush returns.
// Output events land in list.out and are discarded.
void Instance::Set(vexil::clap::clap_id id, double value) {
    EventList list;
    const vexil::clap::clap_event_param_value_t e = ValueEvent(0, id, value);
    list.events.push_back(&e.header);
    Params()->flush(plugin_, &list.in, &list.out);
}

// The program index is passed as a decimal string key, with a plug-in location and a null location
// path. Returns false when the plug-in has no preset-load extension.
bool Instance::LoadProgram(int index) {
    const auto* presets =
        Ext<vexil::clap::clap_plugin_preset_load_t>(vexil::clap::CLAP_EXT_PRESET_LOAD);
    if (!presets) return false;
    const std::string key = std::to_string(index);
    return presets->from_location(plugin_, vexil::clap::CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN,
                                  nullptr, key.c_str());
}

// Each write takes at most 7 bytes, so the plug-in must loop on short writes. A 20-byte state
// arrives as 7, 7 and 6. A failed save records a non-fatal failure and returns whatever was
// written.
std::vector<std::uint8_t> Instance::Save() const {
    StreamBuffer buffer;
    vexil::clap::clap_ostream_t stream{&buffer,
                                       [](const vexil::clap::clap_ostream_t* s, const void* data,
                                          std::uint64_t size) -> std::int64_t {
                                           auto* b = static_cast<StreamBuffer*>(s->ctx);
                                           // Short writes: at most 7 bytes at a time.
                                           const std::size_t n =
                                               size < 7 ? static_cast<std::size_t>(size) : 7;
                                           auto* bytes = static_cast<const std::uint8_t*>(data);
                                           b->bytes.insert(b->bytes.end(), bytes, bytes + n);
                                           return static_cast<std::int64_t>(n);
                                       }};
    EXPECT_TRUE(State()->save(plugin_, &stream));
    return buffer.bytes;
}

// Each read returns the smallest of the remaining bytes, the requested size and piece. With 10
// bytes and piece 4, reads return 4, 4, 2 and then 0 at the end. failAfter 0 fails the first read.
bool Instance::Load(const std::vector<std::uint8_t>& bytes, std::size_t piece,
                    std::int64_t failAfter) const {
    StreamBuffer buffer;
    buffer.bytes = bytes;
    buffer.piece = piece;
    buffer.failAfter = failAfter;
    vexil::clap::clap_istream_t stream{
        &buffer,
        [](const vexil::clap::clap_istream_t* s, void* data, std::uint64_t size) -> std::int64_t {
            auto* b = static_cast<StreamBuffer*>(s->ctx);
            if (b->failAfter >= 0 && b->pos >= static_cast<std::size_t>(b->failAfter)) return -1;
            // Cannot underflow, because pos only ever advances by an n no larger than what
            // remains.
            std::size_t n = b->bytes.size() - b->pos;
            n = std::min<std::size_t>(n, static_cast<std::size_t>(size));
            n = std::min(n, b->piece);
            if (n > 0) std::memcpy(data, b->bytes.data() + b->pos, n);
            b->pos += n;
            return static_cast<std::int64_t>(n);
        }};
    return State()->load(plugin_, &stream);
}

// The pointer vectors and port structs are locals that outlive the single process call. All
// channels must hold at least as many samples as out[0]. The side chain becomes a second input
// port only when non-empty.
vexil::clap::clap_process_status Instance::Process64(
    std::vector<std::vector<double>>& in, std::vector<std::vector<double>>& sideChain,
    std::vector<std::vector<double>>& out,
    const std::vector<vexil::clap::clap_event_param_value_t>& events,
    const vexil::clap::clap_event_transport_t* transport) {
    std::vector<double*> inPtrs, scPtrs, outPtrs;
    for (auto& c : in) inPtrs.push_back(c.data());
    for (auto& c : sideChain) scPtrs.push_back(c.data());
    for (auto& c : out) outPtrs.push_back(c.data());
    vexil::clap::clap_audio_buffer_t buffers[2]{};
    buffers[0].data64 = inPtrs.data();
    buffers[0].channel_count = static_cast<std::uint32_t>(inPtrs.size());
    buffers[1].data64 = scPtrs.data();
    buffers[1].channel_count = static_cast<std::uint32_t>(scPtrs.size());
    vexil::clap::clap_audio_buffer_t output{};
    output.data64 = outPtrs.data();
    output.channel_count = static_cast<std::uint32_t>(outPtrs.size());
    EventList list;
    for (const auto& e : events) list.events.push_back(&e.header);
    vexil::clap::clap_process_t process{};
    // -1 is the CLAP value for an unavailable steady time.
    process.steady_time = -1;
    // With no output channels the block has 0 frames.
    process.frames_count = static_cast<std::uint32_t>(out.empty() ? 0 : out[0].size());
    process.transport = transport;
    process.audio_inputs = buffers;
    // buffers[1] is always filled, but a count of 1 hides it when there is no side chain.
    process.audio_inputs_count = sideChain.empty() ? 1u : 2u;
    process.audio_outputs = &output;
    process.audio_outputs_count = 1;
    process.in_events = &list.in;
    process.out_events = &list.out;
    return plugin_->process(plugin_, &process);
}

// One 32-bit input port and one output port. No transport is set, so the zeroed struct leaves it
// null.
vexil::clap::clap_process_status Instance::Process32(
    std::vector<std::vector<float>>& in, std::vector<std::vector<float>>& out,
    const std::vector<vexil::clap::clap_event_param_value_t>& events) {
    std::vector<float*> inPtrs, outPtrs;
    for (auto& c : in) inPtrs.push_back(c.data());
    for (auto& c : out) outPtrs.push_back(c.data());
    vexil::clap::clap_audio_buffer_t input{};
    input.data32 = inPtrs.data();
    input.channel_count = static_cast<std::uint32_t>(inPtrs.size());
    vexil::clap::clap_audio_buffer_t output{};
    output.data32 = outPtrs.data();
    output.channel_count = static_cast<std::uint32_t>(outPtrs.size());
    EventList list;
    for (const auto& e : events) list.events.push_back(&e.header);
    vexil::clap::clap_process_t process{};
    process.steady_time = -1;
    process.frames_count = static_cast<std::uint32_t>(out.empty() ? 0 : out[0].size());
    process.audio_inputs = &input;
    process.audio_inputs_count = 1;
    process.audio_outputs = &output;
    process.audio_outputs_count = 1;
    process.in_events = &list.in;
    process.out_events = &list.out;
    return plugin_->process(plugin_, &process);
}

}  // namespace clap_test
