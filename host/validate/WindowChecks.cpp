/*
 * Shared editor helpers. A display is found, or a private X server is started, before any window
 * opens. Each round then opens the editor, waits for its window, checks that it painted, closes it
 * and waits for it to go. Waiting pumps the host's events so the window can come or go.
 */
#include "host/validate/WindowChecks.h"

#include <chrono>
#include <cstdint>
#include <set>

#include "host/HostError.h"
#include "host/Plugin.h"

#ifndef _WIN32
#include "host/EditorHostXvfb.h"
#endif

namespace vhost::validate {

namespace {

// The time WaitForWindow allows, in milliseconds, for the window to appear or disappear.
constexpr int kWindowWaitMs = 2000;

}  // namespace

bool DisplayForEditors(Group& g, const std::string& what, int width, int height,
                       std::shared_ptr<void>& keepAlive) {
#ifndef _WIN32
    // With a display already configured, keepAlive is left untouched and no server is started.
    if (DisplayConfigured()) return true;
    try {
        // Room for the editor at 2x, the largest scale the checks ask for.
        keepAlive = std::make_shared<PrivateXvfb>(2 * width, 2 * height);
    } catch (const HostError& e) {
        g.Skip(what, std::string("no display: DISPLAY is not set and ") + e.what());
        return false;
    }
#else
    (void)g, (void)what, (void)width, (void)height, (void)keepAlive;
#endif
    return true;
}

bool WaitForWindow(EditorHost& host, bool present) {
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::milliseconds(kWindowWaitMs);
    // Returns true at once when the window is already as wanted. The deadline is checked before
    // each pump, so the last pump can run slightly past it.
    while ((host.EditorWindow() != nullptr) != present) {
        if (clock::now() >= end) return false;
        host.Pump(10);
    }
    return true;
}

std::string Painted(EditorHost& host) {
    EditorPixels pixels = host.Capture();
    std::set<std::uint32_t> colours;
    for (std::uint32_t p : pixels.rgb) {
        colours.insert(p);
        // Stops at the ninth distinct colour. A flat background with two text colours gives three,
        // and so a failure message.
        if (colours.size() > 8) return {};
    }
    return "the window shows " + std::to_string(colours.size()) + " colours only";
}

std::string OpenPaintClose(Plugin& plugin, std::unique_ptr<EditorHost>& host, int rounds,
                           int paintMs, const EditorRoundWords& words) {
    for (int round = 1; round <= rounds; ++round) {
        // Each failure is prefixed like "opening 2: ", so the report names the round.
        const std::string when = std::string(words.round) + " " + std::to_string(round) + ": ";
        // The host is an out-parameter, so the caller keeps the window made in the first round
        // even when a later round fails.
        if (!host)
            host = EditorHost::Open(plugin);
        else if (!plugin.OpenEditor(host->ParentWindow()))
            return when + words.refused;
        if (!WaitForWindow(*host, true)) return when + "no editor window appeared";
        host->Pump(paintMs);
        if (auto p = Painted(*host); !p.empty()) return when + p;
        host->CloseEditor();
        if (!WaitForWindow(*host, false)) return when + words.stayed;
    }
    return {};
}

}  // namespace vhost::validate
