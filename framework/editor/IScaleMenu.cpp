/*
 * Lays out and draws the scale menu. The box has a fixed size and is moved inside the editor, and
 * each row maps to one entry of kPercents. Render paints the panel and highlights the row matching
 * the scale the editor is drawn at. It writes the labels in the bitmap font in device pixels.
 */
#include "framework/editor/IScaleMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/editor/BitmapFont.h"
#include "framework/editor/IGraphicsDrel.h"

namespace vexil {

namespace {

// The panels' colours: dark housing, light rim, the labels' orange.
constexpr IArgb kFace = {255, 34, 35, 38};
constexpr IArgb kRim = {255, 92, 94, 100};
constexpr IArgb kText = {255, 206, 208, 212};
constexpr IArgb kChosen = {255, 236, 140, 40};
constexpr IArgb kChosenFace = {255, 56, 46, 36};

IBox MenuBox(int x, int y, int editorWidth, int editorHeight) {
    const int w = IScaleMenu::kWidth;
    // Six rows of 13 plus 3 of padding above and below give a height of 84 editor units.
    const int h = IScaleMenu::kItems * IScaleMenu::kItemHeight + 2 * IScaleMenu::kPad;
    // Clamped so the whole menu fits; an editor smaller than the menu puts it at 0. For example, x
    // = 100 in a 120-wide editor becomes 64 (120 - 56).
    x = std::clamp(x, 0, std::max(0, editorWidth - w));
    y = std::clamp(y, 0, std::max(0, editorHeight - h));
    return {x, y, x + w, y + h};
}

}  // namespace

IScaleMenu::IScaleMenu(int x, int y, int editorWidth, int editorHeight)
    : IWidget(nullptr, MenuBox(x, y, editorWidth, editorHeight), -1, BlendNormal, 1.0f) {}

double IScaleMenu::ScaleAt(int x, int y) const {
    if (x < box_.left || x >= box_.right) return 0.0;
    // Rows are counted from below the top padding. For example, y = box_.top + 3 + 27 gives row
    // 27, which is item 2, scale 1.5.
    const int row = y - box_.top - kPad;
    if (row < 0 || row >= kItems * kItemHeight) return 0.0;
    return kPercents[row / kItemHeight] / 100.0;
}

bool IScaleMenu::Render(IGraphics& graphics) {
    const IBlendSpec replace = {BlendReplace, 1.0f};
    graphics.FillBox(kRim, box_, &replace);
    graphics.FillBox(kFace, {box_.left + 1, box_.top + 1, box_.right - 1, box_.bottom - 1},
                     &replace);
    auto* drel = dynamic_cast<IGraphicsDrel*>(&graphics);
    // The scale the editor is drawn at (on the thread that draws).
    const double current = drel ? drel->DrawScale() : graphics.Scale();
    for (int i = 0; i < kItems; ++i) {
        const int top = box_.top + kPad + i * kItemHeight;
        // Compared with a tolerance, so rounding of the percent divided by 100 cannot hide the
        // match.
        const bool chosen = std::fabs(kPercents[i] / 100.0 - current) < 1e-6;
        if (chosen) {
            graphics.FillBox(kChosenFace, {box_.left + 2, top, box_.right - 2, top + kItemHeight},
                             &replace);
            // The mark: a small lamp left of the text.
            graphics.FillBox(kChosen, {box_.left + 6, top + 5, box_.left + 9, top + 8}, &replace);
        }
        // Labels are written only on Drel graphics that have a drawing surface; on other graphics
        // the rows show without text.
        char label[16];
        std::snprintf(label, sizeof label, "%d %%", kPercents[i]);
        const IBox text = {box_.left + 14, top + 3, box_.right - 4, top + kItemHeight};
        const IArgb colour = chosen ? kChosen : kText;
        // The built-in bitmap font on every system, at the drawing scale.
        if (drel && drel->DrawingSurface()) {
            DrawBitmapText(drel->DrawingSurface(), label, drel->DeviceBox(text), AlignLeft,
                           BitmapTextScaleAt(drel->DrawScale()), colour.Packed());
        }
    }
    return true;
}

}  // namespace vexil
