/*
 * Checks an editor at host-given scales. One instance measures the 1x size and shows whether the
 * scale call is accepted at all, and a display three times that size is prepared. Then, for each
 * scale, a fresh instance must report the scaled size, open a window of exactly that size and
 * paint it. Where the format answers before the editor opens, scales outside 1 to 3 must be
 * refused without changing the size already set.
 */
#include "host/validate/ScaleChecks.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "host/EditorHost.h"
#include "host/PrivateSettings.h"
#include "host/validate/WindowChecks.h"

namespace vhost::validate {

namespace {

// How long the window's events are pumped before capturing, so the editor has time to paint.
constexpr int kPaintMs = 150;

std::string SizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

void CheckEditorScales(Report& report, const Options& options,
                       const std::function<std::unique_ptr<Plugin>()>& load,
                       std::shared_ptr<void>& keepAlive, bool refusalReported) {
    Group g(report, "editor scale");
    if (!options.editor) {
        g.Skip("editor scales", "--no-editor was given");
        return;
    }
    // The user's remembered choice would overrule the host's word: the
    // checks read a settings folder of their own.
    PrivateSettings settings;
    int width = 0, height = 0;
    {
        // Scoped so this measuring instance is gone before any display or window is set up.
        auto plugin = load();
        if (!plugin->HasEditor()) {
            g.Skip("editor scales", "the plug-in has no editor");
            return;
        }
        // Refusing even 1.0 means the format has no host scale, so every scale check is skipped
        // rather than failed.
        if (!plugin->SetEditorScale(1.0)) {
            g.Skip("editor scales", "the plug-in takes no scale from the host");
            return;
        }
        try {
            EditorSize(*plugin, width, height);
        } catch (const std::exception& e) {
            g.Check("the size at 1x", [&] { return Fail(e.what()); });
            return;
        }
    }
    // Three times the 1x size leaves room for the largest scale tried.
    if (!DisplayForEditors(g, "editor scales", 3 * width, 3 * height, keepAlive)) return;
    for (double scale : {1.0, 1.5, 2.0}) {
        // The expected size is rounded to the nearest pixel, halves away from zero: a 333-pixel
        // width at 1.5 gives 499.5, so 500.
        const int wantW = int(std::lround(width * scale));
        const int wantH = int(std::lround(height * scale));
        char label[16];
        std::snprintf(label, sizeof label, "%g", scale);
        g.Check(std::string("at ") + label + "x: reports " + SizeText(wantW, wantH) +
                    " and paints a frame of that size",
                [&] {
                    // Each scale gets a new instance, so no scale is ever set on top of another.
                    auto plugin = load();
                    if (!plugin->SetEditorScale(scale)) return Fail("the scale was refused");
                    int w = 0, h = 0;
                    EditorSize(*plugin, w, h);
                    if (w != wantW || h != wantH) return Fail("reports " + SizeText(w, h));
                    auto host = EditorHost::Open(*plugin);
                    if (!WaitForWindow(*host, true)) return Fail("no editor window appeared");
                    // Gives the editor time to draw before its pixels are captured.
                    host->Pump(kPaintMs);
                    const EditorPixels pixels = host->Capture();
                    if (pixels.width != wantW || pixels.height != wantH)
                        return Fail("the window shows " + SizeText(pixels.width, pixels.height));
                    if (auto p = Painted(*host); !p.empty()) return Fail(p);
                    host->CloseEditor();
                    return Ok();
                });
    }
    if (!refusalReported) {
        g.Skip("refuses scales outside 1..3", "the format answers only once the editor is open");
        return;
    }
    g.Check("refuses scales outside 1..3 and keeps its size", [&] {
        auto plugin = load();
        if (!plugin->SetEditorScale(1.5)) return Fail("1.5 was refused");
        // NaN is among the values, so a plug-in that compares ranges without guarding against NaN
        // would accept it.
        for (double bad : {0.0, -1.0, 0.5, 3.5, std::nan("")}) {
            if (plugin->SetEditorScale(bad)) return Fail("took " + std::to_string(bad));
        }
        int w = 0, h = 0;
        EditorSize(*plugin, w, h);
        // The size must stay the 1.5x one set before the refusals.
        const int wantW = int(std::lround(width * 1.5));
        const int wantH = int(std::lround(height * 1.5));
        if (w != wantW || h != wantH)
            return Fail("reports " + SizeText(w, h) + " after refusing, not " +
                        SizeText(wantW, wantH));
        return Ok();
    });
}

}  // namespace vhost::validate
