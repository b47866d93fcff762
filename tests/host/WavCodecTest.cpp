// Our own WAV codec (the Windows builds' audio files) and the platform's
// audio file functions, checked against each other.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "host/AudioFile.h"
#include "host/HostError.h"
#include "host/WavCodec.h"
#include "tests/host/HostTestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Put writes the low n bytes of v, least significant first, which is the byte order RIFF expects.
void Put(Bytes& b, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Tag copies exactly four characters, so a tag such as "fmt " must include its trailing space.
void Tag(Bytes& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
}

// A WAV file with one 'fmt ' chunk (plain or extensible) and the given
// sample bytes; an extra chunk before the format checks that it is skipped.
Bytes MakeWav(std::uint16_t format, int channels, int bits, const Bytes& samples,
              bool extensible = false) {
    Bytes fmt;
    // The format tag is 0xFFFE for the extensible layout, in which case the real format code moves
    // into the extension.
    Put(fmt, extensible ? 0xFFFE : format, 2);
    Put(fmt, static_cast<std::uint32_t>(channels), 2);
    Put(fmt, 44100, 4);
    // The byte rate is rate * channels * bytes per sample, and the block alignment is channels *
    // bytes per sample. For example, 2 channels of 16 bits give 176400 and 4.
    Put(fmt, static_cast<std::uint32_t>(44100 * channels * bits / 8), 4);
    Put(fmt, static_cast<std::uint32_t>(channels * bits / 8), 2);
    Put(fmt, static_cast<std::uint32_t>(bits), 2);
    // The extension gives its own size (22), the valid bits and a channel mask of 3. It then gives
    // the format code followed by 14 fixed bytes, which together fill the 16-byte sub-format
    // field.
    if (extensible) {
        Put(fmt, 22, 2);
        Put(fmt, static_cast<std::uint32_t>(bits), 2);
        Put(fmt, 3, 4);
        Put(fmt, format, 2);
        const std::uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        fmt.insert(fmt.end(), rest, rest + 14);
    }
    Bytes b;
    Tag(b, "RIFF");
    // The RIFF size starts as 0 and is filled in once the whole file is built.
    Put(b, 0, 4);
    Tag(b, "WAVE");
    Tag(b, "LIST");
    // A LIST chunk of odd size 3 is followed by a pad byte, so the reader must round chunk sizes
    // up to an even number to find "fmt ".
    Put(b, 3, 4);
    b.insert(b.end(), {'a', 'b', 'c', 0});  // odd size, padded
    Tag(b, "fmt ");
    Put(b, static_cast<std::uint32_t>(fmt.size()), 4);
    b.insert(b.end(), fmt.begin(), fmt.end());
    Tag(b, "data");
    Put(b, static_cast<std::uint32_t>(samples.size()), 4);
    b.insert(b.end(), samples.begin(), samples.end());
    // The RIFF size counts every byte after the first 8, which hold the "RIFF" tag and the size
    // itself.
    const std::uint32_t riff = static_cast<std::uint32_t>(b.size() - 8);
    std::memcpy(b.data() + 4, &riff, 4);
    return b;
}

// Signed PCM divides by 2^(bits-1). 0xC000 is -16384 / 32768 = -0.5, and 0xE00000 is -2097152 /
// 8388608 = -0.25. 8-bit PCM is unsigned around 0x80, so 0xC0 is 64 / 128 = 0.5.
TEST(WavCodec, DecodesEverySampleFormatItClaims) {
    auto floatBytes = [](float v) {
        std::uint32_t raw;
        std::memcpy(&raw, &v, 4);
        Bytes b;
        Put(b, raw, 4);
        return b;
    };
    const struct {
        const char* name;
        std::uint16_t format;
        int bits;
        Bytes sample;  // one sample
        float expected;
    } cases[] = {
        {"pcm8", 1, 8, {0xC0}, 0.5f},
        {"pcm16", 1, 16, {0x00, 0xC0}, -0.5f},
        {"pcm16 min", 1, 16, {0x00, 0x80}, -1.0f},
        {"pcm24", 1, 24, {0x00, 0x00, 0x40}, 0.5f},
        {"pcm24 negative", 1, 24, {0x00, 0x00, 0xE0}, -0.25f},
        {"pcm32", 1, 32, {0x00, 0x00, 0x00, 0x20}, 0.25f},
        {"float32", 3, 32, floatBytes(-0.75f), -0.75f},
        {"float64", 3, 64, {0, 0, 0, 0, 0, 0, 0xE8, 0x3F}, 0.75f},
        // 1e300 and -1e300: beyond the float range, infinite.
        {"float64 huge", 3, 64, {0x9C, 0x75, 0, 0x88, 0x3C, 0xE4, 0x37, 0x7E}, INFINITY},
        {"float64 huge negative", 3, 64, {0x9C, 0x75, 0, 0x88, 0x3C, 0xE4, 0x37, 0xFE}, -INFINITY},
    };
    for (const auto& c : cases)
        for (bool extensible : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (extensible ? " extensible" : ""));
            // Two channels: the sample, then its negation encoded as zero bytes.
            Bytes data = c.sample;
            // The second channel holds the format's silence: 0x80 for unsigned 8-bit, zero bytes
            // for the rest. It must decode to exactly 0.
            Bytes second(c.sample.size(), c.bits == 8 ? 0x80 : 0x00);
            data.insert(data.end(), second.begin(), second.end());
            vhost::AudioBuffer a =
                vhost::DecodeWav(MakeWav(c.format, 2, c.bits, data, extensible), "t");
            ASSERT_EQ(a.Channels(), 2);
            ASSERT_EQ(a.Frames(), 1u);
            EXPECT_EQ(a.sampleRate, 44100.0);
            // Every expected value is exact in float, so the test compares with equality instead
            // of a tolerance.
            EXPECT_EQ(a.channels[0][0], c.expected);
            EXPECT_EQ(a.channels[1][0], 0.0f);
        }
}

