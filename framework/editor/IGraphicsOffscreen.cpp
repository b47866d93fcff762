/*
 * Gives the windowless editor its window services. Presenting and prompting only count the calls
 * and keep the last arguments for tests to read. Opening a target or an editor window reports
 * failure. RenderAll draws the whole editor in one pass.
 */
#include "framework/editor/IGraphicsOffscreen.h"

#include <cstring>

#include "framework/platform/Module.h"

namespace vexil {

bool IGraphicsOffscreen::PresentArea(const IBox& box) {
    ++presentCount;
    lastPresented = box;
    return true;
}

void IGraphicsOffscreen::PromptParamEntry(IWidget* widget, IParameter* param) {
    ++promptCount;
    lastPromptWidget = widget;
    lastPromptParam = param;
}

void IGraphicsOffscreen::ModuleDirectory(std::string& out) {
    out = ModulePath();
    const std::size_t cut = out.find_last_of("/\\");
    // The trailing separator is kept, so a path without any separator gives an empty directory.
    out = cut == std::string::npos ? std::string() : out.substr(0, cut + 1);
}

bool IGraphicsOffscreen::OpenTarget(const char*, const char*, const char*, const char*) {
    return false;
}

void* IGraphicsOffscreen::OpenEditorWindow(void*) {
    return nullptr;
}
void IGraphicsOffscreen::CloseEditorWindow() {}
void* IGraphicsOffscreen::EditorWindow() {
    return nullptr;
}

void IGraphicsOffscreen::RenderAll() {
    SyncFromPlug();
    MarkAllChanged();
    RenderArea({0, 0, width_, height_});
}

}  // namespace vexil
