// WAV input of the host: our own codec, which the Windows host reads every
// audio file with. A file it reads must survive writing and reading again
// bit for bit (the host writes what it rendered with the same codec).
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/support/Finding.h"
#include "host/HostError.h"
#include "host/WavCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    vhost::AudioBuffer audio;
    try {
        audio = vhost::DecodeWav(bytes, "input.wav");
    } catch (const vhost::HostError&) {
        return 0;
    }
    for (const auto& channel : audio.channels)
        if (channel.size() != audio.Frames()) fuzz::Finding("channels of different lengths");
    if (audio.Channels() < 1) fuzz::Finding("a file was read with no channels");

    // More channels than a float file holds (the 8-bit form holds four
    // times as many): the writer must say so rather than write a bad file.
    if (audio.channels.size() > vhost::kWavFloatMaxChannels) {
        try {
            vhost::EncodeWavFloat(audio);
            fuzz::Finding("%d channels written as 32-bit float", audio.Channels());
        } catch (const vhost::HostError&) {
        }
        return 0;
    }
    vhost::AudioBuffer again;
    try {
        again = vhost::DecodeWav(vhost::EncodeWavFloat(audio), "written.wav");
    } catch (const vhost::HostError& e) {
        fuzz::Finding("what was read cannot be written and read back: %s", e.what());
    }
    if (again.sampleRate != audio.sampleRate)
        fuzz::Finding("sample rate %g written and read back as %g", audio.sampleRate,
                      again.sampleRate);
    if (again.Channels() != audio.Channels() || again.Frames() != audio.Frames())
        fuzz::Finding("%d x %zu samples written and read back as %d x %zu", audio.Channels(),
                      audio.Frames(), again.Channels(), again.Frames());
    for (int c = 0; c < audio.Channels(); ++c) {
        const auto& a = audio.channels[static_cast<std::size_t>(c)];
        const auto& b = again.channels[static_cast<std::size_t>(c)];
        if (!a.empty() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) != 0)
            fuzz::Finding("channel %d changed when written and read back", c);
    }
    return 0;
}
