#include "framework/editor/EditorSlot.h"

#include "framework/core/VexilBase.h"
#include "framework/platform/Trace.h"

bool EditorSlot::Available() const {
    return plug_.HasEditor();
}

int EditorSlot::Width() const {
    return plug_.GetEditorFactory().width;
}

int EditorSlot::Height() const {
    return plug_.GetEditorFactory().height;
}

IGraphics* EditorSlot::Make() {
    if (editor_ || !Available()) return editor_.get();
    vexil::ScopedLock hold(plug_.PluginLock());
    editor_.reset(plug_.GetEditorFactory().make(plug_));
    if (!editor_) return nullptr;
    VEXIL_TRACE("%p", static_cast<void*>(editor_.get()));
    editor_->SyncFromPlug();
    editor_->PrepareSurfaces();
    return editor_.get();
}

void EditorSlot::Destroy() {
    if (!editor_) return;
    vexil::ScopedLock hold(plug_.PluginLock());
    if (editor_->IsWindowOpen()) editor_->CloseEditorWindow();
    editor_.reset();
}
