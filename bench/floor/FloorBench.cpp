// The floors, and each product's processing through its port in this process
// (no host's processing call), in nanoseconds per stereo frame with the ratio of each product to
// its floor, all timed in interleaved rounds of one run.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/floor/FloorItems.h"
#include "bench/support/Configs.h"
#include "bench/support/Harness.h"
#include "framework/vst2/VexilVST.h"
#include "products/quorvex/Quorvex.h"
#include "products/quorvex_chorus/QuorvexChorus.h"
#include "products/quorvex_drive/QuorvexDrive.h"
#include "products/quorvex_phaser/QuorvexPhaser.h"

namespace {

// The host's clock as a playing transport at 120 beats per minute; the
// position moves on by every block processed.
vexil::vst2::VstTimeInfo gTime = [] {
    // Value-initialised, so every field not set below, samplePos included, starts at zero; the
    // in-process items then move samplePos on by a block per call.
    vexil::vst2::VstTimeInfo t{};
    t.tempo = 120.0;
    t.sampleRate = 44100.0;
    t.timeSigNumerator = 4;
    t.timeSigDenominator = 4;
    t.flags = vexil::vst2::kVstTransportPlaying | vexil::vst2::kVstTempoValid;
    return t;
}();

// Host callback given to every product: it answers the version query with 2400 and the time query
// with the address of the shared gTime, so every product reads one transport; every other opcode
// gets 0.
vexil::vst2::VstIntPtr VSTCALLBACK Master(vexil::vst2::AEffect*, vexil::vst2::VstInt32 opcode,
                                          vexil::vst2::VstInt32, vexil::vst2::VstIntPtr, void*,
                                          float) {
    if (opcode == vexil::vst2::audioMasterVersion) return 2400;
    if (opcode == vexil::vst2::audioMasterGetTime)
        return reinterpret_cast<vexil::vst2::VstIntPtr>(&gTime);
    return 0;
}

// Maps a configuration's library name to a new product; an unknown name gives null, which Create
// passes on and main reports as "no product" before returning 1.
vexil::VexilBase* CreateProduct(const std::string& library) {
    if (library == "quorvex") return new quorvex::Quorvex;
    if (library == "quorvex_phaser") return new quorvex::QuorvexPhaser;
    if (library == "quorvex_chorus") return new quorvex::QuorvexChorus;
    if (library == "quorvex_drive") return new quorvex::QuorvexDrive;
    return nullptr;
}

vexil::vst2::VexilVST* Create(const std::string& library) {
    vexil::VexilBase* product = CreateProduct(library);
    return product ? new vexil::vst2::VexilVST(&Master, product) : nullptr;
}

// One product set up as a host would, run block by block on a second of
// pink noise (four channels, the last two for a side-chain).
struct InProcess {
    vexil::vst2::VexilVST* plug = nullptr;
    std::vector<std::vector<double>> in;
    std::vector<std::vector<double>> out;
    // at is the first frame of the next block to process; length is the input length in frames,
    // kept to whole blocks so at wraps exactly to 0.
    long at = 0;
    long length = 0;
};

// The dispatcher calls run in a host's order: sample rate and block size before open, then program
// and parameters, and mains on last, so processing starts with the configuration already applied.
std::shared_ptr<InProcess> Prepare(const qbench::ProductConfig& c) {
    auto p = std::make_shared<InProcess>();
    p->plug = Create(c.library);
    if (!p->plug) return nullptr;
    vexil::vst2::AEffect* fx = p->plug->Effect();
    fx->dispatcher(fx, vexil::vst2::effSetSampleRate, 0, 0, nullptr,
                   static_cast<float>(c.sampleRate));
    fx->dispatcher(fx, vexil::vst2::effSetBlockSize, 0, qbench::kBlockFrames, nullptr, 0.0f);
    fx->dispatcher(fx, vexil::vst2::effOpen, 0, 0, nullptr, 0.0f);
    fx->dispatcher(fx, vexil::vst2::effSetProgram, 0, c.program, nullptr, 0.0f);
    for (const auto& [index, value] : c.settings)
        fx->setParameter(fx, index, static_cast<float>(value));
    fx->dispatcher(fx, vexil::vst2::effMainsChanged, 0, 1, nullptr, 0.0f);
    // Rounds one second down to whole blocks: with 512-frame blocks, 44100 / 512 = 86 in integer
    // division, and 86 × 512 = 44032 frames.
    p->length = static_cast<long>(c.sampleRate) / qbench::kBlockFrames * qbench::kBlockFrames;
    // Each channel gets its own seed (11 to 14), so the four inputs differ.
    for (unsigned ch = 0; ch < 4; ++ch) p->in.push_back(qbench::PinkNoise(p->length, 11 + ch));
    // Only one block per output channel; each call overwrites it.
    p->out.assign(2, std::vector<double>(qbench::kBlockFrames));
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    qbench::RunOptions options;
    if (!qbench::ParseOptions(argc, argv, options)) return 2;
    std::vector<qbench::Item> items = qbench::FloorItems();
    // Holds every prepared product until the run ends, so each can be switched off and closed
    // afterwards.
    std::vector<std::shared_ptr<InProcess>> keep;
    for (const qbench::ProductConfig& c : qbench::ProductConfigs()) {
        std::shared_ptr<InProcess> p = Prepare(c);
        if (!p) {
            std::fprintf(stderr, "no product %s\n", c.library.c_str());
            return 1;
        }
        keep.push_back(p);
        items.push_back(
            {"in-process/" + c.name, qbench::FloorItemName(c.floor), qbench::kBlockFrames, [p] {
                 double* in[4] = {&p->in[0][p->at], &p->in[1][p->at], &p->in[2][p->at],
                                  &p->in[3][p->at]};
                 double* out[2] = {p->out[0].data(), p->out[1].data()};
                 // The transport moves on before the block, so each call reads a later position.
                 gTime.samplePos += qbench::kBlockFrames;
                 p->plug->Port().Process(in, 4, out, 2, qbench::kBlockFrames);
                 p->at += qbench::kBlockFrames;
                 // length is whole blocks, so a block starting at at always ends inside the input.
                 if (p->at >= p->length) p->at = 0;
             }});
    }
    const bool written =
        qbench::PrintResults(qbench::RunInterleaved(items, options),
                             "Floors and products in this process, ns per stereo frame", options);
    // Shutdown mirrors Prepare: mains off first, then close.
    for (const auto& p : keep) {
        vexil::vst2::AEffect* fx = p->plug->Effect();
        fx->dispatcher(fx, vexil::vst2::effMainsChanged, 0, 0, nullptr, 0.0f);
        fx->dispatcher(fx, vexil::vst2::effClose, 0, 0, nullptr, 0.0f);  // deletes the product
    }
    return written ? 0 : 1;
}
