// A minimal plug-in for the editor tests: records every call the editor
// makes into the plug-in, in order.
#pragma once

#include <string>
#include <vector>

#include "framework/core/GrowBuffer.h"
#include "framework/core/IParameter.h"
#include "framework/core/MidiMessage.h"
#include "framework/core/PluginPort.h"
#include "framework/core/VexilBase.h"
#include "tests/support/FakeHostServices.h"
#include "tests/support/HeldEditor.h"
#include "tests/support/TestProductInfo.h"

// TestInfoHolder is the first base, so the language builds it before VexilBase, which the
// initializer list builds from its info; putting the bases in the other order would hand VexilBase
// a value not yet built.
class FakePlug : private TestInfoHolder, public vexil::VexilBase {
  public:
    explicit FakePlug(int nParams = 4)
        : TestInfoHolder{MakeTestInfo(nParams, "2-2", 1, "Fake", "Tests", 0x10002, "", 0x46616b65,
                                      0x54657374)},
          vexil::VexilBase(info) {
        // Each parameter gets the same continuous setup over 0 to 10, so the tests can check
        // conversions such as a plain 5.0 arriving as 0.5.
        for (int i = 0; i < nParams; ++i) Param(i)->SetupContinuous("p", 0.0, 0.0, 10.0, 0.01);
        host.tempo = 120.0;
        host.numerator = host.denominator = 4;
        // Members are initialized before the constructor body runs, so host is already built here
        // and its address can be registered.
        SetHostServices(&host);
    }

    // The hand-built editor, held as an adapter holds one it made.
    void AttachEditor(vexil::IGraphics* g) { editor.Attach(g); }

    // Filled in call order by the host callback below and by the test widgets that write into it;
    // tests clear it after attaching.
    std::vector<std::string> log;
    // Stays -1 until the host reports an automation value.
    double lastAutomated = -1;
    // Turns each host notification into a log line carrying its parameter index; only automation
    // also keeps its value.
    FakeHostServices host{[this](FakeHostServices::Call call, int i, double v) {
        switch (call) {
            case FakeHostServices::Call::Begin:
                log.push_back("begin " + std::to_string(i));
                break;
            case FakeHostServices::Call::Automate:
                log.push_back("automate " + std::to_string(i));
                lastAutomated = v;
                break;
            case FakeHostServices::Call::End:
                log.push_back("end " + std::to_string(i));
                break;
            case FakeHostServices::Call::Resized:
                log.push_back("resized");
                break;
        }
    }};
    HeldEditor editor;
};
