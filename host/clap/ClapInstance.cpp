/*
 * Loads a CLAP library, creates the first plug-in its factory offers with a ClapHostContext as its
 * host, and adapts that plug-in to the host's plug-in interface. Load reads the audio ports,
 * parameter infos and factory programs once, and every later call indexes these cached lists.
 * Parameter values reach the plug-in as param-value events, through flush outside a block or
 * inside process during one. Events the plug-in pushes back are gathered in outEvents_ and moved
 * under editsLock_ into edits_ for TakeEdits. Activate or Resume must come before Process, Suspend
 * stops processing and deactivates, and the destructor undoes Load in reverse order.
 */
#include "host/clap/ClapInstance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "host/HostError.h"
#include "host/clap/ClapPresetList.h"

namespace vhost {

namespace {

#if defined(_WIN32)
// The window API is fixed at compile time and is used in three places: is_api_supported, create,
// and the window handed to set_parent.
constexpr const char* kWindowApi = vexil::clap::CLAP_WINDOW_API_WIN32;
#else
constexpr const char* kWindowApi = vexil::clap::CLAP_WINDOW_API_X11;
#endif

// Text buffers for the plug-in to fill: far more than any value needs.
constexpr std::uint32_t kTextCapacity = 512;

// strnlen stops at 'size', so a buffer the plug-in left without a terminator still gives at most
// 'size' characters.
std::string Terminated(const char* text, std::size_t size) {
    return std::string(text, strnlen(text, size));
}

// Presents a vector of param-value events as a clap_input_events_t. ctx points at the vector
// itself, so the vector must outlive the list and must not change while the plug-in reads it. get
// returns null for an index past the end.
struct InputList {
    vexil::clap::clap_input_events_t list{};
    explicit InputList(const std::vector<vexil::clap::clap_event_param_value_t>& events) {
        // The cast only lets the address be stored in the void* ctx; both callbacks cast it back
        // to a const vector.
        list.ctx = const_cast<std::vector<vexil::clap::clap_event_param_value_t>*>(&events);
        list.size = [](const vexil::clap::clap_input_events_t* l) -> std::uint32_t {
            return static_cast<std::uint32_t>(
                static_cast<const std::vector<vexil::clap::clap_event_param_value_t>*>(l->ctx)
                    ->size());
        };
        list.get = [](const vexil::clap::clap_input_events_t* l,
                      std::uint32_t i) -> const vexil::clap::clap_event_header_t* {
            auto* all =
                static_cast<const std::vector<vexil::clap::clap_event_param_value_t>*>(l->ctx);
            return i < all->size() ? &(*all)[i].header : nullptr;
        };
    }
};

// Receives the events the plug-in pushes and turns value and gesture events into EditEvents that
// carry the parameter's index rather than its id. ctx is 'this', so the object must stay where it
// was built for as long as the plug-in holds the list.
struct OutputList {
    vexil::clap::clap_output_events_t list{};
    const std::vector<vexil::clap::clap_param_info_t>* params;
    std::vector<EditEvent>* events;
    OutputList(const std::vector<vexil::clap::clap_param_info_t>& infos,
               std::vector<EditEvent>& taken)
        : params(&infos), events(&taken) {
        list.ctx = this;
        list.try_push = [](const vexil::clap::clap_output_events_t* l,
                           const vexil::clap::clap_event_header_t* e) -> bool {
            auto* self = static_cast<OutputList*>(l->ctx);
            // Null events and events outside the core space are dropped, yet still answered with
            // true, so the plug-in never sees the queue as full.
            if (!e || e->space_id != vexil::clap::CLAP_CORE_EVENT_SPACE_ID) return true;
            // Ids are mapped to indexes by a linear search over the cached infos; an unknown id
            // gives -1 and the event is dropped.
            auto indexOf = [&](vexil::clap::clap_id id) {
                for (std::size_t i = 0; i < self->params->size(); ++i)
                    if ((*self->params)[i].id == id) return static_cast<int>(i);
                return -1;
            };
            if (e->type == vexil::clap::CLAP_EVENT_PARAM_VALUE &&
                e->size >= sizeof(vexil::clap::clap_event_param_value_t)) {
                auto* v = reinterpret_cast<const vexil::clap::clap_event_param_value_t*>(e);
                const int index = indexOf(v->param_id);
                if (index < 0) return true;
                const vexil::clap::clap_param_info_t& info =
                    (*self->params)[static_cast<std::size_t>(index)];
                const double range = info.max_value - info.min_value;
                // Plain values are normalized over the info's range: min 20, max 20000, value
                // 10010 gives 9990 / 19980 = 0.5. A zero range gives 0, and values outside the
                // range are clamped to 0..1.
                const double n = range > 0.0 ? (v->value - info.min_value) / range : 0.0;
                self->events->push_back(
                    {EditEvent::Kind::Value, index, static_cast<float>(std::clamp(n, 0.0, 1.0))});
            } else if ((e->type == vexil::clap::CLAP_EVENT_PARAM_GESTURE_BEGIN ||
                        e->type == vexil::clap::CLAP_EVENT_PARAM_GESTURE_END) &&
                       e->size >= sizeof(vexil::clap::clap_event_param_gesture_t)) {
                auto* g = reinterpret_cast<const vexil::clap::clap_event_param_gesture_t*>(e);
                const int index = indexOf(g->param_id);
                if (index < 0) return true;
                self->events->push_back({e->type == vexil::clap::CLAP_EVENT_PARAM_GESTURE_BEGIN
                                             ? EditEvent::Kind::Begin
                                             : EditEvent::Kind::End,
                                         index, 0.0f});
            }
            return true;
        };
    }
};

// All of note_id, port, channel and key are -1, which in CLAP matches any of them, so the value
// applies to the parameter as a whole.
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

}  // namespace

std::unique_ptr<ClapInstance> ClapInstance::Load(const std::string& path,
                                                 const LoadOptions& options,
                                                 const ClapHostOptions& hostOptions) {
    std::unique_ptr<ClapInstance> self(new ClapInstance());
    self->path_ = path;
    self->rate_ = options.sampleRate;
    self->block_ = options.blockSize;
    self->module_ = std::make_unique<PluginModule>(path);
    auto* entry = static_cast<const vexil::clap::clap_plugin_entry_t*>(
        self->module_->FindSymbol("clap_entry"));
    if (!entry) throw HostError("'" + path + "': not a CLAP plug-in (no clap_entry)");
    // Only major version 1 is accepted, and init, deinit and get_factory are all required because
    // later steps call them without checking.
    if (entry->clap_version.major != 1 || !entry->init || !entry->deinit || !entry->get_factory)
        throw HostError("'" + path + "': not a CLAP plug-in this host knows (version " +
                        std::to_string(entry->clap_version.major) + "." +
                        std::to_string(entry->clap_version.minor) + ")");
    std::error_code ec;
    // The path's bytes are taken as UTF-8 for the filesystem path. If making it absolute fails,
    // init receives the path exactly as it was given.
    const std::filesystem::path absolute = std::filesystem::absolute(
        std::filesystem::path(std::u8string(path.begin(), path.end())), ec);
    const std::u8string absoluteText =
        ec ? std::u8string(path.begin(), path.end()) : absolute.u8string();
    const std::string initPath(absoluteText.begin(), absoluteText.end());
    if (!entry->init(initPath.c_str())) throw HostError("'" + path + "': the library refused init");
    self->entry_ = entry;
    // From here on, any throw destroys 'self', and the destructor then calls deinit, matching the
    // successful init.
    self->entryStarted_ = true;

    const auto* factory = static_cast<const vexil::clap::clap_plugin_factory_t*>(
        entry->get_factory(vexil::clap::CLAP_PLUGIN_FACTORY_ID));
    if (!factory || !factory->get_plugin_count || factory->get_plugin_count(factory) == 0)
        throw HostError("'" + path + "': the library offers no plug-in");
    // Only plug-in 0 of the factory is used, even when the library offers several.
    self->desc_ = factory->get_plugin_descriptor(factory, 0);
    if (!self->desc_ || !self->desc_->id || !self->desc_->name)
        throw HostError("'" + path + "': the plug-in has no descriptor with an id and a name");

    self->host_ = std::make_unique<ClapHostContext>(options.identity, hostOptions);
    self->plugin_ = factory->create_plugin(factory, self->host_->Host(), self->desc_->id);
    if (!self->plugin_) throw HostError("'" + path + "': the factory created no plug-in");
    // A plug-in that refuses init is destroyed here and plugin_ is cleared, so the destructor
    // neither closes, suspends nor destroys it a second time.
    if (!self->plugin_->init(self->plugin_)) {
        self->plugin_->destroy(self->plugin_);
        self->plugin_ = nullptr;
        throw HostError("'" + path + "': the plug-in refused init");
    }
    // Main-thread work queued by the host context is delivered to this plug-in from now on.
    self->host_->Attach(self->plugin_);
    self->paramsExt_ = self->Ext<vexil::clap::clap_plugin_params_t>(vexil::clap::CLAP_EXT_PARAMS);
    self->stateExt_ = self->Ext<vexil::clap::clap_plugin_state_t>(vexil::clap::CLAP_EXT_STATE);
    self->guiExt_ = self->Ext<vexil::clap::clap_plugin_gui_t>(vexil::clap::CLAP_EXT_GUI);
    self->presetExt_ =
        self->Ext<vexil::clap::clap_plugin_preset_load_t>(vexil::clap::CLAP_EXT_PRESET_LOAD);
    // When the plug-in does not offer the preset-load id, the compatibility id is tried.
    if (!self->presetExt_)
        self->presetExt_ = self->Ext<vexil::clap::clap_plugin_preset_load_t>(
            vexil::clap::CLAP_EXT_PRESET_LOAD_COMPAT);
    self->ReadPorts();
    self->ReadParams();
    self->ReadPrograms();
    // Reserving here keeps typical event counts from allocating inside Flush and Run.
    self->inEvents_.reserve(256);
    self->outEvents_.reserve(1024);
    return self;
}

// Order matters: the editor closes and processing stops before destroy, the host is detached so no
// queued work reaches the destroyed plug-in, deinit follows once the plug-in is gone, and the
// library is unloaded last.
ClapInstance::~ClapInstance() {
    if (plugin_) {
        CloseEditor();
        Suspend();
        plugin_->destroy(plugin_);
        plugin_ = nullptr;
    }
    if (host_) host_->Attach(nullptr);
    if (entryStarted_) entry_->deinit();
    module_.reset();
}

int ClapInstance::Channels(const std::vector<vexil::clap::clap_audio_port_info_t>& ports) {
    int n = 0;
    for (const auto& p : ports) n += static_cast<int>(p.channel_count);
    return n;
}

void ClapInstance::ReadPorts() {
    const auto* ports =
        Ext<vexil::clap::clap_plugin_audio_ports_t>(vexil::clap::CLAP_EXT_AUDIO_PORTS);
    if (!ports) return;
    for (bool input : {true, false}) {
        auto& list = input ? inPorts_ : outPorts_;
        const std::uint32_t count = ports->count(plugin_, input);
        // At most 64 ports are read per direction. A port that cannot be read, or that claims more
        // than 64 channels, fails the load.
        for (std::uint32_t i = 0; i < count && i < 64; ++i) {
            vexil::clap::clap_audio_port_info_t info{};
            if (!ports->get(plugin_, i, input, &info) || info.channel_count > 64)
                throw HostError("'" + path_ + "': the plug-in's audio port " + std::to_string(i) +
                                " cannot be read");
            // The name buffer is filled by the plug-in, so its last byte is forced to a terminator
            // before the name is ever printed.
            info.name[vexil::clap::CLAP_NAME_SIZE - 1] = '\0';
            list.push_back(info);
        }
    }
}

void ClapInstance::ReadParams() {
    if (!paramsExt_) return;
    const std::uint32_t count = paramsExt_->count(plugin_);
    for (std::uint32_t i = 0; i < count; ++i) {
        vexil::clap::clap_param_info_t info{};
        if (!paramsExt_->get_info(plugin_, i, &info))
            throw HostError("'" + path_ + "': parameter " + std::to_string(i) +
                            " has no information");
        info.name[vexil::clap::CLAP_NAME_SIZE - 1] = '\0';
        info.module[vexil::clap::CLAP_PATH_SIZE - 1] = '\0';
        params_.push_back(info);
    }
}

void ClapInstance::ReadPrograms() {
    // Programs are the factory's preset list for this plug-in's id; their keys are what SetProgram
    // passes to preset-load.
    programs_ = FactoryPrograms(entry_, desc_->id);
}

std::string ClapInstance::Name() {
    return desc_->name;
}

// Maps 0..1 onto the info's range. For example, min 0, max 10, stepped, normalized 0.37 gives 3.7,
// which rounds to 4. The last clamp keeps rounded values inside the range.
double ClapInstance::ToPlain(int index, float normalized) const {
    const vexil::clap::clap_param_info_t& info = params_.at(static_cast<std::size_t>(index));
    const double n = std::clamp(static_cast<double>(normalized), 0.0, 1.0);
    double v = info.min_value + n * (info.max_value - info.min_value);
    if (info.flags & vexil::clap::CLAP_PARAM_IS_STEPPED) v = std::round(v);
    return std::clamp(v, info.min_value, info.max_value);
}

float ClapInstance::ToNormalized(int index, double plain) const {
    const vexil::clap::clap_param_info_t& info = params_.at(static_cast<std::size_t>(index));
    const double range = info.max_value - info.min_value;
    // A zero or NaN range makes the comparison false, so such parameters always read as 0.
    if (!(range > 0.0)) return 0.0f;
    return static_cast<float>(std::clamp((plain - info.min_value) / range, 0.0, 1.0));
}

// params_ is filled only when paramsExt_ exists, so a valid index also proves paramsExt_ is
// non-null. An invalid index or a failed get_value gives 0.0.
double ClapInstance::PlainValue(int index) {
    double v = 0.0;
    if (index < 0 || index >= NumParams() ||
        !paramsExt_->get_value(plugin_, params_[static_cast<std::size_t>(index)].id, &v))
        return 0.0;
    return v;
}

std::string ClapInstance::TextOf(int index, double plain) {
    if (index < 0 || index >= NumParams()) return "";
    char text[kTextCapacity] = {};
    if (!paramsExt_->value_to_text(plugin_, params_[static_cast<std::size_t>(index)].id, plain,
                                   text, kTextCapacity))
        return "";
    // A failed value_to_text gives an empty string; the buffer is zero-filled, and Terminated
    // stops at the capacity.
    return Terminated(text, sizeof text);
}

std::string ClapInstance::ParamName(int index) {
    if (index < 0 || index >= NumParams()) return "";
    return params_[static_cast<std::size_t>(index)].name;
}

std::string ClapInstance::ParamDisplay(int index) {
    return TextOf(index, PlainValue(index));
}

float ClapInstance::GetParam(int index) {
    if (index < 0 || index >= NumParams()) return 0.0f;
    return ToNormalized(index, PlainValue(index));
}

std::string ClapInstance::DisplayAt(int index, float normalized) {
    if (index < 0 || index >= NumParams()) return "";
    return TextOf(index, ToPlain(index, normalized));
}

// Every value goes out at time 0, and indexes outside the parameter list are dropped. An empty
// list still calls flush, which gives the plug-in a chance to push its own events.
void ClapInstance::Flush(const std::vector<std::pair<int, double>>& values) {
    if (!paramsExt_) return;
    inEvents_.clear();
    for (const auto& [index, plain] : values)
        if (index >= 0 && index < NumParams())
            inEvents_.push_back(ValueEvent(0, params_[static_cast<std::size_t>(index)].id, plain));
    InputList in(inEvents_);
    OutputList out(params_, outEvents_);
    // CLAP runs flush on the audio thread while the plug-in is active, so the call is made under
    // an AudioRole guard. When inactive, it runs on the calling thread.
    if (active_) {
        // Active: the flush belongs to the audio role.
        ClapHostContext::AudioRole role;
        paramsExt_->flush(plugin_, &in.list, &out.list);
    } else {
        paramsExt_->flush(plugin_, &in.list, &out.list);
    }
    // Whatever the plug-in pushed during flush becomes visible to TakeEdits.
    TakeOutput();
}

void ClapInstance::SetParam(int index, float normalized) {
    if (index < 0 || index >= NumParams()) return;
    Flush({{index, ToPlain(index, normalized)}});
}

// Non-finite values are refused. Others are clamped, and stepped ones are rounded and clamped
// again: 2.6 in 0..5 stepped becomes 3.
bool ClapInstance::SetParamPlain(int index, double plain) {
    if (index < 0 || index >= NumParams() || !std::isfinite(plain)) return false;
    const vexil::clap::clap_param_info_t& info = params_[static_cast<std::size_t>(index)];
    double v = std::clamp(plain, info.min_value, info.max_value);
    if (info.flags & vexil::clap::CLAP_PARAM_IS_STEPPED)
        v = std::clamp(std::round(v), info.min_value, info.max_value);
    Flush({{index, v}});
    return true;
}

// Consumes the key the plug-in reported through preset-load's loaded. The last program with that
// key becomes current; an unknown key leaves program_ unchanged.
void ClapInstance::NoteProgramLoaded() {
    auto key = host_->TakeLoadedKey();
    if (!key) return;
    for (std::size_t i = 0; i < programs_.size(); ++i)
        if (programs_[i].key == *key) program_ = static_cast<int>(i);
}

int ClapInstance::Program() {
    NoteProgramLoaded();
    return program_;
}

void ClapInstance::SetProgram(int index) {
    if (!presetExt_ || index < 0 || index >= NumPrograms()) return;
    // The key from the factory list is loaded from the plug-in's own location, which takes no
    // location string.
    if (presetExt_->from_location(plugin_, vexil::clap::CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN,
                                  nullptr,
                                  programs_[static_cast<std::size_t>(index)].key.c_str())) {
        // Any key reported during this load is discarded, so a later NoteProgramLoaded cannot
        // replace the index set here.
        host_->TakeLoadedKey();
        program_ = index;
    }
}

std::string ClapInstance::ProgramName() {
    return ProgramNameIndexed(Program());
}

std::string ClapInstance::ProgramNameIndexed(int index) {
    if (index < 0 || index >= NumPrograms()) return "";
    return programs_[static_cast<std::size_t>(index)].name;
}

std::vector<std::uint8_t> ClapInstance::SaveState() {
    std::vector<std::uint8_t> bytes;
    if (!stateExt_) return bytes;
    vexil::clap::clap_ostream_t stream{&bytes,
                                       [](const vexil::clap::clap_ostream_t* s, const void* data,
                                          std::uint64_t size) -> std::int64_t {
                                           auto* out =
                                               static_cast<std::vector<std::uint8_t>*>(s->ctx);
                                           // Null data with a nonzero size is answered with -1,
                                           // which the plug-in sees as a write error; any other
                                           // write is appended in full.
                                           if (!data && size) return -1;
                                           auto* b = static_cast<const std::uint8_t*>(data);
                                           out->insert(out->end(), b, b + size);
                                           return static_cast<std::int64_t>(size);
                                       }};
    // A save the plug-in reports as failed gives an empty vector, even if some bytes were already
    // written.
    if (!stateExt_->save(plugin_, &stream)) return {};
    return bytes;
}

bool ClapInstance::LoadState(const std::vector<std::uint8_t>& data) {
    if (!stateExt_) return false;
    struct Reader {
        const std::vector<std::uint8_t>* bytes;
        std::size_t pos;
    } reader{&data, 0};
    vexil::clap::clap_istream_t stream{
        &reader,
        [](const vexil::clap::clap_istream_t* s, void* buffer, std::uint64_t size) -> std::int64_t {
            auto* r = static_cast<Reader*>(s->ctx);
            // Each read copies at most what remains. Once the position reaches the end it returns
            // 0, which the plug-in reads as end of stream.
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(size, r->bytes->size() - r->pos));
            if (n) std::memcpy(buffer, r->bytes->data() + r->pos, n);
            r->pos += n;
            return static_cast<std::int64_t>(n);
        }};
    const bool ok = stateExt_->load(plugin_, &stream);
    // Loading a state may also load a program, so the current program index is brought up to date.
    NoteProgramLoaded();
    return ok;
}

