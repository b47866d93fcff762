// The editor as a VST 3 host handles it: a view made, given the host's
// window, painted and removed, ten times; run by the host's run loop on
// Linux and leaving no handler in it; removed while audio runs on another
// thread; and every call into the component handler made on the host's
// user-interface thread.
#include <atomic>
#include <thread>

#include "host/EditorHost.h"
#include "host/HostError.h"
#include "host/validate/WindowChecks.h"
#include "host/vst3/validate/Vst3AudioThread.h"
#include "host/vst3/validate/Vst3Checks.h"

using namespace vexil::vst3;

namespace vhost::validate {

namespace {

// The number of attach, paint and remove cycles, and the milliseconds each paint pump waits, which
// the run-loop checks also use.
constexpr int kCycles = 10;
constexpr int kPaintMs = 150;

// The wheel turned over the whole editor: the controls under it send their
// gestures to the host.
void Gestures(EditorHost& host) {
    // One wheel notch at each point of a 25-pixel grid starting 10 pixels in. Example: a 200 by
    // 100 editor gets 8 columns times 4 rows, 32 notches.
    for (int y = 10; y < host.Height(); y += 25)
        for (int x = 10; x < host.Width(); x += 25) host.Wheel(x, y, 1);
}

// The program-change parameter's id and its step count; false without one.
bool ProgramParam(IEditController& controller, ParamID& id, int32& steps) {
    // The first flagged parameter with at least one step is used, and any later ones are ignored.
    for (int32 i = 0, n = controller.getParameterCount(); i < n; ++i) {
        ParameterInfo p{};
        if (controller.getParameterInfo(i, p) == kResultOk && (p.flags & kIsProgramChange) &&
            p.stepCount > 0) {
            id = p.id;
            steps = p.stepCount;
            return true;
        }
    }
    return false;
}

}  // namespace

void CheckVst3Editor(Report& report, const Options& options, std::shared_ptr<void>& keepAlive) {
    Group g(report, "editor");
    auto plugin = LoadVst3(options);
    // The skips are tried in order: no editor, then --no-editor. The threads group at the end runs
    // in every case.
    if (!plugin->HasEditor()) {
        g.Skip("editor", "the plug-in has no editor for this window system");
    } else if (!options.editor) {
        g.Skip("editor", "--no-editor was given");
    } else {
        int width = 0, height = 0;
        bool sized = false;
        g.Check("getSize gives a sensible size; content scale 1 answered", [&] {
            // sized records that the body got past EditorSize. The window checks below need the
            // width and height it fills in.
            EditorSize(*plugin, width, height);
            sized = true;
            IPlugView* view = plugin->Controller()->createView("editor");
            // A second view asked for while none is open must be given, and it is released here so
            // that none stays.
            if (!view) return Fail("no second view while none is open");
            auto* scale = Vst3Query<IPlugViewContentScaleSupport>(view);
            // Without content-scale support there is nothing to answer, and that counts as
            // success.
            const tresult r = scale ? scale->setContentScaleFactor(1.0f) : kResultOk;
            if (scale) scale->release();
            view->release();
            if (r != kResultOk) return Fail("setContentScaleFactor(1) answered " + Vst3Result(r));
            return Ok();
        });
        // If DisplayForEditors answers false, every window check that follows is dropped.
        if (sized && !DisplayForEditors(g, "editor windows", width, height, keepAlive))
            sized = false;
        if (sized) {
            // OpenPaintClose fills host, and the later checks share it, so each of them first
            // checks that it is not null.
            std::unique_ptr<EditorHost> host;
            g.Check("attached, painted and removed " + std::to_string(kCycles) + " times", [&] {
                const std::string fault = OpenPaintClose(
                    *plugin, host, kCycles, kPaintMs,
                    {"attaching", "attached refused", "the editor's window stayed after removed"});
                return fault.empty() ? Ok() : Fail(fault);
            });
#ifndef _WIN32
            g.Check(
                "the editor runs on the host's run loop, and leaves no handler in it; "
                "gestures on the way",
                [&] {
                    if (!host) return Fail("no window");
                    vst3::RunLoop& loop = plugin->Frame().loop;
                    // Taken before attaching, so only the ticks during this editor's life are
                    // counted.
                    const int ticks = loop.Ticks();
                    if (!plugin->OpenEditor(host->ParentWindow())) return Fail("attached refused");
                    // Counted right after attaching, before any pumping, so the registrations made
                    // by attached are the ones tested.
                    const int timers = loop.Timers(), events = loop.EventHandlers();
                    host->Pump(kPaintMs);
                    Gestures(*host);
                    host->Pump(kPaintMs);
                    const int ticked = loop.Ticks() - ticks;
                    host->CloseEditor();
                    if (timers == 0 || events == 0)
                        return Fail("the editor registered " + std::to_string(timers) +
                                    " timers and " + std::to_string(events) + " event handlers");
                    if (ticked == 0) return Fail("no timer tick reached the editor");
                    // After CloseEditor both counts must be back to zero.
                    if (loop.Timers() != 0 || loop.EventHandlers() != 0)
                        return Fail("timers or event handlers stayed registered after removed");
                    return Ok();
                });
            g.Check(
                "without the host's run loop the editor attaches, paints, sends gestures on "
                "the user-interface thread and is removed too",
                [&] {
                    auto alone = LoadVst3(options);
                    // With no run loop offered, the editor must drive itself. The thread check
                    // below then confirms that its calls still reached the host on the
                    // user-interface thread.
                    alone->Frame().offerRunLoop = false;
                    auto window = EditorHost::Open(*alone);
                    if (!WaitForWindow(*window, true)) return Fail("no editor window appeared");
                    window->Pump(kPaintMs);
                    if (auto p = Painted(*window); !p.empty()) return Fail(p);
                    Gestures(*window);
                    window->Pump(kPaintMs);
                    window->CloseEditor();
                    if (!WaitForWindow(*window, false))
                        return Fail("the editor's window stayed after removed");
                    // The editor's own thread ran it: what it sent the
                    // host still came on the user-interface thread.
                    return NoneFromAnotherThread(alone->Handler().WrongThreadCalls());
                });
#endif
            g.Check(
                "removed while audio runs, with program changes on the audio thread and gestures "
                "in the editor",
                [&] {
                    if (!host) return Fail("no window");
                    if (!plugin->OpenEditor(host->ParentWindow())) return Fail("attached refused");
                    if (!WaitForWindow(*host, true)) return Fail("no editor window appeared");
                    ParamID programId = 0;
                    int32 steps = 0;
                    const bool programs = ProgramParam(*plugin->Controller(), programId, steps);
                    // A baseline: the program changes show up as growth in this count.
                    const int restarts = plugin->Handler().restarts.load();
                    // The instance is active at 32 bits: the audio thread is the
                    // only one that processes from here on.
                    Vst3AudioThread audio(
                        *plugin->Component(), *plugin->Processor(), options.blockSize,
                        [&](unsigned n, vst3::ParamChanges& changes) {
                            // Every eighth block switches the program parameter between 0 and
                            // 1/steps. Example: with steps 4, block 0 sends 0, block 8 sends 0.25,
                            // block 16 sends 0 again.
                            if (programs && n % 8 == 0)
                                changes.Add(programId, 0, static_cast<double>((n / 8) % 2) / steps);
                        },
                        2);
                    Gestures(*host);
                    host->Pump(kPaintMs * 2);
                    // A loaded machine (or a sanitizer build) may take longer
                    // to reach the first program change and the tick after it.
                    for (int turn = 0; programs && turn < 50 && !audio.Faulted() &&
                                       plugin->Handler().restarts.load() == restarts;
                         ++turn)
                        host->Pump(200);
                    // Read before CloseEditor, so only restarts that came while the view was open
                    // count.
                    const int whileOpen = plugin->Handler().restarts.load() - restarts;
                    host->CloseEditor();
                    const bool gone = WaitForWindow(*host, false);
                    // After the view is gone, the audio thread must still finish 8 more blocks.
                    const bool ranOn = audio.WaitForBlocks(audio.Blocks() + 8);
                    // The thread is stopped before any result is returned, so it never outlives
                    // this check, whatever fails.
                    const std::string audioFault = audio.Stop();
                    if (!audioFault.empty()) return Fail("the audio thread: " + audioFault);
                    if (!gone) return Fail("the editor's window stayed after removed");
                    if (!ranOn) return Fail("audio stopped once the view went");
                    // The programs the processor was sent change the
                    // controller's values: the host hears of it from the
                    // editor's timer while the view is open.
                    if (programs && whileOpen == 0)
                        return Fail(
                            "programs changed, but no restartComponent came while the view "
                            "was open");
                    return Ok();
                });
            g.Check("a view removed twice, or never attached, changes nothing", [&] {
                if (!host) return Fail("no window");
                IPlugView* view = plugin->Controller()->createView("editor");
                if (!view) return Fail("no view");
                // removed on a view that was never attached.
                view->removed();
                view->release();
                view = plugin->Controller()->createView("editor");
                if (!view) return Fail("no view after one released unattached");
                // The frame is set before attaching and cleared before every release, on both the
                // failure path and the normal one.
                view->setFrame(&plugin->Frame());
#if defined(_WIN32)
                const char* type = "HWND";
#else
                const char* type = "X11EmbedWindowID";
#endif
                if (view->attached(host->ParentWindow(), type) != kResultOk) {
                    view->setFrame(nullptr);
                    view->release();
                    return Fail("attached refused");
                }
                host->Pump(kPaintMs / 3);
                view->removed();
                // A second removed on a view that is already removed.
                view->removed();
                view->setFrame(nullptr);
                view->release();
                if (!WaitForWindow(*host, false))
                    return Fail("the editor's window stayed after removed");
                // Still a working editor afterwards.
                if (!plugin->OpenEditor(host->ParentWindow()))
                    return Fail("attached refused afterwards");
                if (!WaitForWindow(*host, true)) return Fail("no editor window afterwards");
                host->Pump(kPaintMs);
                if (auto p = Painted(*host); !p.empty()) return Fail("afterwards " + p);
                host->CloseEditor();
                return Ok();
            });
            // The host window goes before the threads group; the plug-in stays loaded for the
            // check below.
            host.reset();
        }
    }
    Group threads(report, "threads");
    // Reads the handler of the same instance the editor checks used, and runs whether or not those
    // checks were skipped.
    threads.Check("every call into the component handler came from the user-interface thread",
                  [&] { return NoneFromAnotherThread(plugin->Handler().WrongThreadCalls()); });
}

}  // namespace vhost::validate
