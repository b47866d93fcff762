/*
 * Holds the handler that editor thread checks call when a widget is written from a foreign thread;
 * by default it prints and aborts.
 */
#include "framework/editor/EditorThreadCheck.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "framework/editor/IGraphics.h"

namespace vexil {

namespace {

void AbortOnFault(const char* what) {
    std::fprintf(stderr, "vexil editor: %s written outside the editor's threads\n", what);
    std::abort();
}

std::atomic<EditorThreadFault> fault{&AbortOnFault};

}  // namespace

EditorThreadFault SetEditorThreadFault(EditorThreadFault handler) {
    // A null handler restores the default, so the stored handler is never null.
    return fault.exchange(handler ? handler : &AbortOnFault);
}

#if VEXIL_EDITOR_THREAD_CHECKS
void CheckEditorThread(const IGraphics* editor, const char* what) {
    if (editor && !editor->OnEditorThread()) fault.load()(what);
}
#endif

}  // namespace vexil
