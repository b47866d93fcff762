// Renders every factory program of each plug-in twice, once through a
// reference build of the libraries and once through the build under test, and
// reports where the two part by more than a tolerance relative to the
// reference's peak. Cases: both sample formats, block sizes 512 and 37, one
// frame per block and 96 kHz on the first program, and parameter automation
// between blocks; the input runs through noise, a loud passage, silence,
// non-finite and denormal samples, values far beyond full scale and a tiny
// signal.
//
//   render_check --reference=DIR --current=DIR [--tolerance=1e-9] [--verbose]
//
// Exit status 0 when every case is within tolerance, 1 when one is not, 2 for
// bad arguments or a library that does not load.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host/HostError.h"
#include "host/vst2/PluginInstance.h"

namespace {

// Main picks the input by exact equality with this value, so any case at another rate takes the 96
// kHz input.
constexpr double kSampleRate = 44100.0;

// One render configuration. The defaulted members let main's brace lists stop early: {library, p,
// doubles, block} leaves 44.1 kHz and no automation.
struct Case {
    std::string library;
    int program = 0;
    bool doubles = false;
    int block = 512;
    double sampleRate = kSampleRate;
    bool automate = false;

    std::string Name() const {
        char text[160];
        // snprintf writes at most 159 characters plus the terminator, so a very long library name
        // is cut short rather than overflowing the buffer.
        std::snprintf(text, sizeof text, "%s program %d, %s, block %d, %.0f Hz%s", library.c_str(),
                      program, doubles ? "64-bit" : "32-bit", block, sampleRate,
                      automate ? ", automated" : "");
        return text;
    }
};

// Four input channels (the last two reach the multi-effect's side-chain
// detector), as doubles; the 32-bit cases take them rounded to float.
std::vector<std::vector<double>> Input(double sampleRate) {
    // The input is 1.5 seconds long: 66150 frames at 44.1 kHz and 144000 at 96 kHz. The segments
    // below are timed in seconds, so both rates get the same passages.
    const long n = static_cast<long>(1.5 * sampleRate);
    std::vector<std::vector<double>> in(4, std::vector<double>(static_cast<size_t>(n)));
    // A fixed seed gives the reference and current renders identical input on every run. Each draw
    // keeps the top 24 bits of the 32-bit state and maps them to [-1, 1): for example, 0 gives -1
    // and 2^24 - 1 gives just under 1. Unsigned wrap-around is defined, so the sequence is
    // portable.
    unsigned seed = 12345;
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 2.0;
    };
    // Each channel has its own filter state, but the channels draw from the one noise stream in
    // turn, so no two channels carry the same signal.
    double pink[4][3] = {};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (long i = 0; i < n; ++i) {
        const double t = i / sampleRate;
        for (int c = 0; c < 4; ++c) {
            // Noise with a falling spectrum from three one-pole stages.
            const double w = noise();
            pink[c][0] = 0.997 * pink[c][0] + 0.03 * w;
            pink[c][1] = 0.96 * pink[c][1] + 0.1 * w;
            pink[c][2] = 0.6 * pink[c][2] + 0.25 * w;
            const double p = pink[c][0] + pink[c][1] + pink[c][2] + 0.1 * w;
            double x;
            if (t < 0.4) {
                x = 0.8 * p;
            } else if (t < 0.7) {
                // Loud: a sweep well into the limiter's knee.
                x = 1.6 * std::sin(6.283185307179586 * (200.0 + 3000.0 * (t - 0.4)) * t + c) +
                    0.3 * p;
            } else if (t < 0.9) {
                x = 0.0;
            } else if (t < 1.0) {
                // Hostile samples now and then in a quiet signal.
                const long k = i % 997;
                x = k == 3    ? nan
                    : k == 7  ? inf
                    : k == 11 ? -inf
                    : k == 13 ? 1e-310
                    : k == 17 ? 3e8
                    : k == 19 ? -2e7
                              : 0.1 * p + 0.05;
            } else if (t < 1.1) {
                x = 0.0;
            } else if (t < 1.2) {
                // A signal around 1e-20 sits far below float's normal range only after processing
                // gain, which keeps the tiny-signal paths busy without feeding exact zeros.
                x = 1e-20 * p;
            } else {
                x = 0.5 * p;
            }
            in[static_cast<size_t>(c)][static_cast<size_t>(i)] = x;
        }
    }
    return in;
}

