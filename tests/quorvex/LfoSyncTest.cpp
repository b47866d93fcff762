// LFO rates, free and tempo-synced, and the restarts of synced LFOs on the
// host's timeline.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "QuorvexTestKit.h"
#include "dsp/LfoTable.h"
#include "products/quorvex/LfoSync.h"

namespace quorvex {
namespace {

using test::Block;
using test::Lamp;
using test::MotorPosition;
using test::ScriptedQuorvex;

TEST(LfoSync, SyncRateTable) {
    // The knob travel is split by 7 * sqrt(v) into eight beat divisions.
    const double factors[8] = {0.5, 2.0 / 3.0, 1.0, 2.0, 3.0, 4.0, 6.0, 8.0};
    for (int k = 0; k < 8; ++k) {
        const double mid = std::pow((k + 0.5) / 7.0, 2.0);
        EXPECT_DOUBLE_EQ(SyncFactor(mid > 1.0 ? 1.0 : mid), factors[k]) << "division " << k;
    }
    EXPECT_DOUBLE_EQ(SyncFactor(0.0), 0.5);
    EXPECT_DOUBLE_EQ(SyncFactor(1.0), 8.0);
    EXPECT_DOUBLE_EQ(SyncFactor(0.5), 3.0);  // trunc(7 * 0.7071) = 4
}

// LFO 1 and its half-rate copy, which feeds only the chorus delay, as the
// display shows them after every block: the output is driven by LFO 1 at
// full strength, so its lamp shows LFO 1's value; the chorus delay by the
// copy at half strength around the middle of its travel, so its knob's
// motor position shows the copy's.
void Watch(ScriptedQuorvex& plug) {
    plug.ChangeBlockSize(4096);
    plug.Set(kOutputSource, kSourceLfo1);
    plug.Set(kOutputStrength, 1.0);
    plug.Set(kChorusDelaySource, kSourceLfo1);
    plug.Set(kChorusDelayStrength, 0.5);
    plug.Set(kChorusDelay, 0.5);
    plug.Reset();
}

double ShownLfo(const ScriptedQuorvex& plug) {
    return Lamp(plug, kTargetOutput);
}

double ShownCopy(const ScriptedQuorvex& plug) {
    const double middle = std::pow(0.5, 1.0 / 1.5);  // 25 of 0..50 ms on the knob's law
    return (MotorPosition(plug, kTargetChorusDelay) - middle) / 0.5 + 0.5;
}

// An LFO as the engine runs it, in the 0..1 the display shows. A restart
// within a block makes the next block go on as if the phase had been 0 at
// this one's start. LFO 1's block comes from the phase at its start; the
// copy's is made after the restarts are counted, so it starts from 0
// already in the block that restarts. The copy keeps the tri table.
class LfoModel {
  public:
    enum Kind { kFull, kCopy };
    LfoModel(const ScriptedQuorvex& plug, double rate, Kind kind) : kind_(kind) {
        const int shape = static_cast<int>(plug.Param(kLfo1Shape)->Value());
        lfo_.SetTable(LfoTableFor(kind == kCopy ? kLfoTri : shape));
        lfo_.SetRate(rate);
    }
    void SetRate(double rate) { lfo_.SetRate(rate); }
    // The value shown after the next block of n frames.
    double Block(int n, bool restart) {
        if (restart && kind_ == kCopy) lfo_.ResetPhase();
        Lfo run = lfo_;
        double v = 0.0;
        for (int i = 0; i < n; ++i) v = run.Next();
        if (restart) lfo_.ResetPhase();
        lfo_.AdvanceBlock(n);
        return 0.5 * v + 0.5;
    }

