#include "host/validate/ScaleChecks.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/EditorHost.h"
#include "host/validate/WindowChecks.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace vhost::validate {

namespace {

constexpr int kPaintMs = 150;

// The editor's remembered scale lives in the user's settings, which would
// overrule the host's word: the checks run with a settings folder of their
// own, empty, and put the user's back afterwards.
class FreshUserSettings {
  public:
    FreshUserSettings() {
        namespace fs = std::filesystem;
        std::error_code ec;
        dir_ = fs::temp_directory_path(ec) / ("quorvex-validate-" + std::to_string(Pid()));
        fs::create_directories(dir_, ec);
#ifdef _WIN32
        wchar_t old[32768];
        const DWORD n = GetEnvironmentVariableW(kName, old, DWORD(std::size(old)));
        had_ = n > 0 && n < std::size(old);
        if (had_) old_ = std::wstring(old, n);
        SetEnvironmentVariableW(kName, dir_.wstring().c_str());
#else
        if (const char* old = std::getenv(kName)) {
            had_ = true;
            old_ = old;
        }
        setenv(kName, dir_.string().c_str(), 1);
#endif
    }
    ~FreshUserSettings() {
#ifdef _WIN32
        SetEnvironmentVariableW(kName, had_ ? old_.c_str() : nullptr);
#else
        if (had_)
            setenv(kName, old_.c_str(), 1);
        else
            unsetenv(kName);
#endif
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    FreshUserSettings(const FreshUserSettings&) = delete;
    FreshUserSettings& operator=(const FreshUserSettings&) = delete;

  private:
#ifdef _WIN32
    static constexpr const wchar_t* kName = L"APPDATA";
    static unsigned long Pid() {
        return GetCurrentProcessId();
    }
    std::wstring old_;
#else
    static constexpr const char* kName = "XDG_CONFIG_HOME";
    static unsigned long Pid() {
        return static_cast<unsigned long>(getpid());
    }
    std::string old_;
#endif
    bool had_ = false;
    std::filesystem::path dir_;
};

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
    FreshUserSettings settings;
    int width = 0, height = 0;
    {
        auto plugin = load();
        if (!plugin->HasEditor()) {
            g.Skip("editor scales", "the plug-in has no editor");
            return;
        }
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
    if (!DisplayForEditors(g, "editor scales", 3 * width, 3 * height, keepAlive)) return;
    for (double scale : {1.0, 1.5, 2.0}) {
        const int wantW = int(std::lround(width * scale));
        const int wantH = int(std::lround(height * scale));
        char label[16];
        std::snprintf(label, sizeof label, "%g", scale);
        g.Check(std::string("at ") + label + "x: reports " + SizeText(wantW, wantH) +
                    " and paints a frame of that size",
                [&] {
                    auto plugin = load();
                    if (!plugin->SetEditorScale(scale)) return Fail("the scale was refused");
                    int w = 0, h = 0;
                    EditorSize(*plugin, w, h);
                    if (w != wantW || h != wantH) return Fail("reports " + SizeText(w, h));
                    auto host = EditorHost::Open(*plugin);
                    if (!WaitForWindow(*host, true)) return Fail("no editor window appeared");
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
        for (double bad : {0.0, -1.0, 0.5, 3.5, std::nan("")}) {
            if (plugin->SetEditorScale(bad)) return Fail("took " + std::to_string(bad));
        }
        int w = 0, h = 0;
        EditorSize(*plugin, w, h);
        const int wantW = int(std::lround(width * 1.5));
        const int wantH = int(std::lround(height * 1.5));
        if (w != wantW || h != wantH)
            return Fail("reports " + SizeText(w, h) + " after refusing, not " +
                        SizeText(wantW, wantH));
        return Ok();
    });
}

}  // namespace vhost::validate
