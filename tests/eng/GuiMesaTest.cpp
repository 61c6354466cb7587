// GUI drawing by the real OpenGL ES 2.0 driver on Mesa, read back from the frame buffer: text in
// the built-in font and in DejaVu Sans Mono over a skin pane, a frame of skinned controls, and a
// modal message box over a window.
#include "Game/platform/linux/EngGLView.h"
#include "eng/CMTIPhoneOSDevice.h"
#include "eng/IDevice.h"
#include "eng/gui/CGUITTFont.h"
#include "eng/gui/CGUIComboBox.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUIButton.h"
#include "eng/gui/IGUIFont.h"
#include "eng/gui/IGUIWindow.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/IVideoDriver.h"
#include "support/GLES2Materials.h"
#include "support/GuiRecordingParent.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <memory>
#include <vector>

namespace {
namespace test_GuiMesaTest {

using namespace eng;
using core::rect;

namespace {

// A headless ES 2.0 view and an engine device over it, its 2D materials built in code.
struct MesaGui {
    MesaGui(int width, int height) : Width(width), Height(height)
    {
        platform::EngGLLayer layer;
        layer.width = width;
        layer.height = height;
        layer.api = platform::GLApi::ES2;
        if (!View.initWithLayer(layer))
            return;
        SCreationParameters p;
        p.driverType = EDT_OGLES;
        p.windowSize[0] = width;
        p.windowSize[1] = height;
        p.sdkVersion = "0.1.0.2";
        p.screenScale = 1.0f;
        Device = createDeviceExMT(p);
        if (!Device)
            return;
        Driver = Device->getVideoDriver();
        // The 2D driver makes its materials on first use, so these stand in for the effects database.
        Effects = std::make_unique<testkit::Scoped2DEffects>(Driver);
        Env = Device->getGUIEnvironment();
    }
    ~MesaGui()
    {
        if (Device)
            Device->drop();
    }
    MesaGui(const MesaGui&) = delete;
    MesaGui& operator=(const MesaGui&) = delete;

    bool ready() const { return Env != nullptr; }
    const uint8_t* at(int x, int y) const { return &Pixels[((size_t)y * Width + x) * 4]; }
    // Pixels inside r that pass the test.
    template <class Test>
    int count(const rect<s32>& r, Test test) const
    {
        int n = 0;
        for (int y = r.UpperLeftCorner.Y; y < r.LowerRightCorner.Y; ++y)
            for (int x = r.UpperLeftCorner.X; x < r.LowerRightCorner.X; ++x)
                n += test(at(x, y)) ? 1 : 0;
        return n;
    }
    bool readBack() { return View.readPixels(Pixels) && Pixels.size() == (size_t)Width * Height * 4; }

    int Width, Height;
    platform::EngGLView View;
    IDevice* Device = nullptr;
    video::IVideoDriver* Driver = nullptr;
    std::unique_ptr<testkit::Scoped2DEffects> Effects;
    gui::IGUIEnvironment* Env = nullptr;
    std::vector<uint8_t> Pixels;
};

bool dark(const uint8_t* p) { return p[0] < 100 && p[1] < 100 && p[2] < 100; }

TEST(GuiMesa, TextInBothFontsDrawsOverASkinPane)
{
    const char* dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    if (access(dejaVu, R_OK) != 0)
        GTEST_SKIP() << "no DejaVu Sans Mono at " << dejaVu;
    MesaGui m(64, 32);
    ASSERT_TRUE(m.ready()) << "an EGL display is needed for this test";
    ASSERT_NE(nullptr, m.Env->getBuiltInFont());
    gui::CGUITTFont* ttf = m.Env->getTTFont(dejaVu, 20);
    ASSERT_NE(nullptr, ttf);

    ASSERT_TRUE(m.Device->run());
    ASSERT_TRUE(m.Driver->beginScene(true, true, video::SColor(0, 0, 255, 255)));
    m.Driver->beginScene2D();
    m.Env->getSkin()->draw3DSunkenPane(nullptr, video::SColor(0xFFFFFFFFu), true, true, rect<s32>(0, 0, 64, 32));
    const video::SColor black(0xFF000000u);
    const rect<s32> builtInBox(4, 8, 30, 28), dejaVuBox(36, 4, 60, 30);
    m.Env->getBuiltInFont()->draw(L"HH", builtInBox, black);
    ttf->draw(L"W", dejaVuBox, black);
    m.Driver->endScene2D();
    ASSERT_TRUE(m.Driver->endScene());
    ASSERT_NE(nullptr, m.Device->get2DDriver());
    ASSERT_TRUE(m.Device->get2DDriver()->getColorMaterial());
    ASSERT_TRUE(m.readBack());

    // The pane is white where no text is (its translucent shadow edge on top is darker); the
    // glyphs leave dark pixels inside their own boxes only.
    const uint8_t* middle = m.at(32, 16);
    EXPECT_GT(middle[0], 240);
    EXPECT_GT(middle[2], 240);
    EXPECT_LT(m.at(32, 0)[0], middle[0] - 20);
    const int inBuiltIn = m.count(builtInBox, dark), inDejaVu = m.count(dejaVuBox, dark);
    EXPECT_GT(inBuiltIn, 10) << "built-in font";
    EXPECT_GT(inDejaVu, 10) << "DejaVu";
    EXPECT_EQ(inBuiltIn + inDejaVu, m.count(rect<s32>(0, 0, 64, 32), dark));
}

TEST(GuiMesa, SkinnedFrameOfControlsWithAnOpenComboBox)
{
    MesaGui m(160, 120);
    ASSERT_TRUE(m.ready()) << "an EGL display is needed for this test";
    const rect<s32> button(4, 4, 76, 28), check(84, 4, 156, 28), edit(4, 36, 76, 60), combo(84, 36, 156, 56);
    m.Env->addButton(button, nullptr, 1, L"Go");
    m.Env->addCheckBox(true, check, nullptr, 2, L"On");
    m.Env->addEditBox(L"text", edit, true, nullptr, 3);
    gui::IGUIComboBox* box = m.Env->addComboBox(combo, nullptr, 4);
    box->addItem(L"one");
    box->addItem(L"two");
    box->addItem(L"three");
    m.Env->postEventFromUser(testkit::mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 120, 46));
    m.Env->postEventFromUser(testkit::mouseEvent(EMIE_LMOUSE_LEFT_UP, 120, 46));
    ASSERT_NE(nullptr, static_cast<gui::CGUIComboBox*>(box)->getListBox()) << "the click opens the list";

