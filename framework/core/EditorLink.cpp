/*
 * Forwards each editor operation to the IGraphics it is given, without checking for null, so every
 * caller must pass a live editor; after Delete destroys the editor, its pointer must not be passed
 * to any of these again.
 */
#include "framework/core/EditorLink.h"

#include "framework/editor/IGraphics.h"

namespace editor_link {

void SyncFromPlug(IGraphics* graphics) {
    graphics->SyncFromPlug();
}

void PrepareSurfaces(IGraphics* graphics) {
    graphics->PrepareSurfaces();
}
int Width(IGraphics* graphics) {
    return graphics->Width();
}
int Height(IGraphics* graphics) {
    return graphics->Height();
}
void* OpenEditorWindow(IGraphics* graphics, void* parent) {
    return graphics->OpenEditorWindow(parent);
}
void CloseEditorWindow(IGraphics* graphics) {
    graphics->CloseEditorWindow();
}
bool IsWindowOpen(IGraphics* graphics) {
    return graphics->IsWindowOpen();
}
void Delete(IGraphics* graphics) {
    delete graphics;
}

}  // namespace editor_link
