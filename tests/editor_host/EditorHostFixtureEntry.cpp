/*
 * Expands VEXIL_PRODUCT for EditorHostFixture, the plug-in library the editor host tests load.
 */
#include "tests/editor_host/EditorHostFixture.h"

VEXIL_PRODUCT(EditorHostFixture)
