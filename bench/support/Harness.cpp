/*
 * Parses command-line options, times benchmark items on the thread's CPU clock, and turns the
 * times into a printed table and an optional TSV file. RunInterleaved keeps the floors plus the
 * items the filter selects, warms each one up and picks how many calls make one measurement. It
 * then times every item once per round, in order, storing nanoseconds per frame. Each product's
 * ratio is the median of per-round ratios against its floor, which pairs measurements taken close
 * together in time. PinkNoise gives the benchmarks a deterministic input signal.
 */
#include "bench/support/Harness.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace qbench {

namespace {

// Counts only this thread's CPU time, so time spent descheduled by other processes is not charged
// to the item being timed.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Sorts a copy. An even count averages the two middle values: {3,1,4,2} sorts to 1,2,3,4, m = 2,
// and the result is (2 + 3) / 2 = 2.5. An empty input gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// Prefix match: "--rounds=7" against the key "--rounds=" sets value to point at "7" inside arg
// itself.
bool Value(const char* arg, const char* key, const char*& value) {
    const size_t n = std::strlen(key);
    if (std::strncmp(arg, key, n) != 0) return false;
    value = arg + n;
    return true;
}

}  // namespace

bool ParseOptions(int argc, char** argv, RunOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const char* v = nullptr;
        if (Value(argv[i], "--rounds=", v)) {
            // atoi gives 0 for text that is not a number, which the check below rejects.
            options.rounds = std::atoi(v);
            if (options.rounds < 1) {
                std::fprintf(stderr, "--rounds wants a count of at least 1, not '%s'\n", v);
                return false;
            }
        } else if (Value(argv[i], "--seconds=", v)) {
            options.secondsPerCall = std::atof(v);
            // Written as a negated comparison so that a NaN from atof is rejected as well.
            if (!(options.secondsPerCall > 0.0)) {
                std::fprintf(stderr, "--seconds wants a positive duration, not '%s'\n", v);
                return false;
            }
        } else if (Value(argv[i], "--calls=", v)) {
            // Not checked. A value of 0 or below leaves the calibration below in charge.
            options.calls = std::atoi(v);
        } else if (Value(argv[i], "--filter=", v)) {
            options.filter = v;
        } else if (Value(argv[i], "--plugins=", v)) {
            options.plugins = v;
        } else if (Value(argv[i], "--tsv=", v)) {
            options.tsv = v;
        } else {
            std::fprintf(
                stderr,
                "unknown argument '%s' (known: --rounds=N --seconds=S --calls=N --filter=TEXT "
                "--plugins=DIR --tsv=FILE)\n",
                argv[i]);
            return false;
        }
    }
    return true;
}

std::vector<Result> RunInterleaved(const std::vector<Item>& all, const RunOptions& options) {
    std::vector<const Item*> items;
    for (const Item& item : all) {
        // Floors carry an empty floor name and are always kept, so every selected product still
        // has its reference.
        const bool isFloor = item.floor.empty();
        const std::string& f = options.filter;
        const bool exact = !f.empty() && f[0] == '=';
        // A leading '=' asks for an exact name: "=host32/quorvex_drive" matches that item alone.
        // Otherwise the text is a substring, so "drive" matches every drive item.
        const bool match = f.empty() || (exact ? item.name == f.substr(1)
                                               : item.name.find(f) != std::string::npos);
        if (isFloor || match) items.push_back(&item);
    }
    // Warm-up, and the number of calls that make one measurement.
    std::vector<int> reps(items.size(), 1);
    for (size_t i = 0; i < items.size(); ++i) {
        // The first call is an untimed warm-up and the second is timed. The time is clamped to at
        // least 100 ns, so a zero reading cannot turn into an enormous call count.
        items[i]->run();
        const double t0 = ThreadSeconds();
        items[i]->run();
        const double once = std::max(ThreadSeconds() - t0, 1e-7);
        // For example, 0.004 s over a 20 µs call gives 200 calls per measurement, with at least 1.
        reps[i] = options.calls > 0 ? options.calls
                                    : std::max(1, static_cast<int>(options.secondsPerCall / once));
    }
    std::vector<std::vector<double>> times(items.size());
    // Every item runs once per round, so a disturbance lasting part of the run slows the items of
    // the same rounds alike.
    for (int round = 0; round < options.rounds; ++round) {
        for (size_t i = 0; i < items.size(); ++i) {
            const double t0 = ThreadSeconds();
            for (int r = 0; r < reps[i]; ++r) items[i]->run();
            const double seconds = ThreadSeconds() - t0;
            // For example, 0.004 s over 200 calls of 512 frames is about 39.06 ns per frame.
            times[i].push_back(1e9 * seconds / (static_cast<double>(reps[i]) * items[i]->frames));
        }
    }
    std::map<std::string, size_t> byName;
    // When names repeat, the later item wins the lookup.
    for (size_t i = 0; i < items.size(); ++i) byName[items[i]->name] = i;
    std::vector<Result> results;
    for (size_t i = 0; i < items.size(); ++i) {
        Result r;
        r.name = items[i]->name;
        r.floor = items[i]->floor;
        r.median = Median(times[i]);
        // There is one time per round, and ParseOptions keeps rounds at 1 or more.
        r.minimum = *std::min_element(times[i].begin(), times[i].end());
        const auto f = byName.find(r.floor);
        // If the floor is not among the selected items, the ratio stays 0.
        if (!r.floor.empty() && f != byName.end()) {
            std::vector<double> ratios;
            // Ratios are taken round by round, each against the floor's time from that same round,
            // and their median is used rather than a ratio of medians.
            for (int round = 0; round < options.rounds; ++round)
                ratios.push_back(times[i][static_cast<size_t>(round)] /
                                 times[f->second][static_cast<size_t>(round)]);
            r.ratio = Median(ratios);
        }
        results.push_back(r);
    }
    return results;
}

