/*
 * Settles an editor's scale from a remembered user choice, the host's word and the desktop, and
 * carries scale changes between the editor and the host's window. Settle fixes the starting scale
 * once, on first use; SetScale, SetHostScale and Choose then change it through Apply, which also
 * passes it to a live editor. Requests from the editor go through Request: on the thread that made
 * the editor they run at once; elsewhere they wait in pending_, guarded by pendingMutex_, until
 * the next Pump.
 */
#include "framework/editor/EditorSlot.h"

#include "framework/core/EditorScale.h"
#include "framework/core/VexilBase.h"
#include "framework/editor/DesktopScale.h"
#include "framework/platform/Trace.h"
#include "framework/platform/UserSettings.h"

namespace vexil {

namespace {

std::optional<double> Valid(std::optional<double> scale) {
    // A stored value outside the valid range counts as absent, so the next source in line takes
    // over.
    return scale && ValidEditorScale(*scale) ? scale : std::nullopt;
}

// The product's own line, else the line for every product.
std::optional<double> Remembered(const char* key) {
    const std::string path = UserSettingsPath();
    // With a null key the product's own line is skipped and only the line for every product is
    // read.
    if (auto scale = Valid(key ? ReadUserSetting(path, key) : std::nullopt)) return scale;
    return Valid(ReadUserSetting(path, kEveryProduct));
}

}  // namespace

bool EditorSlot::Available() const {
    return plug_.HasEditor();
}

int EditorSlot::UnitsWidth() const {
    return plug_.GetEditorFactory().width;
}

int EditorSlot::UnitsHeight() const {
    return plug_.GetEditorFactory().height;
}

int EditorSlot::Width() const {
    return DevicePixels(UnitsWidth(), Scale());
}

int EditorSlot::Height() const {
    return DevicePixels(UnitsHeight(), Scale());
}

double EditorSlot::Scale() const {
    Settle();
    return scale_;
}

const char* EditorSlot::Key() const {
    return plug_.Info().id;
}

void EditorSlot::Settle() const {
    if (settled_) return;
    settled_ = true;
    remembered_ = Remembered(Key());
    // Order of precedence: remembered choice, then the host's word, then the desktop lookup.
    scale_ = remembered_ ? *remembered_ : host_ ? *host_ : LookupDesktopScale();
}

void EditorSlot::Apply(double scale) const {
    scale_ = scale;
    if (editor_) editor_->SetScale(scale);
}

bool EditorSlot::SetScale(double scale) {
    if (!ValidEditorScale(scale)) return false;
    Settle();
    Apply(scale);
    return true;
}

bool EditorSlot::SetHostScale(double scale) {
    if (!ValidEditorScale(scale)) return false;
    Settle();
    host_ = scale;
    // The host's word is kept even while a remembered choice overrules it; from then on it also
    // makes Choose refuse screen-density changes.
    if (!remembered_) Apply(scale);
    return true;
}

void EditorSlot::SetResizeHost(ResizeHost resize, std::function<void()> wake) {
    resize_ = std::move(resize);
    wake_ = std::move(wake);
}

bool EditorSlot::Choose(double scale, bool remember) {
    if (!ValidEditorScale(scale) || !resize_) return false;
    // The screen's density is the desktop's word: the user's remembered
    // choice and the host's word both overrule it.
    if (!remember && (remembered_ || host_)) return false;
    const int width = DevicePixels(UnitsWidth(), scale);
    const int height = DevicePixels(UnitsHeight(), scale);
    // The host is asked first and the scale is applied only if it agrees, so a refusal leaves the
    // scale and the remembered choice unchanged.
    if (!resize_(width, height)) return false;
    Apply(scale);
    if (!remember) return true;
    remembered_ = scale;
    // The choice is remembered in memory even when there is no key; it is written to the settings
    // file only when there is one.
    if (const char* key = Key()) WriteUserSetting(key, scale);
    return true;
}

bool EditorSlot::Request(double scale, bool remember) {
    if (!ValidEditorScale(scale) || !resize_) return false;
    // hostThread_ is set only by Make; before that the default id matches no running thread, so
    // every request waits in pending_.
    if (std::this_thread::get_id() == hostThread_) return Choose(scale, remember);
    {
        std::lock_guard<std::mutex> guard(pendingMutex_);
        pending_ = PendingScale{scale, remember};
    }
    if (wake_) wake_();
    return true;
}

bool EditorSlot::UserChoice(double scale) {
    return Request(scale, true);
}

bool EditorSlot::ScreenChange(double scale) {
    return Request(scale, false);
}

void EditorSlot::Pump() {
    std::optional<PendingScale> pending;
    {
        std::lock_guard<std::mutex> guard(pendingMutex_);
        // Swapping takes the request and clears pending_ in one step under the lock; Choose then
        // runs outside the lock.
        pending.swap(pending_);
    }
    // A request that arrives when no editor exists is dropped.
    if (pending && editor_) Choose(pending->scale, pending->remember);
}

IGraphics* EditorSlot::Make() {
    if (editor_ || !Available()) return editor_.get();
    // A choice the user made in another instance since counts from now on.
    const bool settledBefore = settled_;
    Settle();
    // Re-read only when Settle had already run before this call; on a first Settle the file has
    // just been read.
    if (const std::optional<double> chosen = settledBefore ? Remembered(Key()) : std::nullopt) {
        remembered_ = chosen;
        scale_ = *chosen;
    }
    ScopedLock hold(plug_.PluginLock());
    editor_.reset(plug_.GetEditorFactory().make(plug_, scale_));
    if (!editor_) return nullptr;
    hostThread_ = std::this_thread::get_id();
    {
        std::lock_guard<std::mutex> guard(pendingMutex_);
        // Requests left over from an earlier editor are dropped, so they cannot resize the new
        // one.
        pending_.reset();
    }
    editor_->SetScale(scale_);
    // The callback captures this; the slot's destructor calls Destroy, so the editor never
    // outlives the slot.
    editor_->SetScaleRequest([this](double scale, IGraphics::ScaleSource source) {
        return source == IGraphics::ScaleSource::User ? UserChoice(scale) : ScreenChange(scale);
    });
    VEXIL_TRACE("%p", static_cast<void*>(editor_.get()));
    editor_->SyncFromPlug();
    editor_->PrepareSurfaces();
    return editor_.get();
}

void EditorSlot::Destroy() {
    if (!editor_) return;
    ScopedLock hold(plug_.PluginLock());
    if (editor_->IsWindowOpen()) editor_->CloseEditorWindow();
    editor_.reset();
}

}  // namespace vexil
