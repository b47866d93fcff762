/*
 * Gives the process a private, empty settings folder for the object's lifetime. It points the
 * platform's config-home variable at a new temporary directory named from the process id and a
 * counter, and on destruction restores the old value and deletes the folder. File names the editor
 * settings file inside that folder. RememberScaleForEveryProduct writes one line to it: "* " and
 * the scale.
 */
#include "host/PrivateSettings.h"

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <fstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace vhost {

namespace {

#ifdef _WIN32
constexpr const wchar_t* kName = L"APPDATA";
constexpr const char* kFolder = "Quorvex";
unsigned long Pid() {
    return GetCurrentProcessId();
}
#else
constexpr const char* kName = "XDG_CONFIG_HOME";
constexpr const char* kFolder = "quorvex";
unsigned long Pid() {
    return static_cast<unsigned long>(getpid());
}
#endif

}  // namespace

PrivateSettings::PrivateSettings() {
    // The atomic counter gives each instance in the process its own directory.
    static std::atomic<unsigned> counter{0};
    std::error_code ec;
    dir_ = fs::temp_directory_path(ec) /
           ("quorvex-host-settings-" + std::to_string(Pid()) + "-" + std::to_string(counter++));
    // Removed first so the folder starts empty even if one of that name exists.
    fs::remove_all(dir_, ec);
    fs::create_directories(dir_, ec);
#ifdef _WIN32
    wchar_t old[32768];
    const DWORD n = GetEnvironmentVariableW(kName, old, DWORD(std::size(old)));
    // A result of 0 means unset, and one not fitting the buffer is treated as absent too, so the
    // variable is later removed.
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

PrivateSettings::~PrivateSettings() {
#ifdef _WIN32
    SetEnvironmentVariableW(kName, had_ ? old_.c_str() : nullptr);
#else
    if (had_)
        setenv(kName, old_.c_str(), 1);
    else
        unsetenv(kName);
#endif
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

fs::path PrivateSettings::File() const {
    return dir_ / kFolder / "editor.txt";
}

bool PrivateSettings::RememberScaleForEveryProduct(double scale) {
    std::error_code ec;
    fs::create_directories(File().parent_path(), ec);
    // The shortest text that reads back as the same number, in any locale.
    char number[64];
    // The shortest round-trip form; it fails only when the buffer is too small.
    const auto [end, error] = std::to_chars(number, number + sizeof number, scale);
    if (error != std::errc()) return false;
    std::ofstream out(File(), std::ios::binary | std::ios::trunc);
    out << "* " << std::string(number, end) << '\n';
    out.flush();
    // Directory errors are ignored; a file that could not be opened or written shows here as
    // false.
    return bool(out);
}

}  // namespace vhost
