// Table: column widths and the "..." cut, ordering by caption clicks, row selection and its
// events, the resize grip, the wheel, clearing, and the indexed attribute keys.
#include "eng/gui/CGUITable.h"
#include "eng/gui/IGUIScrollBar.h"
#include "eng/io/IAttributes.h"

#include "support/GuiFixedFont.h"
#include "support/GuiRecordingParent.h"
#include "support/GuiTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_GuiTableTest {

using namespace eng;
using namespace eng::gui;
using core::rect;
using testkit::mouseEvent;

namespace {

// A table at (10, 10) in a font of fixed widths: rows 14 pixels high (10 + 2 × 2 padding).
struct TableFixture {
    // The skin's font is replaced before the table is created, so row height and column widths
    // follow from the fixed sizes from the start. The skin keeps the font alive after the drop.
    explicit TableFixture(s32 charWidth = 10, s32 dotWidth = 3)
    {
        font = new testkit::GuiFixedFont(charWidth, dotWidth, 10);
        t.Environment->getSkin()->setFont(font);
        font->drop();
        parent = new testkit::GuiRecordingParent(t.Environment, t.root(), rect<s32>(0, 0, 800, 600));
        table = static_cast<CGUITable*>(t.Environment->addTable(rect<s32>(10, 10, 410, 310), parent, 2));
    }
    // Appends one row per text and writes it into column 0, so a column must exist first. The row
    // index is read from the table each time, which lets a test call this repeatedly.
    void fill(const std::vector<const wchar_t*>& texts)
    {
        for (const wchar_t* text : texts) {
            const u32 row = (u32)table->getRowCount();
            table->addRow(row);
            table->setCellText(row, 0, text);
        }
    }
    // Joins a column's texts from top to bottom, each followed by a space, so that a whole row
    // order can be compared as one string, such as "pear fig ".
    std::wstring column(u32 c) const
    {
        std::wstring out;
        for (s32 r = 0; r < table->getRowCount(); ++r)
            out += std::wstring(table->getCellText((u32)r, c)) + L" ";
        return out;
    }
    static const s32 Top = 10;
    static const s32 RowHeight = 14;
    // Gives the middle of a row: below the table's top come the header, one row high, and one more
    // pixel. Row 0 is at 10 + 14 + 1 + 7 = 32 and row 1 at 46. Scrolling is not taken into
    // account.
    s32 rowY(s32 row) const { return Top + RowHeight + 1 + row * RowHeight + RowHeight / 2; }
    // Rows are selected when the button is released, so no press is sent first.
    void release(s32 x, s32 y) { table->onEvent(mouseEvent(EMIE_LMOUSE_LEFT_UP, x, y)); }
    // Sends the press as well, because the header reacts to it: a press on a caption makes that
    // column active, and one on a boundary starts a resize.
    void clickHeader(s32 x)
    {
        table->onEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, x, Top + 5));
        table->onEvent(mouseEvent(EMIE_LMOUSE_LEFT_UP, x, Top + 5));
    }
    int events(EGUI_EVENT_TYPE type) const { return parent->count(type); }

    testkit::GuiTestEnvironment t;
    testkit::GuiFixedFont* font;
    testkit::GuiRecordingParent* parent;
    CGUITable* table;
};

TEST(GuiTable, ColumnsAreAsWideAsTheirCaptionPlusPaddingAndArrow)
{
    TableFixture f;
    f.table->addColumn(L"abc");
    // Three characters take 30 pixels and 25 are added; "x" below gets 10 + 25 = 35 in the same
    // way.
    EXPECT_EQ(55u, f.table->getColumnWidth(0));
    EXPECT_EQ(0, f.table->getActiveColumn());
    f.table->setColumnWidth(0, 1);
    // A width of 1 is raised to the caption's 30 pixels plus 10, so a caption cannot be squeezed
    // out.
    EXPECT_EQ(40u, f.table->getColumnWidth(0));
    // Position 0 inserts the column in front, so index 0 now names "x" and "abc" moves to index 1.
    f.table->addColumn(L"x", 0);
    EXPECT_EQ(35u, f.table->getColumnWidth(0));
    EXPECT_EQ(14, f.table->getItemHeight());
}