bool ClapInstance::Activate() {
    // The block size becomes the maximum frame count, with a minimum of 1 frame. Run refuses
    // longer blocks, and steady time restarts at 0 with each activation.
    active_ = plugin_->activate(plugin_, rate_, 1, static_cast<std::uint32_t>(std::max(1, block_)));
    steadyTime_ = 0;
    return active_;
}

void ClapInstance::SetSampleRate(double rate) {
    const bool wasActive = active_;
    // activate takes the rate, so an active plug-in is deactivated and reactivated to apply the
    // new one; an inactive one simply uses it at its next Activate.
    if (wasActive) Suspend();
    rate_ = rate;
    if (wasActive) Resume();
}

void ClapInstance::SetBlockSize(std::int32_t frames) {
    const bool wasActive = active_;
    if (wasActive) Suspend();
    block_ = frames;
    if (wasActive) Resume();
}

void ClapInstance::Resume() {
    if (!active_) Activate();
}

// stop_processing is an audio-thread call, so it runs under the audio role; deactivate then runs
// on the calling thread.
void ClapInstance::Suspend() {
    if (processing_) {
        // The audio role is free once processing is over: the stop is its last call.
        ClapHostContext::AudioRole role;
        plugin_->stop_processing(plugin_);
        processing_ = false;
    }
    if (active_) {
        plugin_->deactivate(plugin_);
        active_ = false;
    }
}

