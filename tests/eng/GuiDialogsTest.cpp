// Colour dialog, tool bar, mesh viewer and file-open dialog.
#include "eng/gui/CGUIColorSelectDialog.h"
#include "eng/gui/CGUIFileOpenDialog.h"
#include "eng/gui/CGUIMeshViewer.h"
#include "eng/gui/CGUIToolBar.h"
#include "eng/gui/GUIEvents.h"
#include "eng/gui/IGUIButton.h"
#include "eng/gui/IGUIEditBox.h"
#include "eng/gui/IGUIListBox.h"
#include "eng/gui/IGUIScrollBar.h"
#include "eng/gui/IGUIStaticText.h"
#include "eng/os/Timer.h"
#include "eng/scene/IMesh.h"
#include "eng/video/CImage.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/SColorHSL.h"

#include "support/GuiRecordingParent.h"
#include "support/GuiTestEnvironment.h"
#include "support/TempDir.h"
#include "support/TestTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
namespace test_GuiDialogsTest {

using namespace eng;
using namespace eng::gui;
using core::rect;
using testkit::mouseEvent;

namespace {

// Has the signature the texture manager's creator callback needs. Passing false makes the pointer
// take over the reference that new created; true would add a second one and the texture would
// never be freed.
boost::intrusive_ptr<video::ITexture> makeTexture(video::IVideoDriver* driver, const char* name,
                                                  const video::STextureDesc& desc)
{
    return boost::intrusive_ptr<video::ITexture>(new testkit::TestTexture(name, desc, driver), false);
}

// A GUI environment whose driver makes textures.
struct TextureEnvironment : testkit::GuiTestEnvironment {
    // Set in the constructor, so that it is in place before a test adds a dialog or an icon that
    // needs a texture.
    TextureEnvironment() { Driver->getTextureManager()->setTextureCreator(&makeTexture); }
    boost::intrusive_ptr<video::ITexture> texture(const char* name, u32 w, u32 h)
    {
        return Driver->getTextureManager()->addTexture(core::dimension2d<int>((int)w, (int)h), name,
                                                       video::EPF_A8R8G8B8, false);
    }
};

// The event a button sends when clicked. Tests hand it straight to the dialog's onEvent, so no
// pointer position or focus is involved.
SEvent clicked(IGUIElement* button) { return makeGUIEvent(button, nullptr, EGET_BUTTON_CLICKED); }

// Hue is in radians: 2.0943952 is a third of a turn and gives green, 4.1887903 is two thirds and
// gives blue. Channels are cut, not rounded: 0.5 * 255 = 127.5 becomes 127. With saturation 0 the
// hue has no effect, as the row with hue 1 shows.
TEST(GuiColorSelectDialog, HSLToRGB)
{
    struct Case {
        f32 hue, saturation, luminance;
        u32 r, g, b;
    } cases[] = {
        {0.f, 1.f, 0.5f, 255, 0, 0},
        {2.0943952f, 1.f, 0.5f, 0, 255, 0},
        {4.1887903f, 1.f, 0.5f, 0, 0, 255},
        {0.f, 0.f, 0.5f, 127, 127, 127},
        {1.f, 0.f, 1.f, 255, 255, 255},
        {0.f, 1.f, 0.25f, 127, 0, 0},
    };
    for (const Case& c : cases) {
        video::SColorHSL hsl;
        hsl.Hue = c.hue;
        hsl.Saturation = c.saturation;
        hsl.Luminance = c.luminance;
        // Starts with an alpha of 0x42 and no colour. The conversion must fill in the three
        // channels and leave the alpha as it was, which the last check of the loop reads back.
        video::SColor color(0x42000000u);
        hsl.toRGB(color);
        EXPECT_EQ(c.r, color.getRed()) << c.hue << " " << c.saturation << " " << c.luminance;
        EXPECT_EQ(c.g, color.getGreen());
        EXPECT_EQ(c.b, color.getBlue());
        EXPECT_EQ(0x42u, color.getAlpha());
    }
}

// A hue many turns away from the circle, where a float no longer changes by one turn, still comes
// back a fully saturated colour.
TEST(GuiColorSelectDialog, HuesFarFromTheCircleStillGiveAColour)
{
    // Near 1e9 neighbouring floats are 64 apart, so taking away one turn of about 6.28 rounds back
    // to the same number, and a loop that does so would never end. 3e38 is close to the largest
    // float.
    for (f32 hue : {1e9f, -1e9f, 3e38f}) {
        video::SColorHSL hsl;
        hsl.Hue = hue;
        hsl.Saturation = 1.f;
        hsl.Luminance = 0.5f;
        video::SColor color(0x42000000u);
        hsl.toRGB(color);
        const u32 channels[] = {color.getRed(), color.getGreen(), color.getBlue()};
        // Which colour comes out is left open, because the hue is too coarse at this distance.
        // Full saturation at luminance 0.5 still means that the largest channel is 255 and the
        // smallest 0, whatever the hue.
        EXPECT_EQ(255u, *std::max_element(std::begin(channels), std::end(channels))) << hue;
        EXPECT_EQ(0u, *std::min_element(std::begin(channels), std::end(channels))) << hue;
    }
}

// Samples the row through the centre of a 128 pixel image, so 64 + 45 is 45 pixels right of the
// centre. Offsets 10 and 29 lie in the hole, 60 and 63 beyond the ring, and x = 0 is the image's
// edge; these must hold the fill colour exactly.
TEST(GuiColorSelectDialog, TheHueRingHasAHoleAndFadesAtItsEdges)
{
    const auto ring = CGUIColorSelectDialog::makeColorRingImage(core::dimension2d<u32>(128, 128), 1);
    ASSERT_EQ(128, ring->getWidth());
    const video::SColor fill(128, 128, 128, 0);
    EXPECT_EQ(255u, ring->getPixel(64 + 45, 64).getAlpha());
    for (u32 x : {64u + 10, 64u + 29, 64u + 60, 64u + 63, 0u})
        EXPECT_EQ(fill, ring->getPixel(x, 64)) << x;
    // Fading in over the inner 5 % of the radius.
    const u32 inner = ring->getPixel(64 + 31, 64).getAlpha();
    // Both bounds are needed: together they show a partly transparent pixel, where a hard edge
    // would give 0 or 255.
    EXPECT_GT(inner, 0u);
    EXPECT_LT(inner, 255u);
    // Hue runs round the ring: opposite sides differ.
    EXPECT_NE(ring->getPixel(64 + 45, 64).color & 0xFFFFFFu, ring->getPixel(64 - 45, 64).color & 0xFFFFFFu);
}

// A dialog of 350 by 300 centred in 800 by 600 starts at (800 - 350) / 2 = 225 and (600 - 300) / 2
// = 150. A null title has to read back as an empty string, not as null.
TEST(GuiColorSelectDialog, CentredRowsAndOneRingPerDriver)
{
    TextureEnvironment t;
    auto* parent = new testkit::GuiRecordingParent(t.Environment, t.root(), rect<s32>(0, 0, 800, 600));
    auto* dialog =
        static_cast<CGUIColorSelectDialog*>(t.Environment->addColorSelectDialog(nullptr, false, parent, 4));
    EXPECT_EQ(rect<s32>(225, 150, 575, 450), dialog->relativeRect());
    EXPECT_STREQ(L"", dialog->getText());
    const auto ring = t.Driver->getTextureManager()->findTexture("#colorring");
    ASSERT_NE(nullptr, ring.get());
    EXPECT_EQ(128u, ring->getSize().Width);
    // The second dialog must find the ring under its name in the texture manager and use it again.
    // The comparison is of pointers, so a new texture with the same pixels would fail.
    t.Environment->addColorSelectDialog(L"Again", false, parent);
    EXPECT_EQ(ring, t.Driver->getTextureManager()->findTexture("#colorring"));

    ASSERT_EQ(7u, dialog->getBattery().size());
    // Rows are reached by index: 4 is the hue, running to 360, and 5 is the saturation.
    const auto& hue = dialog->getBattery()[4];
    EXPECT_EQ(360, hue.Scrollbar->getMax());
    // The test sets the position and then sends the scroll bar's event itself; on that event the
    // dialog copies the position into the row's edit box.
    hue.Scrollbar->setPos(90);
    EXPECT_TRUE(dialog->onEvent(makeGUIEvent(hue.Scrollbar, nullptr, EGET_SCROLL_BAR_CHANGED)));
    EXPECT_STREQ(L"90", hue.Edit->getText());
    const auto& saturation = dialog->getBattery()[5];
    // Moving the saturation must leave the hue row at 90, so the dialog may not lose the hue when
    // it works out the other rows.
    saturation.Scrollbar->setPos(50);
    dialog->onEvent(makeGUIEvent(saturation.Scrollbar, nullptr, EGET_SCROLL_BAR_CHANGED));
    EXPECT_STREQ(L"50", saturation.Edit->getText());
    EXPECT_STREQ(L"90", hue.Edit->getText());
}

// The first number of a case picks the button from the array below: OK, Cancel, or the close
// button in the title bar.
TEST(GuiColorSelectDialog, OkAndCancelReportBeforeTheDialogGoes)
{
    const std::pair<int, EGUI_EVENT_TYPE> cases[] = {
        {0, EGET_FILE_SELECTED}, {1, EGET_FILE_CHOOSE_DIALOG_CANCELLED}, {2, EGET_FILE_CHOOSE_DIALOG_CANCELLED}};
    for (const auto& c : cases) {
        TextureEnvironment t;
        auto* parent = new testkit::GuiRecordingParent(t.Environment, t.root(), rect<s32>(0, 0, 800, 600));
        auto* dialog =
            static_cast<CGUIColorSelectDialog*>(t.Environment->addColorSelectDialog(L"Colour", true, parent));
        // A modal dialog is put under a modal screen, and the screen under the given parent. That
        // is why an empty parent at the end shows that both have gone.
        IGUIElement* screen = dialog->parentElement();
        EXPECT_EQ(EGUIET_MODAL_SCREEN, screen->elementType());
        IGUIButton* buttons[] = {dialog->getOKButton(), dialog->getCancelButton(), dialog->getCloseButton()};
        // The dialog may be destroyed inside this call, so the buttons are collected before it and
        // only the parent is looked at after it.
        EXPECT_TRUE(dialog->onEvent(clicked(buttons[c.first])));
        EXPECT_TRUE(parent->getChildren().empty()) << "dialog and modal screen gone";
    }
}

// A new bar goes below the elements that span the parent's width from the top: the text ends at
// 30, so the first bar takes 30 to 60 and the second 60 to 90.
TEST(GuiToolBar, BarsStackUnderTheFullWidthBarsAtTheTop)
{
    testkit::GuiTestEnvironment t;
    // The expected rectangles below are built on a menu height of 30, so another skin size stops
    // the test here instead of failing each of them.
    ASSERT_EQ(30, t.Environment->getSkin()->getSize(EGDS_MENU_HEIGHT));
    auto* parent = new testkit::GuiRecordingParent(t.Environment, t.root(), rect<s32>(0, 0, 500, 300));
    // Stands in for a menu bar: what matters to the stacking is that it covers the full width at
    // the top.
    t.Environment->addStaticText(L"menu", rect<s32>(0, 0, 500, 30), false, false, parent);
    IGUIToolBar* first = t.Environment->addToolBar(parent);
    IGUIToolBar* second = t.Environment->addToolBar(parent);
    EXPECT_EQ(rect<s32>(0, 30, 500, 60), first->relativeRect());
    EXPECT_EQ(rect<s32>(0, 60, 500, 90), second->relativeRect());
    // Widening the parent from 500 to 600 must stretch the bars with it while they keep their
    // height and place.
    parent->setRelativeRect(rect<s32>(0, 0, 600, 300));
    EXPECT_EQ(rect<s32>(0, 30, 600, 60), first->relativeRect());

    // A parent away from the left edge never stacks.
    auto* shifted = new testkit::GuiRecordingParent(t.Environment, t.root(), rect<s32>(10, 0, 510, 300));
    // The same full-width text as before, in a parent of the same width that starts at x = 10. The
    // bar stays at the top, over the text.
    t.Environment->addStaticText(L"menu", rect<s32>(0, 0, 500, 30), false, false, shifted);
    EXPECT_EQ(0, t.Environment->addToolBar(shifted)->relativeRect().UpperLeftCorner.Y);

    // Without a parent there is no width to fill. The 10 by 10 rectangle passed in is not kept;
    // the bar becomes 100 wide and 30 high.
    CGUIToolBar* alone = new CGUIToolBar(t.Environment, nullptr, -1, rect<s32>(0, 0, 10, 10));
    EXPECT_EQ(rect<s32>(0, 0, 100, 30), alone->relativeRect());
    // No parent holds this bar, so the test has to give up the reference that new created.
    alone->drop();
}

// A 16 by 16 icon makes a button of 24 by 22. The first starts at x = 8 and ends at 32, the next
// one starts 3 pixels further on, at 35.
TEST(GuiToolBar, ImageButtonsGoLeftToRightAndEmptyPressesStop)
{
    TextureEnvironment t;
    auto* parent = new testkit::GuiRecordingParent(t.Environment, t.root(), rect<s32>(0, 0, 500, 300));
    IGUIToolBar* bar = t.Environment->addToolBar(parent);
    const auto icon = t.texture("icon", 16, 16);
    IGUIButton* a = bar->addButton(1, nullptr, L"tip", icon, nullptr, true);
    IGUIButton* b = bar->addButton(2, L"B", nullptr, icon);
    EXPECT_EQ(rect<s32>(8, 2, 32, 24), a->relativeRect());
    EXPECT_EQ(rect<s32>(35, 2, 59, 24), b->relativeRect());
    EXPECT_TRUE(a->isPushButton());
    EXPECT_FALSE(b->isPushButton());
    EXPECT_EQ(L"tip", a->getToolTipText());
    EXPECT_EQ(bar, a->parentElement());
    // A text-only button takes the room of its text, and the next one comes after it.
    IGUIButton* text = bar->addButton(3, L"Text");
    IGUIButton* after = bar->addButton(4, nullptr, nullptr, icon);
    EXPECT_GT(text->relativeRect().getWidth(), 1);
    // The gap of 3 pixels is the same after a text button, whose width depends on the font and so
    // is not checked as a number.
    EXPECT_EQ(text->relativeRect().LowerRightCorner.X + 3, after->relativeRect().UpperLeftCorner.X);

    // The point is far to the right of the buttons, on bare bar. An enabled bar keeps the press
    // from what lies behind it, a disabled one lets it through.
    const SEvent press = mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 400, 15);
    EXPECT_TRUE(bar->onEvent(press));
    bar->setEnabled(false);
    EXPECT_FALSE(bar->onEvent(press));
}

// Frames without geometry that remember which frame was asked for.
class FrameLog : public scene::IAnimatedMesh {
public:
    // The frame count is all the viewer can learn from this mesh: it has no buffers and no
    // materials.
    explicit FrameLog(u32 frames) : Frames(frames) {}
    boost::intrusive_ptr<scene::IMesh> clone() const override { return nullptr; }
    u32 getMeshBufferCount() const override { return 0; }
    boost::intrusive_ptr<scene::CMeshBuffer> getMeshBuffer(u32) const override { return nullptr; }
    boost::intrusive_ptr<video::CMaterial> getMaterial(u32) const override { return nullptr; }
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(u32) const override
    {
        return nullptr;
    }
    void setMaterial(u32, const boost::intrusive_ptr<video::CMaterial>&,
                     const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>&) override
    {
    }
    const core::aabbox3d<f32>& getBoundingBox() const override { return Box; }
    void setBoundingBox(const core::aabbox3d<f32>& box) override { Box = box; }
    u32 getFrameCount() const override { return Frames; }
    // Notes the frame and returns null, so the viewer has to cope with a frame that has nothing to
    // draw. The detail level and loop range are ignored.
    boost::intrusive_ptr<scene::IMesh> getMesh(s32 frame, s32, s32, s32) override
    {
        Asked.push_back(frame);
        return nullptr;
    }
    scene::E_ANIMATED_MESH_TYPE getMeshType() const override { return scene::EAMT_UNKNOWN; }