TEST(GuiTable, LongTextsAreCutWithDots)
{
    // The three dots take 9 pixels of the 60 wide column. At 10 pixels a letter "abcd..." is 49
    // wide; at 5 pixels "abcdefghi..." is 54. A line break in the text leaves the dots alone, even
    // though "ab" would fit.
    struct Case {
        s32 charWidth;
        const wchar_t* text;
        const wchar_t* shown;
    } cases[] = {
        {10, L"abcdefgh", L"abcd..."},
        {10, L"abcd", L"abcd"},
        {5, L"abcdefghijk", L"abcdefghi..."},
        {5, L"ab\ncd", L"..."},
    };
    for (const Case& c : cases) {
        TableFixture f(c.charWidth, 3);
        f.table->addColumn(L"");
        f.table->setColumnWidth(0, 60);
        f.fill({c.text});
        // The cut text is stored beside the full one, so getCellText still returns what was set.
        EXPECT_EQ(std::wstring(c.shown), f.table->getCell(0, 0)->BrokenText) << c.charWidth;
        EXPECT_EQ(std::wstring(c.text), f.table->getCellText(0, 0));
    }
}

TEST(GuiTable, CaptionClicksOrderTheRowsAndTheSelectionFollowsItsRow)
{
    TableFixture f;
    f.table->addColumn(L"custom");
    f.table->addColumn(L"name");
    f.table->setColumnOrdering(0, EGCO_CUSTOM);
    f.table->setColumnOrdering(1, EGCO_FLIP_ASCENDING_DESCENDING);
    for (const wchar_t* text : {L"pear", L"apple", L"fig", L"apple"}) {
        const u32 row = (u32)f.table->getRowCount();
        f.table->addRow(row);
        f.table->setCellText(row, 1, text);
        // Column 0 records the row's original index, which makes the two equal "apple" rows
        // distinguishable after sorting.
        f.table->setCellText(row, 0, std::to_wstring(row).c_str());
    }
    f.release(20, f.rowY(3)); // the second apple
    ASSERT_EQ(3, f.table->getSelected());

    // The table starts at x = 10, with one pixel before the first column; the last 10 lands inside
    // the second caption. "custom" is 60 + 25 = 85 wide, so this is 106.
    const s32 nameX = 10 + 1 + (s32)f.table->getColumnWidth(0) + 10;
    f.clickHeader(nameX);
    EXPECT_EQ(1, f.table->getActiveColumn());
    EXPECT_EQ(EGOM_ASCENDING, f.table->getActiveColumnOrdering());
    EXPECT_EQ(L"apple apple fig pear ", f.column(1));
    EXPECT_EQ(L"1 3 2 0 ", f.column(0)); // equal texts keep their order
    // The selected row was number 3, the second "apple"; sorting puts it at index 1, and the
    // selection moves with it.
    EXPECT_EQ(1, f.table->getSelected());
    EXPECT_EQ(1, f.events(EGET_TABLE_HEADER_CHANGED));

    f.clickHeader(nameX);
    EXPECT_EQ(EGOM_DESCENDING, f.table->getActiveColumnOrdering());
    EXPECT_EQ(L"pear fig apple apple ", f.column(1));
    // The descending order is not the ascending one reversed, which would give "0 2 3 1": equal
    // texts keep their order in this direction too.
    EXPECT_EQ(L"0 2 1 3 ", f.column(0));
    EXPECT_EQ(3, f.table->getSelected());
    // Flipping the order of the column that is already active sends no further header event.
    EXPECT_EQ(1, f.events(EGET_TABLE_HEADER_CHANGED));

    // A custom column is the application's to order: it is only told.
    f.clickHeader(20);
    EXPECT_EQ(0, f.table->getActiveColumn());
    EXPECT_EQ(L"pear fig apple apple ", f.column(1));
    // This click adds two events, where the one that made the name column active added one: the
    // application hears of the new active column and also of the order it has to provide.
    EXPECT_EQ(3, f.events(EGET_TABLE_HEADER_CHANGED));
}

TEST(GuiTable, ReleasesSelectRowsAndTellTheParent)
{
    TableFixture f;
    f.table->addColumn(L"c");
    f.fill({L"a", L"b", L"c"});
    f.release(20, f.rowY(1));
    f.release(20, f.rowY(1));
    EXPECT_EQ(1, f.table->getSelected());
    EXPECT_EQ(1, f.events(EGET_TABLE_CHANGED));
    EXPECT_EQ(1, f.events(EGET_TABLE_SELECTED_AGAIN));
    // Positions under the last row are held to that row, so index 2 is selected although y = 250
    // is far below it.
    f.release(20, 250); // below the last row
    EXPECT_EQ(2, f.table->getSelected());

    f.table->removeRow(2);
    // The selected last row was removed, so the selection falls back to the new last row. It
    // becomes -1 once no row is left.
    EXPECT_EQ(1, f.table->getSelected());
    f.table->removeRow(0);
    f.table->removeRow(0);
    EXPECT_EQ(-1, f.table->getSelected());
    f.release(20, f.rowY(0));
    EXPECT_EQ(-1, f.table->getSelected()); // nothing to select

    // The value 7 matches neither expected result, so it shows that both outputs are really
    // written.
    s32 row = 7, column = 7;
    f.fill({L"a"});
    f.table->getRowColumn(20, f.rowY(0), row, column);
    EXPECT_EQ(0, row);
    EXPECT_EQ(0, column);
    // y = 24 lies just above the first row, which starts at 25.
    f.table->getRowColumn(20, TableFixture::Top + 14, row, column); // the header's bottom line
    EXPECT_EQ(-1, row);
}

