/*
 * Lets a dialog draw icons, images and a screen-wide mask in places marked by clips of its movie.
 * When the movie reaches a registered clip, NormalRender turns the clip's matrix and bound into a
 * pixel rectangle, finds the dialog that owns the clip and calls its displayCallback, from which
 * helpers such as ShowIcon and DrawImage can draw. Clip coordinates are in twips, twenty to a
 * pixel, and are scaled and shifted by the global screen metrics. Without a video driver the
 * drawing helpers do nothing.
 */
#include "Common/screen/ScreenMetrics.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DisplayCallbackRect.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/fplayer/character.h"

#include <boost/intrusive_ptr.hpp>

#include <cmath>

const char* g_strUserIconAddr = "ui/icons/portrait/defaulticon.png";
const char* g_strSystemIconAddr = "ui/icons/portrait/sysportrait.png";
const char* g_strSystemLoveIconAddr = "ui/icons/portrait/marry.png";
const char* g_strIntervalLineAddr = "ui/icons/portrait/bgline.png";
const char* g_strNpcIconAddr = "ui/icons/portrait/monster_chat.png";
const char* g_strBgMaskAddr = "texture/2d/UImask.png";

namespace {

// Loaded on first use and kept for the run.
boost::intrusive_ptr<eng::video::ITexture> g_pBgMaskITexture;

eng::video::IVideoDriver* Driver()
{
    return s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
}

// The length of a matrix row, negative for a mirroring matrix.
float RowScale(const fplayer::matrix& m, int row)
{
    const float s = std::sqrt(m.m_[row][0] * m.m_[row][0] + m.m_[row][1] * m.m_[row][1]);
    // Only row 0 carries the mirror sign: a matrix that flips x gives -1 for row 0 and 1 for row
    // 1, so a flip is counted once.
    return row == 0 && m.get_determinant() < 0 ? -s : s;
}

// A clip scaled to nothing has a zero divisor; the result 0 gives it an empty size instead of an
// infinite one.
float Ratio(float a, float b)
{
    return b != 0 ? a / b : 0.0f;
}

int ScreenX(float twips)
{
    return (int)(res_2_screen_offset_X_swf + twips / 20.0f * scaling_X_swf + 0.5f);
}

int ScreenY(float twips)
{
    return (int)(res_2_screen_offset_Y_swf + twips / 20.0f * scaling_Y_swf + 0.5f);
}

} // namespace

// Returns false and leaves out untouched when the clip starts beyond the right or bottom edge of
// the screen. Without a character the rectangle has a position but no size.
bool DisplayCallbackScreenRect(fplayer::render_state& rs, eng::core::rect<int>& out)
{
    const int x = (int)(res_2_screen_offset_X_swf + 0.5f) + (int)(rs.m_matrix.m_[0][2] / 20.0f * scaling_X_swf + 0.5f);
    if (x > SCREEN_WIDTH)
        return false;
    const int y = (int)(res_2_screen_offset_Y_swf + 0.5f) + (int)(rs.m_matrix.m_[1][2] / 20.0f * scaling_X_swf + 0.5f);
    if (y > SCREEN_HEIGHT)
        return false;
    int w = 0, h = 0;
    if (fplayer::character* clip = rs.m_character) {
        fplayer::rect bound;
        clip->get_bound(&bound);
        const fplayer::matrix& world = clip->get_world_matrix();
        const fplayer::matrix& local = *clip->get_matrix();
        // Dividing the world scale by the clip's own leaves the scale of its ancestors, which is
        // what the bound still lacks. With a world scale of 3 and a local scale of 1.5 the ratio
        // is 2, so a bound of 400 twips, or 20 pixels, becomes 40 before the screen scaling. A
        // clip mirrored by its own matrix has both signs negative and keeps a positive width.
        const float sx = Ratio(RowScale(world, 0), RowScale(local, 0));
        const float sy = Ratio(RowScale(world, 1), RowScale(local, 1));
        w = (int)(bound.width() / 20.0f * sx * scaling_X_swf + 0.5f);
        h = (int)(bound.height() / 20.0f * sy * scaling_Y_swf + 0.5f);
    }
    out = eng::core::rect<int>(x, y, x + w, y + h);
    return true;
}

void DlgBase::DisplayCallbackParams::NormalRender(fplayer::render_state& rs)
{
    // The rectangle is tested before beginScene2D, so the early return cannot leave a 2D scene
    // open.
    eng::core::rect<int> at;
    if (!DisplayCallbackScreenRect(rs, at))
        return;
    eng::video::IVideoDriver* driver = Driver();
    if (driver)
        driver->beginScene2D();
    fplayer::character* clip = rs.m_character;
    if (DlgBase* dlg = menu && clip ? menu->FindCommonDialog(clip) : nullptr)
        dlg->displayCallback(at.UpperLeftCorner.X, at.UpperLeftCorner.Y, at.getWidth(), at.getHeight(), id,
                             dlg->GetDPCBAlphaClr());
    if (driver)
        driver->endScene2D();
}

void DlgBase::displayCallback(int, int, int, int, int, eng::video::SColor*) {}

