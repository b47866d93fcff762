// The per-user settings file: small choices a user makes in an editor that
// belong to the user, not to a project (the editor's scale of each product).
// One file, "editor.txt", in $XDG_CONFIG_HOME/quorvex (else
// ~/.config/quorvex) or %APPDATA%\Quorvex on Windows. Each line is a key, a
// space and a number; lines that are not are skipped, so a damaged or
// missing file reads as "nothing chosen". Writes replace the file
// atomically (a new file renamed over the old).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexil {

// The key of a choice for every product without a line of its own.
inline constexpr std::string_view kEveryProduct = "*";

// The settings file's path; empty when the environment names no folder.
std::string UserSettingsPath();

// The number stored under key in the file at path, if there is a well-formed one.
std::optional<double> ReadUserSetting(const std::string& path, std::string_view key);
// Stores value under key, keeping the file's other well-formed lines.
// False when the file cannot be written (the old one then stays as it was).
// A key is one word: no spaces, control characters or '#'.
bool WriteUserSetting(const std::string& path, std::string_view key, double value);

// Both on the user's own file.
inline std::optional<double> ReadUserSetting(std::string_view key) {
    return ReadUserSetting(UserSettingsPath(), key);
}
inline bool WriteUserSetting(std::string_view key, double value) {
    return WriteUserSetting(UserSettingsPath(), key, value);
}

}  // namespace vexil
