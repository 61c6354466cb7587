/*
 * Sets s_cheatEnable once four touches in a row hit the corners listed in CLICK_ORDER. Init has to
 * run before OnClick, because Inside tests the rectangles it works out. m_position carries the
 * progress from one touch to the next, and m_passed ends the game after the first success.
 */
#include "Game/menu/CheatController.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/engine/CCheatParser.h"
#include "Game/engine/FontMgr.h"

void CheatController::Init()
{
    const float ox = res_2_fullscreenres_offset_X_swf, oy = res_2_fullscreenres_offset_Y_swf;
    const float sx = scaling_X_swf, sy = scaling_Y_swf;
    const float size = static_cast<float>(CLICK_REGINE_SIZE);
    // With offsets of 20 and scales of 1 this spans -20 to 80 on both axes.
    m_regions[0] = {-ox, -oy, size * sx - ox, size * sy - oy};
    m_regions[1] = {RES_WIDTH + ox - size * scaling_X, -oy, RES_WIDTH + ox, size * sx - oy};
    m_regions[2] = {-ox, RES_HEIGHT + oy - size * sy, size * sx - ox, RES_HEIGHT + oy};
}

bool CheatController::Inside(int region, const RoradeVO::Cursor& cursor) const
{
    const Region& r = m_regions[region];
    return r.left <= cursor.x && cursor.x <= r.right && r.top <= cursor.y && cursor.y <= r.bottom;
}

void CheatController::OnClick(const RoradeVO::Cursor& cursor)
{
    if (m_passed)
        return;
    // A miss starts over and does not count as a first touch: corners 2, 2, 2 leave the position
    // at 0.
    if (!Inside(CLICK_ORDER[m_position], cursor)) {
        m_position = 0;
        m_armed = 0;
        return;
    }
    if (m_position == 0)
        m_armed = 1;
    if (++m_position <= 3)
        return;
    m_armed = 0;
    m_passed = 1;
    m_position = 0;
    s_cheatEnable = true;
    if (FontMgr* fonts = FontMgr::s_instance.get())
        fonts->autoDraw2dText("Cheat Enable!",
                              eng::core::vector3d<float>(SCREEN_WIDTH / 4.0f, SCREEN_HEIGHT * 5.0f / 6.0f, 0.0f),
                              eng::video::SColor(0xFF0000FF), 16, 1.0f, 4, FontMgr::FONT_TTF,
                              FONT_STYLE_PLAIN, eng::video::SColor(0xFF000000), true, 0);
}
