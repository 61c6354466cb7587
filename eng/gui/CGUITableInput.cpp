// The table's pointer handling and its attributes.
#include "eng/gui/CGUITable.h"

#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUIFont.h"
#include "eng/gui/IGUIScrollBar.h"
#include "eng/io/IAttributes.h"

#include <algorithm>
#include <string>

namespace eng {
namespace gui {

namespace {

// The grip on each side of a column boundary that starts a resize.
const s32 ResizeGrip = 3;

// Keys of columns, rows and cells end in the decimal index, so no two indices share a key.
std::string columnKey(u32 column, const char* suffix) { return "Column" + std::to_string(column) + suffix; }
// The word between the two numbers keeps them apart: row 1, column 23 gives "Row1cell23text",
// while row 12, column 3 gives "Row12cell3text".
std::string cellKey(u32 row, u32 column, const char* suffix)
{
    return "Row" + std::to_string(row) + "cell" + std::to_string(column) + suffix;
}

// A count read from a file, cut to what the stored attributes can hold: a column takes four, a
// row two per cell.
u32 storedCount(io::IAttributes* in, const char* key, u32 attributesEach)
{
    // The floor of 1 avoids a division by zero for rows when there are no columns. With 40
    // attributes in the file and four per column, a stored count of 1000000 is cut to 10.
    const u32 most = in->getAttributeCount() / std::max(attributesEach, 1u);
    // Negative counts become 0 before the cast, which would otherwise turn them into huge unsigned
    // values.
    return std::min((u32)std::max(in->getInt(key), 0), most);
}

// A width or padding read from a file, kept to what a screen can show.
s32 storedSize(io::IAttributes* in, const char* key)
{
    const s32 MaxStoredSize = 0xFFFF;
    // The lower bound matters to callers that cast the result to unsigned: -5 becomes 0 and not a
    // width of about four billion.
    return std::clamp(in->getInt(key), 0, MaxStoredSize);
}

} // namespace

// Returns the column whose right edge lies near x, or -1. It walks from the last column to the
// first so that, where edges coincide, the later column wins; a column shrunk to zero can thus be
// grabbed and widened again. With the first column starting at 10 and widths 50, 0 and 30, the
// right edges are 60, 60 and 90, and x = 61 gives column 1.
s32 CGUITable::columnBoundaryNear(s32 x) const
{
    s32 right = AbsoluteRect.UpperLeftCorner.X + 1 - scrollPos(HorizontalScrollBar) + TotalItemWidth;
    for (s32 i = (s32)Columns.size() - 1; i >= 0; --i) {
        // The range is half open: an edge at 60 accepts 57 to 62.
        if (right - ResizeGrip <= x && x < right + ResizeGrip)
            return i;
        right -= (s32)Columns[(u32)i].Width;
    }
    return -1;
}

// Returns -1 left of the first column or right of the last. A pixel on a shared edge belongs to
// the column on its right, and a column of zero width never matches.
s32 CGUITable::columnAt(s32 x) const
{
    s32 left = AbsoluteRect.UpperLeftCorner.X + 1 - scrollPos(HorizontalScrollBar);
    for (u32 i = 0; i < Columns.size(); ++i) {
        const s32 right = left + (s32)Columns[i].Width;
        if (left <= x && x < right)
            return (s32)i;
        left = right;
    }
    return -1;
}

void CGUITable::selectRowAt(s32 y)
{
    // Positions in the header leave the selection alone and send no event. The zero check protects
    // the division below.
    if (!Environment->getSkin() || y < AbsoluteRect.UpperLeftCorner.Y + ItemHeight || ItemHeight == 0)
        return;
    const s32 old = Selected;
    // For a table top of 100, ItemHeight 20 and scroll position 40, y = 150 gives (150 - 1 - 100 -
    // 20 + 40) / 20 = 69 / 20, so row 3.
    Selected = (y - 1 - AbsoluteRect.UpperLeftCorner.Y - ItemHeight + scrollPos(VerticalScrollBar)) / ItemHeight;
    // A position below the last row selects the last row; with no rows this yields -1.
    if (Selected >= (s32)Rows.size())
        Selected = (s32)Rows.size() - 1;
    // Without rows nothing is selected.
    if (Selected < 0 && !Rows.empty())
        Selected = 0;
    // Sent after Selected is updated, so a listener reads the new row. It is also sent when
    // nothing changed, so moves within one row repeat the "again" event, and in an empty table the
    // listener finds -1.
    sendEvent(Selected == old ? EGET_TABLE_SELECTED_AGAIN : EGET_TABLE_CHANGED);
}

// The first visible bar under the pointer gets the event and its answer is returned; false means
// the table should handle the event itself.
bool CGUITable::offerToScrollBars(const SEvent& event)
{
    const core::position2d<s32> p(event.MouseInput.X, event.MouseInput.Y);
    for (IGUIScrollBar* bar : {VerticalScrollBar, HorizontalScrollBar})
        if (bar->isVisible() && bar->absoluteRect().isPointInside(p))
            return bar->onEvent(event);
    return false;
}

bool CGUITable::onPress(const core::position2d<s32>& p)
{
    const bool inHeader = p.Y <= AbsoluteRect.UpperLeftCorner.Y + ItemHeight;
    // The resize grip is tested before the column itself, because it overlaps the header cells on
    // both sides; the other way round, a press near an edge would change the ordering.
    if (inHeader && ResizableColumns) {
        const s32 column = columnBoundaryNear(p.X);
        if (column >= 0) {
            CurrentResizedColumn = column;
            ResizeStart = p.X;
            Environment->setFocus(this);
            return true;
        }
    }
    if (inHeader) {
        const s32 column = columnAt(p.X);
        if (column >= 0) {
            setActiveColumn(column, true);
            return true;
        }
    }
    // Reached from the rows and also from header space beyond the columns. No row is selected yet:
    // that happens on a later move or on release. Taking focus lets a focus loss end the
    // selection.
    Selecting = true;
    Environment->setFocus(this);
    return true;
}

bool CGUITable::onRelease(const core::position2d<s32>& p)
{
    // Both drag states end before any event goes out, so listeners called below do not find a drag
    // still in progress.
    CurrentResizedColumn = -1;
    Selecting = false;
    if (!AbsoluteRect.isPointInside(p))
        Environment->removeFocus(this);
    selectRowAt(p.Y);
    // With column selection on, one release can send two events, first for the row and then for
    // the column.
    if (SelectColumn) {
        const s32 column = columnAt(p.X);
        if (column >= 0) {
            const bool again = column == SelectedColumn;
            SelectedColumn = column;
            sendEvent(again ? EGET_TABLE_SELECTED_AGAIN : EGET_TABLE_CHANGED);
        }
    }
    return true;
}

bool CGUITable::onEvent(const SEvent& event)
{
    if (!isEnabled())
        return IGUIElement::onEvent(event);
    if (event.EventType == EET_GUI_EVENT) {
        // Nothing to update here, since drawing and hit testing read the bar positions afresh each
        // time.
        if (event.GUIEvent.EventType == EGET_SCROLL_BAR_CHANGED &&
            (event.GUIEvent.Caller == VerticalScrollBar || event.GUIEvent.Caller == HorizontalScrollBar))
            return true;
        // Without focus the matching release may never arrive, so a resize or selection is
        // abandoned here; the event still goes on to the base class.
        if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST) {
            CurrentResizedColumn = -1;
            Selecting = false;
        }
        return IGUIElement::onEvent(event);
    }
    if (event.EventType != EET_MOUSE_INPUT_EVENT)
        return IGUIElement::onEvent(event);
    const core::position2d<s32> p(event.MouseInput.X, event.MouseInput.Y);
    switch (event.MouseInput.Event) {
    case EMIE_LMOUSE_PRESSED_DOWN:
        // The bars are offered a press only while the table itself holds the focus.
        if (Environment->hasFocus(this) && offerToScrollBars(event))
            return true;
        return onPress(p);
    case EMIE_LMOUSE_LEFT_UP:
        // The bar's answer is ignored on purpose of control flow: onRelease must run wherever the
        // button comes up, or a resize or selection would stay active.
        offerToScrollBars(event);
        return onRelease(p);
    case EMIE_MOUSE_MOVED:
        if (CurrentResizedColumn >= 0) {
            // Columns can be removed or resizing switched off during a drag, so the index is
            // checked again on each move.
            if (ResizableColumns && CurrentResizedColumn < (s32)Columns.size()) {
                // Each move adds only the distance since the last one: width 50 with ResizeStart
                // 200 and the pointer at 207 gives 57, and ResizeStart then becomes 207.
                const s32 width = (s32)Columns[(u32)CurrentResizedColumn].Width + p.X - ResizeStart;
                // Dragging past the column's left edge gives a negative width, which must be
                // stopped at 0 before the cast to unsigned.
                setColumnWidth((u32)CurrentResizedColumn, (u32)std::max(0, width));
                ResizeStart = p.X;
            } else {
                CurrentResizedColumn = -1;
            }
        }
        // MoveOverSelect makes rows follow the pointer with no button held; otherwise a press must
        // have set Selecting.
        if ((Selecting || MoveOverSelect) && AbsoluteRect.isPointInside(p)) {
            selectRowAt(p.Y);
            return true;
        }
        break;
    case EMIE_MOUSE_WHEEL:
        // A positive wheel value scrolls towards the top: position 50 and wheel 1 give 40.
        VerticalScrollBar->setPos(VerticalScrollBar->getPos() - (s32)event.MouseInput.Wheel * 10);
        return true;
    default:
        break;
    }
    return IGUIElement::onEvent(event);
}

// Leaves out BrokenText, which can be rebuilt from text and width, as well as cell Data, the
// selected row and the active column.
void CGUITable::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUITable::serializeAttributes(out, options);
    out->addInt("ColumnCount", (s32)Columns.size());
    for (u32 i = 0; i < Columns.size(); ++i) {
        // Four attributes are written per column and two per cell. Loading uses these figures to
        // limit its counts, so keep them in step; with fewer written here, the limit could cut off
        // real columns or rows.
        const Column& column = Columns[i];
        out->addString(columnKey(i, "name").c_str(), column.Name.c_str());
        out->addColor(columnKey(i, "color").c_str(), column.TextColor);
        out->addInt(columnKey(i, "width").c_str(), (s32)column.Width);
        out->addEnum(columnKey(i, "OrderingMode").c_str(), column.OrderingMode, GUIColumnOrderingNames);
    }
    out->addInt("RowCount", (s32)Rows.size());
    for (u32 i = 0; i < Rows.size(); ++i) {
        for (u32 c = 0; c < Rows[i].Items.size(); ++c) {
            out->addString(cellKey(i, c, "text").c_str(), Rows[i].Items[c].Text.c_str());
            out->addColor(cellKey(i, c, "color").c_str(), Rows[i].Items[c].Color);
        }
    }
    out->addBool("Clip", Clip);
    out->addBool("DrawBack", DrawBack);
    out->addBool("MoveOverSelect", MoveOverSelect);
    out->addBool("ResizableColumns", ResizableColumns);
    out->addInt("CellWidthPadding", CellWidthPadding);
    out->addInt("CellHeightPadding", CellHeightPadding);
    out->addEnum("CurrentOrdering", CurrentOrdering, GUIOrderingModeNames);
    out->addInt("DrawFlags", DrawFlags);
}

