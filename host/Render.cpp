/*
 * Runs an input buffer through a plug-in in blocks of the plug-in's announced size and collects
 * what its outputs produce. Render first checks that the plug-in offers the requested processing
 * form, then gives each pin a buffer of its own, with double buffers as well for 64-bit. For each
 * block it fills the inputs from the file channels that SourceChannel picks, hands over the
 * automation that falls inside the block with its frames counted from the block's start, calls
 * Process and copies the outputs into the result. Before the first block the transport is set and
 * restarted and the plug-in resumed; Suspend follows the last block.
 */
#include "host/Render.h"

#include <algorithm>

#include "host/HostError.h"

namespace vhost {

namespace {

// The file channel feeding plug-in input 'pin', or -1 for silence.
int SourceChannel(int pin, int fileChannels) {
    // A mono file feeds pins 0 and 1 alike: with fileChannels 1, pins 0 and 1 get channel 0 and
    // pin 2 gets -1; with a stereo file and four pins, pins 2 and 3 get -1.
    if (fileChannels == 1 && pin < 2) return 0;
    return pin < fileChannels ? pin : -1;
}

}  // namespace

AudioBuffer Render(Plugin& plugin, const AudioBuffer& input, const RenderOptions& options) {
    const int numIn = plugin.NumInputs();
    const int numOut = plugin.NumOutputs();
    if (numOut <= 0) throw HostError("the plug-in has no outputs to render");
    switch (options.form) {
        case ProcessForm::Replacing:
            if (!plugin.Supports(ProcessForm::Replacing))
                throw HostError("the plug-in has no 32-bit replacing processing");
            break;
        case ProcessForm::Accumulating:
            if (!plugin.Supports(ProcessForm::Accumulating))
                throw HostError("the plug-in has no accumulating processing");
            break;
        case ProcessForm::Double:
            if (!plugin.Supports(ProcessForm::Double))
                throw HostError("the plug-in has no 64-bit processing");
            break;
    }

    const size_t frames = input.Frames();
    // A reported block size of 0 or below is treated as 1, so the loop always advances.
    const size_t block = static_cast<size_t>(std::max(1, plugin.BlockSize()));
    AudioBuffer output;
    output.sampleRate = plugin.SampleRate();
    // The output is allocated at the full input length up front, and each block copies its n
    // frames into place.
    output.channels.assign(static_cast<size_t>(numOut), std::vector<float>(frames));

    // Every pin has a buffer of its own, so a plug-in that writes an input or
    // reads past its outputs harms nothing of ours.
    std::vector<std::vector<float>> inF(static_cast<size_t>(numIn), std::vector<float>(block));
    std::vector<std::vector<float>> outF(static_cast<size_t>(numOut), std::vector<float>(block));
    std::vector<std::vector<double>> inD, outD;
    if (options.form == ProcessForm::Double) {
        inD.assign(static_cast<size_t>(numIn), std::vector<double>(block));
        outD.assign(static_cast<size_t>(numOut), std::vector<double>(block));
    }
    std::vector<float*> inPtrF, outPtrF;
    std::vector<double*> inPtrD, outPtrD;
    for (auto& v : inF) inPtrF.push_back(v.data());
    for (auto& v : outF) outPtrF.push_back(v.data());
    for (auto& v : inD) inPtrD.push_back(v.data());
    for (auto& v : outD) outPtrD.push_back(v.data());
    // Never hand a plug-in a null array, even with no pins on a side.
    float* noF = nullptr;
    double* noD = nullptr;
    float** inArgF = inPtrF.empty() ? &noF : inPtrF.data();
    float** outArgF = outPtrF.empty() ? &noF : outPtrF.data();
    double** inArgD = inPtrD.empty() ? &noD : inPtrD.data();
    double** outArgD = outPtrD.empty() ? &noD : outPtrD.data();

    std::vector<ParamChange> automation = options.automation;
    // The sort is stable, so changes at the same frame reach the plug-in in the order they were
    // given.
    std::stable_sort(automation.begin(), automation.end(),
                     [](const ParamChange& a, const ParamChange& b) { return a.frame < b.frame; });
    size_t nextChange = 0;
    std::vector<ParamChange> changes;

    plugin.Transport() = options.transport;
    plugin.RestartTransport();
    plugin.Resume();
    // The last block is the remainder: 1000 frames at a block of 512 give blocks of 512 and 488.
    for (size_t start = 0; start < frames; start += block) {
        const size_t n = std::min(block, frames - start);
        // Example: tempo 120 ramping to 180 over 1001 frames; the block starting at frame 500 gets
        // 120 + 60 * 500 / 1000 = 150. A one-frame input keeps the starting tempo.
        if (options.tempoRampTo > 0.0 && frames > 1)
            plugin.Transport().tempo =
                options.transport.tempo + (options.tempoRampTo - options.transport.tempo) *
                                              static_cast<double>(start) /
                                              static_cast<double>(frames - 1);
        changes.clear();
        // Because the automation is sorted, each block takes the next run of changes that fall
        // before its end; with blocks of 512, a change at frame 700 goes to the second block as
        // frame 188.
        for (; nextChange < automation.size() && automation[nextChange].frame < start + n;
             ++nextChange) {
            ParamChange c = automation[nextChange];
            c.frame = static_cast<std::uint32_t>(c.frame - start);
            changes.push_back(c);
        }
        for (int pin = 0; pin < numIn; ++pin) {
            const int src = SourceChannel(pin, input.Channels());
            auto& dst = inF[static_cast<size_t>(pin)];
            // An unfed pin's whole buffer is cleared; a fed pin gets only this block's n frames
            // copied.
            if (src < 0)
                std::fill(dst.begin(), dst.end(), 0.0f);
            else
                std::copy_n(input.channels[static_cast<size_t>(src)].begin() +
                                static_cast<std::ptrdiff_t>(start),
                            n, dst.begin());
        }
        bool ok = false;
        const std::int32_t count = static_cast<std::int32_t>(n);
        switch (options.form) {
            case ProcessForm::Replacing:
                ok = plugin.Process(ProcessForm::Replacing, inArgF, outArgF, count, changes);
                break;
            case ProcessForm::Accumulating:
                // Accumulating adds to what is there: start from silence.
                for (auto& v : outF) std::fill(v.begin(), v.end(), 0.0f);
                ok = plugin.Process(ProcessForm::Accumulating, inArgF, outArgF, count, changes);
                break;
            case ProcessForm::Double:
                // The file's floats pass through the float buffers and are widened into the double
                // ones; the results are narrowed back into outF, so the copy below serves every
                // form.
                for (int pin = 0; pin < numIn; ++pin)
                    std::copy_n(inF[static_cast<size_t>(pin)].begin(), n,
                                inD[static_cast<size_t>(pin)].begin());
                ok = plugin.Process(inArgD, outArgD, count, changes);
                for (int pin = 0; pin < numOut; ++pin)
                    for (size_t i = 0; i < n; ++i)
                        outF[static_cast<size_t>(pin)][i] =
                            static_cast<float>(outD[static_cast<size_t>(pin)][i]);
                break;
        }
        // A refused call ends the render with HostError, and the frames rendered so far are
        // discarded with the local output.
        if (!ok) throw HostError("processing call refused");
        for (int pin = 0; pin < numOut; ++pin)
            std::copy_n(outF[static_cast<size_t>(pin)].begin(), n,
                        output.channels[static_cast<size_t>(pin)].begin() +
                            static_cast<std::ptrdiff_t>(start));
    }
    plugin.Suspend();
    return output;
}

}  // namespace vhost
