/*
 * Holds a grid of text cells under a strip of column headers, with two scroll bars to shift the
 * view. Columns store the widths and rows store the cells, so a cell's place on screen comes from
 * summing widths from the left and multiplying the row index by ItemHeight, less the scroll
 * positions. Drawing and pointer handling both work from these sums, so a layout change in one has
 * to be made in the other. A press may start a column resize or a row selection, which the state
 * fields carry through moves until release or loss of focus.
 */
#pragma once
#include "eng/gui/IGUISkin.h"
#include "eng/gui/IGUITable.h"

#include <vector>

namespace eng {
namespace gui {

class IGUIFont;
class IGUIScrollBar;

class CGUITable : public IGUITable {
public:
    // Text is the string that gets saved; BrokenText is derived from it for the column's width and
    // is what gets drawn. Data is neither saved nor loaded.
    struct Cell {
        core::stringw Text;
        core::stringw BrokenText;
        video::SColor Color;
        void* Data = nullptr;
    };
    // Needs at least one item per column, since drawing indexes Items by column number without a
    // check.
    struct Row {
        std::vector<Cell> Items;
    };
    struct Column {
        core::stringw Name;
        video::SColor TextColor;
        u32 Width = 0;
        EGUI_COLUMN_ORDERING OrderingMode = EGCO_NONE;
    };

    CGUITable(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
              bool clip = true, bool drawBack = false, bool moveOverSelect = true);
    ~CGUITable() override;

    void addColumn(const wchar_t* caption, s32 columnIndex = -1) override;
    void removeColumn(u32 columnIndex) override;
    s32 getColumnCount() const override { return (s32)Columns.size(); }
    bool setActiveColumn(s32 idx, bool doOrder = false) override;
    s32 getActiveColumn() const override { return ActiveColumn; }
    EGUI_ORDERING_MODE getActiveColumnOrdering() const override { return CurrentOrdering; }
    void setColumnWidth(u32 columnIndex, u32 width) override;
    void setResizableColumns(bool resizable = true) override { ResizableColumns = resizable; }
    bool hasResizableColumns() const override { return ResizableColumns; }
    void setColumnOrdering(u32 columnIndex, EGUI_COLUMN_ORDERING mode) override;
    s32 getSelected() const override { return Selected; }
    s32 getSelectedColumn() const override { return SelectedColumn; }
    s32 getRowCount() const override { return (s32)Rows.size(); }
    void addRow(u32 rowIndex) override;
    void removeRow(u32 rowIndex) override;
    void clearRows() override;
    void swapRows(u32 rowIndexA, u32 rowIndexB) override;
    void orderRows(s32 columnIndex = -1, EGUI_ORDERING_MODE mode = EGOM_NONE) override;
    void getRowColumn(u32 x, u32 y, s32& row, s32& column) override;
    void setCellText(u32 rowIndex, u32 columnIndex, const wchar_t* text) override;
    void setCellText(u32 rowIndex, u32 columnIndex, const wchar_t* text, video::SColor color) override;
    void setCellData(u32 rowIndex, u32 columnIndex, void* data) override;
    void setCellColor(u32 rowIndex, u32 columnIndex, video::SColor color) override;
    const wchar_t* getCellText(u32 rowIndex, u32 columnIndex) const override;
    void* getCellData(u32 rowIndex, u32 columnIndex) const override;
    void clear() override;
    void setDrawFlags(s32 flags) override { DrawFlags = flags; }
    s32 getDrawFlags() const override { return DrawFlags; }
    void setSelectableColumn(bool selectable) override { SelectColumn = selectable; }
    bool getSelectableColumn() const override { return SelectColumn; }

    bool onEvent(const SEvent& event) override;
    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    void refreshControls();
    void checkScrollbars();

    const Cell* getCell(u32 rowIndex, u32 columnIndex) const;
    u32 getColumnWidth(u32 columnIndex) const { return columnIndex < Columns.size() ? Columns[columnIndex].Width : 0; }
    s32 getItemHeight() const { return ItemHeight; }
    IGUIScrollBar* getVerticalScrollBar() const { return VerticalScrollBar; }
    IGUIScrollBar* getHorizontalScrollBar() const { return HorizontalScrollBar; }

private:
    // The result depends on cellWidth, so it goes stale when the column's width changes.
    void breakText(const core::stringw& text, core::stringw& brokenText, u32 cellWidth);
    void recalculateHeights();
    void recalculateWidth();
    Cell* cellAt(u32 rowIndex, u32 columnIndex);
    // Subtracted when placing cells on screen and added back when turning a pointer position into
    // a row.
    s32 scrollPos(const IGUIScrollBar* bar) const;
    // Pointer handling.
    bool onPress(const core::position2d<s32>& p);
    bool onRelease(const core::position2d<s32>& p);
    bool offerToScrollBars(const SEvent& event);
    s32 columnBoundaryNear(s32 x) const;
    s32 columnAt(s32 x) const;
    void selectRowAt(s32 y);
    void sendEvent(EGUI_EVENT_TYPE type);
    // Drawing.
    void drawRows(IGUISkin* skin, IGUIFont* font, const core::rect<s32>& clientClip, s32 x0, s32 y0);
    void drawHeader(IGUISkin* skin, IGUIFont* font, const core::rect<s32>& tableRect, const core::rect<s32>& clientClip,
                    s32 x0, s32 headerBottom);

    std::vector<Column> Columns;
    std::vector<Row> Rows;
    // A counted reference: loading attributes drops it before clearing the pointer, so a font
    // stored here must have been grabbed.
    IGUIFont* Font;
    IGUIScrollBar* VerticalScrollBar;
    IGUIScrollBar* HorizontalScrollBar;
    bool Clip;
    bool DrawBack;
    bool MoveOverSelect;
    bool Selecting;
    // Index of the column being dragged wider or narrower, or -1 when no resize is under way.
    s32 CurrentResizedColumn;
    // Pointer x at the last applied resize step, not at the start of the drag; it matters only
    // while CurrentResizedColumn is 0 or more.
    s32 ResizeStart;
    bool ResizableColumns;
    bool SelectColumn;
    // Height of one row and also of the header. Zero means not yet measured, and row selection
    // then does nothing because it divides by this.
    s32 ItemHeight;
    s32 TotalItemHeight;
    // Must equal the sum of the column widths, as the search for a column boundary starts at this
    // right edge and walks left.
    s32 TotalItemWidth;
    // Row index, or -1 when no row is selected.
    s32 Selected;
    s32 SelectedColumn;
    s32 CellHeightPadding;
    s32 CellWidthPadding;
    // The column that shows the ordering arrow, or -1; it is separate from SelectedColumn, which
    // is set by releasing the button over a column.
    s32 ActiveColumn;
    EGUI_ORDERING_MODE CurrentOrdering;
    s32 DrawFlags;
};

} // namespace gui
} // namespace eng
