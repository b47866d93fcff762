// A scripted host callback for adapter tests: answers texts, version and
// time info as a test sets them, and records every call.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "framework/vst2/EntryPoint.h"
#include "tests/fixture_gain/FixtureGain.h"

// One logged host call: the opcode and its scalar arguments; the pointer argument is not kept.
struct HostCall {
    vexil::vst2::VstInt32 opcode;
    vexil::vst2::VstInt32 index;
    vexil::vst2::VstIntPtr value;
    float opt;
};

// The callback has no host object in its signature, so Callback reaches these scripted fields and
// logs through the static Current slot instead.
struct FakeHost {
    std::string vendor;
    std::string product;
    vexil::vst2::VstIntPtr vendorVersion = 0;
    bool answerTime = true;
    vexil::vst2::VstTimeInfo time{};
    vexil::vst2::VstIntPtr eventsAnswer = 1;
    std::vector<HostCall> calls;
    std::vector<vexil::vst2::VstMidiEvent> sentMidi;

    // This is a function-local static slot holding the most recently constructed FakeHost. Only
    // one host is current at a time, and destroying any FakeHost clears the slot, even one that is
    // no longer current.
    static FakeHost*& Current() {
        static FakeHost* host = nullptr;
        return host;
    }
    FakeHost() { Current() = this; }
    ~FakeHost() { Current() = nullptr; }

    static vexil::vst2::VstIntPtr VSTCALLBACK Callback(vexil::vst2::AEffect*,
                                                       vexil::vst2::VstInt32 opcode,
                                                       vexil::vst2::VstInt32 index,
                                                       vexil::vst2::VstIntPtr value, void* ptr,
                                                       float opt) {
        FakeHost* h = Current();
        // Calls that arrive while no FakeHost exists are answered with 0 and are not logged.
        if (!h) return 0;
        // Every call is logged before the switch, so Count also sees opcodes that fall to the
        // default answer of 0.
        h->calls.push_back({opcode, index, value, opt});
        switch (opcode) {
            case vexil::vst2::audioMasterGetVendorString:
                // The caller's buffer must be large enough for the scripted string, since the
                // whole string and its terminator are copied.
                std::strcpy(static_cast<char*>(ptr), h->vendor.c_str());
                return 1;
            case vexil::vst2::audioMasterGetProductString:
                std::strcpy(static_cast<char*>(ptr), h->product.c_str());
                return 1;
            case vexil::vst2::audioMasterGetVendorVersion:
                return h->vendorVersion;
            case vexil::vst2::audioMasterGetTime:
                // The adapter receives a pointer into this FakeHost, which stays valid only while
                // the host lives. Setting answerTime to false plays a host that has no time info.
                return h->answerTime ? reinterpret_cast<vexil::vst2::VstIntPtr>(&h->time) : 0;
            case vexil::vst2::audioMasterProcessEvents: {
                auto* events = static_cast<vexil::vst2::VstEvents*>(ptr);
                // Each event is copied out as a VstMidiEvent. eventsAnswer is returned so a test
                // can make sending look refused.
                for (int i = 0; i < events->numEvents; ++i)
                    h->sentMidi.push_back(
                        *reinterpret_cast<vexil::vst2::VstMidiEvent*>(events->events[i]));
                return h->eventsAnswer;
            }
            default:
                return 0;
        }
    }

    int Count(vexil::vst2::VstInt32 opcode) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const HostCall& c : calls) n += c.opcode == opcode;
        return n;
    }
};

inline vexil::vst2::VexilVST* CreateFixture(
    vexil::vst2::audioMasterCallback master = &FakeHost::Callback) {
    vexil::vst2::AEffect* effect = vexil::vst2::CreateVexilEffect(
        master, []() -> vexil::VexilBase* { return new FixtureGain; });
    // The adapter's VexilVST is reached through the effect's object field. A failed creation gives
    // nullptr.
    return effect ? static_cast<vexil::vst2::VexilVST*>(effect->object) : nullptr;
}

// Owns one fixture instance and closes it through the dispatcher.
struct Instance {
    // host is declared first, so it becomes Current before CreateFixture and effOpen call back.
    // Members are destroyed only after the destructor body, so host still answers during effClose.
    FakeHost host;
    vexil::vst2::AEffect* effect;
    vexil::vst2::VexilVST* vst;
    FixtureGain* plug;
    Instance() {
        vst = CreateFixture();
        effect = vst->Effect();
        plug = static_cast<FixtureGain*>(&vst->Plug());
        Call(vexil::vst2::effOpen);
    }
    ~Instance() {
        if (effect) Call(vexil::vst2::effClose);
    }
    vexil::vst2::VstIntPtr Call(vexil::vst2::VstInt32 opcode, vexil::vst2::VstInt32 index = 0,
                                vexil::vst2::VstIntPtr value = 0, void* ptr = nullptr,
                                float opt = 0.0f) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    // What a block of four host buffers of 1.0 shows of the connections:
    // whether the side chain (inputs 2 and 3) is read, and whether the right
    // input reaches the right output. Only connected channels take a buffer.
    struct Reach {
        bool sideChain;
        bool right;
    };
    Reach Connections() {
        float in[4][16], out[2][16] = {};
        for (auto& channel : in)
            for (float& x : channel) x = 1.0f;
        float* ins[] = {in[0], in[1], in[2], in[3]};
        float* outs[] = {out[0], out[1]};
        effect->processReplacing(effect, ins, outs, 16);
        // sideChainPeak is the fixture's own record of what it read from inputs 2 and 3. The right
        // output is judged by its last frame only.
        return {plug->sideChainPeak > 0.0, out[1][15] != 0.0f};
    }
};
