// Our own declarations of the CLAP binary interface (version 1.2), written
// from its published facts. Every size and offset is pinned below for both
// pointer sizes, so a mistake fails the build on the target it affects.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
// On 32-bit Windows several calling conventions coexist, so each function pointer names cdecl;
// other targets have one convention and need no marker.
#define CLAP_ABI __cdecl
#else
#define CLAP_ABI
#endif

namespace vexil::clap {

using clap_id = std::uint32_t;
using clap_beattime = std::int64_t;
using clap_sectime = std::int64_t;
using clap_process_status = std::int32_t;

// The largest uint32, kept as the sentinel for no id, such as a port without an in-place pair.
constexpr clap_id CLAP_INVALID_ID = 0xFFFFFFFFu;
// Capacities of the fixed char arrays below, the terminating null included.
constexpr std::size_t CLAP_NAME_SIZE = 256;
constexpr std::size_t CLAP_PATH_SIZE = 1024;
// Beat and second positions are 64-bit fixed point with 31 fraction bits: 1.5 beats is stored as
// 1.5 * 2147483648 = 3221225472.
constexpr double CLAP_BEATTIME_FACTOR = 2147483648.0;
constexpr double CLAP_SECTIME_FACTOR = 2147483648.0;

struct clap_version_t {
    std::uint32_t major;
    std::uint32_t minor;
    std::uint32_t revision;
};
// A value for the clap_version fields of the entry, descriptors, host and indexer below.
constexpr clap_version_t CLAP_VERSION{1, 2, 10};

// ---- Entry and factories ---------------------------------------------------
struct clap_plugin_entry_t {
    clap_version_t clap_version;
    // Called once with the plugin's path before get_factory; deinit undoes it and comes last.
    bool(CLAP_ABI* init)(const char* plugin_path);
    void(CLAP_ABI* deinit)();
    // Returns the factory named by factory_id, such as CLAP_PLUGIN_FACTORY_ID, or null for a name
    // it does not know.
    const void*(CLAP_ABI* get_factory)(const char* factory_id);
};

struct clap_plugin_descriptor_t {
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    // An array of feature strings ended by a null pointer.
    const char* const* features;
};

struct clap_host_t;
struct clap_plugin_t;

struct clap_plugin_factory_t {
    std::uint32_t(CLAP_ABI* get_plugin_count)(const clap_plugin_factory_t* factory);
    // Valid indices run from 0 to get_plugin_count() - 1; create_plugin chooses by the
    // descriptor's id string instead.
    const clap_plugin_descriptor_t*(CLAP_ABI* get_plugin_descriptor)(
        const clap_plugin_factory_t* factory, std::uint32_t index);
    const clap_plugin_t*(CLAP_ABI* create_plugin)(const clap_plugin_factory_t* factory,
                                                  const clap_host_t* host, const char* plugin_id);
};
constexpr const char* CLAP_PLUGIN_FACTORY_ID = "clap.plugin-factory";

// ---- Instance and host -----------------------------------------------------
struct clap_process_t;

struct clap_plugin_t {
    const clap_plugin_descriptor_t* desc;
    // Opaque to the host; a plugin can keep a pointer to its own object here and reach it from the
    // plugin argument of each callback.
    void* plugin_data;
    bool(CLAP_ABI* init)(const clap_plugin_t* plugin);
    void(CLAP_ABI* destroy)(const clap_plugin_t* plugin);
    // Fixes the sample rate and the bounds of frames_count that process will see until deactivate;
    // processing happens only while activated.
    bool(CLAP_ABI* activate)(const clap_plugin_t* plugin, double sample_rate,
                             std::uint32_t min_frames, std::uint32_t max_frames);
    void(CLAP_ABI* deactivate)(const clap_plugin_t* plugin);
    bool(CLAP_ABI* start_processing)(const clap_plugin_t* plugin);
    void(CLAP_ABI* stop_processing)(const clap_plugin_t* plugin);
    void(CLAP_ABI* reset)(const clap_plugin_t* plugin);
    // Returns one of the CLAP_PROCESS_* statuses below.
    clap_process_status(CLAP_ABI* process)(const clap_plugin_t* plugin,
                                           const clap_process_t* process);
    const void*(CLAP_ABI* get_extension)(const clap_plugin_t* plugin, const char* id);
    // Runs on the main thread after the plugin has asked for it through the host's
    // request_callback.
    void(CLAP_ABI* on_main_thread)(const clap_plugin_t* plugin);
};

struct clap_host_t {
    clap_version_t clap_version;
    // Opaque to the plugin; it belongs to the host and is only passed back.
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    const void*(CLAP_ABI* get_extension)(const clap_host_t* host, const char* extension_id);
    void(CLAP_ABI* request_restart)(const clap_host_t* host);
    void(CLAP_ABI* request_process)(const clap_host_t* host);
    void(CLAP_ABI* request_callback)(const clap_host_t* host);
};

// 0 reports failure. The others tell the host when it may stop calling process: CONTINUE never,
// CONTINUE_IF_NOT_QUIET once the output is silent, TAIL when the tail has run out, and SLEEP until
// new events arrive.
constexpr clap_process_status CLAP_PROCESS_ERROR = 0;
constexpr clap_process_status CLAP_PROCESS_CONTINUE = 1;
constexpr clap_process_status CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2;
constexpr clap_process_status CLAP_PROCESS_TAIL = 3;
constexpr clap_process_status CLAP_PROCESS_SLEEP = 4;

// ---- Events ----------------------------------------------------------------
struct clap_event_header_t {
    // Bytes of the whole event, header included, so a reader can check it against the struct it
    // expects.
    std::uint32_t size;
    // Frame offset of the event inside the current block, from 0 to frames_count - 1.
    std::uint32_t time;
    std::uint16_t space_id;
    std::uint16_t type;
    // A combination of the CLAP_EVENT_IS_LIVE and CLAP_EVENT_DONT_RECORD bits.
    std::uint32_t flags;
};
constexpr std::uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;
constexpr std::uint32_t CLAP_EVENT_IS_LIVE = 1;
constexpr std::uint32_t CLAP_EVENT_DONT_RECORD = 2;
// Core event types; values 0 to 4 belong to note events.
constexpr std::uint16_t CLAP_EVENT_PARAM_VALUE = 5;
constexpr std::uint16_t CLAP_EVENT_PARAM_MOD = 6;
constexpr std::uint16_t CLAP_EVENT_PARAM_GESTURE_BEGIN = 7;
constexpr std::uint16_t CLAP_EVENT_PARAM_GESTURE_END = 8;
constexpr std::uint16_t CLAP_EVENT_TRANSPORT = 9;

// Carries a parameter change. A value of -1 in note_id, port_index, channel or key is a wildcard,
// so a value with all four at -1 applies to every voice.
struct clap_event_param_value_t {
    clap_event_header_t header;
    clap_id param_id;
    // The cookie the plugin placed in clap_param_info_t, passed back so it can reach the parameter
    // without looking its id up; may be null.
    void* cookie;
    std::int32_t note_id;
    std::int16_t port_index;
    std::int16_t channel;
    std::int16_t key;
    // A plain value in the parameter's min_value..max_value range, not normalised.
    double value;
};

struct clap_event_param_gesture_t {
    clap_event_header_t header;
    clap_id param_id;
};

struct clap_event_transport_t {
    clap_event_header_t header;
    // CLAP_TRANSPORT_* bits; a field whose HAS_ bit is clear carries no meaning. For example,
    // flags 0x13 give tempo, the beats timeline and playing, but no seconds.
    std::uint32_t flags;
    // Fixed point, CLAP_BEATTIME_FACTOR units per beat.
    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;
    // Beats per minute; tempo_inc is the change per sample until the next transport event.
    double tempo;
    double tempo_inc;
    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;
    clap_beattime bar_start;
    std::int32_t bar_number;
    std::uint16_t tsig_num;
    std::uint16_t tsig_denom;
};
constexpr std::uint32_t CLAP_TRANSPORT_HAS_TEMPO = 1;
constexpr std::uint32_t CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 2;
constexpr std::uint32_t CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 4;
constexpr std::uint32_t CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 8;
constexpr std::uint32_t CLAP_TRANSPORT_IS_PLAYING = 0x10;
constexpr std::uint32_t CLAP_TRANSPORT_IS_RECORDING = 0x20;
constexpr std::uint32_t CLAP_TRANSPORT_IS_LOOP_ACTIVE = 0x40;
constexpr std::uint32_t CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 0x80;

// The host's event list for one process call, sorted by time; get takes indices 0 to size() - 1.
struct clap_input_events_t {
    void* ctx;
    std::uint32_t(CLAP_ABI* size)(const clap_input_events_t* list);
    const clap_event_header_t*(CLAP_ABI* get)(const clap_input_events_t* list, std::uint32_t index);
};

struct clap_output_events_t {
    void* ctx;
    // Pushes a copy of the event, header.size bytes long, and returns false when the host could
    // not take it.
    bool(CLAP_ABI* try_push)(const clap_output_events_t* list, const clap_event_header_t* event);
};

// ---- Processing ------------------------------------------------------------
struct clap_audio_buffer_t {
    // Per-channel sample pointers; one of data32 and data64 is filled, chosen by the host from the
    // port's 64-bit flags.
    float** data32;
    double** data64;
    std::uint32_t channel_count;
    std::uint32_t latency;
    // Bit c set says channel c holds one value for the whole block, so its first sample stands for
    // all; only channels below 64 fit.
    std::uint64_t constant_mask;
};

struct clap_process_t {
    // A sample counter that keeps increasing across calls, or -1 when the host has none.
    std::int64_t steady_time;
    std::uint32_t frames_count;
    const clap_event_transport_t* transport;
    const clap_audio_buffer_t* audio_inputs;
    clap_audio_buffer_t* audio_outputs;
    std::uint32_t audio_inputs_count;
    std::uint32_t audio_outputs_count;
    const clap_input_events_t* in_events;
    const clap_output_events_t* out_events;
};

// ---- Audio ports -----------------------------------------------------------
constexpr const char* CLAP_EXT_AUDIO_PORTS = "clap.audio-ports";
// Lets a plugin offer alternative port layouts for the host to pick with select.
constexpr const char* CLAP_EXT_AUDIO_PORTS_CONFIG = "clap.audio-ports-config";
constexpr const char* CLAP_PORT_MONO = "mono";
constexpr const char* CLAP_PORT_STEREO = "stereo";
// Bits of clap_audio_port_info_t.flags. SUPPORTS_64BITS lets the host hand doubles and
// PREFERS_64BITS asks for them. REQUIRES_COMMON_SAMPLE_SIZE makes every port use one width.
constexpr std::uint32_t CLAP_AUDIO_PORT_IS_MAIN = 1;
constexpr std::uint32_t CLAP_AUDIO_PORT_SUPPORTS_64BITS = 2;
constexpr std::uint32_t CLAP_AUDIO_PORT_PREFERS_64BITS = 4;
constexpr std::uint32_t CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 8;

struct clap_audio_port_info_t {
    clap_id id;
    char name[CLAP_NAME_SIZE];
    std::uint32_t flags;
    std::uint32_t channel_count;
    // Points at CLAP_PORT_MONO, CLAP_PORT_STEREO or another type string, or is null.
    const char* port_type;
    // The port of the other direction that may share this port's buffer for in-place processing,
    // or CLAP_INVALID_ID.
    clap_id in_place_pair;
};

struct clap_plugin_audio_ports_t {
    // is_input picks the direction; get fills info for indices 0 to count(plugin, is_input) - 1.
    std::uint32_t(CLAP_ABI* count)(const clap_plugin_t* plugin, bool is_input);
    bool(CLAP_ABI* get)(const clap_plugin_t* plugin, std::uint32_t index, bool is_input,
                        clap_audio_port_info_t* info);
};

struct clap_audio_ports_config_t {
    clap_id id;
    char name[CLAP_NAME_SIZE];
    std::uint32_t input_port_count;
    std::uint32_t output_port_count;
    bool has_main_input;
    std::uint32_t main_input_channel_count;
    const char* main_input_port_type;
    bool has_main_output;
    std::uint32_t main_output_channel_count;
    const char* main_output_port_type;
};

struct clap_plugin_audio_ports_config_t {
    std::uint32_t(CLAP_ABI* count)(const clap_plugin_t* plugin);
    bool(CLAP_ABI* get)(const clap_plugin_t* plugin, std::uint32_t index,
                        clap_audio_ports_config_t* config);
    // Switches to the configuration with that id, only while the plugin is deactivated; false when
    // the id is unknown.
    bool(CLAP_ABI* select)(const clap_plugin_t* plugin, clap_id config_id);
};

// ---- Parameters ------------------------------------------------------------
constexpr const char* CLAP_EXT_PARAMS = "clap.params";
// Bits of clap_param_info_t.flags. IS_ENUM goes with IS_STEPPED, and REQUIRES_PROCESS makes
// changes go through process while the plugin is active.
constexpr std::uint32_t CLAP_PARAM_IS_STEPPED = 1;
constexpr std::uint32_t CLAP_PARAM_IS_PERIODIC = 2;
constexpr std::uint32_t CLAP_PARAM_IS_HIDDEN = 4;
constexpr std::uint32_t CLAP_PARAM_IS_READONLY = 8;
constexpr std::uint32_t CLAP_PARAM_IS_BYPASS = 0x10;
constexpr std::uint32_t CLAP_PARAM_IS_AUTOMATABLE = 0x20;
constexpr std::uint32_t CLAP_PARAM_IS_MODULATABLE = 0x400;
constexpr std::uint32_t CLAP_PARAM_REQUIRES_PROCESS = 0x8000;
constexpr std::uint32_t CLAP_PARAM_IS_ENUM = 0x10000;
// Flags for clap_host_params_t.rescan. VALUES and TEXT only refresh what is shown, and INFO
// rereads the info. ALL, allowed only while deactivated, rereads everything including the count.
constexpr std::uint32_t CLAP_PARAM_RESCAN_VALUES = 1;
constexpr std::uint32_t CLAP_PARAM_RESCAN_TEXT = 2;
constexpr std::uint32_t CLAP_PARAM_RESCAN_INFO = 4;
constexpr std::uint32_t CLAP_PARAM_RESCAN_ALL = 8;

struct clap_param_info_t {
    clap_id id;
    std::uint32_t flags;
    // Handed back in parameter events for quick lookup; may be null.
    void* cookie;
    char name[CLAP_NAME_SIZE];
    // A slash-separated group path such as "filter/envelope", or empty for the top level.
    char module[CLAP_PATH_SIZE];
    double min_value;
    double max_value;
    double default_value;
};

struct clap_plugin_params_t {
    std::uint32_t(CLAP_ABI* count)(const clap_plugin_t* plugin);
    bool(CLAP_ABI* get_info)(const clap_plugin_t* plugin, std::uint32_t param_index,
                             clap_param_info_t* param_info);
    // Takes a parameter id, not an index as get_info does.
    bool(CLAP_ABI* get_value)(const clap_plugin_t* plugin, clap_id param_id, double* out_value);
    // Writes a null-terminated string of at most out_buffer_capacity bytes; false when the value
    // cannot be shown.
    bool(CLAP_ABI* value_to_text)(const clap_plugin_t* plugin, clap_id param_id, double value,
                                  char* out_buffer, std::uint32_t out_buffer_capacity);
    bool(CLAP_ABI* text_to_value)(const clap_plugin_t* plugin, clap_id param_id,
                                  const char* param_value_text, double* out_value);
    // Hands parameter events to the plugin while it is not processing; never runs at the same time
    // as process.
    void(CLAP_ABI* flush)(const clap_plugin_t* plugin, const clap_input_events_t* in,
                          const clap_output_events_t* out);
};

struct clap_host_params_t {
    void(CLAP_ABI* rescan)(const clap_host_t* host, std::uint32_t flags);
    // Tells the host to drop what it holds for param_id, such as automation or modulation, as
    // flags select.
    void(CLAP_ABI* clear)(const clap_host_t* host, clap_id param_id, std::uint32_t flags);
    void(CLAP_ABI* request_flush)(const clap_host_t* host);
};

// ---- State -----------------------------------------------------------------
constexpr const char* CLAP_EXT_STATE = "clap.state";

struct clap_istream_t {
    void* ctx;
    // Returns bytes read, 0 at the end of the stream, or a negative number on error.
    std::int64_t(CLAP_ABI* read)(const clap_istream_t* stream, void* buffer, std::uint64_t size);
};

struct clap_ostream_t {
    void* ctx;
    // Returns bytes written, which may be fewer than size, so a writer loops; negative on error.
    std::int64_t(CLAP_ABI* write)(const clap_ostream_t* stream, const void* buffer,
                                  std::uint64_t size);
};

struct clap_plugin_state_t {
    bool(CLAP_ABI* save)(const clap_plugin_t* plugin, const clap_ostream_t* stream);
    bool(CLAP_ABI* load)(const clap_plugin_t* plugin, const clap_istream_t* stream);
};

struct clap_host_state_t {
    void(CLAP_ABI* mark_dirty)(const clap_host_t* host);
};

// ---- GUI, timers, file descriptors -----------------------------------------
constexpr const char* CLAP_EXT_GUI = "clap.gui";
constexpr const char* CLAP_WINDOW_API_X11 = "x11";
constexpr const char* CLAP_WINDOW_API_WIN32 = "win32";
constexpr const char* CLAP_EXT_TIMER_SUPPORT = "clap.timer-support";
constexpr const char* CLAP_EXT_POSIX_FD_SUPPORT = "clap.posix-fd-support";

using clap_xwnd = unsigned long;
using clap_hwnd = void*;

struct clap_window_t {
    // Names the union member that is valid: x11 a window id, win32 a handle, cocoa a view pointer.
    const char* api;
    union {
        void* cocoa;
        // An X11 Window id, which is an unsigned long.
        clap_xwnd x11;
        clap_hwnd win32;
        void* ptr;
    };
};

struct clap_gui_resize_hints_t {
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    std::uint32_t aspect_ratio_width;
    std::uint32_t aspect_ratio_height;
};

struct clap_plugin_gui_t {
    // is_floating means a top-level window of the plugin's own instead of one embedded under
    // set_parent's window.
    bool(CLAP_ABI* is_api_supported)(const clap_plugin_t* plugin, const char* api,
                                     bool is_floating);
    bool(CLAP_ABI* get_preferred_api)(const clap_plugin_t* plugin, const char** api,
                                      bool* is_floating);
    bool(CLAP_ABI* create)(const clap_plugin_t* plugin, const char* api, bool is_floating);
    void(CLAP_ABI* destroy)(const clap_plugin_t* plugin);
    bool(CLAP_ABI* set_scale)(const clap_plugin_t* plugin, double scale);
    bool(CLAP_ABI* get_size)(const clap_plugin_t* plugin, std::uint32_t* width,
                             std::uint32_t* height);
    bool(CLAP_ABI* can_resize)(const clap_plugin_t* plugin);
    bool(CLAP_ABI* get_resize_hints)(const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints);
    // The host proposes a size and the plugin rewrites both values to the nearest one it accepts.
    bool(CLAP_ABI* adjust_size)(const clap_plugin_t* plugin, std::uint32_t* width,
                                std::uint32_t* height);
    bool(CLAP_ABI* set_size)(const clap_plugin_t* plugin, std::uint32_t width,
                             std::uint32_t height);
    bool(CLAP_ABI* set_parent)(const clap_plugin_t* plugin, const clap_window_t* window);
    bool(CLAP_ABI* set_transient)(const clap_plugin_t* plugin, const clap_window_t* window);
    void(CLAP_ABI* suggest_title)(const clap_plugin_t* plugin, const char* title);
    bool(CLAP_ABI* show)(const clap_plugin_t* plugin);
    bool(CLAP_ABI* hide)(const clap_plugin_t* plugin);
};

struct clap_host_gui_t {
    void(CLAP_ABI* resize_hints_changed)(const clap_host_t* host);
    bool(CLAP_ABI* request_resize)(const clap_host_t* host, std::uint32_t width,
                                   std::uint32_t height);
    bool(CLAP_ABI* request_show)(const clap_host_t* host);
    bool(CLAP_ABI* request_hide)(const clap_host_t* host);
    // was_destroyed says whether the plugin's window is gone or was only hidden.
    void(CLAP_ABI* closed)(const clap_host_t* host, bool was_destroyed);
};

struct clap_plugin_timer_support_t {
    void(CLAP_ABI* on_timer)(const clap_plugin_t* plugin, clap_id timer_id);
};
struct clap_host_timer_support_t {
    // period_ms is in milliseconds; the host writes the new id to timer_id, and on_timer later
    // receives it.
    bool(CLAP_ABI* register_timer)(const clap_host_t* host, std::uint32_t period_ms,
                                   clap_id* timer_id);
    bool(CLAP_ABI* unregister_timer)(const clap_host_t* host, clap_id timer_id);
};

// Bits that combine: READ | WRITE = 3 watches both directions.
constexpr std::uint32_t CLAP_POSIX_FD_READ = 1;
constexpr std::uint32_t CLAP_POSIX_FD_WRITE = 2;
constexpr std::uint32_t CLAP_POSIX_FD_ERROR = 4;
struct clap_plugin_posix_fd_support_t {
    void(CLAP_ABI* on_fd)(const clap_plugin_t* plugin, int fd, std::uint32_t flags);
};
struct clap_host_posix_fd_support_t {
    bool(CLAP_ABI* register_fd)(const clap_host_t* host, int fd, std::uint32_t flags);
    bool(CLAP_ABI* modify_fd)(const clap_host_t* host, int fd, std::uint32_t flags);
    bool(CLAP_ABI* unregister_fd)(const clap_host_t* host, int fd);
};

// ---- Latency, tail, render, thread check, log ------------------------------
constexpr const char* CLAP_EXT_LATENCY = "clap.latency";
constexpr const char* CLAP_EXT_TAIL = "clap.tail";
constexpr const char* CLAP_EXT_RENDER = "clap.render";
constexpr const char* CLAP_EXT_THREAD_CHECK = "clap.thread-check";
constexpr const char* CLAP_EXT_LOG = "clap.log";

struct clap_plugin_latency_t {
    // Latency in samples.
    std::uint32_t(CLAP_ABI* get)(const clap_plugin_t* plugin);
};
struct clap_plugin_tail_t {
    std::uint32_t(CLAP_ABI* get)(const clap_plugin_t* plugin);
};
constexpr std::int32_t CLAP_RENDER_REALTIME = 0;
constexpr std::int32_t CLAP_RENDER_OFFLINE = 1;
struct clap_plugin_render_t {
    bool(CLAP_ABI* has_hard_realtime_requirement)(const clap_plugin_t* plugin);
    bool(CLAP_ABI* set)(const clap_plugin_t* plugin, std::int32_t mode);
};
struct clap_host_thread_check_t {
    bool(CLAP_ABI* is_main_thread)(const clap_host_t* host);
    bool(CLAP_ABI* is_audio_thread)(const clap_host_t* host);
};
constexpr std::int32_t CLAP_LOG_DEBUG = 0;
constexpr std::int32_t CLAP_LOG_INFO = 1;
constexpr std::int32_t CLAP_LOG_WARNING = 2;
constexpr std::int32_t CLAP_LOG_ERROR = 3;
constexpr std::int32_t CLAP_LOG_HOST_MISBEHAVING = 5;
struct clap_host_log_t {
    void(CLAP_ABI* log)(const clap_host_t* host, std::int32_t severity, const char* msg);
};

// ---- Presets ---------------------------------------------------------------
constexpr const char* CLAP_EXT_PRESET_LOAD = "clap.preset-load/2";
// The _COMPAT strings are the draft names of the same interfaces, for hosts that know only those.
constexpr const char* CLAP_EXT_PRESET_LOAD_COMPAT = "clap.preset-load.draft/2";
constexpr const char* CLAP_PRESET_DISCOVERY_FACTORY_ID = "clap.preset-discovery-factory/2";
constexpr const char* CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT =
    "clap.preset-discovery-factory/draft-2";
// With LOCATION_FILE the location is a file path; with LOCATION_PLUGIN it is null and the presets
// live in the plugin.
constexpr std::uint32_t CLAP_PRESET_DISCOVERY_LOCATION_FILE = 0;
constexpr std::uint32_t CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN = 1;
constexpr std::uint32_t CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT = 1;

struct clap_plugin_preset_load_t {
    // load_key picks one preset within a location holding several, and may be null.
    bool(CLAP_ABI* from_location)(const clap_plugin_t* plugin, std::uint32_t location_kind,
                                  const char* location, const char* load_key);
};
struct clap_host_preset_load_t {
    void(CLAP_ABI* on_error)(const clap_host_t* host, std::uint32_t location_kind,
                             const char* location, const char* load_key, std::int32_t os_error,
                             const char* msg);
    void(CLAP_ABI* loaded)(const clap_host_t* host, std::uint32_t location_kind,
                           const char* location, const char* load_key);
};

struct clap_universal_plugin_id_t {
    // abi names the plugin format, e.g. "clap", and id the plugin's id in it.
    const char* abi;
    const char* id;
};
using clap_timestamp = std::uint64_t;

struct clap_preset_discovery_metadata_receiver_t {
    void* receiver_data;
    void(CLAP_ABI* on_error)(const clap_preset_discovery_metadata_receiver_t* receiver,
                             std::int32_t os_error, const char* error_message);
    // Starts a preset; the calls after it describe that preset until the next begin_preset.
    // Returns false to make the provider stop.
    bool(CLAP_ABI* begin_preset)(const clap_preset_discovery_metadata_receiver_t* receiver,
                                 const char* name, const char* load_key);
    void(CLAP_ABI* add_plugin_id)(const clap_preset_discovery_metadata_receiver_t* receiver,
                                  const clap_universal_plugin_id_t* plugin_id);
    void(CLAP_ABI* set_soundpack_id)(const clap_preset_discovery_metadata_receiver_t* receiver,
                                     const char* soundpack_id);
    void(CLAP_ABI* set_flags)(const clap_preset_discovery_metadata_receiver_t* receiver,
                              std::uint32_t flags);
    void(CLAP_ABI* add_creator)(const clap_preset_discovery_metadata_receiver_t* receiver,
                                const char* creator);
    void(CLAP_ABI* set_description)(const clap_preset_discovery_metadata_receiver_t* receiver,
                                    const char* description);
    void(CLAP_ABI* set_timestamps)(const clap_preset_discovery_metadata_receiver_t* receiver,
                                   clap_timestamp creation_time, clap_timestamp modification_time);
    void(CLAP_ABI* add_feature)(const clap_preset_discovery_metadata_receiver_t* receiver,
                                const char* feature);
    void(CLAP_ABI* add_extra_info)(const clap_preset_discovery_metadata_receiver_t* receiver,
                                   const char* key, const char* value);
};

struct clap_preset_discovery_filetype_t {
    const char* name;
    const char* description;
    const char* file_extension;
};

struct clap_preset_discovery_location_t {
    std::uint32_t flags;
    const char* name;
    std::uint32_t kind;
    const char* location;
};

struct clap_preset_discovery_soundpack_t;

// The host's side of discovery: a provider declares its file types, locations and soundpacks
// through it.
struct clap_preset_discovery_indexer_t {
    clap_version_t clap_version;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    void* indexer_data;
    bool(CLAP_ABI* declare_filetype)(const clap_preset_discovery_indexer_t* indexer,
                                     const clap_preset_discovery_filetype_t* filetype);
    bool(CLAP_ABI* declare_location)(const clap_preset_discovery_indexer_t* indexer,
                                     const clap_preset_discovery_location_t* location);
    bool(CLAP_ABI* declare_soundpack)(const clap_preset_discovery_indexer_t* indexer,
                                      const clap_preset_discovery_soundpack_t* soundpack);
    const void*(CLAP_ABI* get_extension)(const clap_preset_discovery_indexer_t* indexer,
                                         const char* extension_id);
};

struct clap_preset_discovery_provider_descriptor_t {
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
};

struct clap_preset_discovery_provider_t {
    const clap_preset_discovery_provider_descriptor_t* desc;
    void* provider_data;
    bool(CLAP_ABI* init)(const clap_preset_discovery_provider_t* provider);
    void(CLAP_ABI* destroy)(const clap_preset_discovery_provider_t* provider);
    // Reads one location and reports each preset found there through receiver.
    bool(CLAP_ABI* get_metadata)(const clap_preset_discovery_provider_t* provider,
                                 std::uint32_t location_kind, const char* location,
                                 const clap_preset_discovery_metadata_receiver_t* receiver);
    const void*(CLAP_ABI* get_extension)(const clap_preset_discovery_provider_t* provider,
                                         const char* extension_id);
};

struct clap_preset_discovery_factory_t {
    std::uint32_t(CLAP_ABI* count)(const clap_preset_discovery_factory_t* factory);
    const clap_preset_discovery_provider_descriptor_t*(CLAP_ABI* get_descriptor)(
        const clap_preset_discovery_factory_t* factory, std::uint32_t index);
    // Creates the provider whose descriptor id equals provider_id, talking back to the host
    // through indexer.
    const clap_preset_discovery_provider_t*(CLAP_ABI* create)(
        const clap_preset_discovery_factory_t* factory,
        const clap_preset_discovery_indexer_t* indexer, const char* provider_id);
};

}  // namespace vexil::clap

#include "framework/clap/ClapAbiChecks.h"
