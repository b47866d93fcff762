#include "framework/editor/EditorSlot.h"

#include "framework/core/EditorScale.h"
#include "framework/core/VexilBase.h"
#include "framework/platform/Trace.h"

bool EditorSlot::Available() const {
    return plug_.HasEditor();
}

int EditorSlot::Width() const {
    return editor_scale::DevicePixels(plug_.GetEditorFactory().width, scale_);
}

int EditorSlot::Height() const {
    return editor_scale::DevicePixels(plug_.GetEditorFactory().height, scale_);
}

bool EditorSlot::SetScale(double scale) {
    if (!editor_scale::Valid(scale)) return false;
    scale_ = scale;
    if (editor_) editor_->SetScale(scale);
    return true;
}

IGraphics* EditorSlot::Make() {
    if (editor_ || !Available()) return editor_.get();
    vexil::ScopedLock hold(plug_.PluginLock());
    editor_.reset(plug_.GetEditorFactory().make(plug_));
    if (!editor_) return nullptr;
    editor_->SetScale(scale_);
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
