// A host that keeps a value of its own for every control, the way Ardour
// does: it reads the controller's values once, then follows only the edits
// the plug-in performs, which it also hands the processor with the next
// block. What the processor reports it keeps in a cache it does not show,
// and a restart waits for an editor timer that never runs without an editor.
// A program chosen from its preset menu must leave no control stale, in the
// session and after reopening it.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "tests/vst3/Vst3TestHost.h"

using namespace vexil::vst3;
using namespace vst3_test;

namespace {

constexpr int kBlock = 128;

class ControlKeepingHost final : public Counted<IComponentHandler> {
  public:
    tresult VST3_API beginEdit(ParamID) override {
        ++gestures;
        return kResultOk;
    }
    tresult VST3_API performEdit(ParamID id, ParamValue value) override {
        controls[id] = value;
        toProcessor.Add(id, 0, value);
        return kResultOk;
    }
    tresult VST3_API endEdit(ParamID) override {
        ++gestures;
        return kResultOk;
    }
    tresult VST3_API restartComponent(int32) override {
        // Ardour holds its process lock while it loads a program: a restart
        // from inside that call would deadlock it.
        if (loading) ++restartsInsideLoad;
        return kResultOk;
    }

    // The controls a product has (bypass and program are the host's own).
    void ReadControls(IEditController* controller) {
        controls.clear();
        for (int32 i = 0, n = controller->getParameterCount(); i < n; ++i) {
            ParameterInfo info{};
            controller->getParameterInfo(i, info);
            if (info.flags & (kIsProgramChange | kIsBypass)) {
                if (info.flags & kIsProgramChange) program = info;
                continue;
            }
            controls[info.id] = controller->getParamNormalized(info.id);
        }
    }
    // Chooses entry k of the preset menu: the controller, then the
    // processor with the next block.
    void ChooseProgram(IEditController* controller, int k) {
        const double value = static_cast<double>(k) / program.stepCount;
        loading = true;
        EXPECT_EQ(controller->setParamNormalized(program.id, value), kResultOk);
        loading = false;
        toProcessor.Add(program.id, 0, value);
    }
    // Controls whose value differs from the controller's.
    int Stale(IEditController* controller) const {
        int stale = 0;
        for (const auto& [id, value] : controls) {
            const bool same = value == controller->getParamNormalized(id);
            EXPECT_TRUE(same) << "control " << id;
            stale += !same;
        }
        return stale;
    }

    std::map<ParamID, double> controls;
    ParamChanges toProcessor;
    ParameterInfo program{};
    bool loading = false;
    int gestures = 0;
    int restartsInsideLoad = 0;
};

void Block(Instance& instance, ParamChanges& in) {
    std::vector<std::vector<double>> audio(2, std::vector<double>(kBlock, 0.25)), none;
    std::vector<std::vector<double>> out(2, std::vector<double>(kBlock));
    ParamChanges cache;
    ASSERT_EQ(instance.Process64(audio, none, out, &in, nullptr, &cache), kResultOk);
    in.Clear();
}

}  // namespace

TEST(Vst3HostControls, ProgramsLeaveNoControlStaleInTheSessionOrAfterReopening) {
    for (const char* file : {"quorvex", "quorvex_phaser", "quorvex_chorus"}) {
        SCOPED_TRACE(file);
        Module module(BundlePath(file));
        ControlKeepingHost host;
        std::vector<std::uint8_t> session;
        std::map<ParamID, double> saved;
        {
            Instance instance(module);
            ASSERT_EQ(instance.controller->setComponentHandler(&host), kResultOk);
            ASSERT_TRUE(instance.Activate(44100.0, kBlock));
            host.ReadControls(instance.controller);
            ASSERT_GT(host.program.stepCount, 1);
            // Every entry of the menu in turn, the last one kept.
            for (int k = 1; k <= host.program.stepCount; ++k) {
                host.ChooseProgram(instance.controller, k);
                EXPECT_EQ(host.Stale(instance.controller), 0) << "program " << k;
                Block(instance, host.toProcessor);
            }
            EXPECT_EQ(host.gestures, 0);
            EXPECT_EQ(host.restartsInsideLoad, 0);

            // The edits the host handed back leave the program's values
            // exact: the state is that of a load nobody echoed.
            Instance plain(module);
            ASSERT_TRUE(plain.Activate(44100.0, kBlock));
            ASSERT_EQ(plain.controller->setParamNormalized(host.program.id, 1.0), kResultOk);
            ParamChanges choose;
            choose.Add(host.program.id, 0, 1.0);
            Block(plain, choose);
            EXPECT_EQ(instance.Save(), plain.Save());

            session = instance.Save();
            saved = host.controls;
            instance.controller->setComponentHandler(&instance.handler);
        }
        // Reopened: the chunk, then the controller from the same bytes; the
        // host's saved values are what the controller shows.
        Instance reopened(module);
        MemoryStream a(session), b(session);
        ASSERT_EQ(reopened.Load(a), kResultOk);
        ASSERT_EQ(reopened.controller->setComponentState(&b), kResultOk);
        host.controls = saved;
        EXPECT_EQ(host.Stale(reopened.controller), 0);
    }
}

// The values the processor reports are those it plays at the block's end:
// a program's values are reported after the block's own changes.
TEST(Vst3HostControls, ReportedValuesFollowTheBlocksChanges) {
    Module module(BundlePath("quorvex_phaser"));
    ControlKeepingHost host;
    Instance instance(module);
    ASSERT_EQ(instance.controller->setComponentHandler(&host), kResultOk);
    ASSERT_TRUE(instance.Activate(44100.0, kBlock));
    host.ReadControls(instance.controller);
    host.ChooseProgram(instance.controller, 3);
    // The user moves the feedback knob (parameter 6) in the same block.
    ParamChanges in;
    in.Add(host.program.id, 0, 3.0 / host.program.stepCount);
    in.Add(6, 40, 0.125);
    std::vector<std::vector<double>> audio(2, std::vector<double>(kBlock, 0.25)), none;
    std::vector<std::vector<double>> out(2, std::vector<double>(kBlock));
    ParamChanges reported;
    ASSERT_EQ(instance.Process64(audio, none, out, &in, nullptr, &reported), kResultOk);
    const ParamQueue* feedback = nullptr;
    for (const ParamQueue& q : reported.queues)
        if (q.id == 6) feedback = &q;
    ASSERT_NE(feedback, nullptr);
    ASSERT_FALSE(feedback->points.empty());
    EXPECT_NEAR(feedback->points.back().second, 0.125, 1e-12);
    instance.controller->setComponentHandler(&instance.handler);
}