// Each output channel holds every frame of the render, assembled block by block.
struct Render {
    std::vector<std::vector<double>> out;  // 32-bit cases hold the floats widened
};

std::string LibraryPath(const std::string& folder, const std::string& library) {
    return folder + "/" + library + ".so";
}

// Each call loads a fresh instance, so no filter or limiter state carries over from the reference
// render into the current one. Both the float and double input buffers are filled every block, but
// only the one the case asks for is processed.
Render RenderCase(const std::string& folder, const Case& c,
                  const std::vector<std::vector<double>>& input) {
    vhost::LoadOptions options;
    options.sampleRate = c.sampleRate;
    options.blockSize = c.block;
    std::unique_ptr<vhost::PluginInstance> plugin =
        vhost::PluginInstance::Load(LibraryPath(folder, c.library), options);
    plugin->SetProgram(c.program);
    const int nIn = plugin->NumInputs();
    const int nOut = plugin->NumOutputs();
    const size_t frames = input[0].size();
    // The block buffers hold c.block frames, and the last block may be shorter. With 66150 frames
    // and block 37, there are 1787 full blocks (66119 frames) and a final block of 31.
    const size_t block = static_cast<size_t>(c.block);
    Render r;
    r.out.assign(static_cast<size_t>(nOut), std::vector<double>(frames));
    std::vector<std::vector<float>> in32(static_cast<size_t>(nIn), std::vector<float>(block));
    std::vector<std::vector<float>> out32(static_cast<size_t>(nOut), std::vector<float>(block));
    std::vector<std::vector<double>> in64(static_cast<size_t>(nIn), std::vector<double>(block));
    std::vector<std::vector<double>> out64(static_cast<size_t>(nOut), std::vector<double>(block));
    std::vector<float*> inPtr32, outPtr32;
    std::vector<double*> inPtr64, outPtr64;
    for (auto& v : in32) inPtr32.push_back(v.data());
    for (auto& v : out32) outPtr32.push_back(v.data());
    for (auto& v : in64) inPtr64.push_back(v.data());
    for (auto& v : out64) outPtr64.push_back(v.data());

    // This seed is fixed too, so both renders draw the same parameter index and value sequence,
    // provided both libraries report the same parameter count. Numbers are drawn only on automated
    // blocks.
    unsigned seed = 777;
    auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    plugin->Host().RestartTransport();
    plugin->Resume();
    for (size_t start = 0, blockIndex = 0; start < frames; start += block, ++blockIndex) {
        const size_t n = std::min(block, frames - start);
        // Blocks 1, 4, 7 and so on take a change. The value moves in steps of 0.001 from 0.0 to
        // 1.0, and a parameter may be hit more than once.
        if (c.automate && blockIndex % 3 == 1) {
            // One parameter to a random position every third block.
            const int index =
                static_cast<int>(random() % static_cast<unsigned>(plugin->NumParams()));
            plugin->SetParam(index, static_cast<float>((random() % 1001) / 1000.0));
        }
        for (int ch = 0; ch < nIn; ++ch) {
            // A plug-in with more than four inputs reuses the input channels cyclically. One with
            // fewer simply leaves the side-chain channels unread.
            const auto& src = input[static_cast<size_t>(ch) % input.size()];
            for (size_t i = 0; i < n; ++i) {
                in64[static_cast<size_t>(ch)][i] = src[start + i];
                in32[static_cast<size_t>(ch)][i] = static_cast<float>(src[start + i]);
            }
        }
        const bool ok = c.doubles ? plugin->ProcessDouble(inPtr64.data(), outPtr64.data(),
                                                          static_cast<vexil::vst2::VstInt32>(n))
                                  : plugin->ProcessReplacing(inPtr32.data(), outPtr32.data(),
                                                             static_cast<vexil::vst2::VstInt32>(n));
        // The HostError goes up to main, which reports the case and exits with status 2.
        if (!ok) throw vhost::HostError("processing call refused");
        // 32-bit output is widened to double so that Compare handles one type. The widening is
        // exact, which AdjacentFloats relies on.
        for (int ch = 0; ch < nOut; ++ch) {
            for (size_t i = 0; i < n; ++i) {
                r.out[static_cast<size_t>(ch)][start + i] =
                    c.doubles ? out64[static_cast<size_t>(ch)][i]
                              : static_cast<double>(out32[static_cast<size_t>(ch)][i]);
            }
        }
    }
    plugin->Suspend();
    return r;
}

