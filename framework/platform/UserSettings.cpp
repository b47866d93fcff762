/*
 * Reads and writes small numeric per-user settings stored as "key number" lines in one text file.
 * Folder picks the directory from the environment, and Entries parses the file into an ordered key
 * list through ParseLine and Put. A write rebuilds the whole file from that list with the new
 * value, writes it under a temporary name and renames it over the old file. Every public call
 * checks the key with ValidKey first and turns exceptions into an empty or false result.
 */
#include "framework/platform/UserSettings.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace vexil {

namespace fs = std::filesystem;

namespace {

// A settings file is a few lines; anything much larger is not ours.
constexpr std::uintmax_t kMaxBytes = 64 * 1024;
constexpr const char* kFileName = "editor.txt";

#if defined(_WIN32)
fs::path EnvPath(const wchar_t* name) {
    wchar_t buffer[32768];
    const DWORD n = GetEnvironmentVariableW(name, buffer, DWORD(std::size(buffer)));
    // A result as large as the buffer means the value did not fit, so it is treated as unset, like
    // an absent or empty variable.
    if (n == 0 || n >= std::size(buffer)) return {};
    return fs::path(std::wstring(buffer, n));
}
#else
fs::path EnvPath(const char* name) {
    const char* value = std::getenv(name);
    // Relative folders are ignored, as the base directory rules ask.
    if (!value || value[0] != '/') return {};
    return fs::path(value);
}
#endif

fs::path Folder() {
#if defined(_WIN32)
    const fs::path appData = EnvPath(L"APPDATA");
    return appData.empty() ? fs::path() : appData / "Quorvex";
#else
    const fs::path config = EnvPath("XDG_CONFIG_HOME");
    if (!config.empty()) return config / "quorvex";
    const fs::path home = EnvPath("HOME");
    // Without APPDATA, or without any usable base folder, the path stays empty, which callers take
    // as "no settings file".
    return home.empty() ? fs::path() : home / ".config" / "quorvex";
#endif
}

bool ValidKey(std::string_view key) {
    // Rejects empty keys, keys over 200 bytes, and any byte up to and including the space, '#' or
    // DEL, so a key stays one word on its line and cannot start the header comment.
    if (key.empty() || key.size() > 200) return false;
    for (char c : key)
        if (static_cast<unsigned char>(c) <= ' ' || c == '#' || c == 0x7f) return false;
    return true;
}

// One "key number" line; false for anything else.
bool ParseLine(std::string_view line, std::string_view& key, double& value) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto space = line.find(' ');
    if (space == std::string_view::npos) return false;
    key = line.substr(0, space);
    const std::string_view number = line.substr(space + 1);
    if (!ValidKey(key) || number.empty()) return false;
    const char* end = number.data() + number.size();
    // from_chars takes no leading spaces or '+', and the whole rest of the line must be consumed:
    // "scale 1.5" gives 1.5, while "scale 1.5x" or "scale inf" is skipped.
    const auto [ptr, ec] = std::from_chars(number.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

// The file's well-formed lines in order; empty when missing or not ours.
// Sets key to value in the list: in place where the key is already there (the
// last one counts when reading), else at the end.
void Put(std::vector<std::pair<std::string, double>>& entries, std::string_view key, double value) {
    bool replaced = false;
    // Every matching entry is updated, not just the first, so a list built only through Put holds
    // each key once, at its first position, with the last value given.
    for (auto& entry : entries)
        if (entry.first == key) {
            entry.second = value;
            replaced = true;
        }
    if (!replaced) entries.emplace_back(std::string(key), value);
}

std::vector<std::pair<std::string, double>> Entries(const fs::path& file) {
    std::vector<std::pair<std::string, double>> entries;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    // A missing file and a file over 64 KB both read as no entries.
    if (ec || size > kMaxBytes) return entries;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (in && std::getline(in, line)) {
        std::string_view key;
        double value = 0.0;
        if (!ParseLine(line, key, value)) continue;
        Put(entries, key, value);
    }
    return entries;
}

std::string Format(double value) {
    char text[64];
    const auto [ptr, ec] = std::to_chars(text, text + sizeof text, value);
    // to_chars without a format gives the shortest text that reads back as the same double; on
    // failure the number is empty, and a later read skips that line.
    return ec == std::errc() ? std::string(text, ptr) : std::string();
}

unsigned long ProcessId() {
#if defined(_WIN32)
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

}  // namespace

std::string UserSettingsPath() {
    const fs::path folder = Folder();
    return folder.empty() ? std::string() : (folder / kFileName).string();
}

std::optional<double> ReadUserSetting(const std::string& path, std::string_view key) {
    if (path.empty() || !ValidKey(key)) return std::nullopt;
    try {
        std::optional<double> found;
        for (const auto& [name, value] : Entries(fs::path(path)))
            if (name == key) found = value;
        return found;
    } catch (...) {
        return std::nullopt;
    }
}

bool WriteUserSetting(const std::string& path, std::string_view key, double value) {
    if (path.empty() || !ValidKey(key) || !std::isfinite(value)) return false;
    try {
        const fs::path file(path);
        std::error_code ec;
        // A failure to create the folder is not reported here; it shows up when the temporary file
        // cannot be written.
        if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
        auto entries = Entries(file);
        Put(entries, key, value);

        std::ostringstream text;
        text << "# Quorvex editor settings: a key and a number a line\n";
        for (const auto& [name, number] : entries) text << name << ' ' << Format(number) << '\n';

        // A name of its own per writer, so that two instances saving at
        // once each rename a whole file.
        static std::atomic<unsigned> counter{0};
        fs::path temp = file;
        // For example, the first save of "editor.txt" by process 1234 writes
        // "editor.txt.new-1234-0".
        temp += ".new-" + std::to_string(ProcessId()) + "-" + std::to_string(counter++);
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out << text.str();
            out.flush();
            if (!out) {
                out.close();
                fs::remove(temp, ec);
                return false;
            }
        }
        // Renaming over the existing file replaces it as a whole; on failure the temporary file is
        // removed and the old file is left untouched.
        fs::rename(temp, file, ec);
        if (ec) {
            fs::remove(temp, ec);
            return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace vexil
