// A per-user settings folder of the test's own: the environment points the
// settings file (framework/platform/UserSettings.h) at an empty folder for
// the object's lifetime, so that no remembered choice of the machine's user
// takes part and none is left behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

class ScratchSettings {
  public:
    ScratchSettings() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ =
            std::filesystem::temp_directory_path() /
            ("quorvex-settings-" + std::to_string(getpid()) + "-" + (test ? test->name() : "test"));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        if (const char* old = std::getenv(kName)) old_ = old;
        Set(dir_.string().c_str());
    }
    ~ScratchSettings() {
        Set(old_ ? old_->c_str() : nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ScratchSettings(const ScratchSettings&) = delete;
    ScratchSettings& operator=(const ScratchSettings&) = delete;

    // The settings file itself, as the plug-ins find it.
    std::filesystem::path File() const {
#if defined(_WIN32)
        return dir_ / "Quorvex" / "editor.txt";
#else
        return dir_ / "quorvex" / "editor.txt";
#endif
    }
    void Write(const std::string& text) const {
        std::filesystem::create_directories(File().parent_path());
        std::ofstream(File(), std::ios::binary) << text;
    }

  private:
#if defined(_WIN32)
    static constexpr const char* kName = "APPDATA";
    static void Set(const char* value) {
        _putenv_s(kName, value ? value : "");
    }
#else
    static constexpr const char* kName = "XDG_CONFIG_HOME";
    static void Set(const char* value) {
        if (value)
            setenv(kName, value, 1);
        else
            unsetenv(kName);
    }
#endif
    std::filesystem::path dir_;
    std::optional<std::string> old_;
};
