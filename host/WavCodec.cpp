/*
 * Reads WAV bytes into float channels and writes float channels as a 32-bit float WAV. DecodeWav
 * walks the RIFF chunks to find the format and data chunks, checks that the format is supported
 * and that the block alignment agrees with the channels and bits, then turns each interleaved
 * sample into a float through Sample. EncodeWavFloat checks that the audio fits the format's
 * fields, then writes a fixed layout: the RIFF header, an 18-byte fmt chunk, a fact chunk and the
 * data, all little-endian through the Put helpers.
 */
#include "host/WavCodec.h"

#include <cstring>
#include <limits>
#include <string>

#include "host/HostError.h"

namespace vhost {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// These read little-endian whatever the host machine's byte order.
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t Le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

// PCM is scaled so that the most negative value gives exactly -1.0 and the most positive value
// falls just short of 1.0.
float Sample(const std::uint8_t* p, std::uint16_t format, std::uint16_t bits) {
    if (format == kFormatFloat) {
        if (bits == 32) {
            std::uint32_t raw = Le32(p);
            float v;
            std::memcpy(&v, &raw, 4);
            return v;
        }
        std::uint64_t raw =
            static_cast<std::uint64_t>(Le32(p)) | static_cast<std::uint64_t>(Le32(p + 4)) << 32;
        double v;
        std::memcpy(&v, &raw, 8);
        // Beyond the float range the sample is infinite; the conversion
        // itself would be undefined.
        if (v > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
        if (v < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
        return static_cast<float>(v);
    }
    switch (bits) {
        case 8:
            // 8-bit samples are unsigned with 128 as zero: 0 gives -1.0, 128 gives 0 and 255 gives
            // 127/128.
            return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16:
            return static_cast<std::int16_t>(Le16(p)) / 32768.0f;
        case 24: {
            // The three bytes land in the top of a 32-bit word, so the shift by 8 extends the
            // sign: bytes 00 00 80 give 0x80000000, which shifts to -8388608, which is -1.0.
            std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                       static_cast<std::uint32_t>(p[1]) << 16 |
                                                       static_cast<std::uint32_t>(p[2]) << 24);
            return static_cast<float>((v >> 8) / 8388608.0);
        }
        default:
            // After DecodeWav's checks, the only width left here is 32-bit PCM.
            return static_cast<float>(static_cast<std::int32_t>(Le32(p)) / 2147483648.0);
    }
}

}  // namespace

AudioBuffer DecodeWav(const std::vector<std::uint8_t>& bytes, const std::string& source) {
    auto fail = [&](const std::string& why) -> HostError {
        return HostError("'" + source + "': unreadable audio file (" + why + ")");
    };
    const size_t size = bytes.size();
    const std::uint8_t* b = bytes.data();
    if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
        throw fail("not a WAV file");

    bool haveFormat = false;
    std::uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0;
    const std::uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    // Each chunk is an 8-byte header (tag and size) followed by a body padded to an even length: a
    // 17-byte chunk advances pos by 8 + 17 + 1 = 26.
    while (pos + 8 <= size) {
        const std::uint8_t* chunk = b + pos;
        const size_t chunkSize = Le32(chunk + 4);
        const size_t available = size - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The body holds, in order, the format, channels, rate, byte rate, block alignment and
            // bits; the byte rate at body offset 8 is not read.
            if (chunkSize < 16 || chunkSize > available) throw fail("short format chunk");
            format = Le16(chunk + 8);
            channels = Le16(chunk + 10);
            rate = Le32(chunk + 12);
            blockAlign = Le16(chunk + 20);
            bits = Le16(chunk + 22);
            if (format == kFormatExtensible) {
                if (chunkSize < 40) throw fail("short extensible format chunk");
                format = Le16(chunk + 8 + 24);  // first two bytes of the sub-format id
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Files written while streaming may claim more than they hold.
            data = chunk + 8;
            dataSize = chunkSize < available ? chunkSize : available;
            // The walk stops once both chunks are known; a data chunk that comes before the format
            // chunk lets the walk go on to find the format.
            if (haveFormat) break;
        }
        // A chunk that runs past the buffer ends the walk, after a data chunk has been clamped to
        // what is actually there.
        if (chunkSize > available) break;
        pos += 8 + chunkSize + (chunkSize & 1);
    }
    if (!haveFormat) throw fail("no format chunk");
    if (!data) throw fail("no data chunk");
    const bool pcm = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == kFormatFloat && (bits == 32 || bits == 64);
    if (!pcm && !flt)
        throw fail("unsupported sample format " + std::to_string(format) + " with " +
                   std::to_string(bits) + " bits");
    if (channels == 0 || rate == 0) throw fail("no channels or no sample rate");
    const size_t bytesPerSample = bits / 8;
    // Since channels is nonzero and bytesPerSample is at least 1, this also rules out a zero block
    // alignment before the division below.
    if (blockAlign != channels * bytesPerSample) throw fail("inconsistent block alignment");

    AudioBuffer audio;
    audio.sampleRate = rate;
    // A trailing partial frame is dropped: 1003 bytes of stereo 16-bit audio give 1003 / 4 = 250
    // frames.
    const size_t frames = dataSize / blockAlign;
    audio.channels.assign(channels, std::vector<float>(frames));
    for (size_t f = 0; f < frames; ++f)
        for (size_t c = 0; c < channels; ++c)
            audio.channels[c][f] = Sample(data + f * blockAlign + c * bytesPerSample, format, bits);
    return audio;
}

std::vector<std::uint8_t> EncodeWavFloat(const AudioBuffer& audio) {
    const size_t channels = audio.channels.size();
    const size_t frames = audio.Frames();
    const size_t dataBytes = frames * channels * 4;
    if (channels > kWavFloatMaxChannels)
        throw HostError(std::to_string(channels) + " channels are more than a WAV file of " +
                        "32-bit float samples holds (" + std::to_string(kWavFloatMaxChannels) +
                        ")");
    // Leaving room for the header bytes keeps the 32-bit RIFF size field from overflowing.
    if (channels == 0 || dataBytes > std::numeric_limits<std::uint32_t>::max() - 64)
        throw HostError("audio too large or without channels for a WAV file");
    constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();
    // Written as a negated conjunction so that a NaN rate fails too; the upper bound, 2^32, is
    // exclusive.
    if (!(audio.sampleRate >= 0.0 && audio.sampleRate < static_cast<double>(kMax32 + 1)))
        throw HostError("a sample rate of " + std::to_string(audio.sampleRate) +
                        " Hz does not fit a WAV file");
    const auto rate = static_cast<std::uint32_t>(audio.sampleRate);
    // The byte rate is only advice to readers (ours ignores it); a file read
    // with a rate so high that it overflows the field keeps its rate and
    // says the largest byte rate there is.
    const std::uint64_t byteRate = std::uint64_t{rate} * channels * 4;
    std::vector<std::uint8_t> out;
    out.reserve(58 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size counts everything after its own field: 'WAVE', fmt (8 + 18), fact (8 + 4) and
    // data. Stereo at 1000 frames gives 4 + 26 + 12 + 8008 = 8050, in a file of 8058 bytes: the 58
    // reserved above plus the data.
    Put32(out, static_cast<std::uint32_t>(4 + (8 + 18) + (8 + 4) + (8 + dataBytes)));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    // The 18-byte fmt body is the 16 standard bytes plus the zero extension size written last.
    Put32(out, 18);
    Put16(out, kFormatFloat);
    Put16(out, static_cast<std::uint16_t>(channels));
    Put32(out, rate);
    Put32(out, static_cast<std::uint32_t>(byteRate < kMax32 ? byteRate : kMax32));
    Put16(out, static_cast<std::uint16_t>(channels * 4));
    Put16(out, 32);
    Put16(out, 0);
    // Float data wants a fact chunk with the frame count.
    PutTag(out, "fact");
    Put32(out, 4);
    Put32(out, static_cast<std::uint32_t>(frames));
    PutTag(out, "data");
    Put32(out, static_cast<std::uint32_t>(dataBytes));
    // The frames are interleaved, and each float's bits are written little-endian.
    for (size_t f = 0; f < frames; ++f)
        for (size_t c = 0; c < channels; ++c) {
            std::uint32_t raw;
            std::memcpy(&raw, &audio.channels[c][f], 4);
            Put32(out, raw);
        }
    return out;
}

}  // namespace vhost
