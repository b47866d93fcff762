// The product settings both product benchmarks time, as a host sets them:
// a program, then parameters by normalized value.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qbench {

// Names of the floors the products are set against.
inline constexpr const char* kPhaserFloor = "phaser loop";
inline constexpr const char* kLadderFloor = "ladder";
inline constexpr const char* kDriveFloor = "drive loop";
inline constexpr const char* kChorusFloor = "chorus colouring";
// The multi-effect's ladder, phaser loop and chorus colouring, one stage's
// block after the other, and the three stepped together frame by frame.
inline constexpr const char* kStagesFloor = "stages in turn";
inline constexpr const char* kChainsFloor = "chains together";

struct ProductConfig {
    std::string name;     // shown in the tables
    std::string library;  // plug-in library name without extension
    int program = 0;
    double sampleRate = 44100.0;
    std::vector<std::pair<int, double>> settings;  // parameter index, normalized value
    std::string floor;
};

// Every setting of the tables: the single effects' defaults, the
// multi-effect's default program, every stage on with all nine targets
// modulated, every stage off, each stage alone, and 96 kHz.
std::vector<ProductConfig> ProductConfigs();

inline constexpr int kBlockFrames = 512;

}  // namespace qbench
