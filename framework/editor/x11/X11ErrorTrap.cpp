/*
 * Keeps one process-wide record of registered display connections behind a mutex, reached only
 * through State(). The first TrapX11Errors call installs OnError and OnIOError and saves the
 * handlers they displaced. For registered displays the handlers count errors or mark the
 * connection lost; for any other display they chain to the saved handler. The static state's
 * destructor puts the saved handlers back.
 */
#include "framework/editor/x11/X11ErrorTrap.h"

#include <mutex>
#include <vector>

namespace vexil {

namespace {

// Per registered display: errors counts error events since registration, and lost is set by the
// I/O handler and never cleared.
struct Connection {
    Display* display;
    unsigned long errors;
    bool lost;
};

struct TrapState {
    std::mutex mutex;
    std::vector<Connection> connections;
    bool installed = false;
    XErrorHandler previousError = nullptr;
    XIOErrorHandler previousIOError = nullptr;

    ~TrapState();
};

int OnError(Display* display, XErrorEvent* event);
int OnIOError(Display* display);

// A function-local static, so the state is built on first use, even when that first use is a
// handler firing.
TrapState& State() {
    static TrapState state;
    return state;
}

// Linear search; the caller must hold s.mutex. Null when the display was never registered or was
// untrapped.
Connection* Find(TrapState& s, Display* display) {
    for (Connection& c : s.connections)
        if (c.display == display) return &c;
    return nullptr;
}

int OnError(Display* display, XErrorEvent* event) {
    TrapState& s = State();
    XErrorHandler previous;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (Connection* c = Find(s, display)) {
            ++c->errors;
            return 0;
        }
        previous = s.previousError;
    }
    // The previous handler runs after the lock is released, so it may call back into these
    // functions without blocking on the non-recursive mutex; with none, the error is dropped.
    return previous ? previous(display, event) : 0;
}

int OnIOError(Display* display) {
    TrapState& s = State();
    XIOErrorHandler previous;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (Connection* c = Find(s, display)) {
            // Returning hands over to the connection's exit handler, which
            // for our connections does nothing: the connection is dead, the
            // process goes on.
            c->lost = true;
            return 0;
        }
        previous = s.previousIOError;
    }
    return previous ? previous(display) : 0;
}

void StayAlive(Display*, void*) {}

// When the library is unloaded our handlers must not stay installed, or the
// next X error in the host would jump into unmapped code.
TrapState::~TrapState() {
    if (!installed) return;
    XErrorHandler current = XSetErrorHandler(previousError);
    // XSetErrorHandler returns the handler it replaces; if another one went in after ours, it is
    // put back instead of being overwritten.
    if (current != OnError) XSetErrorHandler(current);
    XIOErrorHandler currentIO = XSetIOErrorHandler(previousIOError);
    if (currentIO != OnIOError) XSetIOErrorHandler(currentIO);
}

}  // namespace

// A null display is ignored. Registering a display again re-sets its exit handler but adds no
// second entry.
void TrapX11Errors(Display* display) {
    if (!display) return;
    TrapState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.installed) {
        s.previousError = XSetErrorHandler(OnError);
        s.previousIOError = XSetIOErrorHandler(OnIOError);
        s.installed = true;
    }
    XSetIOErrorExitHandler(display, StayAlive, nullptr);
    if (!Find(s, display)) s.connections.push_back({display, 0, false});
}

// The handlers stay installed; this display's errors now chain to the previous handler.
void UntrapX11Errors(Display* display) {
    TrapState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (auto it = s.connections.begin(); it != s.connections.end(); ++it) {
        if (it->display == display) {
            s.connections.erase(it);
            return;
        }
    }
}

unsigned long X11ErrorCount(Display* display) {
    TrapState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    Connection* c = Find(s, display);
    return c ? c->errors : 0;
}

bool X11ConnectionLost(Display* display) {
    TrapState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    Connection* c = Find(s, display);
    return c ? c->lost : false;
}

}  // namespace vexil
