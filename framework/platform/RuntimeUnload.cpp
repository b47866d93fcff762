// Linked into every Linux plug-in module that carries its own copy of the
// C++ runtime. That runtime keeps an emergency exception buffer (about
// 70 KB) for the life of the process and never frees it, so a host that
// loads and unloads the module, as scanners do, would lose that much on
// every cycle. Free it when the module is unloaded.
#include <cstddef>  // defines the runtime's own macros

#if defined(__linux__) && defined(__GLIBCXX__)

namespace __gnu_cxx {
void __freeres();
}

namespace {
struct ReleaseRuntimeOnUnload {
    ~ReleaseRuntimeOnUnload() { __gnu_cxx::__freeres(); }
} releaseRuntimeOnUnload;
}  // namespace

#endif
