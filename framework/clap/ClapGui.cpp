// The embedded editor: a child window of the host's (x11 on Linux, win32 on
// Windows). Both window APIs count in physical pixels, so the host's scale
// (set_scale) and every size are device pixels; the editor resizes keeping
// its aspect ratio, from 1x to 3x. On X11, a host that offers timers and
// file descriptors runs the editor's events and timer on its main thread;
// with any other host the editor keeps its own event thread, as under VST 2.
#include <cstdint>
#include <cstring>

#include "framework/clap/ClapExtensions.h"
#include "framework/clap/ClapPlugin.h"
#include "framework/editor/EditorSizing.h"

#if !defined(_WIN32)
#include "framework/editor/x11/IGraphicsX11.h"
#endif

namespace vexil::clap {

namespace {

#if defined(_WIN32)
constexpr const char* kWindowApi = CLAP_WINDOW_API_WIN32;
#else
constexpr const char* kWindowApi = CLAP_WINDOW_API_X11;
#endif

bool CLAP_ABI GuiIsApiSupported(const clap_plugin_t* plugin, const char* api, bool floating) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && self->GuiApiSupported(api, floating);
}

bool CLAP_ABI GuiPreferredApi(const clap_plugin_t*, const char** api, bool* floating) {
    if (api) *api = kWindowApi;
    if (floating) *floating = false;
    return api != nullptr;
}

bool CLAP_ABI GuiCreate(const clap_plugin_t* plugin, const char* api, bool floating) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && self->GuiCreate(api, floating);
}

void CLAP_ABI GuiDestroy(const clap_plugin_t* plugin) {
    if (ClapPlugin* self = ClapPlugin::From(plugin)) self->GuiDestroy();
}

// The host's scale; the host may give it before create.
bool CLAP_ABI GuiSetScale(const clap_plugin_t* plugin, double scale) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && self->GuiSetScale(scale);
}

bool CLAP_ABI GuiGetSize(const clap_plugin_t* plugin, std::uint32_t* width, std::uint32_t* height) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && width && height && self->GuiSize(width, height);
}

bool CLAP_ABI GuiCanResize(const clap_plugin_t* plugin) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && self->GuiResizeHints(nullptr);
}

bool CLAP_ABI GuiResizeHints(const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && hints && self->GuiResizeHints(hints);
}

bool CLAP_ABI GuiAdjustSize(const clap_plugin_t* plugin, std::uint32_t* width,
                            std::uint32_t* height) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && width && height && self->GuiAdjustSize(width, height);
}

bool CLAP_ABI GuiSetSize(const clap_plugin_t* plugin, std::uint32_t width, std::uint32_t height) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && self->GuiSetSize(width, height);
}

bool CLAP_ABI GuiSetParent(const clap_plugin_t* plugin, const clap_window_t* window) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && window && self->GuiSetParent(window);
}

bool CLAP_ABI GuiSetTransient(const clap_plugin_t*, const clap_window_t*) {
    return false;
}

void CLAP_ABI GuiSuggestTitle(const clap_plugin_t*, const char*) {}

bool CLAP_ABI GuiShow(const clap_plugin_t* plugin) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && self->GuiShow();
}

bool CLAP_ABI GuiHide(const clap_plugin_t* plugin) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && self->GuiHide();
}

void CLAP_ABI TimerTick(const clap_plugin_t* plugin, clap_id id) {
    if (ClapPlugin* self = ClapPlugin::From(plugin)) self->OnTimer(id);
}

void CLAP_ABI FdReady(const clap_plugin_t* plugin, int fd, std::uint32_t) {
    if (ClapPlugin* self = ClapPlugin::From(plugin)) self->OnFd(fd);
}

#if !defined(_WIN32)
IGraphicsX11* X11Editor(const EditorSlot& editor) {
    return dynamic_cast<IGraphicsX11*>(editor.Get());
}
#endif

}  // namespace

const clap_plugin_gui_t kGui{GuiIsApiSupported, GuiPreferredApi, GuiCreate,    GuiDestroy,
                             GuiSetScale,       GuiGetSize,      GuiCanResize, GuiResizeHints,
                             GuiAdjustSize,     GuiSetSize,      GuiSetParent, GuiSetTransient,
                             GuiSuggestTitle,   GuiShow,         GuiHide};
