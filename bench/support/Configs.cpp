/*
 * Lists every product configuration the host benchmark times. Each one gives a library, a program,
 * a sample rate, normalized parameter values and the floor it is compared against. The helpers
 * turn the multi-effect's source choices and -1..1 strengths into normalized values and assemble
 * its stage switches. The host applies each list in order after the program, so the lists here
 * only need to name the parameters that differ from the program.
 */
#include "bench/support/Configs.h"

#include "products/quorvex/Modulation.h"
#include "products/quorvex/QuorvexParams.h"
#include "products/quorvex_drive/DriveParams.h"

namespace qbench {

namespace {

using Settings = std::vector<std::pair<int, double>>;

// Normalized positions of the multi-effect's choices (five sources, three
// filter shapes) and of its linear -1..1 strengths.
double Source(int source) {
    // Choice index over 4 gives the position among five choices: 0 maps to 0.0, 2 to 0.5 and 4 to
    // 1.0.
    return source / 4.0;
}
double Strength(double s) {
    // Maps -1..1 onto 0..1, so a strength of 0.5 becomes 0.75.
    return (s + 1.0) / 2.0;
}

Settings Stages(bool cutoff, bool drive, bool phaser, bool chorus) {
    using namespace quorvex;
    // All four switches are always written, as 1 or 0, so a configuration never depends on the
    // program's switch states.
    Settings s = {{kCutoffEnable, cutoff ? 1.0 : 0.0},
                  {kDriveEnable, drive ? 1.0 : 0.0},
                  {kPhaserEnable, phaser ? 1.0 : 0.0},
                  {kChorusEnable, chorus ? 1.0 : 0.0}};
    if (cutoff) {
        s.push_back({kCutoffShape, 0.5});            // wide band pass
        s.push_back({kResonance, 0.7071067811865});  // 0.5 on the squared travel
    }
    if (drive) s.push_back({kDrive, 0.5});
    return s;
}

Settings AllOnModulated() {
    using namespace quorvex;
    Settings s = Stages(true, true, true, true);
    s.push_back({kLfo1TempoSync, 1.0});
    // The four sources are dealt to the targets in turn: the first target gets sources[0], the
    // fifth gets sources[0] again, and so on.
    const int sources[] = {kSourceLfo1, kSourceAdsr, kSourceFollower, kSourceLfo2};
    int k = 0;
    for (const ModTargetInfo& info : kModTargetInfo) {
        s.push_back({info.sourceParam, Source(sources[k++ % 4])});
        s.push_back({info.strengthParam, Strength(0.5)});
    }
    return s;
}

Settings AllOff() {
    using namespace quorvex;
    Settings s = Stages(false, false, false, false);
    // Every target's source is set to none, so no modulation runs while the stages are off.
    for (const ModTargetInfo& info : kModTargetInfo)
        s.push_back({info.sourceParam, Source(kSourceNone)});
    return s;
}

}  // namespace

std::vector<ProductConfig> ProductConfigs() {
    // The single drive effect gets its own drive parameter at 0.5. Phaser and chorus run on their
    // defaults.
    const Settings drive = {{quorvex::drive::kDrive, 0.5}};
    // Fields in order: shown name, library, program, sample rate, settings and floor. Every
    // multi-effect row is compared against the ladder floor.
    std::vector<ProductConfig> c = {
        {"quorvex_phaser", "quorvex_phaser", 0, 44100.0, {}, kPhaserFloor},
        {"quorvex_chorus", "quorvex_chorus", 0, 44100.0, {}, kChorusFloor},
        {"quorvex_drive", "quorvex_drive", 0, 44100.0, drive, kDriveFloor},
        {"quorvex default", "quorvex", 0, 44100.0, {}, kLadderFloor},
        {"quorvex all on, 9 modulated", "quorvex", 0, 44100.0, AllOnModulated(), kLadderFloor},
        {"quorvex all off", "quorvex", 0, 44100.0, AllOff(), kLadderFloor},
        {"quorvex cutoff alone", "quorvex", 0, 44100.0, Stages(true, false, false, false),
         kLadderFloor},
        {"quorvex drive alone", "quorvex", 0, 44100.0, Stages(false, true, false, false),
         kLadderFloor},
        {"quorvex phaser alone", "quorvex", 0, 44100.0, Stages(false, false, true, false),
         kLadderFloor},
        {"quorvex chorus alone", "quorvex", 0, 44100.0, Stages(false, false, false, true),
         kLadderFloor},
        {"quorvex_phaser 96k", "quorvex_phaser", 0, 96000.0, {}, kPhaserFloor},
        {"quorvex_chorus 96k", "quorvex_chorus", 0, 96000.0, {}, kChorusFloor},
        {"quorvex_drive 96k", "quorvex_drive", 0, 96000.0, drive, kDriveFloor},
        {"quorvex default 96k", "quorvex", 0, 96000.0, {}, kLadderFloor},
        {"quorvex all on, 9 modulated 96k", "quorvex", 0, 96000.0, AllOnModulated(), kLadderFloor},
    };
    return c;
}

}  // namespace qbench
