// The multi-effect with its editor, made through the product's editor
// factory as an adapter makes it when a host opens the editor, and a host
// callback that records what the plug-in tells the host.
#pragma once

#include <vector>

#include "framework/core/IParameter.h"
#include "framework/core/PluginPort.h"
#include "framework/editor/EditorSlot.h"
#include "framework/editor/IGraphics.h"
#include "framework/editor/IWidget.h"
#include "framework/vst2/VstAbi.h"
#include "products/quorvex/Quorvex.h"
#include "products/quorvex/QuorvexEditorLayout.h"
#include "products/quorvex/widgets/IMotorKnobWidget.h"

namespace quorvex_editor_test {

struct HostCall {
    int opcode;
    int index;
    float value;
};

// One recorder for the whole test program; tests clear it.
inline std::vector<HostCall>& HostCalls() {
    static std::vector<HostCall> calls;
    return calls;
}

inline vexil::vst2::VstIntPtr VSTCALLBACK RecordingHost(vexil::vst2::AEffect*,
                                                        vexil::vst2::VstInt32 opcode,
                                                        vexil::vst2::VstInt32 index,
                                                        vexil::vst2::VstIntPtr, void*, float opt) {
    if (opcode == vexil::vst2::audioMasterAutomate || opcode == vexil::vst2::audioMasterBeginEdit ||
        opcode == vexil::vst2::audioMasterEndEdit)
        HostCalls().push_back({opcode, index, opt});
    return 0;
}

// Host services that record the editor's gestures as the VST 2 host sees them.
struct RecordingServices : vexil::IHostServices {
    void BeginEdit(int i) override {
        RecordingHost(nullptr, vexil::vst2::audioMasterBeginEdit, i, 0, nullptr, 0);
    }
    void Automate(int i, double v) override {
        RecordingHost(nullptr, vexil::vst2::audioMasterAutomate, i, 0, nullptr,
                      static_cast<float>(v));
    }
    void EndEdit(int i) override {
        RecordingHost(nullptr, vexil::vst2::audioMasterEndEdit, i, 0, nullptr, 0);
    }
    std::int64_t SamplePosition() override { return 0; }
    double Tempo() override { return 0.0; }
    void TimeSignature(int& n, int& d) override { n = d = 0; }
};

class EditorPlug : public quorvex::Quorvex {
  public:
    EditorPlug() {
        // The block size the VST 2 adapter announces before the host does.
        ChangeBlockSize(1024);
        ConnectInputs(0, MaxInputs(), true);
        ConnectOutputs(0, MaxOutputs(), true);
        Port().Reset();
        SetHostServices(&services);
        editor.Make();
        HostCalls().clear();
    }
    ~EditorPlug() override { editor.Destroy(); }
    RecordingServices services;
    vexil::EditorSlot editor{*this};
    vexil::IGraphics* Editor() { return editor.Get(); }
    vexil::PluginPort Port() { return vexil::PluginPort(*this); }

    // A plain host value, stored and applied at once.
    void Set(int paramIdx, double value) { Port().SetFromHost(paramIdx, value); }
    vexil::IGraphics& G() { return *Editor(); }
    // What the editor's timer does before a redraw: the widgets catch up
    // with the stored values and the display block.
    void Tick() { Editor()->SyncFromPlug(); }
    // A widget as the next redraw shows it.
    vexil::IWidget* W(int index) {
        Tick();
        return Editor()->WidgetByIndex(index);
    }
    double WidgetValue(int index) { return W(index)->Value(); }
    // The motor knob of a target, by its place in the display order.
    quorvex::IMotorKnobWidget* Motor(int displayIndex) {
        return static_cast<quorvex::IMotorKnobWidget*>(
            W(quorvex::editor::kFirstMotorKnob + displayIndex));
    }

    // Runs n-frame blocks of a constant level on both main inputs.
    void Run(int blocks, double level, int n = 512) {
        std::vector<std::vector<double>> in(4, std::vector<double>(size_t(n), 0.0));
        std::vector<std::vector<double>> out(2, std::vector<double>(size_t(n), 0.0));
        for (int i = 0; i < n; ++i) in[0][size_t(i)] = in[1][size_t(i)] = (i % 2 ? level : -level);
        double* ins[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
        double* outs[2] = {out[0].data(), out[1].data()};
        for (int b = 0; b < blocks; ++b) Port().Process(ins, 4, outs, 2, n);
    }
};

}  // namespace quorvex_editor_test
