// Timing support shared by the floor and host-level benchmarks: items timed
// in interleaved rounds on the thread's CPU clock, so that a colleague's
// build slows every item of a round alike and ratios within one run stay
// meaningful on a busy machine.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qbench {

// Something to time: `run` processes `frames` stereo frames per call.
struct Item {
    std::string name;
    std::string floor;  // name of the floor item this one is set against, or empty
    long frames = 0;
    std::function<void()> run;
};

struct Result {
    std::string name;
    std::string floor;
    double median = 0.0;  // ns per stereo frame
    double minimum = 0.0;
    double ratio = 0.0;  // median of the per-round ratios to the floor (0 without a floor)
};

struct RunOptions {
    int rounds = 15;
    double secondsPerCall = 0.004;  // calls per measurement are chosen to last about this long
    std::string filter;   // only items whose name contains this text, or is it after a leading '='
                          // (floors always run)
    std::string plugins;  // folder of the plug-in libraries (host-level benchmark)
    std::string tsv;      // also write the results here, tab-separated
    int calls = 0;  // calls per measurement when above 0 (for instruction counts under a profiler)
};

// Reads --rounds=N, --seconds=S, --calls=N, --filter=TEXT, --plugins=DIR and
// --tsv=FILE; true when the
// arguments were understood, false (with a message) otherwise.
bool ParseOptions(int argc, char** argv, RunOptions& options);

// Warms each item up (two calls), then times every item once per round, in
// item order.
std::vector<Result> RunInterleaved(const std::vector<Item>& items, const RunOptions& options);

// A table of median, minimum and ratio to floor; also written to
// options.tsv when set (name, median, minimum, ratio, floor per line).
// False when that file cannot be written.
bool PrintResults(const std::vector<Result>& results, const char* title, const RunOptions& options);

// Deterministic pink-ish noise at about -16 dBFS RMS (one-pole filtered
// noises summed for a falling spectrum), `frames` samples, from `seed`.
std::vector<double> PinkNoise(long frames, unsigned seed);

}  // namespace qbench