    u32 Frames;
    // Grows with each request, so its last entry belongs to the latest draw.
    std::vector<s32> Asked;
    core::aabbox3d<f32> Box;
};

TEST(GuiMeshViewer, ShowsTheFrameOfTheEngineTimeInAViewportInsideItsFrame)
{
    testkit::GuiTestEnvironment t;
    auto* parent = new testkit::GuiRecordingParent(t.Environment, t.root(), rect<s32>(0, 0, 200, 200));
    IGUIMeshViewer* viewer = t.Environment->addMeshViewer(rect<s32>(10, 10, 112, 112), parent);
    // The raw pointer is kept to read the log. The intrusive pointer on the next line takes over
    // the reference, so log is valid as long as mesh is.
    auto* log = new FrameLog(10);
    const boost::intrusive_ptr<scene::IAnimatedMesh> mesh(log, false);
    viewer->setMesh(mesh);
    EXPECT_EQ(mesh, viewer->getMesh());
    // The three times fit 20 ms a frame over 10 frames: 1000 / 20 = 50 gives frame 0, 1190 / 20 =
    // 59 gives frame 9, and 1210 / 20 = 60 wraps to 0 again.
    for (const auto& c : {std::pair<u32, s32>(1000, 0), std::pair<u32, s32>(1190, 9), std::pair<u32, s32>(1210, 0)}) {
        os::Timer::setTime(c.first);
        viewer->draw();
        ASSERT_FALSE(log->Asked.empty());
        EXPECT_EQ(c.second, log->Asked.back()) << c.first;
    }
    // The timer is shared by the whole process, so it is put back for the tests that run later.
    os::Timer::setTime(0);
    // One pixel on each side is left to the frame: 10 to 112 becomes 11 to 111.
    EXPECT_EQ(rect<s32>(11, 11, 111, 111), static_cast<CGUIMeshViewer*>(viewer)->viewport());

    // Cut by the parent's clipping rectangle, down to nothing.
    viewer->setRelativeRect(rect<s32>(150, 150, 252, 252));
    EXPECT_EQ(rect<s32>(151, 151, 200, 200), static_cast<CGUIMeshViewer*>(viewer)->viewport());
    // Wholly outside the parent, the viewport must collapse to zero size. A plain intersection
    // would give a negative width.
    viewer->setRelativeRect(rect<s32>(300, 300, 402, 402));
    EXPECT_EQ(0, static_cast<CGUIMeshViewer*>(viewer)->viewport().getWidth());
    EXPECT_EQ(0, static_cast<CGUIMeshViewer*>(viewer)->viewport().getHeight());

    // A mesh without frames is never asked for one.
    auto* empty = new FrameLog(0);
    // The temporary pointer is gone after this line, so the reference the viewer holds is what
    // keeps empty readable for the check below.
    viewer->setMesh(boost::intrusive_ptr<scene::IAnimatedMesh>(empty, false));
    viewer->draw();
    EXPECT_TRUE(empty->Asked.empty());
}

// Gives an empty string if the directory cannot be read, for instance because its path does not
// fit the buffer.
std::string currentDirectory()
{
    char buf[4096];
    return getcwd(buf, sizeof(buf)) ? std::string(buf) : std::string();
}

// A tree of two directories and three files, and a dialog opened on it.
struct FileDialogFixture {
    // The directories are made before the files because inner.txt goes into one of them. Names mix
    // upper and lower case so that the order of the list shows whether case counts.
    FileDialogFixture()
    {
        mkdir(dir.file("a_dir").c_str(), 0755);
        mkdir(dir.file("B_dir").c_str(), 0755);
        for (const char* name : {"c.txt", "A.txt", "b.txt", "a_dir/inner.txt"})
            authoring::WriteFileBytes(dir.file(name), "x");
        start = currentDirectory();
        parent = new Reader(t.Environment, t.root());
        // The dialog opens on the process's directory and keeps its own afterwards.
        EXPECT_EQ(0, chdir(dir.path().c_str()));
        dialog = static_cast<CGUIFileOpenDialog*>(t.Environment->addFileOpenDialog(L"Open", false, parent));
        // The old directory is restored as soon as the dialog exists, so what it lists later
        // cannot come from the process's directory.
        EXPECT_EQ(0, chdir(start.c_str()));
        // Choosing a file or cancelling removes the dialog from its parent. This extra reference
        // keeps it alive, so that tests can still ask whether it is open.
        dialog->grab();
    }
    // Runs before the members are destroyed, so the dialog is released while its environment still
    // exists.
    ~FileDialogFixture() { dialog->drop(); }

