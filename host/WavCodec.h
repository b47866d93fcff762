// Our own WAV reader and writer, so the Windows builds need no audio library.
// Reads 8/16/24/32-bit PCM and 32/64-bit float, plain or extensible format;
// writes 32-bit float.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/AudioBuffer.h"

namespace vhost {

// Throws HostError naming 'source' when the bytes are not a WAV file we read.
AudioBuffer DecodeWav(const std::vector<std::uint8_t>& bytes, const std::string& source);

// The most channels a 32-bit float file holds: its frame of 4 bytes a
// channel must fit the format's 16-bit block alignment.
constexpr std::size_t kWavFloatMaxChannels = 0xFFFF / 4;

// Throws HostError when the audio does not fit a WAV file (no channels, too
// many, too long, or a rate the format cannot say).
std::vector<std::uint8_t> EncodeWavFloat(const AudioBuffer& audio);

}  // namespace vhost