  private:
    Lfo lfo_;
    Kind kind_;
};

// Runs `count` blocks of n frames and compares both LFOs with their models
// after each; `restartFull` and `restartCopy` say which blocks (counted from
// 1) restart each.
template <class RestartFull, class RestartCopy>
void ExpectBlocks(ScriptedQuorvex& plug, LfoModel& full, LfoModel& copy, int n, int count,
                  RestartFull restartFull, RestartCopy restartCopy, bool playing) {
    Block b(n);
    for (int k = 1; k <= count; ++k) {
        if (playing) plug.samplePosition += n;
        b.Run(plug);
        const double wantFull = full.Block(n, restartFull(k));
        const double wantCopy = copy.Block(n, restartCopy(k));
        ASSERT_NEAR(ShownLfo(plug), wantFull, 1e-9) << "block " << k;
        ASSERT_NEAR(ShownCopy(plug), wantCopy, 1e-9) << "block " << k;
    }
}

// Whether a block of n frames starting at `start` holds a restart of LFO 1
// synced with `period` (0: never): its restarts fall on the multiples of the
// period on the host's timeline.
bool RestartIn(std::int64_t start, int n, int period) {
    if (period <= 0) return false;
    const std::int64_t toNext = (period - start % period) % period;
    return toNext <= n;
}

// The knob's rate, free or synced to the host's tempo; a reset takes the
// tempo again, and stops a synced LFO when the host gives none. A synced
// LFO 1 restarts on the multiples of its period on the playing timeline;
// the copy, whose countdown is not aligned to the transport, every twice
// that from its first frame after a reset.
TEST(LfoSync, RatesFollowKnobTempoAndSync) {
    struct Case {
        const char* what;
        bool sync;
        double tempoAtReset;
        double rateBefore, rateAfter;   // half-cycles a second; the copy's is half
        int periodBefore, periodAfter;  // frames between restarts of LFO 1
    } cases[] = {
        {"free", false, 90.0, 8.0, 8.0, 0, 0},            // 4 cycles a second, whatever the tempo
        {"synced", true, 120.0, 6.0, 6.0, 14700, 14700},  // 3 cycles a second at 2 beats
        {"synced, reset at 90 BPM", true, 90.0, 6.0, 4.5, 14700, 19600},
        {"synced, reset without tempo", true, 0.0, 6.0, 0.0, 14700, 0},  // stands still
    };
    const int n = 490;  // a divisor of every period
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedQuorvex plug;
        plug.tempo = 120.0;
        Watch(plug);
        plug.Set(kLfo1Rate, 0.5);
        plug.Set(kLfo1TempoSync, c.sync);
        LfoModel full(plug, c.rateBefore, LfoModel::kFull);
        LfoModel copy(plug, c.rateBefore * 0.5, LfoModel::kCopy);
        auto restarts = [&](int period) {
            return
                [&plug, n, period](int) { return RestartIn(plug.samplePosition - n, n, period); };
        };
        auto copyRestarts = [n](int period) {
            return
                [n, period](int k) { return period > 0 && std::int64_t{k - 1} * n % period == 0; };
        };
        ExpectBlocks(plug, full, copy, n, 35, restarts(c.periodBefore),
                     copyRestarts(2 * c.periodBefore), true);

        plug.tempo = c.tempoAtReset;
        plug.Reset();
        full.SetRate(c.rateAfter);
        copy.SetRate(c.rateAfter * 0.5);
        ExpectBlocks(plug, full, copy, n, 130, restarts(c.periodAfter),
                     copyRestarts(2 * c.periodAfter), true);
    }
}

// The host's tempo is read at each block's start: a synced rate follows it
// from the next block on, a host that stops reporting one leaves the rate
// where it was, and free-running LFOs never look at it. The restarts follow
// the new period.
TEST(LfoSync, SyncedRatesFollowTheHostTempoFromBlockToBlock) {
    ScriptedQuorvex plug;
    plug.tempo = 120.0;
    Watch(plug);
    plug.Set(kLfo1Rate, 0.5);
    plug.Set(kLfo1TempoSync, 1.0);
    LfoModel full(plug, 6.0, LfoModel::kFull), copy(plug, 3.0, LfoModel::kCopy);
    // The transport stands at 0: its first position restarts LFO 1 in the
    // first block, as the copy's countdown, at 0 from the reset, does; then
    // both run on freely.
    auto first = [](int k) { return k == 1; };
    ExpectBlocks(plug, full, copy, 256, 1, first, first, false);
    struct Step {
        double tempo;
        double rate1;  // for the block
    } steps[] = {
        {120.0, 6.0}, {90.0, 4.5},  // a ritardando
        {0.0, 4.5},                 // no tempo: kept
        {-5.0, 4.5},                // nonsense: kept
        {180.0, 9.0},               // back from no tempo
    };
    auto none = [](int) { return false; };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.tempo);
        plug.tempo = s.tempo;
        full.SetRate(s.rate1);
        copy.SetRate(s.rate1 * 0.5);
        // The phase runs on at the new rate; no jump.
        ExpectBlocks(plug, full, copy, 256, 1, none, none, false);
    }
    // The countdowns run on 256 frames a block and keep their share of the
    // cycle when the period changes. LFO 1's: 14700 after the first block's
    // restart, 14444; times 19600 / 14700 at 90 BPM, truncated: 19258, then
    // 19002; 18746; 18490; times 9800 / 19600: 9245, then 8989. The restart
    // after that comes a new period (9800 frames) later. The copy's, which
    // restarted in the first frame: 29145, 28889; 38518, 38262; 38006;
    // 37750; 18875, 18619. One frame a block.
    const int due = 8989;
    ExpectBlocks(
        plug, full, copy, 1, due + 9800 + 5, [&](int k) { return k == due || k == due + 9800; },
        [](int k) { return k == 18619; }, false);
}