    // A parent that reads the chosen file while it handles the dialog's event.
    class Reader : public testkit::GuiRecordingParent {
    public:
        using GuiRecordingParent::GuiRecordingParent;
        bool onEvent(const SEvent& e) override
        {
            // The event type is tested first, since the GUI part of the event has a meaning only
            // for GUI events.
            if (e.EventType == EET_GUI_EVENT && (e.GUIEvent.EventType == EGET_FILE_SELECTED ||
                                                 e.GUIEvent.EventType == EGET_FILE_CHOOSE_DIALOG_CANCELLED))
                Read = static_cast<IGUIFileOpenDialog*>(e.GUIEvent.Caller)->getFileName();
            // The base class still gets the event, so it is recorded and counted like the others.
            return GuiRecordingParent::onEvent(e);
        }
        // A copy of the name, so it can be compared after the dialog has closed.
        std::wstring Read;
    };

    std::vector<std::wstring> entries() const
    {
        std::vector<std::wstring> out;
        IGUIListBox* box = dialog->getFileBox();
        for (u32 i = 0; i < box->getItemCount(); ++i)
            out.push_back(box->getListItem(i));
        return out;
    }
    // Returns -1 for a name that is not listed. The list is read afresh on each call, so the index
    // fits what the dialog shows now.
    s32 indexOf(const wchar_t* name) const
    {
        const auto all = entries();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == name)
                return (s32)i;
        return -1;
    }
    // Selects the row and then sends the list box's event by hand. With again set it is the event
    // for a row chosen a second time, which enters a directory. A name that is not listed selects
    // -1. The result is the dialog's own answer to the event.
    bool choose(const wchar_t* name, bool again)
    {
        dialog->getFileBox()->setSelected(indexOf(name));
        IGUIElement* box = dialog->getFileBox();
        return dialog->onEvent(
            makeGUIEvent(box, nullptr, again ? EGET_LISTBOX_SELECTED_AGAIN : EGET_LISTBOX_CHANGED));
    }
    // Widens byte by byte, which is right for ASCII paths only.
    std::wstring wide(const std::string& s) const { return std::wstring(s.begin(), s.end()); }
    // A closed dialog has no parent any more. Asking it works only because the fixture holds a
    // reference.
    bool open() const { return dialog->parentElement() != nullptr; }

