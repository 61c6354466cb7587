// The world introduction's manager: its movie, its one screen and the picture under them.
#include "Game/menu/MenuWGM.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/engine/3d/Display.h"
#include "Game/menu/DlgWorldView.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

namespace {

constexpr const char* kWorldBackground = "texture/2d/bg.tga";

eng::video::IVideoDriver* WorldDriver()
{
    return s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
}

} // namespace

WGM::~WGM()
{
    // Inside a destructor the virtual call resolves to this class's own Release, so the picture is
    // handed back together with what the base menu releases.
    Release();
    if (s_instance.get() == this)
        s_instance = nullptr;
}

void WGM::Init(unsigned)
{
    m_name = "WGM";
    m_swfPath = "ui/WGM.swf";
    DoLoadSWF();
    auto* view = new DlgWorldView(this, "modelteach");
    // Slot 0 is the one Render asks for with GetDlg(0); the two numbers must stay the same.
    SetDlg(0, view);
    view->Init();
    DoInit();
}

void WGM::Update(int ms)
{
    DoUpdate(ms);
}

void WGM::Render()
{
    eng::video::IVideoDriver* driver = WorldDriver();
    DlgBase* view = GetDlg(0);
    if (driver && view && view->IsShow()) {
        // The picture is fetched on the first draw with the screen shown, and a fetch that gives
        // nothing is tried again on the next draw.
        if (!m_bgTex && driver->getTextureManager())
            m_bgTex = driver->getTextureManager()->getTexture(kWorldBackground, nullptr);
        if (m_bgTex) {
            const auto size = m_bgTex->getSize();
            driver->beginScene2D();
            // The source leaves out the texture's edge: a 1024 by 512 picture is read from (1, 1)
            // to (1022, 510).
            eng::video::C2DDriver::draw2DImage(
                driver, m_bgTex, eng::core::rect<int>(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
                eng::core::rect<int>(1, 1, (int)size.Width - 2, (int)size.Height - 2), nullptr, nullptr, false);
            driver->endScene2D();
        }
    }
    // The movie comes after the picture, so it lies on top.
    DoRender();
}

void WGM::Release()
{
    BaseMenu::Release();
    ReleaseBackground();
}

void WGM::ReleaseBackground()
{
    if (!m_bgTex)
        return;
    eng::video::releaseTexture(WorldDriver(), m_bgTex);
}
