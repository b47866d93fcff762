/*
 * Turns the floor kernels into timed items: each item's closure owns a shared Data holding a
 * second of pink noise, the precomputed gains or curve values, the kernel state and a Cursor, and
 * each call advances the Cursor one block and runs the kernel on it. Filter coefficients come from
 * the product's own LadderLowPass, so the floors compute with the products' numbers. FloorItems
 * builds six items per kernel set, SSE2 always and AVX2+FMA when present. StagesItem and
 * ChainsItem share MakeChainsData, so the two orders are timed on the same input and settings.
 */
#include "bench/floor/FloorItems.h"

#include <array>
#include <cmath>
#include <memory>

#include "bench/floor/Recurrences.h"
#include "bench/support/Configs.h"
#include "dsp/Drive.h"
#include "dsp/Ladder.h"
#include "dsp/NonlinearAllpass.h"

namespace qbench {

namespace {

// Whole blocks, so Cursor's wrap lands on 0 and the last block still ends inside the data.
constexpr long kSecond = 44032;  // 86 blocks of 512
constexpr double kSampleRate = 44100.0;

// Lays out two channels in the order the kernels load them: frame i's left at 2i, right at 2i + 1.
// b must be at least as long as a.
std::vector<double> Interleave(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> out(2 * a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        out[2 * i] = a[i];
        out[2 * i + 1] = b[i];
    }
    return out;
}

// Walks a second of prepared input block by block.
struct Cursor {
    long at = 0;
    // Returns the block's start, then advances; with 512-frame blocks the starts run 0, 512, …,
    // 43520 and then back to 0.
    long Next() {
        const long start = at;
        at += kBlockFrames;
        if (at >= kSecond) at = 0;
        return start;
    }
};

// The section's gain at hz × multiplier: one minus an exponential decay that shrinks as that
// product rises, scaled by the all-pass's kGainScale; a multiplier of 1 gives the gain at hz
// itself.
double AllpassGain(double hz, double multiplier) {
    const double w = -6.283185307179586 * hz / kSampleRate;
    return (1.0 - std::exp(w * multiplier)) * quorvex::NonlinearAllpass::kGainScale;
}

// A second of swept gains for the phaser's stages 2 to 4, left and right
// interleaved, the right chain on the reciprocal multipliers.
void FillPhaserGains(std::vector<double> gains[3]) {
    const double stageHz[3] = {3400.0, 110.0, 12000.0};
    for (int s = 0; s < 3; ++s) {
        gains[s].resize(2 * kSecond);
        for (long i = 0; i < kSecond; ++i) {
            // A slow sine sweep whose rate grows with the stage index, so the three stages move at
            // different speeds; right takes 1/m where left takes m.
            const double m = std::exp(2.07944154167984 * std::sin(i * 1e-4 * (s + 1)));
            gains[s][2 * i] = AllpassGain(stageHz[s], m);
            gains[s][2 * i + 1] = AllpassGain(stageHz[s], 1.0 / m);
        }
    }
}

// The three stages' gains from frame `at` on.
std::array<const double*, 3> GainsFrom(const std::vector<double> (&gains)[3], long at) {
    // Offsets are 2 × at because the gains are interleaved like the audio.
    return {&gains[0][2 * at], &gains[1][2 * at], &gains[2][2 * at]};
}

Item PhaserLoopItem(const floors::Kernels& k) {
    struct Data {
        std::vector<double> in, gains[3], out;
        floors::PhaserLoopState state;
        Cursor cursor;
    };
    auto d = std::make_shared<Data>();
    d->in = Interleave(PinkNoise(kSecond, 1), PinkNoise(kSecond, 2));
    FillPhaserGains(d->gains);
    d->out.resize(2 * kBlockFrames);
    // The closure holds k by reference, so the Kernels object must outlive the item; FloorItems
    // passes the static sets. The empty second field leaves a floor with no floor of its own to
    // compare against.
    return {"floor/" + std::string(kPhaserFloor) + " [" + k.isa + "]", "", kBlockFrames, [d, &k] {
                const long at = d->cursor.Next();
                k.phaserLoop(d->state, &d->in[2 * at], GainsFrom(d->gains, at).data(), 0.7,
                             d->out.data(), kBlockFrames);
            }};
}

Item LadderItem(const floors::Kernels& k) {
    struct Data {
        std::vector<double> in, out;
        floors::LadderState state;
        double tune = 0.0, res4 = 0.0;
        Cursor cursor;
    };
    auto d = std::make_shared<Data>();
    d->in = Interleave(PinkNoise(kSecond, 3), PinkNoise(kSecond, 4));
    // Coefficients from the product's own filter, at resonance 0.5 and 2000 Hz.
    quorvex::LadderLowPass lp;
    lp.SetResonance(0.5);
    lp.SetFrequency(2000.0);
    d->tune = lp.Tune();
    d->res4 = lp.Res4();
    d->out.resize(2 * kBlockFrames);
    return {"floor/" + std::string(kLadderFloor) + " [" + k.isa + "]", "", kBlockFrames, [d, &k] {
                const long at = d->cursor.Next();
                k.ladder(d->state, &d->in[2 * at], d->tune, d->res4, d->out.data(), kBlockFrames);
            }};
}

Item DriveLoopItem(const floors::Kernels& k) {
    struct Data {
        std::vector<double> curve, out;
        floors::DriveLoopState state;
        double coef = 0.0, tune = 0.0, res4 = 0.0;
        Cursor cursor;
    };
    auto d = std::make_shared<Data>();
    // The drive curve is applied here once, to noise at 1.5 times its level, so the timed loop
    // carries only the envelope, ladder and feedback.
    const std::vector<double> l = PinkNoise(kSecond, 5), r = PinkNoise(kSecond, 6);
    d->curve.resize(2 * kSecond);
    for (long i = 0; i < kSecond; ++i) {
        d->curve[2 * i] = quorvex::DriveCurve(1.5 * l[i]);
        d->curve[2 * i + 1] = quorvex::DriveCurve(1.5 * r[i]);
    }
    quorvex::LadderLowPass lp;
    lp.SetResonance(0.3);
    lp.SetFrequency(7800.0);
    d->tune = lp.Tune();
    d->res4 = lp.Res4();
    // Envelope smoothing for a 0.5 ms time constant: exp(−1 / (44100 × 0.0005)) = exp(−1 / 22.05)
    // ≈ 0.956.
    d->coef = std::exp(-1.0 / (kSampleRate * 0.0005));
    d->out.resize(2 * kBlockFrames);
    return {"floor/" + std::string(kDriveFloor) + " [" + k.isa + "]", "", kBlockFrames, [d, &k] {
                const long at = d->cursor.Next();
                k.driveLoop(d->state, &d->curve[2 * at], d->coef, d->tune, d->res4, d->out.data(),
                            kBlockFrames);
            }};
}

Item ColourItem(const floors::Kernels& k) {
    struct Data {
        std::vector<double> dry, wet, out;
        floors::ColourState state;
        double dryGain = 0.0, wetGain = 0.0;
        Cursor cursor;
    };
    auto d = std::make_shared<Data>();
    d->dry = Interleave(PinkNoise(kSecond, 7), PinkNoise(kSecond, 8));
    d->wet = Interleave(PinkNoise(kSecond, 9), PinkNoise(kSecond, 10));
    // Multiplier 1: fixed gains at 880 Hz for dry and 3400 Hz for wet.
    d->dryGain = AllpassGain(880.0, 1.0);
    d->wetGain = AllpassGain(3400.0, 1.0);
    // Four values per frame: the dry pair, then the wet pair.
    d->out.resize(4 * kBlockFrames);
    return {"floor/" + std::string(kChorusFloor) + " [" + k.isa + "]", "", kBlockFrames, [d, &k] {
                const long at = d->cursor.Next();
                k.colour(d->state, &d->dry[2 * at], &d->wet[2 * at], d->dryGain, d->wetGain,
                         d->out.data(), kBlockFrames);
            }};
}

// The ladder's, the phaser loop's and the colouring's inputs and settings
// as their own floors use them.
struct ChainsData {
    // ladderOut and phaserOut carry one block between stages in StagesItem; ChainsItem writes only
    // out.
    std::vector<double> in, gains[3], ladderOut, phaserOut, out;
    floors::ChainsState state;
    double tune = 0.0, res4 = 0.0, dryGain = 0.0, wetGain = 0.0;
    Cursor cursor;
};

std::shared_ptr<ChainsData> MakeChainsData() {
    auto d = std::make_shared<ChainsData>();
    // Seeds 3 and 4 and the ladder settings match LadderItem's, so the ladder sees the same input
    // here as in its own floor.
    d->in = Interleave(PinkNoise(kSecond, 3), PinkNoise(kSecond, 4));
    FillPhaserGains(d->gains);
    quorvex::LadderLowPass lp;
    lp.SetResonance(0.5);
    lp.SetFrequency(2000.0);
    d->tune = lp.Tune();
    d->res4 = lp.Res4();
    d->dryGain = AllpassGain(880.0, 1.0);
    d->wetGain = AllpassGain(3400.0, 1.0);
    d->ladderOut.resize(2 * kBlockFrames);
    d->phaserOut.resize(2 * kBlockFrames);
    d->out.resize(4 * kBlockFrames);
    return d;
}

// The three chains as the multi-effect runs its stages: a block of the
// ladder, then that block through the phaser's loop, then its colouring.
Item StagesItem(const floors::Kernels& k) {
    auto d = MakeChainsData();
    return {"floor/" + std::string(kStagesFloor) + " [" + k.isa + "]", "", kBlockFrames, [d, &k] {
                const long at = d->cursor.Next();
                k.ladder(d->state.ladder, &d->in[2 * at], d->tune, d->res4, d->ladderOut.data(),
                         kBlockFrames);
                // The phaser takes the ladder's block as its stage-1 input.
                k.phaserLoop(d->state.phaser, d->ladderOut.data(), GainsFrom(d->gains, at).data(),
                             0.7, d->phaserOut.data(), kBlockFrames);
                // One buffer serves as both dry and wet, so both pairs colour the phaser's output.
                k.colour(d->state.colour, d->phaserOut.data(), d->phaserOut.data(), d->dryGain,
                         d->wetGain, d->out.data(), kBlockFrames);
            }};
}

// The same chains stepped together: what the stages would cost if their
// recurrences ran side by side instead of one stage after another.
Item ChainsItem(const floors::Kernels& k) {
    auto d = MakeChainsData();
    return {"floor/" + std::string(kChainsFloor) + " [" + k.isa + "]", "", kBlockFrames, [d, &k] {
                const long at = d->cursor.Next();
                // One call runs all three chains; the kernel decides their order within a frame.
                k.chains(d->state, &d->in[2 * at], GainsFrom(d->gains, at).data(), 0.7, d->tune,
                         d->res4, d->dryGain, d->wetGain, d->out.data(), kBlockFrames);
            }};
}

}  // namespace

std::vector<Item> FloorItems() {
    std::vector<Item> items;
    // SSE2 is always present; FMA kernels are added only when the processor reports AVX2 and FMA.
    std::vector<const floors::Kernels*> sets = {&floors::Sse2Kernels()};
    if (const floors::Kernels* fma = floors::FmaKernels()) sets.push_back(fma);
    for (const floors::Kernels* k : sets) {
        items.push_back(PhaserLoopItem(*k));
        items.push_back(LadderItem(*k));
        items.push_back(DriveLoopItem(*k));
        items.push_back(ColourItem(*k));
        items.push_back(StagesItem(*k));
        items.push_back(ChainsItem(*k));
    }
    return items;
}

// Names the FMA floor when the processor can run it, else the SSE2 one.
std::string FloorItemName(const std::string& floor) {
    const floors::Kernels* fma = floors::FmaKernels();
    return "floor/" + floor + " [" + (fma ? fma->isa : floors::Sse2Kernels().isa) + "]";
}

}  // namespace qbench