// Accumulating is never supported. Double needs at least one output port, and every input and
// output port must support 64 bits.
bool ClapInstance::Supports(ProcessForm form) const {
    switch (form) {
        case ProcessForm::Replacing:
            return !outPorts_.empty();
        case ProcessForm::Accumulating:
            return false;
        case ProcessForm::Double:
            if (outPorts_.empty()) return false;
            for (const auto* ports : {&inPorts_, &outPorts_})
                for (const auto& p : *ports)
                    if (!(p.flags & vexil::clap::CLAP_AUDIO_PORT_SUPPORTS_64BITS)) return false;
            return true;
    }
    return false;
}

void ClapInstance::RestartTransport() {
    samplePos_ = 0.0;
}

void ClapInstance::FillTransport() {
    vexil::clap::clap_event_transport_t& t = transportEvent_;
    t = vexil::clap::clap_event_transport_t{};
    t.header = {sizeof t, 0, vexil::clap::CLAP_CORE_EVENT_SPACE_ID,
                vexil::clap::CLAP_EVENT_TRANSPORT, 0};
    t.flags = vexil::clap::CLAP_TRANSPORT_HAS_TEMPO |
              vexil::clap::CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
              vexil::clap::CLAP_TRANSPORT_HAS_SECONDS_TIMELINE |
              vexil::clap::CLAP_TRANSPORT_HAS_TIME_SIGNATURE |
              (transport_.playing ? vexil::clap::CLAP_TRANSPORT_IS_PLAYING : 0u);
    // With rate 48000 and samplePos_ 96000, this gives 2 s; at tempo 120 that is 4 beats.
    const double seconds = rate_ > 0.0 ? samplePos_ / rate_ : 0.0;
    const double beats = seconds * transport_.tempo / 60.0;
    t.song_pos_beats = static_cast<vexil::clap::clap_beattime>(
        std::llround(beats * vexil::clap::CLAP_BEATTIME_FACTOR));
    t.song_pos_seconds = static_cast<vexil::clap::clap_sectime>(
        std::llround(seconds * vexil::clap::CLAP_SECTIME_FACTOR));
    t.tempo = transport_.tempo;
    // Bars are counted in quarter notes: 4/4 gives 4, 6/8 gives 3. A zero denominator falls back
    // to 4.
    const double barLength = transport_.timeSigDenominator > 0
                                 ? 4.0 * transport_.timeSigNumerator / transport_.timeSigDenominator
                                 : 4.0;
    // In 4/4, 4 beats give bar 1 starting at beat 4. The small epsilon keeps a position a rounding
    // error short of a barline from falling into the previous bar.
    const double bar = barLength > 0.0 ? std::floor(beats / barLength + 1e-9) : 0.0;
    t.bar_start = static_cast<vexil::clap::clap_beattime>(
        std::llround(bar * barLength * vexil::clap::CLAP_BEATTIME_FACTOR));
    t.bar_number = static_cast<std::int32_t>(bar);
    t.tsig_num = static_cast<std::uint16_t>(transport_.timeSigNumerator);
    t.tsig_denom = static_cast<std::uint16_t>(transport_.timeSigDenominator);
}