TEST(WavCodec, RefusesMalformedFilesWithoutReadingPastThem) {
    Bytes good = MakeWav(1, 1, 16, {1, 0, 2, 0});
    Bytes truncatedData = good;
    // Dropping one byte of the 4-byte, one-channel 16-bit data leaves 3 bytes. That is one whole
    // frame plus half of one, and the half is ignored.
    truncatedData.resize(truncatedData.size() - 1);  // half a sample left: one frame
    Bytes hugeChunk = good;
    std::uint32_t huge = 0xFFFFFFF0u;
    // Offset 16 is the LIST size field, after the 12-byte RIFF header and the 4-byte LIST tag.
    // Skipping 0xFFFFFFF0 bytes runs past the end, so "fmt " is never reached.
    std::memcpy(hugeChunk.data() + 16, &huge, 4);  // the LIST chunk claims 4 GB
    const struct {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "not a WAV file"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a WAV file"},
        {"adpcm", MakeWav(2, 1, 4, {0}), "unsupported sample format"},
        {"pcm12", MakeWav(1, 1, 12, {0, 0}), "unsupported sample format"},
        {"no channels", MakeWav(1, 0, 16, {}), "no channels"},
        {"huge chunk", hugeChunk, "no format chunk"},
        {"no data", Bytes(good.begin(), good.begin() + 12 + 12 + 8 + 16), "no data chunk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            vhost::DecodeWav(c.bytes, "in.wav");
            ADD_FAILURE() << "decoded";
        } catch (const vhost::HostError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            // Each message must also name the file that was passed in.
            EXPECT_NE(std::string(e.what()).find("in.wav"), std::string::npos);
        }
    }
    // A truncated data chunk is not an error; its complete frames are still decoded.
    EXPECT_EQ(vhost::DecodeWav(truncatedData, "t").Frames(), 1u);
}

