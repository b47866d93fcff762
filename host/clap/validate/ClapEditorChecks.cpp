// The editor as a CLAP host handles it: created, given a window of the
// host's, shown, painted and destroyed, ten times; driven by the host's
// timers and descriptors on the main thread where the host offers them; and
// every main-thread host call made from the main thread.

#include "host/EditorHost.h"
#include "host/HostError.h"
#include "host/clap/validate/ClapChecks.h"
#include "host/validate/WindowChecks.h"

namespace vhost::validate {

namespace {

// The number of open, paint and close cycles in the first window check.
constexpr int kCycles = 10;
// Milliseconds the host pumps its event loop before pixels or counts are read.
constexpr int kPaintMs = 150;

}  // namespace

// The editor group may skip, but the threads group after it always runs on the same instance. It
// therefore counts wrong-thread calls made during every editor check.
void CheckClapEditor(Report& report, const Options& options, std::shared_ptr<void>& keepAlive) {
    Group g(report, "editor");
    auto plugin = LoadClap(options);
    if (!plugin->HasEditor()) {
        g.Skip("editor", "the plug-in has no editor for this window system");
    } else if (!options.editor) {
        g.Skip("editor", "--no-editor was given");
    } else {
        int width = 0, height = 0;
        bool sized = false;
        // sized becomes true only when EditorSize returns, and the window checks below run only
        // while it stays true.
        g.Check("get_size after create gives a sensible size; set_scale answers", [&] {
            EditorSize(*plugin, width, height);
            sized = true;
            return Ok();
        });
        if (sized && !DisplayForEditors(g, "editor windows", width, height, keepAlive))
            sized = false;
        if (sized) {
            // Declared outside the checks so the window the first check leaves can serve the next
            // ones; it is reset after them.
            std::unique_ptr<EditorHost> host;
            g.Check("opened, painted and closed " + std::to_string(kCycles) + " times", [&] {
                const std::string fault =
                    OpenPaintClose(*plugin, host, kCycles, kPaintMs,
                                   {"opening", "set_parent refused",
                                    "the editor's window stayed after gui destroy"});
                return fault.empty() ? Ok() : Fail(fault);
            });
#ifndef _WIN32
            g.Check(
                "the editor runs on the host's timer and descriptors, and leaves none behind", [&] {
                    ClapHostContext& side = plugin->HostSide();
                    const int ticks = side.TimerTicks();
                    // Null when the open, paint and close check made no host.
                    if (!host) return Fail("no window");
                    if (!plugin->OpenEditor(host->ParentWindow()))
                        return Fail("set_parent refused");
                    // Counted while the editor is open, after set_parent, then pumped so its
                    // timers can fire.
                    const int timers = side.TimerCount(), fds = side.FdCount();
                    host->Pump(kPaintMs);
                    const int ticked = side.TimerTicks() - ticks;
                    host->CloseEditor();
                    // The editor must register at least one timer and one descriptor, at least one
                    // tick must arrive, and after closing both counts must be back to zero.
                    if (timers == 0 || fds == 0)
                        return Fail("the editor registered " + std::to_string(timers) +
                                    " timers and " + std::to_string(fds) + " descriptors");
                    if (ticked == 0) return Fail("no timer tick reached the editor");
                    if (side.TimerCount() != 0 || side.FdCount() != 0)
                        return Fail("timers or descriptors stayed registered after gui destroy");
                    return Ok();
                });
            g.Check("without the host's timers the editor opens, paints and closes too", [&] {
                ClapHostOptions bare;
                // A separate instance with no timers or descriptors offered, which must still open
                // a window and paint.
                bare.offerTimersAndFds = false;
                auto alone = LoadClap(options, bare);
                auto window = EditorHost::Open(*alone);
                if (!WaitForWindow(*window, true)) return Fail("no editor window appeared");
                window->Pump(kPaintMs);
                if (auto p = Painted(*window); !p.empty()) return Fail(p);
                return Ok();
            });
#endif
            host.reset();
        }
    }
    Group threads(report, "threads");
    threads.Check("every main-thread host call came from the main thread",
                  [&] { return NoneFromAnotherThread(plugin->HostSide().WrongThreadCalls()); });
}

}  // namespace vhost::validate