TEST(GuiTable, TheResizeGripIsFoundFromTheRight)
{
    TableFixture f;
    f.table->addColumn(L"abc"); // 55 wide, its right boundary at x = 11 + 55
    f.table->addColumn(L"de");  // 45 wide
    const s32 boundary = 11 + 55;
    // The drag is measured from the press and not from the boundary: from 63 to 83 is 20 pixels,
    // so 55 becomes 75. The neighbouring column keeps its width and just moves.
    f.table->onEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, boundary - 3, 15));
    f.table->onEvent(mouseEvent(EMIE_MOUSE_MOVED, boundary + 17, 15));
    // The release ends the drag; without it the later moves would go on changing the first column.
    f.table->onEvent(mouseEvent(EMIE_LMOUSE_LEFT_UP, boundary + 17, 15));
    EXPECT_EQ(75u, f.table->getColumnWidth(0));
    EXPECT_EQ(45u, f.table->getColumnWidth(1));

    // Just outside the grip a press on the caption makes the column active instead.
    const s32 newBoundary = 11 + 75;
    f.table->onEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, newBoundary + 3, 15));
    f.table->onEvent(mouseEvent(EMIE_MOUSE_MOVED, newBoundary + 30, 15));
    // Had the press at 89 caught the grip, the move by 27 would have made this 102.
    EXPECT_EQ(75u, f.table->getColumnWidth(0));
    EXPECT_EQ(1, f.table->getActiveColumn());
}

TEST(GuiTable, AColumnOfWidthZeroCanStillBeWidened)
{
    TableFixture f;
    f.table->addColumn(L"");
    f.table->addColumn(L"next");
    io::IAttributes* a = f.t.FileSystem->createEmptyAttributes();
    f.table->serializeAttributes(a);
    // setColumnWidth would raise the width to the caption's minimum, so a width of 0 has to come
    // in through the attributes.
    a->setAttribute("Column0width", 0);
    f.table->deserializeAttributes(a);
    a->drop();
    ASSERT_EQ(0u, f.table->getColumnWidth(0));
    // Both boundaries of the empty column lie at x = 11: the grip belongs to it.
    f.table->onEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 11, 15));
    f.table->onEvent(mouseEvent(EMIE_MOUSE_MOVED, 31, 15));
    EXPECT_EQ(20u, f.table->getColumnWidth(0));
}

TEST(GuiTable, TheWheelScrollsTenPixelsAStep)
{
    TableFixture f;
    f.table->addColumn(L"c");
    // Forty rows of 14 pixels make 560, more than the 300 pixel high table can show, so the scroll
    // bar appears.
    for (int i = 0; i < 40; ++i)
        f.fill({L"row"});
    IGUIScrollBar* bar = f.table->getVerticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // A negative wheel value scrolls down: -2 moves the bar by +20, and +1 then takes it back by
    // 10.
    f.table->onEvent(mouseEvent(EMIE_MOUSE_WHEEL, 20, 50, -2.f));
    EXPECT_EQ(20, bar->getPos());
    f.table->onEvent(mouseEvent(EMIE_MOUSE_WHEEL, 20, 50, 1.f));
    EXPECT_EQ(10, bar->getPos());
}

TEST(GuiTable, ClearDropsTheSelectionAndTheActiveColumn)
{
    TableFixture f;
    f.table->addColumn(L"c");
    f.fill({L"a", L"b"});
    f.release(20, f.rowY(1));
    f.table->clear();
    EXPECT_EQ(0, f.table->getRowCount());
    EXPECT_EQ(0, f.table->getColumnCount());
    EXPECT_EQ(-1, f.table->getSelected());
    EXPECT_EQ(-1, f.table->getActiveColumn());
    f.table->addColumn(L"again");
    // With the active column gone, the next column added becomes active, just like the first
    // column of a new table.
    EXPECT_EQ(0, f.table->getActiveColumn());
}