// edits_ is shared with TakeEdits, which may run on another thread, so the move happens under
// editsLock_.
void ClapInstance::TakeOutput() {
    if (outEvents_.empty()) return;
    std::lock_guard<std::mutex> hold(editsLock_);
    edits_.insert(edits_.end(), outEvents_.begin(), outEvents_.end());
    outEvents_.clear();
}

template <typename T>
bool ClapInstance::Run(T** inputs, T** outputs, std::int32_t frames,
                       std::span<const ParamChange> changes) {
    // Frame counts above block_ are refused because block_ is the maximum given to activate.
    // start_processing is called lazily before the first block after activation.
    if (!active_ || frames < 0 || frames > block_ || outPorts_.empty()) return false;
    ClapHostContext::AudioRole role;
    if (!processing_) {
        if (!plugin_->start_processing(plugin_)) return false;
        processing_ = true;
    }
    inEvents_.clear();
    for (const ParamChange& c : changes)
        if (c.index >= 0 && c.index < NumParams())
            inEvents_.push_back(ValueEvent(
                std::min<std::uint32_t>(c.frame, frames > 0 ? frames - 1 : 0),
                params_[static_cast<std::size_t>(c.index)].id, ToPlain(c.index, c.normalized)));
    InputList in(inEvents_);
    OutputList out(params_, outEvents_);
    // An empty block calls flush instead of process, so parameter changes are not lost.
    if (frames == 0) {
        // Nothing to play: the changes still count.
        if (paramsExt_) paramsExt_->flush(plugin_, &in.list, &out.list);
        TakeOutput();
        return true;
    }
    // The channel arrays are flat across ports: each port takes the next channel_count pointers.
    // With ports of 2 and 1 channels, port 0 gets channels[0] and [1], and port 1 gets
    // channels[2].
    auto portBuffers = [](std::vector<vexil::clap::clap_audio_buffer_t>& buffers,
                          const std::vector<vexil::clap::clap_audio_port_info_t>& ports,
                          T** channels) {
        buffers.assign(ports.size(), vexil::clap::clap_audio_buffer_t{});
        std::size_t at = 0;
        for (std::size_t i = 0; i < ports.size(); ++i) {
            if constexpr (std::is_same_v<T, float>)
                buffers[i].data32 = channels + at;
            else
                buffers[i].data64 = channels + at;
            buffers[i].channel_count = ports[i].channel_count;
            at += ports[i].channel_count;
        }
    };
    portBuffers(inBuffers_, inPorts_, inputs);
    portBuffers(outBuffers_, outPorts_, outputs);
    FillTransport();
    vexil::clap::clap_process_t process{};
    process.steady_time = steadyTime_;
    process.frames_count = static_cast<std::uint32_t>(frames);
    process.transport = &transportEvent_;
    // A plug-in with no input ports receives a null input array.
    process.audio_inputs = inBuffers_.empty() ? nullptr : inBuffers_.data();
    process.audio_inputs_count = static_cast<std::uint32_t>(inBuffers_.size());
    process.audio_outputs = outBuffers_.data();
    process.audio_outputs_count = static_cast<std::uint32_t>(outBuffers_.size());
    process.in_events = &in.list;
    process.out_events = &out.list;
    const vexil::clap::clap_process_status status = plugin_->process(plugin_, &process);
    // Steady time advances with every block; song position advances only while the transport
    // plays.
    steadyTime_ += frames;
    if (transport_.playing) samplePos_ += frames;
    TakeOutput();
    // Any status other than CLAP_PROCESS_ERROR counts as success.
    return status != vexil::clap::CLAP_PROCESS_ERROR;
}