void DlgBase::RegisterBgMask(SwfDisplayCallback callback, int id, BaseMenu* menu, fplayer::character* parent)
{
    fplayer::character* from = parent ? parent : m_pDlgChr;
    fplayer::character* target = from ? RoradeVO::Find("displaycallback_bg", from) : nullptr;
    if (!target)
        return;
    // The movie gets a bare pointer to the parameters, so they are kept in m_displayCallbacks and
    // must outlive the registration.
    auto* params = new DisplayCallbackParams(id, menu ? menu : m_pMenu);
    m_displayCallbacks.push_back(params);
    RoradeVO::RegisterDisplayCallback(target, callback, params);
}

void DlgBase::ShowBgMask()
{
    eng::video::IVideoDriver* driver = Driver();
    if (!driver)
        return;
    if (!g_pBgMaskITexture && driver->getTextureManager()) {
        // Option 16 is off only while this texture loads; the previous value is put back so that
        // later loads keep their setting. If the load fails the pointer stays null and the next
        // call tries again.
        const bool mipmaps = driver->getOption(16);
        driver->setOption(16, false);
        g_pBgMaskITexture = driver->getTextureManager()->getTexture(g_strBgMaskAddr, nullptr);
        driver->setOption(16, mipmaps);
    }
    if (!g_pBgMaskITexture)
        return;
    const auto size = g_pBgMaskITexture->getSize();
    eng::video::C2DDriver::draw2DImage(driver, g_pBgMaskITexture,
                                       eng::core::rect<int>(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
                                       eng::core::rect<int>(0, 0, (int)size.Width, (int)size.Height), nullptr,
                                       nullptr, true);
}

void DlgBase::ReleaseBgMask()
{
    if (!g_pBgMaskITexture)
        return;
    eng::video::releaseTexture(Driver(), g_pBgMaskITexture);
}

void DlgBase::RegisterDisplayCallbackGeneral(SwfDisplayCallback callback)
{
    RegisterDisplayCallback(callback);
    for (DlgBase* sub : m_subDlgs)
        sub->RegisterDisplayCallbackGeneral(callback);
}

eng::core::rect<int> DlgBase::ClipScreenRect(fplayer::character* clip)
{
    if (!clip)
        return {};
    const fplayer::matrix& world = clip->get_world_matrix();
    // The size is added in twips before rounding, so clips that touch share a pixel edge. At
    // offset 0 and scale 1.5, an x of 100 and a width of 110 give a left of 8 and a right of 16.
    const float tx = world.m_[0][2], ty = world.m_[1][2];
    return eng::core::rect<int>(ScreenX(tx), ScreenY(ty), ScreenX(clip->get_width() + tx),
                                ScreenY(clip->get_height() + ty));
}

void DlgBase::ShowIcon(const char* icon, bool, const char* fallback, int x, int y, int w, int h,
                       fplayer::character* clipTo, bool gray, eng::video::SColor* colour)
{
    const eng::core::rect<int> clipRect = clipTo ? ClipScreenRect(clipTo) : eng::core::rect<int>();
    IconMgr* icons = IconMgr::s_instance.get();
    RenderIcon* record = icons ? icons->AddIcon(icon, gray) : nullptr;
    // A record without a texture counts as missing. The fallback is requested without gray,
    // whatever the caller asked for the icon.
    if (!record || !record->texture)
        record = icons ? icons->AddIcon(fallback, false) : nullptr;
    eng::video::IVideoDriver* driver = Driver();
    if (!record || !record->texture || !driver)
        return;
    // The margin is 6.5 % of the width and is used on all four sides. An icon of 100 by 100 at 0,
    // 0 has a margin of about 6.5 and, after truncation, fills 6 to 93.
    const float e = (float)w * 0.065f;
    const eng::core::rect<int> dest((int)(x + e), (int)(y + e), (int)(x + w - e), (int)(y + h - e));
    const eng::video::SColor c = colour ? *colour : eng::video::SColor(255, 255, 255, 255);
    const eng::video::SColor colours[4] = {c, c, c, c};
    eng::video::C2DDriver::draw2DImage(driver, record->texture, dest, record->srcRect, clipTo ? &clipRect : nullptr,
                                       colour ? colours : nullptr, false);
}

// Unlike ShowIcon it keeps no margin and has no fallback: an image without a texture draws
// nothing. A null colour draws with opaque white.
void DlgBase::DrawImage(const char* image, int x, int y, int w, int h, eng::video::SColor* colour,
                        fplayer::character* clipTo)
{
    IconMgr* icons = IconMgr::s_instance.get();
    RenderIcon* icon = icons ? icons->AddIcon(image, false) : nullptr;
    eng::video::IVideoDriver* driver = Driver();
    if (!icon || !icon->texture || !driver)
        return;
    const eng::core::rect<int> clipRect = clipTo ? ClipScreenRect(clipTo) : eng::core::rect<int>();
    const eng::video::SColor c = colour ? *colour : eng::video::SColor(255, 255, 255, 255);
    const eng::video::SColor colours[4] = {c, c, c, c};
    eng::video::C2DDriver::draw2DImage(driver, icon->texture, eng::core::rect<int>(x, y, x + w, y + h), icon->srcRect,
                                       clipTo ? &clipRect : nullptr, colours, true);
}