TEST(GuiTable, ClearingTheRowsDropsTheSelection)
{
    TableFixture f;
    f.table->addColumn(L"c");
    f.fill({L"a", L"b", L"c"});
    f.release(20, f.rowY(2));
    ASSERT_EQ(2, f.table->getSelected());
    f.table->clearRows();
    EXPECT_EQ(-1, f.table->getSelected());
    // Three rows are added again so that the old index 2 would be valid; a selection that was
    // merely hidden would show up here.
    f.fill({L"x", L"y", L"z"});
    EXPECT_EQ(-1, f.table->getSelected());
}

TEST(GuiTable, EveryColumnRowAndCellKeepsItsOwnKey)
{
    TableFixture f;
    f.table->addColumn(L"\u4e2d\u6587");
    f.table->addColumn(L"second");
    // With 258 rows the indices pass 255. If a key held the index in one byte, row 256 would share
    // the key of row 0 and row 257 that of row 1, which is why those rows are compared below.
    for (u32 i = 0; i < 258; ++i) {
        f.table->addRow(i);
        f.table->setCellText(i, 0, (L"r" + std::to_wstring(i)).c_str(), video::SColor(0xFF000000u + i));
        f.table->setCellText(i, 1, L"\u00e9t\u00e9");
    }
    // "second" would be 85 wide by default, so 90 in the copy proves that the width was stored.
    f.table->setColumnWidth(1, 90);
    io::IAttributes* a = f.t.FileSystem->createEmptyAttributes();
    f.table->serializeAttributes(a);
    EXPECT_TRUE(a->existsAttribute("Column0name"));
    EXPECT_TRUE(a->existsAttribute("Column1width"));
    EXPECT_TRUE(a->existsAttribute("Row2cell1text"));

    testkit::GuiTestEnvironment other;
    IGUITable* copy = other.Environment->addTable(rect<s32>(0, 0, 100, 100));
    copy->deserializeAttributes(a);
    a->drop();
    ASSERT_EQ(2, copy->getColumnCount());
    ASSERT_EQ(258, copy->getRowCount());
    EXPECT_EQ(90u, static_cast<CGUITable*>(copy)->getColumnWidth(1));
    EXPECT_STREQ(L"r0", copy->getCellText(0, 0));
    EXPECT_STREQ(L"r256", copy->getCellText(256, 0));
    EXPECT_STREQ(L"r1", copy->getCellText(1, 0));
    EXPECT_STREQ(L"\u00e9t\u00e9", copy->getCellText(0, 1));
    EXPECT_EQ(0xFF000000u + 257, static_cast<CGUITable*>(copy)->getCell(257, 0)->Color.color);
}

TEST(GuiTable, CountsBeyondTheStoredAttributesAreCut)
{
    TableFixture f;
    io::IAttributes* a = f.t.FileSystem->createEmptyAttributes();
    f.table->serializeAttributes(a);
    // The table is stored first, so the remaining attributes are valid and just the two counts are
    // far too large. The number of attributes limits them; otherwise loading would try to create
    // two billion entries.
    a->setAttribute("ColumnCount", 2000000000);
    a->setAttribute("RowCount", 2000000000);
    f.table->deserializeAttributes(a);
    EXPECT_LE(f.table->getColumnCount(), (s32)a->getAttributeCount());
    EXPECT_LE(f.table->getRowCount(), (s32)a->getAttributeCount());
    // Dropped after the checks, because they still ask it for its attribute count.
    a->drop();
}

TEST(GuiTable, StoredWidthsAndPaddingsOutOfRangeAreKeptInRange)
{
    struct Case {
        s32 width;
        s32 padding;
        u32 wantWidth;
        s32 wantItemHeight;
    };
    // The fixed font is 10 pixels high.
    const Case cases[] = {
        {-5, -100, 0u, 10},
        {2147483647, 2147483647, 0xFFFFu, 10 + 2 * 0xFFFF},
        {80, 3, 80u, 16},
    };
    for (const Case& c : cases) {
        TableFixture f;
        f.table->addColumn(L"a");
        f.table->addColumn(L"b");
        io::IAttributes* a = f.t.FileSystem->createEmptyAttributes();
        f.table->serializeAttributes(a);
        a->setAttribute("Column0width", c.width);
        // Both columns get the extreme width, so their sum is tested too: two unlimited values
        // would pass the int range, while two of 65535 make 131070.
        a->setAttribute("Column1width", c.width);
        a->setAttribute("CellWidthPadding", c.padding);
        a->setAttribute("CellHeightPadding", c.padding);
        f.table->deserializeAttributes(a);
        a->drop();
        EXPECT_EQ(c.wantWidth, f.table->getColumnWidth(0)) << c.width;
        EXPECT_EQ(c.wantItemHeight, f.table->getItemHeight()) << c.padding;
    }
}

} // namespace

}  // namespace test_GuiTableTest
}  // namespace