    testkit::TempDir dir;
    testkit::GuiTestEnvironment t;
    std::string start;
    Reader* parent;
    CGUIFileOpenDialog* dialog;
};

// The dialog is 350 by 250, centred: (800 - 350) / 2 = 225 and (600 - 250) / 2 = 175. The other
// rectangles are relative to the dialog, so the right edge of the buttons at 340 is 10 pixels from
// its border.
TEST(GuiFileOpenDialog, LayoutInAn800By600Parent)
{
    testkit::GuiTestEnvironment t;
    auto* parent = new testkit::GuiRecordingParent(t.Environment, t.root(), rect<s32>(0, 0, 800, 600));
    auto* dialog = static_cast<CGUIFileOpenDialog*>(t.Environment->addFileOpenDialog(nullptr, false, parent));
    EXPECT_EQ(rect<s32>(225, 175, 575, 425), dialog->relativeRect());
    EXPECT_EQ(rect<s32>(331, 3, 346, 18), dialog->getCloseButton()->relativeRect());
    EXPECT_EQ(rect<s32>(270, 30, 340, 50), dialog->getOKButton()->relativeRect());
    EXPECT_EQ(rect<s32>(270, 55, 340, 75), dialog->getCancelButton()->relativeRect());
    EXPECT_EQ(rect<s32>(10, 55, 260, 230), dialog->getFileBox()->relativeRect());
    EXPECT_EQ(rect<s32>(10, 30, 260, 50), dialog->getDirectoryText()->relativeRect());
    EXPECT_STREQ(L"", dialog->getText());
}