const clap_plugin_timer_support_t kTimerSupport{TimerTick};
const clap_plugin_posix_fd_support_t kPosixFdSupport{FdReady};

bool ClapPlugin::GuiApiSupported(const char* api, bool floating) const {
    return editor_.Available() && api && !floating && std::strcmp(api, kWindowApi) == 0;
}

bool ClapPlugin::GuiCreate(const char* api, bool floating) {
    CheckMainThread("gui create");
    if (!GuiApiSupported(api, floating) || guiCreated_) return false;
    // The user's choice of scale goes to the host as a new window size, on
    // the main thread (on_main_thread when made on the editor's own).
    const auto* gui = HostExtension<clap_host_gui_t>(CLAP_EXT_GUI);
    if (gui && gui->request_resize)
        editor_.SetResizeHost(
            [this, gui](int width, int height) {
                return gui->request_resize(host_, static_cast<std::uint32_t>(width),
                                           static_cast<std::uint32_t>(height));
            },
            [this] {
                if (host_->request_callback) host_->request_callback(host_);
            });
    else
        editor_.SetResizeHost(nullptr);
    if (!editor_.Make()) return false;
    guiCreated_ = true;
    return true;
}

bool ClapPlugin::GuiSetScale(double scale) {
    CheckMainThread("gui set_scale");
    return editor_.Available() && editor_.SetHostScale(scale);
}

bool ClapPlugin::GuiResizeHints(clap_gui_resize_hints_t* hints) const {
    if (!editor_.Available()) return false;
    if (hints) {
        hints->can_resize_horizontally = true;
        hints->can_resize_vertically = true;
        hints->preserve_aspect_ratio = true;
        hints->aspect_ratio_width = static_cast<std::uint32_t>(editor_.UnitsWidth());
        hints->aspect_ratio_height = static_cast<std::uint32_t>(editor_.UnitsHeight());
    }
    return true;
}

bool ClapPlugin::GuiAdjustSize(std::uint32_t* width, std::uint32_t* height) const {
    if (!editor_.Available()) return false;
    // Sizes beyond int are far beyond 3x anyway.
    int w = static_cast<int>(*width > 1000000u ? 1000000u : *width);
    int h = static_cast<int>(*height > 1000000u ? 1000000u : *height);
    if (!SnapEditorSize(editor_.UnitsWidth(), editor_.UnitsHeight(), w, h)) return false;
    *width = static_cast<std::uint32_t>(w);
    *height = static_cast<std::uint32_t>(h);
    return true;
}

// A size adjust_size gives: the editor takes its scale. Its current size
// (which a scale from the host may give) is confirmed as it is.
bool ClapPlugin::GuiSetSize(std::uint32_t width, std::uint32_t height) {
    CheckMainThread("gui set_size");
    if (!editor_.Available()) return false;
    if (width == static_cast<std::uint32_t>(editor_.Width()) &&
        height == static_cast<std::uint32_t>(editor_.Height()))
        return true;
    double scale = 0.0;
    if (width > 1000000u || height > 1000000u ||
        !EditorScaleFor(editor_.UnitsWidth(), editor_.UnitsHeight(), static_cast<int>(width),
                        static_cast<int>(height), scale))
        return false;
    ScopedLock hold(plug_->PluginLock());
    return editor_.SetScale(scale);
}

void ClapPlugin::GuiDestroy() {
    if (guiOpen_ && plug_ && editor_.Get()) {
        CheckMainThread("gui destroy");
        ScopedLock hold(plug_->PluginLock());
        CloseEditorWindow();
    }
    if (guiCreated_) editor_.Destroy();
    guiOpen_ = false;
    guiCreated_ = false;
}

