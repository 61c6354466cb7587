// A menu manager on the game's display over Mesa (headless EGL, OpenGL ES 2.0): its movie comes
// from a pack through the game's hooks and is drawn; a touch queued on another thread reaches the
// bound dialog, whose display callback draws the background mask and an icon into its clip.
#include "Common/screen/ScreenMetrics.h"
#include "Game/app/StartupIncludes.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/SwfHooks.h"
#include "Game/platform/linux/EngGLView.h"
#include "authoring/MenuMovie.h"
#include "authoring/PackWriter.h"
#include "eng/IDevice.h"
#include "eng/io/IFileSystem.h"
#include "fplayer/src/fplayer/tag_loader.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/GLES2Materials.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

#include "support/UiSoundTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using authoring::MenuMovie;

namespace {

// A tenth of the 960 x 640 stage, so a stage position divided by ten is the screen pixel to test.
constexpr int W = 96, H = 64;

// On the 960 x 640 stage, shown at a tenth of its size: a red btnA (0, 0), a green btnback
// (600, 0), both 300 x 200, and displaycallback_bg (300, 400), 300 x 200.
std::string MenuMovieBytes()
{
    // Box sizes are in pixels, but clip positions are in twips, 20 to a pixel, hence the factor
    // 20. On the screen btnA covers x 0 to 29 and y 0 to 19, btnback x 60 to 89 in the same rows,
    // and displaycallback_bg x 30 to 59 and y 40 to 59.
    MenuMovie m;
    const uint16_t red = m.colourBox(300, 200, 255, 0, 0);
    const uint16_t green = m.colourBox(300, 200, 0, 255, 0);
    const uint16_t black = m.colourBox(300, 200, 0, 0, 0);
    const uint16_t btnA = m.clip(MenuMovie::buttonFrames({}), {{red, "", 1}});
    const uint16_t btnBack = m.clip(MenuMovie::buttonFrames({}), {{green, "", 1}});
    const uint16_t place = m.clip({MenuMovie::Frame()}, {{black, "", 1}});
    const uint16_t dlg = m.clip({MenuMovie::Frame()}, {{btnA, "btnA", 1},
                                                        {btnBack, "btnback", 2, 600 * 20, 0},
                                                        {place, "displaycallback_bg", 3, 300 * 20, 400 * 20}});
    // The instance names tie the movie to the classes below: "dlgA" is the clip given to IconDlg,
    // and "TST" is the menu's m_name.
    const uint16_t root = m.clip(MenuMovie::menuFrames(), {{dlg, "dlgA", 1}});
    const MenuMovie::Bytes bytes = m.movie({{root, "TST", 1}}, {MenuMovie::Frame()}, 960, 640);
    return std::string(bytes.begin(), bytes.end());
}

std::string Png(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    testkit::ImageBytes rows;
    for (int i = 0; i < w * h; ++i)
        rows.insert(rows.end(), {r, g, b, a});
    // Colour type 6 at 8 bits is PNG's RGBA, which matches the four bytes appended for each pixel.
    const testkit::ImageBytes png = testkit::encodePng((uint32_t)w, (uint32_t)h, 6, 8, rows);
    return std::string(png.begin(), png.end());
}

// Records the names of clicked controls for the test to compare, and draws the mask and icon from
// its display callback.
class IconDlg : public DlgBase {
public:
    IconDlg(BaseMenu* menu, const char* clip) : DlgBase(menu, clip) {}
    bool onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&) override
    {
        // A click without a character is recorded as "-", so it would still show up in the
        // comparison.
        m_clicked.push_back(ch ? ch->get_name().c_str() : "-");
        return true;
    }
    void displayCallback(int x, int y, int w, int h, int, eng::video::SColor*) override
    {
        // The mask goes first so that the icon lies over it. In the other order the mask would
        // darken the icon, and the pixel expected to be pure yellow would fail.
        ShowBgMask();
        ShowIcon("ui/icons/yellow.png", false, "ui/icons/missing.png", x, y, w, h, nullptr, false, nullptr);
    }
    void RegisterDisplayCallback(SwfDisplayCallback callback) override { RegisterBgMask(callback, 1); }