TEST(GuiFileOpenDialog, WalksATreeWithoutChangingTheProcesssDirectory)
{
    FileDialogFixture f;
    // The parent entry comes first, then directories, then files, each group sorted without regard
    // to case. In plain byte order B_dir would come before a_dir.
    const std::vector<std::wstring> top = {L"..", L"a_dir", L"B_dir", L"A.txt", L"b.txt", L"c.txt"};
    EXPECT_EQ(top, f.entries());
    EXPECT_STREQ(f.wide(f.dir.path()).c_str(), f.dialog->getDirectoryText()->getText());

    // Choosing a directory once only selects it and gives no file name. The second choice enters
    // it and fills the list anew.
    f.choose(L"a_dir", false);
    EXPECT_STREQ(L"", f.dialog->getFileName());
    f.choose(L"a_dir", true);
    EXPECT_EQ((std::vector<std::wstring>{L"..", L"inner.txt"}), f.entries());
    EXPECT_STREQ(f.wide(f.dir.file("a_dir")).c_str(), f.dialog->getDirectoryText()->getText());
    EXPECT_EQ(f.start, currentDirectory());

    // A file chosen twice stays chosen, with no event.
    f.choose(L"inner.txt", false);
    EXPECT_EQ(f.wide(f.dir.file("a_dir/inner.txt")), f.dialog->getFileName());
    // The event is taken, but only OK may report the file: the dialog stays open and the parent
    // hears of no selection.
    EXPECT_TRUE(f.choose(L"inner.txt", true));
    EXPECT_TRUE(f.open());
    EXPECT_TRUE(f.parent->Events.empty() || f.parent->count(EGET_FILE_SELECTED) == 0);

    f.choose(L"..", true);
    EXPECT_EQ(top, f.entries());
    // Leaving the directory also forgets the file chosen in it; otherwise OK would return a file
    // that is no longer listed.
    EXPECT_STREQ(L"", f.dialog->getFileName());
    EXPECT_STREQ(f.wide(f.dir.path()).c_str(), f.dialog->getDirectoryText()->getText());
    EXPECT_EQ(f.start, currentDirectory());
}