// Any rate a file can hold is written back as it was read, even one whose
// byte rate overflows its field; a rate no file can hold is refused.
// An 8-bit file holds four times as many channels as a float one: the most
// a float file holds round trip, one more is refused instead of written with
// a block alignment that wrapped around.
TEST(WavCodec, WritesAsManyChannelsAsAFloatFileHoldsAndRefusesMore) {
    // The 8-bit file has one byte per channel, so a buffer of 'channels' bytes is exactly one
    // frame. 0xFFFF is the most the 16-bit channel field can hold.
    const int most = static_cast<int>(vhost::kWavFloatMaxChannels);
    for (const int channels : {most, most + 1, 0xFFFF}) {
        SCOPED_TRACE(channels);
        const vhost::AudioBuffer read = vhost::DecodeWav(
            MakeWav(1, channels, 8, Bytes(static_cast<std::size_t>(channels), 0x80)), "t");
        ASSERT_EQ(read.Channels(), channels);
        if (channels <= most) {
            // 8-bit values convert to float exactly, so the encoded and decoded copy must equal
            // the original sample for sample.
            const vhost::AudioBuffer back = vhost::DecodeWav(vhost::EncodeWavFloat(read), "t");
            EXPECT_EQ(back.channels, read.channels);
        } else {
            EXPECT_THROW(vhost::EncodeWavFloat(read), vhost::HostError);
        }
    }
}

TEST(WavCodec, WritesEveryRateAFileHoldsAndRefusesOthers) {
    // 4294967295 is the largest value a 32-bit rate field holds, and it must still round trip
    // exactly.
    for (const double rate : {1.0, 44100.0, 4294967295.0}) {
        SCOPED_TRACE(rate);
        vhost::AudioBuffer audio;
        audio.sampleRate = rate;
        audio.channels = {{0.5f, -0.5f}, {0.25f, 1.0f}};
        const vhost::AudioBuffer back = vhost::DecodeWav(vhost::EncodeWavFloat(audio), "t");
        EXPECT_EQ(back.sampleRate, rate);
        EXPECT_EQ(back.channels, audio.channels);
    }
    // A negative rate, 2^32, a huge rate and NaN cannot be stored in the field, so encoding
    // throws.
    for (const double rate : {-1.0, 4294967296.0, 1e30, double(NAN)}) {
        SCOPED_TRACE(rate);
        vhost::AudioBuffer audio;
        audio.sampleRate = rate;
        audio.channels = {{0.5f}};
        EXPECT_THROW(vhost::EncodeWavFloat(audio), vhost::HostError);
    }
}

TEST(AudioFile, WritesFloatWavThatBothReadersRead) {
    const vhost::AudioBuffer signal = host_test::TestSignal(3, 1000, 22050.0);
    const std::string path = host_test::TempPath("roundtrip.wav");
    // The file written here is read back both by ReadAudioFile and by DecodeWav on its raw bytes,
    // and both must give the same rate and samples.
    vhost::WriteAudioFile(path, signal);
    std::ifstream in(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const vhost::AudioBuffer& back :
         {vhost::ReadAudioFile(path), vhost::DecodeWav(bytes, path)}) {
        EXPECT_EQ(back.sampleRate, 22050.0);
        EXPECT_EQ(back.channels, signal.channels);
    }
    // And the platform reader reads what our encoder writes.
    const std::string ours = host_test::TempPath("ours.wav");
    // The reverse direction: bytes from EncodeWavFloat are saved unchanged and must be readable by
    // ReadAudioFile.
    Bytes encoded = vhost::EncodeWavFloat(signal);
    std::ofstream(ours, std::ios::binary)
        .write(reinterpret_cast<const char*>(encoded.data()),
               static_cast<std::streamsize>(encoded.size()));
    EXPECT_EQ(vhost::ReadAudioFile(ours).channels, signal.channels);
}

TEST(AudioFile, ReportsMissingAndUnreadableFiles) {
    const std::string text = host_test::TempPath("text.wav");
    std::ofstream(text) << "not audio at all, just some words to fill it up\n";
    // A path that does not exist and a text file named .wav must give different reasons.
    for (const auto& [path, reason] :
         {std::pair<std::string, const char*>{host_test::TempPath("missing.wav"), "no such file"},
          {text, "unreadable audio file"}}) {
        try {
            vhost::ReadAudioFile(path);
            ADD_FAILURE() << path;
        } catch (const vhost::HostError& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
}

}  // namespace