// Replaces the table's whole content. Columns must be read before rows, since their number fixes
// the size of each row and their widths are needed to break the cell text.
void CGUITable::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUITable::deserializeAttributes(in, options);
    Columns.clear();
    const u32 columnCount = storedCount(in, "ColumnCount", 4);
    for (u32 i = 0; i < columnCount; ++i) {
        Column column;
        column.Name = in->getStringW(columnKey(i, "name").c_str());
        column.TextColor = in->getColor(columnKey(i, "color").c_str());
        column.Width = (u32)storedSize(in, columnKey(i, "width").c_str());
        const s32 mode = in->getEnum(columnKey(i, "OrderingMode").c_str(), GUIColumnOrderingNames);
        // A negative result, as for a name not in the list, falls back to no ordering.
        column.OrderingMode = mode > 0 ? (EGUI_COLUMN_ORDERING)mode : EGCO_NONE;
        Columns.push_back(column);
    }
    Rows.clear();
    const u32 rowCount = storedCount(in, "RowCount", 2 * (u32)Columns.size());
    for (u32 i = 0; i < rowCount; ++i) {
        Row row;
        // Gives one cell per column, as drawing expects, with Data null.
        row.Items.resize(Columns.size());
        for (u32 c = 0; c < Columns.size(); ++c) {
            Cell& cell = row.Items[c];
            cell.Text = in->getStringW(cellKey(i, c, "text").c_str());
            breakText(cell.Text, cell.BrokenText, Columns[c].Width);
            cell.Color = in->getColor(cellKey(i, c, "color").c_str());
        }
        Rows.push_back(row);
    }
    // Measurements of the old content must not outlive it.
    ItemHeight = 0;
    TotalItemWidth = 0;
    // Gives up the table's reference before the pointer is cleared; clearing alone would leak the
    // font.
    if (Font)
        Font->drop();
    Font = nullptr;
    Clip = in->getBool("Clip");
    DrawBack = in->getBool("DrawBack");
    MoveOverSelect = in->getBool("MoveOverSelect");
    ResizableColumns = in->getBool("ResizableColumns");
    // Drag, selection and active column are indices into the replaced content, so they are reset
    // and not carried over.
    CurrentResizedColumn = -1;
    ResizeStart = 0;
    Selected = -1;
    CellWidthPadding = storedSize(in, "CellWidthPadding");
    CellHeightPadding = storedSize(in, "CellHeightPadding");
    ActiveColumn = -1;
    Selecting = false;
    const s32 ordering = in->getEnum("CurrentOrdering", GUIOrderingModeNames);
    CurrentOrdering = ordering < 0 ? EGOM_NONE : (EGUI_ORDERING_MODE)ordering;
    DrawFlags = in->getInt("DrawFlags");
    // Comes last because it has to see the loaded columns, rows and paddings.
    refreshControls();
}

} // namespace gui
} // namespace eng