bool PrintResults(const std::vector<Result>& results, const char* title,
                  const RunOptions& options) {
    std::printf("%s\n", title);
    std::printf("%-44s %12s %12s %9s  %s\n", "item", "median ns", "min ns", "ratio", "floor");
    for (const Result& r : results) {
        if (r.floor.empty()) {
            std::printf("%-44s %12.2f %12.2f %9s  %s\n", r.name.c_str(), r.median, r.minimum, "-",
                        "(floor)");
        } else {
            std::printf("%-44s %12.2f %12.2f %9.2f  %s\n", r.name.c_str(), r.median, r.minimum,
                        r.ratio, r.floor.c_str());
        }
    }
    std::fflush(stdout);
    // Without a TSV file, printing alone counts as success.
    if (options.tsv.empty()) return true;
    std::FILE* f = std::fopen(options.tsv.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", options.tsv.c_str());
        return false;
    }
    // Floor rows are written as well, with a ratio of 0 and an empty floor field.
    for (const Result& r : results)
        std::fprintf(f, "%s\t%.3f\t%.3f\t%.4f\t%s\n", r.name.c_str(), r.median, r.minimum, r.ratio,
                     r.floor.c_str());
    // Errors that only show when the file is closed and flushed also report failure.
    return std::fclose(f) == 0;
}

std::vector<double> PinkNoise(long frames, unsigned seed) {
    // A negative frame count gives an empty vector.
    std::vector<double> out(static_cast<size_t>(frames > 0 ? frames : 0));
    // Poles spread over the decades; each stage's gain keeps the spectrum
    // falling by about 3 dB per octave over the audio band.
    constexpr double kPole[6] = {0.99886, 0.99332, 0.96900, 0.86650, 0.55000, -0.7616};
    constexpr double kGain[6] = {0.0555179, 0.0750759, 0.1538520, 0.3104856, 0.5329522, -0.0168980};
    double b[6] = {};
    double held = 0.0;
    unsigned s = seed;
    for (double& x : out) {
        // A linear congruential step that relies on 32-bit unsigned wraparound. s >> 8 keeps the
        // top 24 bits, dividing by 2^24 gives 0..1, and the result is shifted and doubled to cover
        // -1..1.
        s = s * 1664525u + 1013904223u;
        const double white = (static_cast<double>(s >> 8) / 16777216.0 - 0.5) * 2.0;
        // The white value scaled at the end of the previous frame is added to this frame's direct
        // white term.
        double sum = held + white * 0.5362;
        for (int k = 0; k < 6; ++k) {
            // Six one-pole stages, each fed the same white value, are added into the sum.
            b[k] = kPole[k] * b[k] + white * kGain[k];
            sum += b[k];
        }
        held = white * 0.115926;
        x = sum;
    }
    double power = 0.0;
    for (double x : out) power += x * x;
    // Scales the output to an RMS of 0.16, and 20·log10(0.16) ≈ -15.9 dB. An empty vector gets a
    // scale of 0 instead of dividing by zero.
    const double scale = out.empty() ? 0.0 : 0.16 / std::sqrt(power / out.size());
    for (double& x : out) x *= scale;
    return out;
}

}  // namespace qbench
