// Writes the seeds of the chunk, typed-text and WAV targets from the products
// themselves: every factory program as a program chunk, each bank, CLAP
// states of every fourth program (read whole and in short reads), LV2 states
// of every fourth program (and the first one behind a property the plug-in
// does not know, as a string, and cut short), the texts
// the parameters show, the names of the programs, small WAV files of every
// sample format the codec reads. Run by fuzz/make-seeds.sh.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "framework/core/VexilBase.h"
#include "framework/lv2/Lv2Plugin.h"
#include "fuzz/support/ClapSession.h"
#include "fuzz/support/Lv2Session.h"
#include "fuzz/support/Vst2Session.h"
#include "fuzz/support/Vst3Session.h"
#include "host/WavCodec.h"

namespace {

namespace fs = std::filesystem;

// Creates the missing folders first. The stream is a temporary, so it is flushed and closed at the
// end of the statement, and write errors are not reported.
void Write(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Appends a number of at least two digits, so "Synth-program" with 3 gives "Synth-program-03".
std::string Numbered(const char* stem, int n) {
    char text[128];
    std::snprintf(text, sizeof text, "%s-%02d", stem, n);
    return text;
}

void ChunkSeeds(const fs::path& dir, const fuzz::Product& product, std::uint8_t index) {
    auto plugin = fuzz::OpenVst2(product);
    for (int p = 0; p < plugin->NumPrograms(); ++p) {
        plugin->SetProgram(p);
        // The first byte is the product index shifted left once, with the low bit 0 for a program
        // chunk and 1 for the bank, so index 2 gives 4 and 5. The chunk bytes follow unchanged.
        std::vector<std::uint8_t> seed{static_cast<std::uint8_t>(index << 1)};
        const auto chunk = plugin->GetChunk(true);
        seed.insert(seed.end(), chunk.begin(), chunk.end());
        Write(dir / Numbered((std::string(product.name) + "-program").c_str(), p), seed);
    }
    // The bank is saved with the first program current.
    plugin->SetProgram(0);
    std::vector<std::uint8_t> seed{static_cast<std::uint8_t>(index << 1 | 1)};
    const auto bank = plugin->GetChunk(false);
    seed.insert(seed.end(), bank.begin(), bank.end());
    Write(dir / (std::string(product.name) + "-bank"), seed);
}

void ClapSeeds(const fs::path& dir, const fuzz::Product& product, std::uint8_t index) {
    fuzz::ClapSession session(product);
    const auto* presets = static_cast<const vexil::clap::clap_plugin_preset_load_t*>(
        session.Plugin()->get_extension(session.Plugin(), vexil::clap::CLAP_EXT_PRESET_LOAD));
    // Presets 0, 4, 8 … 28 are loaded with their number as the key, while p = 0 keeps the state as
    // created. The loop ends at the first load that fails, or after the first seed when the
    // plug-in offers no preset-load extension.
    for (int p = 0; p < 32; p += 4) {
        const std::string key = std::to_string(p);
        if (p > 0 &&
            (!presets || !presets->from_location(session.Plugin(),
                                                 vexil::clap::CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN,
                                                 nullptr, key.c_str())))
            break;
        // Whole reads for the first, reads of 7 bytes for the rest.
        std::vector<std::uint8_t> seed{static_cast<std::uint8_t>(index << 1),
                                       static_cast<std::uint8_t>(p == 0 ? 255 : 6)};
        const auto state = session.Save();
        seed.insert(seed.end(), state.begin(), state.end());
        Write(dir / Numbered((std::string(product.name) + "-state").c_str(), p), seed);
    }
}

void Vst3Seeds(const fs::path& dir, const fuzz::Product& product, std::uint8_t index) {
    fuzz::Vst3Session session(product);
    // count lets the last product's state be handed on to the first one.
    const std::uint8_t count = static_cast<std::uint8_t>(fuzz::Products().size());
    for (int p = 0; p < 32; p += 4) {
        if (p > 0 && !session.SelectProgram(p)) break;
        const auto state = session.Save();
        // setState with whole reads; setComponentState with reads of 7
        // bytes and a stream that fails at its end.
        for (const auto& [mode, longest] : {std::pair{0, 255}, std::pair{5, 6}}) {
            // The product index sits above three mode bits, so index 2 with mode 5 gives 21; the
            // second byte is the read length, as in ClapSeeds.
            std::vector<std::uint8_t> seed{static_cast<std::uint8_t>(index << 3 | mode),
                                           static_cast<std::uint8_t>(longest)};
            seed.insert(seed.end(), state.begin(), state.end());
            Write(dir / Numbered(
                            (std::string(product.name) + "-state-" + std::to_string(mode)).c_str(),
                            p),
                  seed);
        }
        // The same state handed to the next product.
        if (p == 0) {
            // The modulo wraps the last product around to the first, so with three products, index
            // 2 gives 0.
            std::vector<std::uint8_t> seed{static_cast<std::uint8_t>((index + 1) % count << 3),
                                           255};
            seed.insert(seed.end(), state.begin(), state.end());
            Write(dir / (std::string(product.name) + "-state-to-another"), seed);
        }
    }
}

void Lv2Seeds(const fs::path& dir, const fuzz::Product& product, std::uint8_t index) {
    fuzz::Lv2Session session(product);
    vexil::VexilBase& plug = session.Plugin().Plug();
    const std::string stem = std::string(product.name) + "-state";
    // A product without factory programs gives its state as created.
    for (int p = 0; p == 0 || p < plug.NPresets(); p += 4) {
        if (p < plug.NPresets()) plug.RecallPreset(p);
        session.Run();
        std::vector<std::uint8_t> seed{index};
        const auto state = session.Save();
        seed.insert(seed.end(), state.begin(), state.end());
        Write(dir / Numbered(stem.c_str(), p), seed);
        // Only the first state also gets the three variants below.
        if (p > 0) continue;
        // The saved property's value, after its 7-byte header.
        const std::span<const std::uint8_t> value(state.data() + 7, state.size() - 7);
        std::vector<std::uint8_t> other{index};
        // A four-byte integer value of 1, low byte first, for the unknown key placed ahead of the
        // real state.
        const std::uint8_t word[4] = {1, 0, 0, 0};
        fuzz::AppendLv2Property(other, fuzz::Lv2Key::Unknown, fuzz::Lv2Type::Int, 1, word);
        other.insert(other.end(), state.begin(), state.end());
        Write(dir / (stem + "-after-unknown"), other);
        std::vector<std::uint8_t> text{index};
        // The real property's value bytes under our own key, but typed as a string.
        fuzz::AppendLv2Property(text, fuzz::Lv2Key::Ours, fuzz::Lv2Type::String, 3, value);
        Write(dir / (stem + "-as-string"), text);
        // Half of the seed, with the index byte counted, so a 101-byte seed keeps 50 bytes.
        std::vector<std::uint8_t> cut(seed.begin(), seed.begin() + seed.size() / 2);
        Write(dir / (stem + "-cut"), cut);
    }
}

void TextSeed(const fs::path& dir, const std::string& name, std::uint8_t product, int param,
              std::uint8_t path, const std::string& text) {
    // Seed layout: product index, parameter index as one byte, the text path (0 to 3), then the
    // text without a terminator.
    std::vector<std::uint8_t> seed{product, static_cast<std::uint8_t>(param), path};
    seed.insert(seed.end(), text.begin(), text.end());
    Write(dir / name, seed);
}

// Removes only spaces; tabs and other whitespace stay.
std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    return text;
}

void TextSeeds(const fs::path& dir, const fuzz::Product& product, std::uint8_t index) {
    auto plugin = fuzz::OpenVst2(product);
    const std::string stem = product.name;
    // The i < 256 limit keeps the parameter index within the one byte the seed stores it in.
    for (int i = 0; i < plugin->NumParams() && i < 256; ++i) {
        const std::string label = Trimmed(plugin->ParamLabel(i));
        const std::string low = Trimmed(plugin->DisplayAt(i, 0.0f));
        const std::string mid = Trimmed(plugin->DisplayAt(i, 0.5f));
        const std::string high = Trimmed(plugin->DisplayAt(i, 1.0f));
        // Path 0 gets the display at the middle of the range.
        TextSeed(dir, Numbered((stem + "-entry").c_str(), i), index, i, 0, mid);
        // Path 1 gets the low end followed by its label, such as "0.0" and "dB" giving "0.0 dB",
        // or the high end alone when there is no label.
        TextSeed(dir, Numbered((stem + "-value").c_str(), i), index, i, 1,
                 label.empty() ? high : low + " " + label);
        // Every third parameter also gets "name=value" on path 2.
        if (i % 3 == 0)
            TextSeed(dir, Numbered((stem + "-set").c_str(), i), index, i, 2,
                     Trimmed(plugin->ParamName(i)) + "=" + mid);
    }
    // Program names go on path 3 with parameter 0, one for every fourth program.
    for (int p = 0; p < plugin->NumPrograms(); p += 4)
        TextSeed(dir, Numbered((stem + "-program").c_str(), p), index, 0, 3,
                 plugin->ProgramNameIndexed(p));
    TextSeed(dir, stem + "-normalized", index, 1, 1, "n:0.25");
}

// A WAV file as the codec reads it: format tag, bits, channels, extensible
// or plain, and a few frames of a ramp.
std::vector<std::uint8_t> Wav(std::uint16_t format, std::uint16_t bits, std::uint16_t channels,
                              bool extensible, int frames) {
    std::vector<std::uint8_t> out;
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    // Bytes per frame: two channels of 24 bits give 6.
    const std::uint32_t align = channels * bits / 8u;
    const std::uint32_t dataBytes = align * static_cast<std::uint32_t>(frames);
    const std::uint32_t fmtBytes = extensible ? 40 : 16;
    tag("RIFF");
    // The RIFF size counts everything after its own 8-byte header. Plain 16-bit stereo with 24
    // frames gives 4 + 8 + 16 + 8 + 96 = 132.
    put(4 + 8 + fmtBytes + 8 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(fmtBytes, 4);
    // An extensible file carries 0xFFFE here and keeps the real tag inside the extension below.
    put(extensible ? 0xFFFE : format, 2);
    put(channels, 2);
    put(22050, 4);
    put(22050 * align, 4);
    put(align, 2);
    put(bits, 2);
    if (extensible) {
        // The extension size: 2 for valid bits, 4 for the channel mask, 2 for the tag and 14 more
        // bytes, which is 22. Together with this size field, the chunk is 16 + 2 + 22 = 40.
        put(22, 2);
        put(bits, 2);
        put(channels == 1 ? 4 : 3, 4);
        put(format, 2);
        static const std::uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        out.insert(out.end(), kGuidTail, kGuidTail + 14);
    }
    tag("data");
    put(dataBytes, 4);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            // A ramp from -0.5 to just under 0.5, with each channel raised by 0.1; with 24 frames,
            // frame 0 gives (0 - 12) / 24 = -0.5.
            const double x = (f - frames / 2) / static_cast<double>(frames) + 0.1 * c;
            // Float samples keep their bit pattern, low byte first, and a double is written as two
            // 32-bit halves, low half first.
            if (format == 3 && bits == 32) {
                float v = static_cast<float>(x);
                std::uint32_t raw;
                std::memcpy(&raw, &v, 4);
                put(raw, 4);
            } else if (format == 3) {
                std::uint64_t raw;
                std::memcpy(&raw, &x, 8);
                put(static_cast<std::uint32_t>(raw), 4);
                put(static_cast<std::uint32_t>(raw >> 32), 4);
            } else if (bits == 8) {
                // 8-bit PCM is unsigned and centred on 128, so x = -0.5 gives 128 - 63.5, which
                // truncates to 64.
                put(static_cast<std::uint32_t>(128 + x * 127), 1);
            } else {
                // Signed PCM is scaled by the largest positive value and written as its low bits /
                // 8 bytes. At 16 bits, -0.5 gives -16383, written as 0x01 0xC0.
                const auto v = static_cast<std::int64_t>(x * ((1u << (bits - 1)) - 1));
                put(static_cast<std::uint32_t>(v), bits / 8);
            }
        }
    return out;
}

// Six hand-built files cover 8-, 16-, 24- and 32-bit PCM and 32- and 64-bit float, in plain and
// extensible form.
void WavSeeds(const fs::path& dir) {
    Write(dir / "pcm8-mono", Wav(1, 8, 1, false, 24));
    Write(dir / "pcm16-stereo", Wav(1, 16, 2, false, 24));
    Write(dir / "pcm24-stereo-extensible", Wav(1, 24, 2, true, 16));
    Write(dir / "pcm32-mono", Wav(1, 32, 1, false, 16));
    Write(dir / "float32-stereo", Wav(3, 32, 2, false, 16));
    Write(dir / "float64-mono-extensible", Wav(3, 64, 1, true, 8));
    // A four-frame stereo buffer at 48000 Hz goes through the host's own encoder, so the corpus
    // also holds that encoder's exact output.
    vhost::AudioBuffer audio;
    audio.sampleRate = 48000;
    audio.channels = {{0.0f, 0.5f, -0.5f, 1.0f}, {0.25f, -0.25f, 0.0f, -1.0f}};
    Write(dir / "written-by-host", vhost::EncodeWavFloat(audio));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    // The same index goes into every target's seeds for a product, counting up in the order
    // Products() gives.
    std::uint8_t index = 0;
    for (const fuzz::Product& product : fuzz::Products()) {
        ChunkSeeds(root / "vst2_chunk", product, index);
        TextSeeds(root / "param_text", product, index);
        ClapSeeds(root / "clap_state", product, index);
        Vst3Seeds(root / "vst3_state", product, index);
        Lv2Seeds(root / "lv2_state", product, index);
        ++index;
    }
    WavSeeds(root / "wav");
    return 0;
}
