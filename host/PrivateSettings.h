// A per-user settings folder of the host's own for one run: while the object
// lives, the environment points the plug-ins' settings file ($XDG_CONFIG_HOME
// on Linux, %APPDATA% on Windows) at an empty temporary folder, so the
// user's remembered editor sizes are neither read nor changed; afterwards the
// environment is put back and the folder removed. Made before the plug-in is
// loaded.
#pragma once

#include <filesystem>
#include <string>

namespace vhost {

class PrivateSettings {
  public:
    PrivateSettings();
    ~PrivateSettings();
    PrivateSettings(const PrivateSettings&) = delete;
    PrivateSettings& operator=(const PrivateSettings&) = delete;

    // Makes the file hold one choice of the editor's scale for every product
    // (the "*" line), as a user would have written it; false when it could
    // not be written. Read by an editor slot made afterwards.
    bool RememberScaleForEveryProduct(double scale);

    // The settings file the plug-ins read.
    std::filesystem::path File() const;

  private:
    std::filesystem::path dir_;
    bool had_ = false;
#ifdef _WIN32
    std::wstring old_;
#else
    std::string old_;
#endif
};

}  // namespace vhost