TEST(LfoSync, CountdownFromHostPosition) {
    struct Case {
        std::int64_t blockStart;
        int period;
        int expected;
    } cases[] = {
        {0, 100, 0},
        {1, 100, 99},
        {50, 100, 50},
        {100, 100, 0},
        {101, 100, 99},
        {-10, 100, 10},
        {int64_t{1} << 40, 14700, 14700 - static_cast<int>(((int64_t{1} << 40) - 1) % 14700 + 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AlignedCountdown(c.blockStart, c.period), c.expected) << c.blockStart;
    }
}

// The countdown is taken afresh from the host's position whenever the
// transport moved and runs on frame by frame while it stands; a block that
// crosses a restart makes the next go on as if the phase had been 0 at its
// start. Each countdown is checked to the frame by running on one frame a
// block with the transport standing.
TEST(LfoSync, TransportRealignsAndRestartsAtBlockBoundaries) {
    const int period = 14700;
    struct Case {
        const char* what;
        std::int64_t positions[3];  // the host's position after each block of 512; 0: stands
        int restartBlock;           // the block of 512 that restarts (1..3), or 0
        int countdown;              // frames to the next restart after them
    } cases[] = {
        // The first covers 512..1023; then the transport stands.
        {"realigned, then standing", {1024, 0, 0}, 0, (period - 512) - 3 * 512},
        // The third starts 10 frames before the period.
        {"crossing a restart", {1024, 1024, period + 502}, 3, period - (512 - 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedQuorvex plug;
        plug.tempo = 120.0;
        Watch(plug);
        plug.Set(kLfo1Rate, 0.5);
        plug.Set(kLfo1TempoSync, 1.0);
        LfoModel full(plug, 6.0, LfoModel::kFull);
        Block b(512);
        for (int k = 1; k <= 3; ++k) {
            if (c.positions[k - 1] != 0) plug.samplePosition = c.positions[k - 1];
            b.Run(plug);
            ASSERT_NEAR(ShownLfo(plug), full.Block(512, k == c.restartBlock), 1e-9) << k;
        }
        // Standing: one frame a block until just past the restart.
        Block one(1);
        for (int k = 1; k <= c.countdown + 3; ++k) {
            one.Run(plug);
            ASSERT_NEAR(ShownLfo(plug), full.Block(1, k == c.countdown), 1e-9) << k;
        }
    }
}

}  // namespace
}  // namespace quorvex
