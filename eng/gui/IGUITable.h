#pragma once
#include "eng/core/SColor.h"
#include "eng/gui/IGUIElement.h"

namespace eng {
namespace gui {

// How a click on a column's caption orders the rows.
enum EGUI_COLUMN_ORDERING {
    EGCO_NONE = 0,
    EGCO_CUSTOM,
    EGCO_ASCENDING,
    EGCO_DESCENDING,
    EGCO_FLIP_ASCENDING_DESCENDING,
    EGCO_COUNT
};
extern const char* const GUIColumnOrderingNames[];

// The order last applied to the active column.
enum EGUI_ORDERING_MODE {
    EGOM_NONE = 0,
    EGOM_ASCENDING,
    EGOM_DESCENDING,
    EGOM_COUNT
};
extern const char* const GUIOrderingModeNames[];

// Bits of the table's drawing flags.
enum EGUI_TABLE_DRAW_FLAGS {
    EGTDF_ROWS = 1,
    EGTDF_COLUMNS = 2,
    EGTDF_ACTIVE_ROW = 4,
    EGTDF_COUNT
};

// A grid of text cells under a header of column captions, with sorting, resizing and selection.
class IGUITable : public IGUIElement {
public:
    IGUITable(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_TABLE, environment, parent, id, rectangle)
    {
    }

    // An index outside the columns appends.
    virtual void addColumn(const wchar_t* caption, s32 columnIndex = -1) = 0;
    virtual void removeColumn(u32 columnIndex) = 0;
    virtual s32 getColumnCount() const = 0;
    virtual bool setActiveColumn(s32 idx, bool doOrder = false) = 0;
    virtual s32 getActiveColumn() const = 0;
    virtual EGUI_ORDERING_MODE getActiveColumnOrdering() const = 0;
    virtual void setColumnWidth(u32 columnIndex, u32 width) = 0;
    virtual void setResizableColumns(bool resizable = true) = 0;
    virtual bool hasResizableColumns() const = 0;
    virtual void setColumnOrdering(u32 columnIndex, EGUI_COLUMN_ORDERING mode) = 0;
    virtual s32 getSelected() const = 0;
    virtual s32 getSelectedColumn() const = 0;
    virtual s32 getRowCount() const = 0;
    virtual void addRow(u32 rowIndex) = 0;
    virtual void removeRow(u32 rowIndex) = 0;
    virtual void clearRows() = 0;
    virtual void swapRows(u32 rowIndexA, u32 rowIndexB) = 0;
    // Column -1 is the active column.
    virtual void orderRows(s32 columnIndex = -1, EGUI_ORDERING_MODE mode = EGOM_NONE) = 0;
    virtual void getRowColumn(u32 x, u32 y, s32& row, s32& column) = 0;
    virtual void setCellText(u32 rowIndex, u32 columnIndex, const wchar_t* text) = 0;
    virtual void setCellText(u32 rowIndex, u32 columnIndex, const wchar_t* text, video::SColor color) = 0;
    virtual void setCellData(u32 rowIndex, u32 columnIndex, void* data) = 0;
    virtual void setCellColor(u32 rowIndex, u32 columnIndex, video::SColor color) = 0;
    virtual const wchar_t* getCellText(u32 rowIndex, u32 columnIndex) const = 0;
    virtual void* getCellData(u32 rowIndex, u32 columnIndex) const = 0;
    virtual void clear() = 0;
    virtual void setDrawFlags(s32 flags) = 0;
    virtual s32 getDrawFlags() const = 0;
    virtual void setSelectableColumn(bool selectable) = 0;
    virtual bool getSelectableColumn() const = 0;
};

} // namespace gui
} // namespace eng
