/*
 * Keeps a grid of text cells below a header row, with two scroll bars that appear when the content
 * outgrows the table. A row has one cell per column at the same index, so adding or removing a
 * column changes the rows as well. Size changes pass through recalculateWidth and
 * recalculateHeights to checkScrollbars, which shows, limits and places the bars. A cell keeps its
 * full text for sorting beside a shortened copy, renewed when the text or the column width
 * changes.
 */
#include "eng/gui/CGUITable.h"

#include "eng/gui/GUIEvents.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUIFont.h"
#include "eng/gui/IGUIScrollBar.h"

#include <algorithm>
#include <limits>

namespace eng {
namespace gui {

// A null pointer ends each of these two lists, so a new name has to go before it.
const char* const GUIColumnOrderingNames[] = {"none", "custom", "ascend", "descend", "ascend_descend", nullptr};
const char* const GUIOrderingModeNames[] = {"none", "ascending", "descending", nullptr};

CGUITable::CGUITable(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
                     bool clip, bool drawBack, bool moveOverSelect)
    : IGUITable(environment, parent, id, rectangle), Font(nullptr), VerticalScrollBar(nullptr),
      HorizontalScrollBar(nullptr), Clip(clip), DrawBack(drawBack), MoveOverSelect(moveOverSelect), Selecting(false),
      CurrentResizedColumn(-1), ResizeStart(0), ResizableColumns(true), SelectColumn(false), ItemHeight(0),
      TotalItemHeight(0), TotalItemWidth(0), Selected(-1), SelectedColumn(-1), CellHeightPadding(2),
      CellWidthPadding(5), ActiveColumn(-1), CurrentOrdering(EGOM_NONE), DrawFlags(EGTDF_ROWS | EGTDF_COLUMNS | EGTDF_ACTIVE_ROW)
{
    // Makes the vertical bar first. Each is grabbed because the table keeps a pointer to it until
    // the destructor drops it.
    for (bool horizontal : {false, true}) {
        IGUIScrollBar* bar = Environment->addScrollBar(horizontal, core::rect<s32>(0, 0, 100, 100), this, -1);
        bar->grab();
        bar->setNoClip(false);
        bar->setSubElement(true);
        (horizontal ? HorizontalScrollBar : VerticalScrollBar) = bar;
    }
    refreshControls();
}

CGUITable::~CGUITable()
{
    VerticalScrollBar->drop();
    HorizontalScrollBar->drop();
    if (Font)
        Font->drop();
}

void CGUITable::recalculateWidth()
{
    // Summed wide so that many wide columns stop at the largest width instead of wrapping.
    s64 total = 0;
    for (const Column& column : Columns)
        total += column.Width;
    TotalItemWidth = (s32)std::min<s64>(total, std::numeric_limits<s32>::max());
}

void CGUITable::recalculateHeights()
{
    TotalItemHeight = 0;
    if (IGUISkin* skin = Environment->getSkin()) {
        IGUIFont* font = skin->getFont(EGDF_DEFAULT);
        // The font is cached with its own reference, and the row height is worked out only when
        // the skin's font changes. A letter height of 12 with the initial padding of 2 above and
        // below gives 16, so 10 rows take 160.
        if (font != Font) {
            if (Font)
                Font->drop();
            Font = font;
            if (Font)
                Font->grab();
            ItemHeight = Font ? Font->getDimension(L"A").Height + CellHeightPadding * 2 : 0;
        }
    }
    TotalItemHeight = ItemHeight * (s32)Rows.size();
    checkScrollbars();
}

void CGUITable::refreshControls()
{
    // The absolute rectangle has to be current before the bars are checked against it.
    updateAbsolutePosition();
    // Hiding the bars first makes checkScrollbars treat them as new and put their positions back
    // to 0.
    VerticalScrollBar->setVisible(false);
    HorizontalScrollBar->setVisible(false);
    recalculateHeights();
    recalculateWidth();
    // The check inside recalculateHeights still used the old width, so the bars are checked once
    // more.
    checkScrollbars();
}

void CGUITable::addColumn(const wchar_t* caption, s32 columnIndex)
{
    Column column;
    column.Name = caption ? caption : L"";
    const s32 textWidth = Font ? Font->getDimension(column.Name.c_str()).Width : 0;
    // Starts with the caption, the padding on both sides and 15 pixels more: a caption of 40 gives
    // 65 with the initial padding of 5.
    column.Width = (u32)(textWidth + CellWidthPadding * 2 + 15);
    if (IGUISkin* skin = Environment->getSkin())
        column.TextColor = skin->getColor(EGDC_BUTTON_TEXT);
    // An index outside the present columns appends. Either way the rows get an empty cell at the
    // same place, or their cells would no longer line up with the columns.
    if (columnIndex < 0 || columnIndex >= (s32)Columns.size()) {
        Columns.push_back(column);
        for (Row& row : Rows)
            row.Items.push_back(Cell());
    } else {
        Columns.insert(Columns.begin() + columnIndex, column);
        for (Row& row : Rows)
            row.Items.insert(row.Items.begin() + columnIndex, Cell());
    }
    // The first column added becomes the active one.
    if (ActiveColumn == -1)
        ActiveColumn = 0;
    recalculateWidth();
    checkScrollbars();
}

void CGUITable::removeColumn(u32 columnIndex)
{
    if (columnIndex < Columns.size()) {
        Columns.erase(Columns.begin() + columnIndex);
        for (Row& row : Rows)
            row.Items.erase(row.Items.begin() + columnIndex);
    }
    // Both sides are widened because a plain comparison with the unsigned index would turn an
    // ActiveColumn of -1 into a huge number. An active column at or behind the removed one goes
    // back to the first, or to -1 if none is left.
    if ((s64)ActiveColumn >= (s64)columnIndex)
        ActiveColumn = Columns.empty() ? -1 : 0;
    recalculateWidth();
    checkScrollbars();
}

void CGUITable::setColumnWidth(u32 columnIndex, u32 width)
{
    if (columnIndex >= Columns.size())
        return;
    Column& column = Columns[columnIndex];
    const s32 textWidth = Font ? Font->getDimension(column.Name.c_str()).Width : 0;
    // A column stays wide enough for its caption: with a caption of 40 and padding 5, a wish for
    // 20 gives 50.
    column.Width = std::max(width, (u32)(textWidth + CellWidthPadding * 2));
    // The cells are cut anew from their full text, so widening a column brings hidden text back.
    for (Row& row : Rows)
        breakText(row.Items[columnIndex].Text, row.Items[columnIndex].BrokenText, column.Width);
    recalculateWidth();
    checkScrollbars();
}

void CGUITable::setColumnOrdering(u32 columnIndex, EGUI_COLUMN_ORDERING mode)
{
    if (columnIndex < Columns.size())
        Columns[columnIndex].OrderingMode = mode;
}

void CGUITable::sendEvent(EGUI_EVENT_TYPE type)
{
    if (Parent)
        Parent->onEvent(makeGUIEvent(this, nullptr, type));
}

// Makes a column active and, if doOrder is set, sorts by that column's own mode. An index outside
// the columns changes nothing and gives false.
bool CGUITable::setActiveColumn(s32 idx, bool doOrder)
{
    if (idx < 0 || idx >= (s32)Columns.size())
        return false;
    const bool changed = ActiveColumn != idx;
    ActiveColumn = idx;
    if (doOrder) {
        switch (Columns[(u32)idx].OrderingMode) {
        case EGCO_CUSTOM:
            // The rows stay as they are, since orderRows returns at once for EGOM_NONE; the event
            // leaves the sorting to the parent.
            CurrentOrdering = EGOM_NONE;
            sendEvent(EGET_TABLE_HEADER_CHANGED);
            break;
        case EGCO_ASCENDING:
            CurrentOrdering = EGOM_ASCENDING;
            break;
        case EGCO_DESCENDING:
            CurrentOrdering = EGOM_DESCENDING;
            break;
        case EGCO_FLIP_ASCENDING_DESCENDING:
            // Turns ascending into descending and all else into ascending, so starting from no
            // order the first call sorts upwards and the next downwards.
            CurrentOrdering = CurrentOrdering == EGOM_ASCENDING ? EGOM_DESCENDING : EGOM_ASCENDING;
            break;
        default:
            CurrentOrdering = EGOM_NONE;
            break;
        }
        orderRows(ActiveColumn, CurrentOrdering);
    }
    if (changed)
        sendEvent(EGET_TABLE_HEADER_CHANGED);
    return true;
}

void CGUITable::addRow(u32 rowIndex)
{
    // An index equal to the row count is allowed and appends.
    if (rowIndex > Rows.size())
        return;
    Row row;
    // One empty cell per column, as the other methods index Items by column without a further
    // check.
    row.Items.resize(Columns.size());
    Rows.insert(Rows.begin() + rowIndex, row);
    recalculateHeights();
}

void CGUITable::removeRow(u32 rowIndex)
{
    if (rowIndex >= Rows.size())
        return;
    Rows.erase(Rows.begin() + rowIndex);
    // Keeps the selection inside the rows: with the last of 5 selected, removing one leaves row 3
    // selected, and removing the only row gives -1.
    if (Selected >= (s32)Rows.size())
        Selected = (s32)Rows.size() - 1;
    recalculateHeights();
}

// The selection goes with the rows, so a later row is not shown selected.
void CGUITable::clearRows()
{
    Rows.clear();
    Selected = -1;
    VerticalScrollBar->setPos(0);
    recalculateHeights();
}

// Rows and columns go, and with them the selection and the active column.
void CGUITable::clear()
{
    Rows.clear();
    Columns.clear();
    Selected = -1;
    ActiveColumn = -1;
    VerticalScrollBar->setPos(0);
    HorizontalScrollBar->setPos(0);
    recalculateHeights();
    // Cleared only after recalculateHeights has checked the bars with the old width, hence the
    // second check.
    TotalItemWidth = 0;
    checkScrollbars();
}

void CGUITable::swapRows(u32 rowIndexA, u32 rowIndexB)
{
    if (rowIndexA >= Rows.size() || rowIndexB >= Rows.size())
        return;
    // Whole rows change places, so colours and data pointers travel with their texts.
    std::swap(Rows[rowIndexA], Rows[rowIndexB]);
    if (Selected == (s32)rowIndexA)
        Selected = (s32)rowIndexB;
    else if (Selected == (s32)rowIndexB)
        Selected = (s32)rowIndexA;
}

// A stable bubble sort by the full cell text; the selection follows its row.
void CGUITable::orderRows(s32 columnIndex, EGUI_ORDERING_MODE mode)
{
    // The value -1 stands for the active column, which may itself be -1 in an empty table; the
    // range check below catches that.
    if (columnIndex == -1)
        columnIndex = ActiveColumn;
    if (columnIndex < 0 || columnIndex >= (s32)Columns.size())
        return;
    if (mode != EGOM_ASCENDING && mode != EGOM_DESCENDING)
        return;
    const u32 c = (u32)columnIndex;
    const u32 n = (u32)Rows.size();
    for (u32 i = 0; i + 1 < n; ++i) {
        // After pass i the last i rows are in their final place and are left out. The work grows
        // with the square of the row count: 100 rows take 4950 comparisons.
        for (u32 j = 0; j + 1 < n - i; ++j) {
            const core::stringw& a = Rows[j].Items[c].Text;
            const core::stringw& b = Rows[j + 1].Items[c].Text;
            // Equal texts compare false both ways and are not swapped, which is what makes the
            // sort stable.
            if (mode == EGOM_ASCENDING ? b < a : a < b)
                swapRows(j, j + 1);
        }
    }
}

// A hidden bar counts as 0, whatever position it still holds.
s32 CGUITable::scrollPos(const IGUIScrollBar* bar) const { return bar->isVisible() ? bar->getPos() : 0; }

// Finds the cell under an absolute point. Both results are left untouched in the header or without
// a skin, and column also when x meets no column, so the caller has to set them beforehand.
void CGUITable::getRowColumn(u32 x, u32 y, s32& row, s32& column)
{
    if (!Environment->getSkin() || (s32)y < AbsoluteRect.UpperLeftCorner.Y + ItemHeight)
        return;
    if (ItemHeight == 0) {
        row = 0;
    } else {
        // Distance below the header plus the scrolled part. With the table top at 100, a row
        // height of 16 and no scrolling, y 135 gives 18 and so row 1.
        const u32 offset = (u32)((s32)y - 1 - AbsoluteRect.UpperLeftCorner.Y - ItemHeight + scrollPos(VerticalScrollBar));
        row = (s32)(offset / (u32)ItemHeight);
    }
    if (row < 0 || row >= (s32)Rows.size())
        row = -1;
    // Walks the columns from the right edge of the content to the left. With widths 65 and 50, the
    // table at x 0 and no scrolling, column 1 covers x 66 to 115 and column 0 covers 1 to 65.
    s32 right = AbsoluteRect.UpperLeftCorner.X + 1 - scrollPos(HorizontalScrollBar) + TotalItemWidth;
    for (s32 i = (s32)Columns.size() - 1; i >= 0; --i) {
        const s32 left = right - (s32)Columns[(u32)i].Width;
        if (left <= (s32)x && (s32)x < right) {
            column = i;
            return;
        }
        right = left;
    }
}

// The one bounds check behind the cell getters and setters. The pointer leads into the vectors, so
// it must not be kept across a change of rows or columns.
CGUITable::Cell* CGUITable::cellAt(u32 rowIndex, u32 columnIndex)
{
    if (rowIndex >= Rows.size() || columnIndex >= Columns.size())
        return nullptr;
    return &Rows[rowIndex].Items[columnIndex];
}

const CGUITable::Cell* CGUITable::getCell(u32 rowIndex, u32 columnIndex) const
{
    // The cast only lets both versions share the check; the result is const again.
    return const_cast<CGUITable*>(this)->cellAt(rowIndex, columnIndex);
}

void CGUITable::setCellText(u32 rowIndex, u32 columnIndex, const wchar_t* text)
{
    Cell* cell = cellAt(rowIndex, columnIndex);
    if (!cell)
        return;
    cell->Text = text ? text : L"";
    // The shortened copy has to be renewed together with the text, or the two would disagree.
    breakText(cell->Text, cell->BrokenText, Columns[columnIndex].Width);
    // This overload takes the skin's button text colour; without a skin the cell keeps the colour
    // it had.
    if (IGUISkin* skin = Environment->getSkin())
        cell->Color = skin->getColor(EGDC_BUTTON_TEXT);
}

void CGUITable::setCellText(u32 rowIndex, u32 columnIndex, const wchar_t* text, video::SColor color)
{
    Cell* cell = cellAt(rowIndex, columnIndex);
    if (!cell)
        return;
    cell->Text = text ? text : L"";
    breakText(cell->Text, cell->BrokenText, Columns[columnIndex].Width);
    cell->Color = color;
}

void CGUITable::setCellData(u32 rowIndex, u32 columnIndex, void* data)
{
    // Only the pointer is stored, and an index outside the table is ignored.
    if (Cell* cell = cellAt(rowIndex, columnIndex))
        cell->Data = data;
}

void CGUITable::setCellColor(u32 rowIndex, u32 columnIndex, video::SColor color)
{
    if (Cell* cell = cellAt(rowIndex, columnIndex))
        cell->Color = color;
}

const wchar_t* CGUITable::getCellText(u32 rowIndex, u32 columnIndex) const
{
    const Cell* cell = getCell(rowIndex, columnIndex);
    // Points into the cell's own string, so it holds only until the text changes or the cell goes.
    return cell ? cell->Text.c_str() : nullptr;
}

void* CGUITable::getCellData(u32 rowIndex, u32 columnIndex) const
{
    const Cell* cell = getCell(rowIndex, columnIndex);
    return cell ? cell->Data : nullptr;
}

// Cuts a text to the room of its column, ending with "..." when it does not fit.
void CGUITable::breakText(const core::stringw& text, core::stringw& brokenText, u32 cellWidth)
{
    IGUISkin* skin = Environment->getSkin();
    IGUIFont* font = skin ? skin->getFont(EGDF_DEFAULT) : nullptr;
    // With no font to measure by, the shortened copy stays as it was.
    if (!Font || !font)
        return;
    // Padding comes off both sides: a width of 65 leaves 55. The subtraction is unsigned, so the
    // width must be at least twice the padding, which addColumn and setColumnWidth see to.
    const u32 room = cellWidth - (u32)(CellWidthPadding * 2);
    const s32 roomForDots = (s32)room - font->getDimension(L"...").Width;
    core::stringw line;
    core::stringw lineDots;
    u32 size = 0;
    bool cut = false;
    for (wchar_t c : text) {
        if (c == L'\n' || c == L'\r') {
            cut = true;
            break;
        }
        const wchar_t one[2] = {c, 0};
        const s32 w = font->getDimension(one).Width;
        size += (u32)w;
        if (size > room) {
            cut = true;
            break;
        }
        if ((s32)size > roomForDots)
            lineDots = line;
        line += c;
    }
    brokenText = cut ? lineDots + L"..." : line;
}

void CGUITable::checkScrollbars()
{
    IGUISkin* skin = Environment->getSkin();
    // The constructor creates the bars one after the other, so one can still be null here.
    if (!HorizontalScrollBar || !VerticalScrollBar || !skin)
        return;
    const s32 s = skin->getSize(EGDS_SCROLLBAR_SIZE);
    // Remembered before hiding, so that a bar already in use keeps its position and only one that
    // newly appears starts at 0.
    const bool wasHorizontal = HorizontalScrollBar->isVisible();
    const bool wasVertical = VerticalScrollBar->isVisible();
    HorizontalScrollBar->setVisible(false);
    VerticalScrollBar->setVisible(false);

    const s32 clientWidth = AbsoluteRect.LowerRightCorner.X - (AbsoluteRect.UpperLeftCorner.X + 1);
    // The header row takes its height from the room for rows: a table 100 high with rows of 16
    // leaves 82.
    s32 clientHeight = AbsoluteRect.LowerRightCorner.Y - (AbsoluteRect.UpperLeftCorner.Y + 1 + ItemHeight + 1);
    if (TotalItemWidth > clientWidth) {
        HorizontalScrollBar->setVisible(true);
        HorizontalScrollBar->setMax(TotalItemWidth - clientWidth);
        // The horizontal bar covers part of the rows, which can call for the vertical one: with a
        // bar size of 16, room of 82 shrinks to 66, and 5 rows of 16 no longer fit.
        clientHeight -= s;
    }
    if (TotalItemHeight > clientHeight) {
        VerticalScrollBar->setVisible(true);
        VerticalScrollBar->setMax(TotalItemHeight - clientHeight);
        // The vertical bar in turn takes width. Columns of 190 fit in 199 but not in the 183 left
        // beside a bar of 16, so the horizontal bar appears with a maximum of 7.
        if (!HorizontalScrollBar->isVisible() && TotalItemWidth > clientWidth - s) {
            HorizontalScrollBar->setVisible(true);
            HorizontalScrollBar->setMax(TotalItemWidth - (clientWidth - s));
        }
    }

    const s32 w = RelativeRect.getWidth();
    const s32 h = RelativeRect.getHeight();
    if (VerticalScrollBar->isVisible()) {
        if (!wasVertical)
            VerticalScrollBar->setPos(0);
        // When both bars show, each ends early and leaves the corner free: at 200 by 100 with size
        // 16, the vertical one ends at y 83 and the horizontal one at x 183.
        const s32 bottom = HorizontalScrollBar->isVisible() ? h - 1 - s : h - 1;
        VerticalScrollBar->setRelativeRect(core::rect<s32>(w - s, 1, w - 1, bottom));
    }
    if (HorizontalScrollBar->isVisible()) {
        if (!wasHorizontal)
            HorizontalScrollBar->setPos(0);
        const s32 right = VerticalScrollBar->isVisible() ? w - 1 - s : w - 1;
        HorizontalScrollBar->setRelativeRect(core::rect<s32>(1, h - s, right, h - 1));
    }
}

} // namespace gui
} // namespace eng