    std::vector<std::string> m_clicked;
};

class TestMenu : public BaseMenu {
public:
    TestMenu()
    {
        m_name = "TST";
        m_swfPath = "ui/TST.swf";
    }
    void Init(unsigned) override
    {
        // If the movie fails to load, no dialog is set and m_bInited is not set here, so the test
        // checks GetMovie before it uses Dlg.
        if (!DoLoadSWF())
            return;
        SetDlg(0, new IconDlg(this, "dlgA"));
        DoInit();
        m_bInited = true;
    }
    void Update(int dt) override { DoUpdate(dt); }
    void Render() override { DoRender(); }
    // The cast holds because Init puts an IconDlg in slot 0.
    IconDlg* Dlg() const { return static_cast<IconDlg*>(GetDlg(0)); }
};

struct Px {
    int r, g, b;
};

class MenuMesaTest : public ::testing::Test {
protected:
    testkit::UiSoundTable sounds;
    void SetUp() override
    {
        SetScreenMetrics(W, H, 1);
        platform::EngGLLayer layer;
        layer.width = W;
        layer.height = H;
        layer.api = platform::GLApi::ES2;
        // A failed assertion here skips the test body, but TearDown still runs, which is why it
        // checks that the icon manager exists before deleting it.
        ASSERT_TRUE(view.initWithLayer(layer)) << "an EGL display is needed for this test";
        display = Display::Create();
        ASSERT_TRUE(display->Open(W, H, nullptr));
        effects = std::make_unique<testkit::Scoped2DEffects>(display->GetEngDevice()->getVideoDriver());
        authoring::PackWriter pack;
        pack.add("ui/TST.swf", MenuMovieBytes());
        pack.add("texture/2d/UImask.png", Png(2, 2, 0, 0, 0, 128));
        pack.add("ui/icons/yellow.png", Png(4, 4, 255, 255, 0, 255));
        ASSERT_TRUE(pack.write(dir.file("ui.zip")));
        ASSERT_TRUE(display->GetEngDevice()->getFileSystem()->addZipFileArchive(dir.file("ui.zip").c_str(), true,
                                                                               false));
        // Captures, the evented menu and the sound queue are static and outlast a test. They are
        // cleared here so that the exact comparisons below see only this test's input.
        BaseMenu::ResetCaptured();
        BaseMenu::ResetReleaseCaptured();
        BaseMenu::ResetEventedMenu();
        testkit::UiSoundTable::TakeQueued();
        IconMgr::newInstance()->Init();
    }
    void TearDown() override
    {
        // The menu is a fixture member, destroyed only after TearDown, so it is released by hand
        // while the display still exists. The mask, icons, player and effects follow, all before
        // Display::Release.
        menu.Release();
        DlgBase::ReleaseBgMask();
        if (IconMgr* icons = IconMgr::s_instance.get()) {
            icons->Finalize();
            IconMgr::s_instance = nullptr;
            delete icons;
        }
        RoradeVO::Finalize();
        effects.reset();
        Display::Release();
        SetScreenMetrics(960, 640, 1);
    }
    // One frame of the game: the menu's update, then its drawing over a black screen.
    void Frame()
    {
        // Queued touches take effect in Update, so a click's result already shows in the picture
        // drawn by the same Frame call.
        menu.Update(33);
        BaseMenu::ResetEventedMenu();
        ASSERT_TRUE(display->BeginRender(true, true, eng::video::SColor(0, 0, 0, 255)));
        menu.Render();
        display->EndRender();
        ASSERT_TRUE(view.readPixels(pixels));
    }
    // (x, y) from the top left; the view reads rows from the top.
    Px At(int x, int y) const
    {
        // Four bytes a pixel, in rows of W: (15, 10) starts at (10 * 96 + 15) * 4 = 3900. The
        // alpha byte is left out.
        const size_t i = ((size_t)y * W + (size_t)x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // Ten levels of play in each channel absorb the rounding of blending and filtering.
    static bool Near(Px p, int r, int g, int b) { return std::abs(p.r - r) <= 10 && std::abs(p.g - g) <= 10 && std::abs(p.b - b) <= 10; }

    platform::EngGLView view;
    Display* display = nullptr;
    std::unique_ptr<testkit::Scoped2DEffects> effects;
    testkit::TempDir dir;
    TestMenu menu;
    std::vector<uint8_t> pixels;
};

#define EXPECT_PX(p, R, G, B) EXPECT_TRUE(Near(p, R, G, B)) << (p).r << "," << (p).g << "," << (p).b


// The client's start-up sets the player up before any menu loads: the player gets the menus'
// hooks then, not only the driver.
TEST_F(MenuMesaTest, TheStartUpGivesThePlayerTheMenuHooks)
{
    // SetUp has already prepared the player, so it is shut down and both loader callbacks are
    // cleared. Whatever the checks below find must then have been set from InitStatic onwards.
    RoradeVO::Finalize();
    fplayer::register_texture_loader_callback(nullptr);
    fplayer::register_font_loader_callback(nullptr);
    Game::InitStatic(display->GetEngDevice());
    menu.Init(0);
    EXPECT_TRUE(menu.GetMovie());
    EXPECT_EQ(fplayer::get_texture_loader_callback(), &SwfTextureLoader);
    EXPECT_EQ(fplayer::get_font_loader_callback(), &swf_font_loader);
    EXPECT_STREQ(fplayer::get_unique_fontname(), "Fontin");
    // Released before DeleteStatic shuts the static parts down. TearDown calls Release once more,
    // so a second call on the same menu has to be harmless.
    menu.Release();
    Game::DeleteStatic();
}

TEST_F(MenuMesaTest, MovieFromAPackIsDrawnAndTouchesReachItsDialog)
{
    menu.Init(0);
    ASSERT_TRUE(menu.GetMovie());
    menu.SetCurDlg(0, false);
    Frame();
    // The half-transparent mask darkens the buttons; the icon fills the callback's clip
    // less its 6.5 % inset.
    EXPECT_PX(At(15, 10), 128, 0, 0);
    EXPECT_PX(At(75, 10), 0, 128, 0);
    EXPECT_PX(At(45, 50), 255, 255, 0);
    // The clip is 30 pixels wide and starts at x = 30, and 6.5 % of 30 is about 2, so the icon
    // begins near x = 32. The clip's own corner stays black.
    EXPECT_PX(At(30, 40), 0, 0, 0);

    std::thread ui([this] {
        menu.SetCursorState(0, 15, 10, 0, 1, 0);
        menu.SetCursorState(0, 15, 10, 0, 0, 2);
    });
    // Joining before the frame ensures that both cursor states are queued when Update runs.
    ui.join();
    Frame();
    EXPECT_EQ(std::vector<std::string>{"btnA"}, menu.Dlg()->m_clicked);
    EXPECT_EQ(std::vector<int>{8}, testkit::UiSoundTable::TakeQueued());

    // (75, 10) lies inside btnback. Using that control hides the dialog, and the black pixels
    // below show that its buttons and the icon from its callback are gone with it.
    menu.SetCursorState(1, 75, 10, 0, 1, 0);
    menu.SetCursorState(1, 75, 10, 0, 0, 2);
    Frame();
    EXPECT_FALSE(menu.Dlg()->IsShow());
    EXPECT_EQ(std::vector<int>{64}, testkit::UiSoundTable::TakeQueued());
    EXPECT_PX(At(15, 10), 0, 0, 0);
    EXPECT_PX(At(45, 50), 0, 0, 0);
}

} // namespace
