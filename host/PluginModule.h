// A plug-in library loaded into the process, and the symbols it exports.
#pragma once

#include <string>

namespace vhost {

class PluginModule {
  public:
    // Loads the library; throws HostError for a missing or unloadable file.
    explicit PluginModule(const std::string& path);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // The exported symbol, or null.
    void* FindSymbol(const char* name) const;
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    void* handle_ = nullptr;
};

}  // namespace vhost
