// Buses (their info and the arrangements negotiated) and processing (the
// checks every format shares).
#include "host/validate/SharedChecks.h"
#include "host/vst3/validate/Vst3Checks.h"

using namespace vexil::vst3;

namespace vhost::validate {

namespace {

// The arrangement Named prints as "5.1", asked for after mono in the arrangement check.
constexpr SpeakerArrangement k51 = 0x3F;

// Each a &= a - 1 clears the lowest set bit, so 0b1011 takes three passes and counts 3 channels.
int Channels(SpeakerArrangement a) {
    int n = 0;
    for (; a; a &= a - 1) ++n;
    return n;
}

// Readable names for messages; any other arrangement is shown by its channel count.
std::string Named(SpeakerArrangement a) {
    if (a == kSpeakerMono) return "mono";
    if (a == kSpeakerStereo) return "stereo";
    if (a == k51) return "5.1";
    return std::to_string(Channels(a)) + " channels";
}

// Asks for main input and output of one arrangement, the other inputs
// stereo; the answer, and what the plug-in reports afterwards.
struct Asked {
    tresult answer;
    std::vector<SpeakerArrangement> in, out;
};

// Bus 0 on each side gets main, all other buses stereo; extraOutputs adds entries past the real
// output count to provoke a refusal. Read-back ignores getBusArrangement's answer, so a refused
// read reports 0.
Asked Ask(IComponent& component, IAudioProcessor& processor, SpeakerArrangement main,
          int extraOutputs = 0) {
    const int32 nIn = component.getBusCount(kAudio, kInput);
    const int32 nOut = component.getBusCount(kAudio, kOutput) + extraOutputs;
    std::vector<SpeakerArrangement> in(static_cast<std::size_t>(nIn), kSpeakerStereo),
        out(static_cast<std::size_t>(nOut), kSpeakerStereo);
    if (!in.empty()) in[0] = main;
    if (!out.empty()) out[0] = main;
    Asked asked{processor.setBusArrangements(in.data(), nIn, out.data(), nOut), {}, {}};
    for (BusDirection dir : {kInput, kOutput})
        for (int32 i = 0, n = component.getBusCount(kAudio, dir); i < n; ++i) {
            SpeakerArrangement a = 0;
            processor.getBusArrangement(dir, i, a);
            (dir == kInput ? asked.in : asked.out).push_back(a);
        }
    return asked;
}

}  // namespace

void CheckVst3Buses(Report& report, const Options& options) {
    Group g(report, "buses");
    auto module = LoadVst3(options);
    g.Check("bus info: main buses first, channel counts as arranged, none past the count", [&] {
        Vst3Object o(*module);
        if (auto e = o.Initialize(); !e.empty()) return Fail(e);
        Findings findings;
        if (o.component->getBusCount(kAudio, kOutput) < 1) findings.Add("no audio output bus");
        for (BusDirection dir : {kInput, kOutput}) {
            const char* side = dir == kInput ? "input" : "output";
            const int32 n = o.component->getBusCount(kAudio, dir);
            for (int32 i = 0; i < n; ++i) {
                const std::string which = std::string(side) + " bus " + std::to_string(i);
                BusInfo bus{};
                if (o.component->getBusInfo(kAudio, dir, i, bus) != kResultOk) {
                    findings.Add(which + ": getBusInfo refused");
                    continue;
                }
                if (bus.channelCount <= 0) findings.Add(which + ": no channels");
                // Bus 0 must be main and every later bus auxiliary.
                if (i == 0 && bus.busType != kMain) findings.Add(which + ": not the main bus");
                if (i > 0 && bus.busType != kAux) findings.Add(which + ": a second main bus");
                if (Vst3Narrow(bus.name, 128).empty()) findings.Add(which + ": no name");
                SpeakerArrangement a = 0;
                // The arrangement's channel count must equal the bus info's.
                if (o.processor->getBusArrangement(dir, i, a) != kResultOk ||
                    Channels(a) != bus.channelCount)
                    findings.Add(which + ": the arrangement disagrees with the bus info");
            }
            // Asking one index past the count must be refused.
            BusInfo past{};
            if (o.component->getBusInfo(kAudio, dir, n, past) == kResultOk)
                findings.Add(std::string(side) + " bus info past the count was given");
        }
        return findings.ToVerdict();
    });
    g.Check(
        "arrangements: stereo taken; mono and 5.1 taken and reported, or refused with "
        "nothing changed; a wrong bus count refused",
        [&] {
            Vst3Object o(*module);
            if (auto e = o.Initialize(); !e.empty()) return Fail(e);
            // Stereo must be taken first: a later refusal is judged against stereo still being in
            // effect.
            const Asked stereo = Ask(*o.component, *o.processor, kSpeakerStereo);
            if (stereo.answer != kResultOk)
                return Fail("stereo answered " + Vst3Result(stereo.answer));
            for (SpeakerArrangement main : {kSpeakerMono, k51}) {
                const Asked a = Ask(*o.component, *o.processor, main);
                // Taken means the main buses now report the asked arrangement; refused means they
                // still report stereo.
                const SpeakerArrangement expected = a.answer == kResultOk ? main : kSpeakerStereo;
                if (a.in.empty() || a.out.empty() || a.in[0] != expected || a.out[0] != expected)
                    return Fail(Named(main) + " " + (a.answer == kResultOk ? "taken" : "refused") +
                                ", but the main buses report " +
                                (a.out.empty() ? "nothing" : Named(a.out[0])));
                if (a.answer != kResultOk) continue;
                // What was taken also runs, and the buses tell how many
                // channels.
                BusInfo bus{};
                o.component->getBusInfo(kAudio, kOutput, 0, bus);
                if (bus.channelCount != Channels(main))
                    return Fail(Named(main) + " taken, but the bus info has " +
                                std::to_string(bus.channelCount) + " channels");
                // One block runs with the taken arrangement; Stop makes the next Ask happen while
                // inactive, and stereo must still be taken afterwards.
                if (auto e = o.Start(options.sampleRate, options.blockSize, kSample32); !e.empty())
                    return Fail(Named(main) + ": " + e);
                Vst3Block b(*o.component, options.blockSize, kSample32);
                b.Fill(5);
                if (const tresult r = b.Run(*o.processor); r != kResultOk)
                    return Fail(Named(main) + ": process answered " + Vst3Result(r));
                if (auto bad = b.BadOutput(); !bad.empty()) return Fail(Named(main) + ": " + bad);
                o.Stop();
                if (Ask(*o.component, *o.processor, kSpeakerStereo).answer != kResultOk)
                    return Fail("stereo refused after " + Named(main));
            }
            // One output bus more than the component has must be refused.
            const Asked extra = Ask(*o.component, *o.processor, kSpeakerStereo, 1);
            if (extra.answer == kResultOk) return Fail("an output bus too many was taken");
            return Ok();
        });
    g.Check("side chain: processing with the auxiliary input active and inactive", [&] {
        Vst3Object o(*module);
        if (auto e = o.Initialize(); !e.empty()) return Fail(e);
        const int32 inputs = o.component->getBusCount(kAudio, kInput);
        if (inputs < 2) return Skip("no auxiliary input bus");
        if (auto e = o.Start(options.sampleRate, options.blockSize, kSample32); !e.empty())
            return Fail(e);
        // Active, inactive, then active again, so a re-enabled bus is also processed after having
        // been off.
        for (TBool state : {TBool(1), TBool(0), TBool(1)}) {
            const char* how = state ? "active" : "inactive";
            // Bus activation is a setup call: made while inactive.
            o.Stop();
            if (const tresult r = o.component->activateBus(kAudio, kInput, 1, state);
                r != kResultOk)
                return Fail(std::string("activateBus(") + how + ") answered " + Vst3Result(r));
            if (auto e = o.Start(options.sampleRate, options.blockSize, kSample32); !e.empty())
                return Fail(e);
            Vst3Block b(*o.component, options.blockSize, kSample32);
            b.Fill(6);
            // While the bus is off, the block hands over only the first input bus.
            if (!state) b.UseInputBuses(1);
            if (const tresult r = b.Run(*o.processor); r != kResultOk)
                return Fail(std::string("side chain ") + how + ": process answered " +
                            Vst3Result(r));
            if (auto bad = b.BadOutput(); !bad.empty())
                return Fail(std::string("side chain ") + how + ": " + bad);
        }
        return Ok();
    });
}

void CheckVst3Processing(Report& report, const Options& options) {
    Group processing(report, "processing");
    // The checks every format shares; each loads a fresh instance through LoadVst3.
    CheckSharedProcessing(processing, [&] { return std::unique_ptr<Plugin>(LoadVst3(options)); });
}

}  // namespace vhost::validate