    ASSERT_TRUE(m.Device->run());
    ASSERT_TRUE(m.Driver->beginScene(true, true, video::SColor(0, 0, 255, 255)));
    m.Driver->beginScene2D();
    m.Env->drawAll();
    m.Driver->endScene2D();
    ASSERT_TRUE(m.Driver->endScene());
    ASSERT_TRUE(m.readBack());

    // Every control covers its own rectangle; the open list hangs below the combo box; where
    // nothing is, the clear colour shows.
    auto covered = [](const uint8_t* p) { return p[0] > 30 || p[1] > 30 || p[2] < 225; };
    auto area = [](const rect<s32>& r) { return r.getWidth() * r.getHeight(); };
    // The check box's square is the skin's check-box width, centred in its height.
    const s32 side = m.Env->getSkin()->getSize(gui::EGDS_CHECK_BOX_WIDTH);
    const s32 top = check.UpperLeftCorner.Y + (check.getHeight() - side) / 2;
    const rect<s32> square(check.UpperLeftCorner.X, top, check.UpperLeftCorner.X + side, top + side);
    const rect<s32> insideList(86, 58, 154, 64), empty(4, 80, 76, 116);
    for (const rect<s32>& r : {button, edit, combo, square, insideList})
        EXPECT_EQ(area(r), m.count(r, covered)) << r.UpperLeftCorner.X << "," << r.UpperLeftCorner.Y;
    EXPECT_EQ(0, m.count(empty, covered)) << "nothing drawn there";
}

// Draws the whole GUI once and reads it back.
bool drawFrame(MesaGui& m)
{
    if (!m.Device->run() || !m.Driver->beginScene(true, true, video::SColor(0, 0, 255, 255)))
        return false;
    m.Driver->beginScene2D();
    m.Env->drawAll();
    m.Driver->endScene2D();
    return m.Driver->endScene() && m.readBack();
}

TEST(GuiMesa, ModalMessageBoxOverAWindowAnswersReturnAndLeavesTheWindow)
{
    MesaGui m(160, 120);
    ASSERT_TRUE(m.ready()) << "an EGL display is needed for this test";
    gui::IGUISkin* skin = m.Env->getSkin();
    skin->setSize(gui::EGDS_MESSAGE_BOX_WIDTH, 100);
    gui::IGUIWindow* window = m.Env->addWindow(rect<s32>(4, 4, 156, 116), false, L"Win", nullptr, 1);
    gui::IGUIWindow* box = m.Env->addMessageBox(L"Ask", L"Sure?", true, gui::EMBF_OK, nullptr, 2);
    ASSERT_NE(nullptr, box);
    const rect<s32> boxRect = box->absoluteRect();
    ASSERT_TRUE(drawFrame(m));
    const std::vector<uint8_t> withBox = m.Pixels;

    // The box has the focus through its modal screen; return ends it and the screen goes too.
    m.Env->postEventFromUser(testkit::keyEvent(KEY_RETURN, true));
    m.Env->postEventFromUser(testkit::keyEvent(KEY_RETURN, false));
    ASSERT_EQ(1u, m.Env->getRootGUIElement()->getChildren().size());
    ASSERT_TRUE(drawFrame(m));

    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < m.Height; ++y)
        for (int x = 0; x < m.Width; ++x) {
            const bool differs = std::memcmp(&withBox[((size_t)y * m.Width + x) * 4], m.at(x, y), 4) != 0;
            rect<s32> around = boxRect;
            around.UpperLeftCorner -= core::position2d<s32>(2, 2);
            around.LowerRightCorner += core::position2d<s32>(2, 2);
            (around.isPointInside(core::position2d<s32>(x, y)) ? changedInside : changedOutside) += differs;
        }
    EXPECT_GT(changedInside, boxRect.getWidth() * boxRect.getHeight() / 4) << "the box was drawn over the window";
    EXPECT_EQ(0, changedOutside) << "the modal screen draws nothing of its own";

    // The window's close button shows the skin's close icon in the window-symbol colour.
    const video::SColor symbol = skin->getColor(gui::EGDC_WINDOW_SYMBOL);
    auto isSymbol = [&](const uint8_t* p) {
        return std::abs(p[0] - (int)symbol.getRed()) < 40 && std::abs(p[1] - (int)symbol.getGreen()) < 40 &&
               std::abs(p[2] - (int)symbol.getBlue()) < 40;
    };
    const rect<s32> close = window->getCloseButton()->absoluteRect();
    const rect<s32> inner(close.UpperLeftCorner.X + 3, close.UpperLeftCorner.Y + 3, close.LowerRightCorner.X - 3,
                          close.LowerRightCorner.Y - 3);
    EXPECT_GT(m.count(inner, isSymbol), 5);
}

} // namespace

}  // namespace test_GuiMesaTest
}  // namespace