// at and channel stay at -1 when no sample differs at all.
struct Verdict {
    double worst = 0.0;  // largest difference relative to the reference peak
    long at = -1;
    int channel = -1;
    long floatSteps = 0;  // 32-bit samples one float apart (a rounding flip)
    bool finiteMismatch = false;
};

// a is rounded to float, and b counts as adjacent if it equals the next float above or below.
// Equal values are not adjacent.
bool AdjacentFloats(double a, double b) {
    const float fa = static_cast<float>(a);
    return std::nextafter(fa, std::numeric_limits<float>::infinity()) == static_cast<float>(b) ||
           std::nextafter(fa, -std::numeric_limits<float>::infinity()) == static_cast<float>(b);
}

// The tolerance is relative to each channel's largest finite reference sample. A silent or
// all-non-finite reference channel uses a scale of 1, so its differences count as absolute.
// Channels and frames are walked by the reference's sizes.
Verdict Compare(const Render& ref, const Render& cur, bool doubles, double tolerance) {
    Verdict v;
    for (size_t ch = 0; ch < ref.out.size(); ++ch) {
        double peak = 0.0;
        for (double x : ref.out[ch])
            if (std::isfinite(x)) peak = std::max(peak, std::abs(x));
        const double scale = peak > 0.0 ? peak : 1.0;
        for (size_t i = 0; i < ref.out[ch].size(); ++i) {
            const double a = ref.out[ch][i];
            const double b = cur.out[ch][i];
            // A mismatch in finiteness or NaN-ness, such as NaN against a number, stops the
            // comparison at its first sample and marks the case with infinite difference.
            if (std::isfinite(a) != std::isfinite(b) || std::isnan(a) != std::isnan(b)) {
                v.finiteMismatch = true;
                v.worst = std::numeric_limits<double>::infinity();
                v.at = static_cast<long>(i);
                v.channel = static_cast<int>(ch);
                return v;
            }
            // When both samples are non-finite and of the same kind (both NaN, or both infinite),
            // the pair counts as equal and is skipped.
            if (!std::isfinite(a)) continue;
            double d = std::abs(a - b) / scale;
            // In 32-bit cases only, a difference beyond tolerance is forgiven if the two samples
            // are one float step apart. Such samples are counted in floatSteps instead of raising
            // worst.
            if (!doubles && d > tolerance && AdjacentFloats(a, b)) {
                ++v.floatSteps;
                d = 0.0;
            }
            if (d > v.worst) {
                v.worst = d;
                v.at = static_cast<long>(i);
                v.channel = static_cast<int>(ch);
            }
        }
    }
    return v;
}

// The reference library alone decides how many programs every case list covers. It is loaded here
// with default options just to ask for that count.
int ProgramCount(const std::string& folder, const std::string& library) {
    return vhost::PluginInstance::Load(LibraryPath(folder, library))->NumPrograms();
}

