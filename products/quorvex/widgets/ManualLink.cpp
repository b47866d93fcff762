/*
 * Builds a link widget that opens the manual file in the directory the graphics object reports for
 * the plug-in library.
 */
#include "products/quorvex/widgets/ManualLink.h"

#include <string>

#include "framework/editor/IGraphics.h"
#include "framework/editor/ILinkWidget.h"

namespace quorvex {

vexil::ILinkWidget* NewManualLink(vexil::IGraphics& graphics, vexil::VexilBase* plug,
                                  const vexil::IBox& box) {
    // The folder comes with its trailing separator.
    std::string manual;
    graphics.ModuleDirectory(manual);
    // No separator is added here; the file name goes straight after the folder's own.
    manual += kManualFile;
    return new vexil::ILinkWidget(plug, box, manual.c_str(), nullptr, nullptr);
}

}  // namespace quorvex