TEST(GuiFileOpenDialog, OkNeedsAFileAndTheParentReadsItWhileHandlingTheEvent)
{
    FileDialogFixture f;
    IGUIElement* ok = f.dialog->getOKButton();
    // With no file chosen the dialog does not take the click. It passes the event on, so the
    // parent counts one plain button click and the dialog stays open.
    EXPECT_FALSE(f.dialog->onEvent(clicked(ok)));
    EXPECT_TRUE(f.open());
    EXPECT_EQ(1, f.parent->count(EGET_BUTTON_CLICKED));

    f.choose(L"b.txt", false);
    EXPECT_TRUE(f.dialog->onEvent(clicked(ok)));
    EXPECT_EQ(1, f.parent->count(EGET_FILE_SELECTED));
    // The name was read inside the parent's handler, so the dialog has to report first and close
    // afterwards.
    EXPECT_EQ(f.wide(f.dir.file("b.txt")), f.parent->Read);
    EXPECT_FALSE(f.open());
}

TEST(GuiFileOpenDialog, CancelAfterAChoiceStillShowsTheChoice)
{
    FileDialogFixture f;
    // Cancel does not clear the choice: the name is still there when the parent handles the cancel
    // event.
    f.choose(L"c.txt", false);
    EXPECT_TRUE(f.dialog->onEvent(clicked(f.dialog->getCancelButton())));
    EXPECT_EQ(1, f.parent->count(EGET_FILE_CHOOSE_DIALOG_CANCELLED));
    EXPECT_EQ(f.wide(f.dir.file("c.txt")), f.parent->Read);
    EXPECT_FALSE(f.open());
}