// This is a prefix match: out receives whatever follows the key, which may be empty.
bool Value(const char* arg, const char* key, std::string& out) {
    const size_t n = std::strlen(key);
    if (std::strncmp(arg, key, n) != 0) return false;
    out = arg + n;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string reference, current, tol;
    double tolerance = 1e-9;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        if (Value(argv[i], "--reference=", reference) || Value(argv[i], "--current=", current)) {
            continue;
        } else if (Value(argv[i], "--tolerance=", tol)) {
            // atof returns 0 for text it cannot parse. That value then fails the positive check
            // below and exits with status 2.
            tolerance = std::atof(tol.c_str());
        } else if (std::strcmp(argv[i], "--verbose") == 0) {
            verbose = true;
        } else {
            std::fprintf(stderr, "render_check: unknown argument '%s'\n", argv[i]);
            return 2;
        }
    }
    // The negated test also rejects a NaN tolerance, since any comparison with NaN is false.
    if (reference.empty() || current.empty() || !(tolerance > 0.0)) {
        std::fprintf(stderr,
                     "usage: render_check --reference=DIR --current=DIR [--tolerance=1e-9] "
                     "[--verbose]\n");
        return 2;
    }

    std::vector<Case> cases;
    const char* libraries[] = {"quorvex", "quorvex_phaser", "quorvex_chorus", "quorvex_drive"};
    try {
        for (const char* library : libraries) {
            // A library that reports no programs still gets its program-0 cases.
            const int programs = std::max(1, ProgramCount(reference, library));
            for (int p = 0; p < programs; ++p) {
                for (bool doubles : {false, true}) {
                    // Each program gets four cases: both sample formats at blocks 512 and 37.
                    for (int block : {512, 37}) cases.push_back({library, p, doubles, block});
                }
            }
            // Six extra cases run on program 0: one frame per block in both formats, 96 kHz at
            // blocks 512 and 333, and automation at 37 and 512. A library with four programs thus
            // gets 16 + 6 = 22 cases.
            cases.push_back({library, 0, true, 1});
            cases.push_back({library, 0, false, 1});
            cases.push_back({library, 0, true, 512, 96000.0});
            cases.push_back({library, 0, false, 333, 96000.0});
            cases.push_back({library, 0, true, 37, kSampleRate, true});
            cases.push_back({library, 0, false, 512, kSampleRate, true});
        }
    } catch (const vhost::HostError& e) {
        std::fprintf(stderr, "render_check: %s\n", e.what());
        return 2;
    }

    // Both inputs are built once and shared by every case, so the reference and current renders of
    // a case read the same data.
    const std::vector<std::vector<double>> input44 = Input(kSampleRate);
    const std::vector<std::vector<double>> input96 = Input(96000.0);
    int failures = 0;
    double worstOverall = 0.0;
    long steps = 0;
    for (const Case& c : cases) {
        const auto& input = c.sampleRate == kSampleRate ? input44 : input96;
        Render ref, cur;
        try {
            ref = RenderCase(reference, c, input);
            cur = RenderCase(current, c, input);
        } catch (const vhost::HostError& e) {
            std::fprintf(stderr, "render_check: %s: %s\n", c.Name().c_str(), e.what());
            return 2;
        }
        const Verdict v = Compare(ref, cur, c.doubles, tolerance);
        worstOverall = std::max(worstOverall, v.worst);
        steps += v.floatSteps;
        const bool bad = v.finiteMismatch || v.worst > tolerance;
        if (bad) ++failures;
        if (bad || verbose) {
            // The temporary string from to_string lives until the end of the full expression, so
            // its c_str pointer stays valid for the whole printf call.
            std::printf("%s %s: worst %.3g of peak (channel %d, frame %ld)%s%s\n",
                        bad ? "FAIL" : "ok  ", c.Name().c_str(), v.worst, v.channel, v.at,
                        v.finiteMismatch ? ", finite in one render only" : "",
                        v.floatSteps ? (", " + std::to_string(v.floatSteps) +
                                        " samples one float step apart")
                                           .c_str()
                                     : "");
        }
    }
    std::printf(
        "%zu cases, %d outside %.3g of peak; worst %.3g of peak; %ld 32-bit samples one "
        "float step apart\n",
        cases.size(), failures, tolerance, worstOverall, steps);
    // Status 1 means at least one case was outside the tolerance or finite in only one render.
    return failures ? 1 : 0;
}
