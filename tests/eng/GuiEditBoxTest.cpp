/*
 * Drives the edit box with key events given straight to its onEvent and checks text, cursor, mark,
 * line breaks, scrolling and drawing. The fixture ties together a clipboard held in a string, a
 * test environment and a parent that counts Enter events. Keys bypass the environment, so most
 * tests need no focus; the blink test sets it because the cursor is drawn only with it. What a box
 * draws is read from the painter's recorded operations, which are cleared before each draw. Tests
 * that set the global timer put it back to 0.
 */
#include "eng/gui/CGUIEditBox.h"
#include "eng/io/CAttributes.h"
#include "eng/os/IOSOperator.h"
#include "eng/os/Timer.h"

#include "support/GuiTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_GuiEditBoxTest {

using namespace eng;
using namespace eng::gui;
using core::rect;

namespace {

// An OS operator whose clipboard is a string.
class Clipboard : public IOSOperator {
public:
    const wchar_t* getOperationSystemVersion() const override { return L"test"; }
    void copyToClipboard(const char* text) const override { Text = text; }
    // An empty clipboard is reported as null, so a paste has to cope with getting no text at all.
    const char* getTextFromClipboard() const override { return Text.empty() ? nullptr : Text.c_str(); }
    bool getProcessorSpeedMHz(u32*) const override { return false; }
    bool getSystemMemory(u32*, u32*) const override { return false; }
    // Mutable because the interface declares copyToClipboard const.
    mutable std::string Text;
};

// A parent that counts editBoxEnter.
class EnterCounter : public IGUIElement {
public:
    explicit EnterCounter(IGUIElement* parent) : IGUIElement(EGUIET_ELEMENT, nullptr, parent, -1, rect<s32>(0, 0, 500, 500))
    {
        // Gives up the reference from new, which leaves the tree that the base class joined as the
        // owner. The parent must therefore not be null.
        drop();
    }
    bool onEvent(const SEvent& e) override
    {
        // Adds 1 for an Enter event and 0 for anything else. The GUI part is read only if the
        // event is a GUI event.
        Enters += e.EventType == EET_GUI_EVENT && e.GUIEvent.EventType == EGET_EDITBOX_ENTER;
        // Nothing is ever taken here, so a key that the box does not handle comes back from press
        // as false.
        return false;
    }
    int Enters = 0;
};

// Makes a key-down event only. The code and the character are separate, so a test can give a pair
// that no keyboard would send.
SEvent key(u32 code, wchar_t c = 0, bool shift = false, bool control = false)
{
    SEvent e;
    e.EventType = EET_KEY_INPUT_EVENT;
    e.KeyInput.Char = c;
    e.KeyInput.Key = code;
    e.KeyInput.PressedDown = true;
    e.KeyInput.Shift = shift;
    e.KeyInput.Control = control;
    return e;
}

// The clipboard is declared before the environment, which is built with its address, and so it
// also outlives it. The box belongs to the parent, so tests do not drop it.
struct EditFixture {
    explicit EditFixture(const wchar_t* text, s32 width = 200)
        : t(960, 640, &clipboard)
    {
        parent = new EnterCounter(t.root());
        box = static_cast<CGUIEditBox*>(t.Environment->addEditBox(text, rect<s32>(0, 0, width, 100), true, parent));
    }
    bool press(u32 code, wchar_t c = 0, bool shift = false, bool control = false)
    {
        return box->onEvent(key(code, c, shift, control));
    }
    Clipboard clipboard;
    testkit::GuiTestEnvironment t;
    EnterCounter* parent;
    CGUIEditBox* box;
};

TEST(GuiEditBox, SelectAllThenTypeReplacesEverything)
{
    EditFixture f(L"hello");
    EXPECT_TRUE(f.press(KEY_KEY_A, L'a', false, true));
    EXPECT_EQ(0, f.box->getMarkBegin());
    EXPECT_EQ(5, f.box->getMarkEnd());
    // The code says Q and the character says x. An x in the text shows that typing goes by the
    // character.
    EXPECT_TRUE(f.press('Q', L'x'));
    EXPECT_STREQ(L"x", f.box->getText());
    EXPECT_EQ(1, f.box->getCursor());
    EXPECT_EQ(f.box->getMarkBegin(), f.box->getMarkEnd());
}

TEST(GuiEditBox, LimitRefusesTypingAndOversizedPastes)
{
    EditFixture f(L"abc");
    f.box->setMax(3);
    f.press(KEY_END);
    f.press('D', L'd');
    EXPECT_STREQ(L"abc", f.box->getText());
    f.clipboard.Text = "xy";
    f.press(KEY_LEFT, 0, true); // marks "c"
    // Replacing "c" by "xy" would give four characters against a limit of three. The paste is
    // refused as a whole, not cut to fit, yet the key counts as handled and the mark is cleared.
    EXPECT_TRUE(f.press(KEY_KEY_V, L'v', false, true));
    EXPECT_STREQ(L"abc", f.box->getText());
    EXPECT_EQ(f.box->getMarkBegin(), f.box->getMarkEnd());

    // A limit of 0 means no limit, so the paste further down goes through.
    f.box->setMax(0);
    f.press(KEY_HOME);
    f.press(KEY_RIGHT, 0, true);
    f.press(KEY_KEY_X, L'x', false, true); // cut "a"
    EXPECT_EQ("a", f.clipboard.Text);
    EXPECT_STREQ(L"bc", f.box->getText());
    f.press(KEY_END);
    f.press(KEY_KEY_V, L'v', false, true);
    EXPECT_STREQ(L"bca", f.box->getText());
    EXPECT_EQ(3, f.box->getCursor());

    EditFixture g(L"abcd");
    // A limit below the present length cuts the text at once.
    g.box->setMax(2);
    EXPECT_STREQ(L"ab", g.box->getText());
}

TEST(GuiEditBox, MultiLineTakesCRLFAsOneBreakAndEndStopsBeforeIt)
{
    EditFixture f(L"ab\r\ncd");
    f.box->setMultiLine(true);
    f.box->breakText();
    EXPECT_STREQ(L"ab\rcd", f.box->getText()); // the line feed of the pair leaves the text
    EXPECT_EQ(std::vector<core::stringw>({L"ab ", L"cd"}), f.box->getBrokenText());
    // The text keeps "ab" and one break character, three in all, so the second line starts at 3.
    EXPECT_EQ(std::vector<s32>({0, 3}), f.box->getBrokenTextPositions());
    f.press(KEY_END);
    EXPECT_EQ(2, f.box->getCursor());
    f.press(KEY_RIGHT);
    EXPECT_EQ(3, f.box->getCursor()); // one step crosses the break: no place between CR and LF
    f.press(KEY_END);
    EXPECT_EQ(5, f.box->getCursor());
    f.press(KEY_RETURN);
    // In a multi-line box Return types a line break and sends no Enter event. The text is now six
    // characters long, and the empty last line starts at 6.
    EXPECT_STREQ(L"ab\rcd\n", f.box->getText());
    EXPECT_EQ(0, f.parent->Enters);
    EXPECT_EQ(std::vector<s32>({0, 3, 6}), f.box->getBrokenTextPositions()); // the empty last line
}

// A parent that removes the box when told of Return: the box finishes the key without touching
// freed memory (the sanitizer build sees it).
TEST(GuiEditBox, ReturnSurvivesAParentThatRemovesTheBox)
{
    struct Remover : IGUIElement {
        explicit Remover(IGUIElement* parent) : IGUIElement(EGUIET_ELEMENT, nullptr, parent, -1, rect<s32>(0, 0, 500, 500))
        {
            drop();
        }
        bool onEvent(const SEvent& e) override
        {
            if (e.EventType == EET_GUI_EVENT && e.GUIEvent.EventType == EGET_EDITBOX_ENTER) {
                // This runs while the box is still inside its own onEvent and may take away the
                // last reference from outside, so the box has to hold one itself until the key is
                // done.
                e.GUIEvent.Caller->remove();
                ++Removed;
            }
            return false;
        }
        int Removed = 0;
    };
    Clipboard clipboard;
    testkit::GuiTestEnvironment t(960, 640, &clipboard);
    auto* remover = new Remover(t.root());
    IGUIEditBox* box = t.Environment->addEditBox(L"abc", rect<s32>(0, 0, 200, 100), true, remover);
    // The box may be gone when this returns, so from here on only the parent is looked at.
    EXPECT_TRUE(box->onEvent(key(KEY_RETURN)));
    EXPECT_EQ(1, remover->Removed);
    EXPECT_TRUE(remover->getChildren().empty());
}

TEST(GuiEditBox, WordWrapLinesAndLineKeys)
{
    // The built-in font's characters are 6 pixels wide; a width of 50 leaves 44 for a line.
    EditFixture f(L"hello world", 50);
    f.box->setWordWrap(true);
    // 44 / 6 leaves room for seven characters. "hello world" needs 66 pixels and breaks at the
    // blank, which belongs to neither line, so the second line starts at 6.
    EXPECT_EQ(std::vector<core::stringw>({L"hello", L"world"}), f.box->getBrokenText());
    EXPECT_EQ(std::vector<s32>({0, 6}), f.box->getBrokenTextPositions());
    f.press(KEY_END);
    EXPECT_EQ(5, f.box->getCursor());
    f.press(KEY_DOWN);
    f.press(KEY_HOME);
    EXPECT_EQ(6, f.box->getCursor());

    EditFixture g(L"ab\nabcdef");
    g.box->setMultiLine(true);
    g.box->breakText();
    g.press(KEY_END);
    g.press(KEY_DOWN);
    g.press(KEY_HOME);
    // The second line starts at 3, after "ab" and the break. Four steps to the right give 3 + 4 =
    // 7.
    for (int i = 0; i < 4; ++i)
        g.press(KEY_RIGHT);
    EXPECT_EQ(7, g.box->getCursor());
    g.press(KEY_UP, 0, true);
    EXPECT_EQ(2, g.box->getCursor()); // onto "ab " of three characters: position + 2
    // The mark starts at the old cursor and ends at the new one, so after moving back its begin is
    // larger than its end.
    EXPECT_EQ(7, g.box->getMarkBegin());
    EXPECT_EQ(2, g.box->getMarkEnd());
}

TEST(GuiEditBox, ControlShiftHomeAndEndMark)
{
    EditFixture f(L"abcdef");
    f.press(KEY_HOME);
    f.press(KEY_RIGHT);
    f.press(KEY_RIGHT);
    f.press(KEY_END, 0, true, true);
    EXPECT_EQ(2, f.box->getMarkBegin());
    EXPECT_EQ(6, f.box->getMarkEnd());
    EXPECT_EQ(6, f.box->getCursor());
    f.press(KEY_LEFT);
    f.press(KEY_LEFT);
    f.press(KEY_HOME, 0, true, true);
    // The cursor went back from 4 to 0, yet the mark is stored as 0 to 4. Unlike Shift with Up,
    // this key puts the smaller end first.
    EXPECT_EQ(0, f.box->getMarkBegin());
    EXPECT_EQ(4, f.box->getMarkEnd());
    EXPECT_EQ(0, f.box->getCursor());
}

TEST(GuiEditBox, UnhandledKeysGoToTheParentAndReturnSendsEnter)
{
    EditFixture f(L"ab");
    struct {
        u32 code;
        bool control;
    } keys[] = {{'Q', true}, {KEY_F1, false}, {KEY_F24, false}, {KEY_TAB, false}, {KEY_SHIFT, false},
                {KEY_ESCAPE, false}};
    // Each event carries the character q, so a key that was wrongly typed into the box would show
    // in the text.
    for (const auto& k : keys)
        EXPECT_FALSE(f.press(k.code, L'q', false, k.control)) << k.code;
    EXPECT_STREQ(L"ab", f.box->getText());
    EXPECT_TRUE(f.press(KEY_RETURN));
    EXPECT_EQ(1, f.parent->Enters);
    EXPECT_STREQ(L"ab", f.box->getText());
}

TEST(GuiEditBox, CursorBlinksEvery350Milliseconds)
{
    EditFixture f(L"");
    ASSERT_TRUE(f.t.Environment->setFocus(f.box));
    os::Timer::setTime(5000);
    // Typing and deleting a letter leaves the text empty, so each image drawn is the cursor. It
    // also restarts the blink: 5000 is no multiple of 350, so the times below fit only if counting
    // starts at the last key.
    f.press('A', L'a');
    f.press(KEY_BACK);
    struct {
        u32 at;
        size_t cursors;
    } cases[] = {{5000, 1}, {5349, 1}, {5350, 0}, {5699, 0}, {5700, 1}};
    for (const auto& c : cases) {
        os::Timer::setTime(c.at);
        f.t.Painter.Ops.clear();
        f.box->draw();
        size_t images = 0;
        for (const auto& op : f.t.Painter.Ops)
            images += op.kind == testkit::Recording2DDriver::Image;
        EXPECT_EQ(c.cursors, images) << c.at;
    }
    os::Timer::setTime(0);
}

TEST(GuiEditBox, LongTextScrollsTheCursorIntoView)
{
    EditFixture f(L"0123456789012345678901234567890123456789", 100);
    f.press(KEY_END);
    // Frame 2 + 1 inside the border: 3 to 97. The cursor ends at 3 + 240 + width of "_ " (12).
    EXPECT_EQ(3 + 240 + 12 - 97, f.box->getHScroll());
    // Going back to the start has to undo the scrolling completely.
    f.press(KEY_HOME);
    EXPECT_EQ(0, f.box->getHScroll());
}

TEST(GuiEditBox, AttributesRoundTripAndFactoryMakesIt)
{
    EditFixture f(L"secret");
    f.box->setMax(10);
    f.box->setPasswordBox(true, L'#');
    io::IAttributes* attributes = new io::CAttributes();
    f.box->serializeAttributes(attributes);
    IGUIElement* made = f.t.Environment->addGUIElement("editBox");
    ASSERT_NE(nullptr, made);
    // Checked before the cast on the next line, which would not notice an element of another type.
    ASSERT_EQ(EGUIET_EDIT_BOX, made->elementType());
    CGUIEditBox* copy = static_cast<CGUIEditBox*>(made);
    copy->deserializeAttributes(attributes);
    EXPECT_STREQ(L"secret", copy->getText());
    EXPECT_EQ(10u, copy->getMax());
    EXPECT_TRUE(copy->isPasswordBox());
    // The attributes were made with new and belong to the test, which releases them once both
    // boxes are done with them.
    attributes->drop();

    f.t.Painter.Ops.clear();
    copy->draw();
    size_t images = 0;
    for (const auto& op : f.t.Painter.Ops)
        images += op.kind == testkit::Recording2DDriver::Image;
    EXPECT_EQ(6u, images); // six mask characters, no cursor without the focus
}

// Glyph sources of every image a box draws: which characters reached the screen.
std::vector<rect<s32>> drawnGlyphs(EditFixture& f, CGUIEditBox* box)
{
    // Cleared first, so that only this draw is seen. A cursor is an image too, so the box must not
    // have the focus.
    f.t.Painter.Ops.clear();
    box->draw();
    std::vector<rect<s32>> glyphs;
    for (const auto& op : f.t.Painter.Ops)
        if (op.kind == testkit::Recording2DDriver::Image)
            glyphs.push_back(op.source);
    return glyphs;
}

// A password box whose display lines are rebuilt from the text (word wrap or multi-line switched
// on after it became a password box) still shows only the mask.
TEST(GuiEditBox, PasswordBoxNeverShowsTheText)
{
    EditFixture f(L"ab");
    auto* masked = static_cast<CGUIEditBox*>(f.t.Environment->addEditBox(L"###", rect<s32>(0, 0, 200, 100), true, f.parent));
    // A plain box showing "###" provides the pattern. Sources are places in the font's image and
    // not on the screen, so equal lists mean equal characters, whichever box drew them.
    const std::vector<rect<s32>> mask = drawnGlyphs(f, masked);
    ASSERT_EQ(3u, mask.size());
    const std::vector<rect<s32>> two(mask.begin(), mask.begin() + 2);

    f.box->setPasswordBox(true, L'#');
    EXPECT_EQ(two, drawnGlyphs(f, f.box));
    // Word wrap rebuilds the display lines from the real text, which is where "ab" could get
    // through to the screen.
    f.box->setWordWrap(true);
    EXPECT_EQ(two, drawnGlyphs(f, f.box));
    f.box->setWordWrap(false);
    f.box->setMultiLine(true);
    f.press(KEY_END);
    f.press('C', L'c');
    // The typed c makes the text three characters long, so the full pattern must appear.
    EXPECT_EQ(mask, drawnGlyphs(f, f.box));
}

} // namespace

}  // namespace test_GuiEditBoxTest
}  // namespace
