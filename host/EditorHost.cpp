/*
 * Validates editor sizes and supplies the shared EditorHost behaviour. EditorSize checks the
 * plug-in's reported rectangle, and Open uses it to size the window made by the platform's
 * OpenWindow. TakeEditorSize rereads the size of an open editor for the platform code to follow.
 * Drag builds a drag out of the platform's pointer calls.
 */
#include "host/EditorHost.h"

#include <string>

#include "host/HostError.h"
#include "host/Plugin.h"

namespace vhost {

namespace {
// Larger than any screen; a bigger rectangle is a broken plug-in.
constexpr int kMaxEditorSide = 16384;
}  // namespace

void EditorSize(Plugin& plugin, int& width, int& height) {
    if (!plugin.HasEditor()) throw HostError(plugin.Path() + ": the plug-in has no editor");
    auto extent = plugin.EditorExtent();
    if (!extent) throw HostError(plugin.Path() + ": the plug-in reports no editor size");
    width = extent->first;
    height = extent->second;
    // Each side must be from 1 to 16384 pixels.
    if (width <= 0 || height <= 0 || width > kMaxEditorSide || height > kMaxEditorSide)
        throw HostError(plugin.Path() + ": the plug-in reports an editor of " +
                        std::to_string(width) + " x " + std::to_string(height) + " pixels");
}

std::unique_ptr<EditorHost> EditorHost::Open(Plugin& plugin) {
    int width = 0, height = 0;
    EditorSize(plugin, width, height);
    return OpenWindow(plugin, width, height);
}

bool EditorHost::TakeEditorSize() {
    if (!plugin_.EditorOpen()) return false;
    const auto extent = plugin_.EditorExtent();
    if (!extent) return false;
    const auto [width, height] = *extent;
    // Unlike EditorSize, a bad rectangle here is ignored rather than thrown, so the last good size
    // stays in width_ and height_.
    if (width <= 0 || height <= 0 || width > kMaxEditorSide || height > kMaxEditorSide)
        return false;
    if (width == width_ && height == height_) return false;
    width_ = width;
    height_ = height;
    return true;
}

void EditorHost::Drag(int x, int y, int dx, int dy, int steps) {
    // A steps value below one is treated as a single move.
    if (steps < 1) steps = 1;
    PointerDown(x, y);
    // Integer division truncates: with dx 10 and 4 steps, the moves land at x+2, x+5, x+7 and
    // x+10.
    for (int i = 1; i <= steps; ++i) PointerDrag(x + dx * i / steps, y + dy * i / steps);
    PointerUp(x + dx, y + dy);
}

void EditorHost::CloseEditor() {
    plugin_.CloseEditor();
}

}  // namespace vhost
