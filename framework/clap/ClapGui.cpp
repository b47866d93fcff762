// The embedded editor: a child window of the host's (x11 on Linux, win32 on
// Windows) at the editor's fixed size. The editor keeps its own event thread
// on X11, as it does under VST 2.
#include <cstdint>
#include <cstring>

#include "framework/clap/ClapExtensions.h"
#include "framework/clap/ClapPlugin.h"
#include "framework/core/EditorLink.h"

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

// A fixed bitmap: only the scale it was drawn for.
bool CLAP_ABI GuiSetScale(const clap_plugin_t*, double scale) {
    return scale == 1.0;
}

bool CLAP_ABI GuiGetSize(const clap_plugin_t* plugin, std::uint32_t* width, std::uint32_t* height) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    return self && width && height && self->GuiSize(width, height);
}

bool CLAP_ABI GuiCanResize(const clap_plugin_t*) {
    return false;
}

bool CLAP_ABI GuiResizeHints(const clap_plugin_t*, clap_gui_resize_hints_t*) {
    return false;
}

// Only the editor's own size fits.
bool CLAP_ABI GuiAdjustSize(const clap_plugin_t* plugin, std::uint32_t* width,
                            std::uint32_t* height) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    std::uint32_t w = 0, h = 0;
    if (!self || !width || !height || !self->GuiSize(&w, &h)) return false;
    *width = w;
    *height = h;
    return true;
}

bool CLAP_ABI GuiSetSize(const clap_plugin_t* plugin, std::uint32_t width, std::uint32_t height) {
    ClapPlugin* self = ClapPlugin::From(plugin);
    std::uint32_t w = 0, h = 0;
    return self && self->GuiSize(&w, &h) && w == width && h == height;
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

}  // namespace

namespace clap_ext {
const clap_plugin_gui_t kGui{GuiIsApiSupported, GuiPreferredApi, GuiCreate,    GuiDestroy,
                             GuiSetScale,       GuiGetSize,      GuiCanResize, GuiResizeHints,
                             GuiAdjustSize,     GuiSetSize,      GuiSetParent, GuiSetTransient,
                             GuiSuggestTitle,   GuiShow,         GuiHide};
}  // namespace clap_ext

bool ClapPlugin::GuiApiSupported(const char* api, bool floating) const {
    return plug_->Editor() && api && !floating && std::strcmp(api, kWindowApi) == 0;
}

bool ClapPlugin::GuiCreate(const char* api, bool floating) {
    CheckMainThread("gui create");
    if (!GuiApiSupported(api, floating) || guiCreated_) return false;
    guiCreated_ = true;
    return true;
}

void ClapPlugin::GuiDestroy() {
    if (guiOpen_ && plug_ && plug_->Editor()) {
        vexil::ScopedLock hold(plug_->PluginLock());
        plug_->EditorClosing();
        editor_link::CloseEditorWindow(plug_->Editor());
    }
    guiOpen_ = false;
    guiCreated_ = false;
}

bool ClapPlugin::GuiSize(std::uint32_t* width, std::uint32_t* height) const {
    IGraphics* editor = plug_->Editor();
    if (!editor) return false;
    const int w = editor_link::Width(editor), h = editor_link::Height(editor);
    if (w <= 0 || h <= 0) return false;
    *width = static_cast<std::uint32_t>(w);
    *height = static_cast<std::uint32_t>(h);
    return true;
}

bool ClapPlugin::GuiSetParent(const clap_window_t* window) {
    CheckMainThread("gui set_parent");
    if (!guiCreated_ || !plug_->Editor() || !window->api || std::strcmp(window->api, kWindowApi))
        return false;
#if defined(_WIN32)
    void* parent = window->win32;
#else
    void* parent = reinterpret_cast<void*>(static_cast<std::uintptr_t>(window->x11));
#endif
    if (!parent) return false;
    vexil::ScopedLock hold(plug_->PluginLock());
    // A second parent moves the editor: the old window goes first.
    if (guiOpen_) {
        plug_->EditorClosing();
        editor_link::CloseEditorWindow(plug_->Editor());
        guiOpen_ = false;
    }
    if (!editor_link::OpenEditorWindow(plug_->Editor(), parent)) return false;
    plug_->EditorOpened();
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