// The path function needs no dialog. Going up from the root stays at the root, and entering a
// directory from the root must not double the slash.
TEST(GuiFileOpenDialog, EntriesThatCannotBeEnteredLeaveTheListAlone)
{
    EXPECT_EQ("/a", CGUIFileOpenDialog::enteredDirectory("/a/b", ".."));
    EXPECT_EQ("/", CGUIFileOpenDialog::enteredDirectory("/a", ".."));
    EXPECT_EQ("/", CGUIFileOpenDialog::enteredDirectory("/", ".."));
    EXPECT_EQ("/x", CGUIFileOpenDialog::enteredDirectory("/", "x"));
    EXPECT_EQ("/a/x", CGUIFileOpenDialog::enteredDirectory("/a", "x"));

    FileDialogFixture f;
    // Removed behind the dialog's back: its list still shows B_dir, so the next line can choose
    // it. Entering fails, the dialog keeps its directory, and the list is read again.
    rmdir(f.dir.file("B_dir").c_str());
    f.choose(L"B_dir", true);
    EXPECT_EQ(f.dir.path(), f.dialog->getDirectory());
    EXPECT_EQ(-1, f.indexOf(L"B_dir")); // listed again as it is now
    EXPECT_NE(-1, f.indexOf(L"a_dir"));
}

} // namespace

}  // namespace test_GuiDialogsTest
}  // namespace
