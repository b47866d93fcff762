// Widgets belong to the editor's threads: the thread that made the editor
// (the host's user-interface thread in every format) and, while its window
// runs an event thread of its own, that thread. Debug builds, and builds
// that define VEXIL_EDITOR_THREAD_CHECK, check every widget write against
// them; other builds compile the check to nothing.
#pragma once

#if !defined(NDEBUG) || defined(VEXIL_EDITOR_THREAD_CHECK)
#define VEXIL_EDITOR_THREAD_CHECKS 1
#else
#define VEXIL_EDITOR_THREAD_CHECKS 0
#endif

namespace vexil {

class IGraphics;

// Called with a short description when a widget is written from another
// thread. The default handler prints it and aborts.
using EditorThreadFault = void (*)(const char* what);
// Installs a handler (null puts back the default); returns the previous one.
EditorThreadFault SetEditorThreadFault(EditorThreadFault handler);

#if VEXIL_EDITOR_THREAD_CHECKS
// Reports a fault unless the calling thread is one of editor's threads;
// nothing for a widget not yet added to an editor.
void CheckEditorThread(const IGraphics* editor, const char* what);
#else
inline void CheckEditorThread(const IGraphics*, const char*) {}
#endif

}  // namespace vexil