// The editor's window in the parent: run by the host when it offers timers
// and descriptors, else on a thread of the editor's own.
bool ClapPlugin::OpenEditorWindow(void* parent) {
#if !defined(_WIN32)
    const auto* timers = HostExtension<clap_host_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
    const auto* fds = HostExtension<clap_host_posix_fd_support_t>(CLAP_EXT_POSIX_FD_SUPPORT);
    IGraphicsX11* x11 = X11Editor(editor_);
    if (x11 && timers && fds && timers->register_timer && timers->unregister_timer &&
        fds->register_fd && fds->unregister_fd) {
        x11->SetHostLoop(true);
        if (!x11->OpenEditorWindow(parent)) return false;
        const int fd = x11->EventFd();
        clap_id timer = CLAP_INVALID_ID;
        if (fds->register_fd(host_, fd, CLAP_POSIX_FD_READ)) {
            if (timers->register_timer(host_, static_cast<std::uint32_t>(x11->TimerPeriodMs()),
                                       &timer) &&
                timer != CLAP_INVALID_ID) {
                hostFd_ = fd;
                hostTimer_ = timer;
                return true;
            }
            fds->unregister_fd(host_, fd);
        }
        // The host would not take them: the editor runs itself after all.
        x11->CloseEditorWindow();
    }
    if (x11) x11->SetHostLoop(false);
#endif
    IGraphics* editor = editor_.Get();
    return editor && editor->OpenEditorWindow(parent) != nullptr;
}

void ClapPlugin::CloseEditorWindow() {
#if !defined(_WIN32)
    if (hostTimer_ != CLAP_INVALID_ID) {
        if (const auto* timers = HostExtension<clap_host_timer_support_t>(CLAP_EXT_TIMER_SUPPORT))
            timers->unregister_timer(host_, hostTimer_);
        hostTimer_ = CLAP_INVALID_ID;
    }
    if (hostFd_ >= 0) {
        if (const auto* fds =
                HostExtension<clap_host_posix_fd_support_t>(CLAP_EXT_POSIX_FD_SUPPORT))
            fds->unregister_fd(host_, hostFd_);
        hostFd_ = -1;
    }
#endif
    if (IGraphics* editor = editor_.Get()) editor->CloseEditorWindow();
}

// Ticks and input for a window that is gone, or ids that are not ours, are
// ignored: the host may deliver one that was queued before we unregistered.
void ClapPlugin::OnTimer(clap_id id) {
#if !defined(_WIN32)
    CheckMainThread("on_timer");
    if (!guiOpen_ || id != hostTimer_ || hostTimer_ == CLAP_INVALID_ID) return;
    if (IGraphicsX11* x11 = X11Editor(editor_)) x11->HostTimer();
#else
    (void)id;
#endif
}

void ClapPlugin::OnFd(int fd) {
#if !defined(_WIN32)
    CheckMainThread("on_fd");
    if (!guiOpen_ || fd != hostFd_ || hostFd_ < 0) return;
    if (IGraphicsX11* x11 = X11Editor(editor_)) x11->HostEvents();
#else
    (void)fd;
#endif
}

bool ClapPlugin::GuiSize(std::uint32_t* width, std::uint32_t* height) const {
    if (!editor_.Available()) return false;
    const int w = editor_.Width();
    const int h = editor_.Height();
    if (w <= 0 || h <= 0) return false;
    *width = static_cast<std::uint32_t>(w);
    *height = static_cast<std::uint32_t>(h);
    return true;
}

bool ClapPlugin::GuiSetParent(const clap_window_t* window) {
    CheckMainThread("gui set_parent");
    if (!guiCreated_ || !editor_.Get() || !window->api || std::strcmp(window->api, kWindowApi))
        return false;
#if defined(_WIN32)
    void* parent = window->win32;
#else
    void* parent = reinterpret_cast<void*>(static_cast<std::uintptr_t>(window->x11));
#endif
    if (!parent) return false;
    ScopedLock hold(plug_->PluginLock());
    // A second parent moves the editor: the old window goes first.
    if (guiOpen_) {
        CloseEditorWindow();
        guiOpen_ = false;
    }
    if (!OpenEditorWindow(parent)) return false;
    guiOpen_ = true;
    return true;
}

// The window is a child of the host's; the host shows and hides its own.
bool ClapPlugin::GuiShow() {
    return guiOpen_;
}

bool ClapPlugin::GuiHide() {
    return guiOpen_;
}

}  // namespace vexil::clap