bool ClapInstance::Process(ProcessForm form, float** inputs, float** outputs, std::int32_t frames,
                           std::span<const ParamChange> changes) {
    // Float processing is offered only in replacing form, the only form Supports accepts for
    // float.
    if (form != ProcessForm::Replacing) return false;
    return Run(inputs, outputs, frames, changes);
}

bool ClapInstance::Process(double** inputs, double** outputs, std::int32_t frames,
                           std::span<const ParamChange> changes) {
    if (!Supports(ProcessForm::Double)) return false;
    return Run(inputs, outputs, frames, changes);
}

bool ClapInstance::HasEditor() const {
    // 'false' asks for an embedded editor rather than a floating one.
    return guiExt_ && guiExt_->is_api_supported(plugin_, kWindowApi, false);
}

// The gui is created once and reused until CloseEditor destroys it. A scale set earlier is
// reapplied to each new gui.
bool ClapInstance::EnsureGui() {
    if (guiCreated_) return true;
    if (!HasEditor() || !guiExt_->create(plugin_, kWindowApi, false)) return false;
    guiCreated_ = true;
    // Without a scale of its own the host says nothing: the plug-in follows
    // the desktop.
    if (editorScale_) guiExt_->set_scale(plugin_, *editorScale_);
    return true;
}

