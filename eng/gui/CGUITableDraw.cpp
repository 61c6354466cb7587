/*
 * Paints the table in layers: sunken pane, rows, header, then child elements. draw() works out the
 * area left by the visible scroll bars, the clip rectangle for the rows and the scrolled origin,
 * and hands these to drawRows and drawHeader. Both helpers step through the columns by adding up
 * widths from the same x0, which keeps headers above their cells. Nothing is painted without a
 * skin and its default font.
 */
#include "eng/gui/CGUITable.h"

#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUIFont.h"
#include "eng/gui/IGUIScrollBar.h"

namespace eng {
namespace gui {

void CGUITable::drawRows(IGUISkin* skin, IGUIFont* font, const core::rect<s32>& clientClip, s32 x0, s32 y0)
{
    const video::SColor grey = skin->getColor(EGDC_GRAY_TEXT);
    for (u32 i = 0; i < Rows.size(); ++i) {
        // With y0 at 122 and ItemHeight 20, row 3 spans y 182 to 202.
        const core::rect<s32> row(x0, y0 + (s32)i * ItemHeight, x0 + TotalItemWidth, y0 + (s32)(i + 1) * ItemHeight);
        // Skips rows scrolled wholly out of the table before any cell is drawn; partly visible
        // rows go on and are cut by clientClip.
        if (row.LowerRightCorner.Y < AbsoluteRect.UpperLeftCorner.Y ||
            row.UpperLeftCorner.Y > AbsoluteRect.LowerRightCorner.Y)
            continue;
        const bool selected = (s32)i == Selected;
        if (DrawFlags & EGTDF_ROWS) {
            const core::rect<s32> line(row.UpperLeftCorner.X, row.LowerRightCorner.Y - 1, row.LowerRightCorner.X,
                                       row.LowerRightCorner.Y);
            skin->draw2DRectangle(this, skin->getColor(EGDC_3D_SHADOW), line, &clientClip);
        }
        // Painted after the separator line, so the highlight covers that line in the selected row,
        // and before the text, which must stay on top.
        if (selected && (DrawFlags & EGTDF_ACTIVE_ROW))
            skin->draw2DRectangle(this, skin->getColor(EGDC_HIGH_LIGHT), row, &clientClip);
        s32 left = row.UpperLeftCorner.X;
        for (u32 c = 0; c < Columns.size(); ++c) {
            const s32 right = left + (s32)Columns[c].Width;
            const core::rect<s32> text(left + CellWidthPadding, row.UpperLeftCorner.Y, right - CellWidthPadding,
                                       row.LowerRightCorner.Y);
            const Cell& cell = Rows[i].Items[c];
            video::SColor color = selected ? skin->getColor(EGDC_HIGH_LIGHT_TEXT) : cell.Color;
            // Being disabled overrides both the highlight colour and the cell's own colour.
            if (!isEnabled())
                color = grey;
            font->draw(cell.BrokenText.c_str(), text, color, false, true, &clientClip);
            left = right;
        }
    }
}

void CGUITable::drawHeader(IGUISkin* skin, IGUIFont* font, const core::rect<s32>& tableRect,
                           const core::rect<s32>& clientClip, s32 x0, s32 headerBottom)
{
    const s32 top = tableRect.UpperLeftCorner.Y;
    s32 left = x0;
    for (u32 c = 0; c < Columns.size(); ++c) {
        const s32 right = left + (s32)Columns[c].Width;
        skin->draw3DButtonPaneStandard(this, core::rect<s32>(left, top, right, headerBottom), &tableRect);
        if (DrawFlags & EGTDF_COLUMNS) {
            // Takes its vertical extent from clientClip, so the line starts below the header.
            const core::rect<s32> line(left, clientClip.UpperLeftCorner.Y, left + 1, clientClip.LowerRightCorner.Y);
            skin->draw2DRectangle(this, skin->getColor(EGDC_3D_SHADOW), line, &tableRect);
        }
        if (SelectColumn && (s32)c == SelectedColumn) {
            const core::rect<s32> column(left, top, right, tableRect.LowerRightCorner.Y);
            skin->draw2DRectangle(this, skin->getColor(EGDC_HIGH_LIGHT), column, &tableRect);
        }
        const video::SColor color = skin->getColor(isEnabled() ? EGDC_BUTTON_TEXT : EGDC_GRAY_TEXT);
        font->draw(Columns[c].Name.c_str(), core::rect<s32>(left + CellWidthPadding, top, right, headerBottom), color,
                   false, true, &tableRect);
        if ((s32)c == ActiveColumn) {
            const EGUI_DEFAULT_ICON arrow = CurrentOrdering == EGOM_ASCENDING ? EGDI_CURSOR_UP : EGDI_CURSOR_DOWN;
            skin->drawIcon(this, arrow, core::position2d<s32>(right - CellWidthPadding - 5, top + 7), 0, 0, false,
                           &tableRect);
        }
        left = right;
    }
    // Fills the strip between the last column and the table's right edge; left has become the sum
    // of all widths by now.
    skin->draw3DButtonPaneStandard(this, core::rect<s32>(left, top, tableRect.LowerRightCorner.X, headerBottom),
                                   &tableRect);
}

void CGUITable::draw()
{
    IGUISkin* skin = Environment->getSkin();
    IGUIFont* font = skin ? skin->getFont(EGDF_DEFAULT) : nullptr;
    if (!IsVisible || !font)
        return;
    const s32 s = skin->getSize(EGDS_SCROLLBAR_SIZE);
    core::rect<s32> tableRect = AbsoluteRect;
    tableRect.UpperLeftCorner += core::position2d<s32>(1, 1);
    // A visible scroll bar takes a strip of s pixels from the right or bottom edge, and neither
    // rows nor header may paint there.
    if (VerticalScrollBar->isVisible())
        tableRect.LowerRightCorner.X -= s;
    if (HorizontalScrollBar->isVisible())
        tableRect.LowerRightCorner.Y -= s;
    const s32 headerBottom = tableRect.UpperLeftCorner.Y + ItemHeight;
    // Rows get a smaller clip than the header, so a row scrolled upwards is cut below the header
    // and does not show through it.
    core::rect<s32> clientClip = tableRect;
    clientClip.UpperLeftCorner.Y = headerBottom + 1;
    clientClip.clipAgainst(AbsoluteClippingRect);

    // Has to come first, as a filled background would otherwise hide the rows.
    skin->draw3DSunkenPane(this, skin->getColor(EGDC_3D_HIGH_LIGHT), true, DrawBack, AbsoluteRect,
                           Clip ? &AbsoluteClippingRect : nullptr);
    // Scrolling moves the origin, not the clip: a horizontal position of 30 shifts headers and
    // cells 30 pixels left together.
    const s32 x0 = tableRect.UpperLeftCorner.X - scrollPos(HorizontalScrollBar);
    const s32 y0 = headerBottom + 1 - scrollPos(VerticalScrollBar);
    drawRows(skin, font, clientClip, x0, y0);
    // Clipped only after x0 and headerBottom are taken from the full rectangle, so columns keep
    // their horizontal place when the table is partly hidden.
    tableRect.clipAgainst(AbsoluteClippingRect);
    drawHeader(skin, font, tableRect, clientClip, x0, headerBottom);
    // Children come last so that they lie over the table's own painting.
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
