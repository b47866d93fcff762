// Sizes and offsets of our CLAP declarations, pinned for 64-bit targets
// (Linux and Windows x86-64) and for Windows x86.
#pragma once

#include <cstddef>

// The choice is made by pointer width alone: CLAP_PICK(40, 24) is 40 where void* is 8 bytes and 24
// otherwise. This lets each check below state both layouts in one line. Wrapping both values in
// std::size_t keeps the comparison against sizeof and offsetof unsigned.
#define CLAP_PICK(v64, v32) (sizeof(void*) == 8 ? std::size_t{v64} : std::size_t{v32})
// The message is built by stringizing, so a failed CLAP_SIZE(clap_host_t, ...) reports "size of
// clap_host_t" and names the type whose layout drifted.
#define CLAP_SIZE(type, v64, v32) \
    static_assert(sizeof(type) == CLAP_PICK(v64, v32), "size of " #type)
// offsetof is only defined for standard-layout types, so every checked type must stay one. The
// message joins adjacent literals into text such as "clap_plugin_t::init".
#define CLAP_AT(type, field, v64, v32) \
    static_assert(offsetof(type, field) == CLAP_PICK(v64, v32), #type "::" #field)

namespace vexil::clap {

// CLAP_PICK has just two arms. This guard stops any other pointer width here, before it is
// measured against the 32-bit numbers.
static_assert(sizeof(void*) == 8 || sizeof(void*) == 4, "64 or 32-bit target");
// Several offsets count a bool as one byte. For example, in clap_gui_resize_hints_t three bools
// place aspect_ratio_width at 4.
static_assert(sizeof(bool) == 1, "1-byte bool");

CLAP_SIZE(clap_version_t, 12, 12);
CLAP_AT(clap_version_t, revision, 8, 8);

// The 12-byte version comes first, so init sits at 16 where pointers align to 8 and at 12 where
// they align to 4. Three pointers follow: 16 + 3*8 = 40 and 12 + 3*4 = 24.
CLAP_SIZE(clap_plugin_entry_t, 40, 24);
CLAP_AT(clap_plugin_entry_t, init, 16, 12);
CLAP_AT(clap_plugin_entry_t, deinit, 24, 16);
CLAP_AT(clap_plugin_entry_t, get_factory, 32, 20);

CLAP_SIZE(clap_plugin_factory_t, 24, 12);
CLAP_AT(clap_plugin_factory_t, create_plugin, 16, 8);

// Nine pointers follow the version: 16 + 9*8 = 88 and 12 + 9*4 = 48.
CLAP_SIZE(clap_plugin_descriptor_t, 88, 48);
CLAP_AT(clap_plugin_descriptor_t, id, 16, 12);
CLAP_AT(clap_plugin_descriptor_t, name, 24, 16);
CLAP_AT(clap_plugin_descriptor_t, vendor, 32, 20);
CLAP_AT(clap_plugin_descriptor_t, url, 40, 24);
CLAP_AT(clap_plugin_descriptor_t, manual_url, 48, 28);
CLAP_AT(clap_plugin_descriptor_t, support_url, 56, 32);
CLAP_AT(clap_plugin_descriptor_t, version, 64, 36);
CLAP_AT(clap_plugin_descriptor_t, description, 72, 40);
CLAP_AT(clap_plugin_descriptor_t, features, 80, 44);

// Twelve pointer-sized members with no padding give 12*8 = 96 and 12*4 = 48.
CLAP_SIZE(clap_plugin_t, 96, 48);
CLAP_AT(clap_plugin_t, plugin_data, 8, 4);
CLAP_AT(clap_plugin_t, init, 16, 8);
CLAP_AT(clap_plugin_t, destroy, 24, 12);
CLAP_AT(clap_plugin_t, activate, 32, 16);
CLAP_AT(clap_plugin_t, deactivate, 40, 20);
CLAP_AT(clap_plugin_t, start_processing, 48, 24);
CLAP_AT(clap_plugin_t, stop_processing, 56, 28);
CLAP_AT(clap_plugin_t, reset, 64, 32);
CLAP_AT(clap_plugin_t, process, 72, 36);
CLAP_AT(clap_plugin_t, get_extension, 80, 40);
CLAP_AT(clap_plugin_t, on_main_thread, 88, 44);

CLAP_SIZE(clap_host_t, 88, 48);
CLAP_AT(clap_host_t, host_data, 16, 12);
CLAP_AT(clap_host_t, name, 24, 16);
CLAP_AT(clap_host_t, vendor, 32, 20);
CLAP_AT(clap_host_t, url, 40, 24);
CLAP_AT(clap_host_t, version, 48, 28);
CLAP_AT(clap_host_t, get_extension, 56, 32);
CLAP_AT(clap_host_t, request_restart, 64, 36);
CLAP_AT(clap_host_t, request_process, 72, 40);
CLAP_AT(clap_host_t, request_callback, 80, 44);

// A 64-bit field leads, so frames_count is at 8 on both targets. The 4-byte frames_count then
// leaves transport at 12 on 32-bit, but padded to 16 on 64-bit.
CLAP_SIZE(clap_process_t, 64, 40);
CLAP_AT(clap_process_t, frames_count, 8, 8);
CLAP_AT(clap_process_t, transport, 16, 12);
CLAP_AT(clap_process_t, audio_inputs, 24, 16);
CLAP_AT(clap_process_t, audio_outputs, 32, 20);
CLAP_AT(clap_process_t, audio_inputs_count, 40, 24);
CLAP_AT(clap_process_t, audio_outputs_count, 44, 28);
CLAP_AT(clap_process_t, in_events, 48, 32);
CLAP_AT(clap_process_t, out_events, 56, 36);

CLAP_SIZE(clap_audio_buffer_t, 32, 24);
CLAP_AT(clap_audio_buffer_t, data64, 8, 4);
CLAP_AT(clap_audio_buffer_t, channel_count, 16, 8);
CLAP_AT(clap_audio_buffer_t, latency, 20, 12);
CLAP_AT(clap_audio_buffer_t, constant_mask, 24, 16);

CLAP_SIZE(clap_event_header_t, 16, 16);
CLAP_AT(clap_event_header_t, time, 4, 4);
CLAP_AT(clap_event_header_t, space_id, 8, 8);
CLAP_AT(clap_event_header_t, type, 10, 10);
CLAP_AT(clap_event_header_t, flags, 12, 12);

// The 4-byte param_id at 16 is followed by padding to 24 only where cookie is 8 bytes wide. The
// double value ends the struct at 48 + 8 = 56 or 40 + 8 = 48.
CLAP_SIZE(clap_event_param_value_t, 56, 48);
CLAP_AT(clap_event_param_value_t, param_id, 16, 16);
CLAP_AT(clap_event_param_value_t, cookie, 24, 20);
CLAP_AT(clap_event_param_value_t, note_id, 32, 24);
CLAP_AT(clap_event_param_value_t, port_index, 36, 28);
CLAP_AT(clap_event_param_value_t, channel, 38, 30);
CLAP_AT(clap_event_param_value_t, key, 40, 32);
CLAP_AT(clap_event_param_value_t, value, 48, 40);

CLAP_SIZE(clap_event_param_gesture_t, 20, 20);
CLAP_AT(clap_event_param_gesture_t, param_id, 16, 16);

// The struct holds no pointers, so every offset is identical on both targets.
CLAP_SIZE(clap_event_transport_t, 104, 104);
CLAP_AT(clap_event_transport_t, flags, 16, 16);
CLAP_AT(clap_event_transport_t, song_pos_beats, 24, 24);
CLAP_AT(clap_event_transport_t, song_pos_seconds, 32, 32);
CLAP_AT(clap_event_transport_t, tempo, 40, 40);
CLAP_AT(clap_event_transport_t, tempo_inc, 48, 48);
CLAP_AT(clap_event_transport_t, loop_start_beats, 56, 56);
CLAP_AT(clap_event_transport_t, loop_end_beats, 64, 64);
CLAP_AT(clap_event_transport_t, loop_start_seconds, 72, 72);
CLAP_AT(clap_event_transport_t, loop_end_seconds, 80, 80);
CLAP_AT(clap_event_transport_t, bar_start, 88, 88);
CLAP_AT(clap_event_transport_t, bar_number, 96, 96);
CLAP_AT(clap_event_transport_t, tsig_num, 100, 100);
CLAP_AT(clap_event_transport_t, tsig_denom, 102, 102);

CLAP_SIZE(clap_input_events_t, 24, 12);
CLAP_AT(clap_input_events_t, size, 8, 4);
CLAP_AT(clap_input_events_t, get, 16, 8);
CLAP_SIZE(clap_output_events_t, 16, 8);
CLAP_AT(clap_output_events_t, try_push, 8, 4);

// name spans 256 bytes, from 4 to 260. port_type is a pointer, so on 64-bit it moves from 268 to
// 272 for alignment, and the tail differs by that gap plus the pointer widths.
CLAP_SIZE(clap_audio_port_info_t, 288, 276);
CLAP_AT(clap_audio_port_info_t, name, 4, 4);
CLAP_AT(clap_audio_port_info_t, flags, 260, 260);
CLAP_AT(clap_audio_port_info_t, channel_count, 264, 264);
CLAP_AT(clap_audio_port_info_t, port_type, 272, 268);
CLAP_AT(clap_audio_port_info_t, in_place_pair, 280, 272);
CLAP_SIZE(clap_plugin_audio_ports_t, 16, 8);

CLAP_SIZE(clap_audio_ports_config_t, 304, 292);
CLAP_AT(clap_audio_ports_config_t, name, 4, 4);
CLAP_AT(clap_audio_ports_config_t, input_port_count, 260, 260);
CLAP_AT(clap_audio_ports_config_t, output_port_count, 264, 264);
CLAP_AT(clap_audio_ports_config_t, has_main_input, 268, 268);
CLAP_AT(clap_audio_ports_config_t, main_input_channel_count, 272, 272);
CLAP_AT(clap_audio_ports_config_t, main_input_port_type, 280, 276);
CLAP_AT(clap_audio_ports_config_t, has_main_output, 288, 280);
CLAP_AT(clap_audio_ports_config_t, main_output_channel_count, 292, 284);
CLAP_AT(clap_audio_ports_config_t, main_output_port_type, 296, 288);
CLAP_SIZE(clap_plugin_audio_ports_config_t, 24, 12);

// name and module span 256 and 1024 bytes (272 - 16 and 1296 - 272). On 32-bit, module ends at
// 1292 and min_value is padded to 1296, so from there both layouts match up to 1320.
CLAP_SIZE(clap_param_info_t, 1320, 1320);
CLAP_AT(clap_param_info_t, flags, 4, 4);
CLAP_AT(clap_param_info_t, cookie, 8, 8);
CLAP_AT(clap_param_info_t, name, 16, 12);
CLAP_AT(clap_param_info_t, module, 272, 268);
CLAP_AT(clap_param_info_t, min_value, 1296, 1296);
CLAP_AT(clap_param_info_t, max_value, 1304, 1304);
CLAP_AT(clap_param_info_t, default_value, 1312, 1312);
CLAP_SIZE(clap_plugin_params_t, 48, 24);
CLAP_AT(clap_plugin_params_t, flush, 40, 20);
CLAP_SIZE(clap_host_params_t, 24, 12);

CLAP_SIZE(clap_istream_t, 16, 8);
CLAP_AT(clap_istream_t, read, 8, 4);
CLAP_SIZE(clap_ostream_t, 16, 8);
CLAP_AT(clap_ostream_t, write, 8, 4);
CLAP_SIZE(clap_plugin_state_t, 16, 8);
CLAP_SIZE(clap_host_state_t, 8, 4);

// x11 and win32 are checked at the same offset, so the code relies on them overlaying one another
// after the api pointer.
CLAP_SIZE(clap_window_t, 16, 8);
CLAP_AT(clap_window_t, x11, 8, 4);
CLAP_AT(clap_window_t, win32, 8, 4);
// Three one-byte bools pad to 4 before the two 32-bit ratios, the same on both targets.
CLAP_SIZE(clap_gui_resize_hints_t, 12, 12);
CLAP_AT(clap_gui_resize_hints_t, aspect_ratio_width, 4, 4);
CLAP_AT(clap_gui_resize_hints_t, aspect_ratio_height, 8, 8);
// There are fifteen function pointers. set_parent is the eleventh, at 10*8 = 80 or 10*4 = 40, and
// hide is the last, at 112 or 56.
CLAP_SIZE(clap_plugin_gui_t, 120, 60);
CLAP_AT(clap_plugin_gui_t, set_parent, 80, 40);
CLAP_AT(clap_plugin_gui_t, hide, 112, 56);
CLAP_SIZE(clap_host_gui_t, 40, 20);
// Single-pointer tables measure 8 or 4 bytes, while these host-side tables hold two or three
// pointers.
CLAP_SIZE(clap_plugin_timer_support_t, 8, 4);
CLAP_SIZE(clap_host_timer_support_t, 16, 8);
CLAP_SIZE(clap_plugin_posix_fd_support_t, 8, 4);
CLAP_SIZE(clap_host_posix_fd_support_t, 24, 12);

CLAP_SIZE(clap_plugin_latency_t, 8, 4);
CLAP_SIZE(clap_plugin_tail_t, 8, 4);
CLAP_SIZE(clap_plugin_render_t, 16, 8);
CLAP_SIZE(clap_host_thread_check_t, 16, 8);
CLAP_SIZE(clap_host_log_t, 8, 4);

CLAP_SIZE(clap_plugin_preset_load_t, 8, 4);
CLAP_SIZE(clap_host_preset_load_t, 16, 8);
CLAP_SIZE(clap_universal_plugin_id_t, 16, 8);
// The struct is eleven pointers: 88/8 and 44/4.
CLAP_SIZE(clap_preset_discovery_metadata_receiver_t, 88, 44);
CLAP_AT(clap_preset_discovery_metadata_receiver_t, begin_preset, 16, 8);
CLAP_AT(clap_preset_discovery_metadata_receiver_t, set_flags, 40, 20);
CLAP_AT(clap_preset_discovery_metadata_receiver_t, add_feature, 72, 36);
CLAP_SIZE(clap_preset_discovery_filetype_t, 24, 12);
CLAP_SIZE(clap_preset_discovery_location_t, 32, 16);
CLAP_AT(clap_preset_discovery_location_t, name, 8, 4);
CLAP_AT(clap_preset_discovery_location_t, kind, 16, 8);
CLAP_AT(clap_preset_discovery_location_t, location, 24, 12);
CLAP_SIZE(clap_preset_discovery_indexer_t, 88, 48);
CLAP_AT(clap_preset_discovery_indexer_t, name, 16, 12);
CLAP_AT(clap_preset_discovery_indexer_t, indexer_data, 48, 28);
CLAP_AT(clap_preset_discovery_indexer_t, declare_filetype, 56, 32);
CLAP_AT(clap_preset_discovery_indexer_t, declare_location, 64, 36);
CLAP_AT(clap_preset_discovery_indexer_t, get_extension, 80, 44);
CLAP_SIZE(clap_preset_discovery_provider_descriptor_t, 40, 24);
CLAP_AT(clap_preset_discovery_provider_descriptor_t, id, 16, 12);
CLAP_AT(clap_preset_discovery_provider_descriptor_t, vendor, 32, 20);
CLAP_SIZE(clap_preset_discovery_provider_t, 48, 24);
CLAP_AT(clap_preset_discovery_provider_t, init, 16, 8);
CLAP_AT(clap_preset_discovery_provider_t, get_metadata, 32, 16);
CLAP_AT(clap_preset_discovery_provider_t, get_extension, 40, 20);
CLAP_SIZE(clap_preset_discovery_factory_t, 24, 12);

#undef CLAP_AT
#undef CLAP_SIZE
#undef CLAP_PICK

}  // namespace vexil::clap
