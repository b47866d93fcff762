// A plug-in base with recording host services, for tests of the core alone.
#pragma once

#include <string>
#include <vector>

#include "framework/core/PluginPort.h"
#include "framework/core/VexilBase.h"
#include "tests/support/TestProductInfo.h"

// TestInfoHolder comes before VexilBase in the base list, so it is built first and its info is
// ready when the constructor hands it to VexilBase.
class TestPlug : private TestInfoHolder, public vexil::VexilBase {
  public:
    // Writes what the model asks of the host into the plug-in's events, with
    // the value the parameter held when it was asked.
    struct Host : vexil::IHostServices {
        explicit Host(TestPlug& owner) : plug(owner) {}
        void BeginEdit(int) override {}
        // The double the model passes is ignored; the logged line holds what ValueText reads from
        // the parameter itself at the moment of the call.
        void Automate(int paramIdx, double) override {
            plug.events.push_back("automate " + std::to_string(paramIdx) + " " +
                                  plug.ValueText(paramIdx));
        }
        void EndEdit(int) override {}
        // Transport queries give fixed zero answers, and SendMidi always reports success.
        std::int64_t SamplePosition() override { return 0; }
        double Tempo() override { return 0.0; }
        void TimeSignature(int& n, int& d) override { n = d = 0; }
        bool SendMidi(const vexil::MidiMessage&) override { return true; }
        // A test sets host.defers to change what DefersParamChanges reports; it starts false.
        bool DefersParamChanges() override { return defers; }
        TestPlug& plug;
        bool defers = false;
    };

    explicit TestPlug(int nParams, const char* io = "1-1 2-2", int nPresets = 4,
                      int version = 0x10002, const char* name = "Test")
        : TestInfoHolder{MakeTestInfo(nParams, io, nPresets, name, name, version, name)},
          vexil::VexilBase(info) {
        // Members are built before the constructor body runs, so host already exists when its
        // address is handed over here.
        SetHostServices(&host);
    }
    vexil::PluginPort Port() { return vexil::PluginPort(*this); }

    std::string ValueText(int paramIdx) const {
        const vexil::IParameter* p = Param(paramIdx);
        // ValueText gives "none" whenever Param returns null for the index.
        return p ? std::to_string(p->Value()) : "none";
    }

    // events is one ordered log shared by Host's Automate and by the ResetState and ParamChanged
    // overrides, so a test can check the order in which they were called.
    std::vector<std::string> events;
    Host host{*this};

  protected:
    void ResetState() override { events.push_back("reset"); }
    void ParamChanged(int paramIdx) override {
        events.push_back("changed " + std::to_string(paramIdx) + " " + ValueText(paramIdx));
    }
};

// Little-endian chunk building for hostile-input tests.
struct ChunkWriter {
    std::string bytes;
    // Each appender copies the value's bytes as they lie in memory, adds no length or terminator,
    // and returns the writer so calls chain.
    ChunkWriter& I32(std::int32_t v) { return Raw(&v, 4); }
    ChunkWriter& F64(double v) { return Raw(&v, 8); }
    ChunkWriter& Byte(unsigned char v) { return Raw(&v, 1); }
    ChunkWriter& Text(const std::string& s) { return Raw(s.data(), s.size()); }
    ChunkWriter& Raw(const void* p, std::size_t n) {
        bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
    // Buffer copies the bytes into a new GrowBuffer and leaves the writer's own bytes in place.
    vexil::GrowBuffer Buffer() const {
        vexil::GrowBuffer b;
        b.Append(bytes.data(), bytes.size());
        return b;
    }
};