// The gui is created if needed, because set_scale requires an existing gui.
bool ClapInstance::SetEditorScale(double scale) {
    if (!EnsureGui()) return false;
    // A refused scale is not repeated to later editors: the last one taken
    // stays the host's word.
    if (!guiExt_->set_scale(plugin_, scale)) return false;
    editorScale_ = scale;
    return true;
}

std::optional<std::pair<int, int>> ClapInstance::EditorExtent() {
    if (!EnsureGui()) return std::nullopt;
    std::uint32_t width = 0, height = 0;
    if (!guiExt_->get_size(plugin_, &width, &height)) return std::nullopt;
    // Sizes are capped at 2^30, so the cast to int cannot overflow.
    return std::make_pair(static_cast<int>(std::min<std::uint32_t>(width, 1u << 30)),
                          static_cast<int>(std::min<std::uint32_t>(height, 1u << 30)));
}

bool ClapInstance::OpenEditor(void* parent) {
    if (editorOpen_ || !EnsureGui()) return false;
    vexil::clap::clap_window_t window{};
    window.api = kWindowApi;
#if defined(_WIN32)
    window.win32 = parent;
#else
    // The X11 window id arrives as a pointer-sized value in 'parent'.
    window.x11 = static_cast<vexil::clap::clap_xwnd>(reinterpret_cast<std::uintptr_t>(parent));
#endif
    // If set_parent fails, the gui stays created but is not marked open.
    if (!guiExt_->set_parent(plugin_, &window)) return false;
    guiExt_->show(plugin_);
    editorOpen_ = true;
    return true;
}

// Timers, descriptors and callbacks run first, so requests they make are picked up in this same
// call.
void ClapInstance::EditorIdle() {
    host_->RunMainThreadWork(0);
    // A size the editor asked for and was granted: the editor is told, as
    // CLAP has it, and the window follows (the editor host reads the size
    // back through get_size).
    if (const auto size = host_->TakeResizeRequest(); size && editorOpen_)
        guiExt_->set_size(plugin_, size->first, size->second);
    // With the plug-in inactive nothing else carries what the editor
    // changed: flush it here. While active the next block does.
    if (host_->TakeFlushRequest() && !active_) Flush({});
    NoteProgramLoaded();
}

// Both flags are cleared, so the next open creates a fresh gui and applies the scale again.
void ClapInstance::CloseEditor() {
    if (!guiCreated_) return;
    guiExt_->destroy(plugin_);
    guiCreated_ = false;
    editorOpen_ = false;
}

// The swap hands over every pending edit and leaves edits_ empty, all under the same lock that
// TakeOutput uses.
std::vector<EditEvent> ClapInstance::TakeEdits() {
    std::lock_guard<std::mutex> hold(editsLock_);
    std::vector<EditEvent> taken;
    taken.swap(edits_);
    return taken;
}

}  // namespace vhost
