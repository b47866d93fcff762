// The editor's own scale menu: opened by a right-click on the editor's
// background, drawn over the widgets in the editor's style and bitmap font,
// listing the scales a user can pick with the current one marked. The
// editor owns it while it is open and routes clicks and Escape to it.
#pragma once

#include "framework/editor/IWidget.h"

namespace vexil {

class IScaleMenu : public IWidget {
  public:
    static constexpr int kItems = 6;
    static constexpr int kPercents[kItems] = {100, 125, 150, 200, 250, 300};
    static constexpr int kWidth = 56;       // editor units
    static constexpr int kItemHeight = 13;  // editor units
    static constexpr int kPad = 3;

    // A menu whose top-left corner is at (x, y), moved inside an editor of
    // the given size.
    IScaleMenu(int x, int y, int editorWidth, int editorHeight);

    // The scale of the item under (x, y), or 0 when there is none.
    double ScaleAt(int x, int y) const;

    // Draws the menu, marking the scale the editor is drawn at.
    bool Render(IGraphics& graphics) override;
};

}  // namespace vexil
