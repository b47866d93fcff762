/*
 * Starts a private Xvfb, learns its display number through a pipe, and points DISPLAY at it for as
 * long as the PrivateXvfb object lives; the destructor stops the server and puts the old DISPLAY
 * back. The constructor blocks in ReadDisplayNumber until Xvfb reports a line of digits. SetDpi
 * opens its own short connection, so it can only be used once the constructor has returned.
 * XvfbUnlessDisplay starts a server only when DisplayConfigured is false.
 */
#include "host/EditorHostXvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/HostError.h"

// Xlib last: its macros clash with ordinary names.
#include <X11/Xlib.h>
// After Xlib.h, which it needs.
#include <X11/Xatom.h>

extern char** environ;

namespace vhost {
namespace {

constexpr int kStartTimeoutMs = 10000;

// Reads the display number Xvfb writes once it accepts connections.
std::string ReadDisplayNumber(int fd) {
    std::string text;
    char buffer[32];
    // Pieces of output are joined until a newline arrives, so "9" followed by "9\n" reads as one
    // line; a timeout, end of file or read error gives an empty result.
    while (text.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kStartTimeoutMs) <= 0) return {};
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        text.append(buffer, size_t(n));
    }
    // Only the first line counts, and it must hold nothing but digits: ":99" or an empty line
    // gives an empty result.
    text.resize(text.find('\n'));
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    return text;
}

}  // namespace

bool DisplayConfigured() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

PrivateXvfb::PrivateXvfb(int width, int height) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw HostError("cannot start Xvfb: no pipe");
    // Xvfb writes to an inherited descriptor: keep only the write end open
    // across exec.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 gives the child a copy on descriptor 3 without close-on-exec, while both pipe2 ends
    // keep theirs and close at exec.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The screen is never smaller than 1280x1024: 800x600 asks for 1280x1024x24, and 1920x1080
    // asks for 1920x1080x24.
    std::string screen = std::to_string(std::max(width, 1280)) + "x" +
                         std::to_string(std::max(height, 1024)) + "x24";
    const char* argv[] = {"Xvfb",         "-displayfd", "3",   "-screen",  "0",
                          screen.c_str(), "-nolisten",  "tcp", "-noreset", nullptr};
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so that the read end sees end of file if Xvfb exits without
    // writing.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        throw HostError(std::string("cannot start Xvfb: ") + std::strerror(rc));
    }
    pid_ = pid;
    std::string number = ReadDisplayNumber(fds[0]);
    close(fds[0]);
    // The server is stopped and reaped here because a constructor that throws never reaches the
    // destructor.
    if (number.empty()) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        throw HostError("Xvfb started but reported no display");
    }
    display_ = ":" + number;
    if (const char* d = std::getenv("DISPLAY")) {
        previous_ = d;
        hadPrevious_ = true;
    }
    setenv("DISPLAY", display_.c_str(), 1);
}

PrivateXvfb::~PrivateXvfb() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (hadPrevious_)
        setenv("DISPLAY", previous_.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

void PrivateXvfb::SetDpi(double dpi) {
    ::Display* display = XOpenDisplay(display_.c_str());
    if (!display) throw HostError("cannot reach the private Xvfb on " + display_);
    char text[64];
    // With dpi 144 the text is "Xft.dpi:\t144\n". n leaves out the terminating null, and
    // PropModeReplace replaces the root window's whole resource string.
    const int n = std::snprintf(text, sizeof text, "Xft.dpi:\t%g\n", dpi);
    XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(text), n);
    XSync(display, False);
    XCloseDisplay(display);
}

std::unique_ptr<PrivateXvfb> XvfbUnlessDisplay(int width, int height, const char* command,
                                               const char* note) {
    if (DisplayConfigured()) return nullptr;
    auto xvfb = std::make_unique<PrivateXvfb>(width, height);
    std::fprintf(stderr, "quorvex-host %s: DISPLAY is not set; using a private Xvfb on %s%s\n",
                 command, xvfb->Display().c_str(), note);
    return xvfb;
}

}  // namespace vhost
