/*
 * Places and measures clips for dialogs on screens of differing ratio. The stage is 960 by 640
 * units, while the player's matrices and bounds are in twips, 20 to a unit, so the helpers convert
 * between the two. Anchored clips are shifted through AnchorOffset and MoveByAnchor; the position
 * getters and the cursor test share StageBound.
 */
#include "Common/screen/ScreenMetrics.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgBase.h"
#include "fplayer/src/fplayer/as_value.h"
#include "fplayer/src/fplayer/character.h"

#include <cmath>

namespace {

// The clip's bounds on the stage, in twips.
fplayer::rect StageBound(fplayer::character* clip)
{
    fplayer::rect r;
    clip->get_bound(&r);
    // The clip's own bound is in its parent's space, so the parent's world matrix takes it to the
    // stage; a clip without a parent is there already.
    if (fplayer::character* parent = clip->get_parent())
        parent->get_world_matrix().transform(&r);
    return r;
}

float Finite(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

// The anchor's offset in stage units; false on a screen of the stage's own ratio.
bool AnchorOffset(_ADJUST_CH_POS pos, float& dx, float& dy)
{
    const float wide = (float)SCREEN_WIDTH / 960.0f;
    const float tall = (float)SCREEN_HEIGHT / 640.0f;
    dx = dy = 0;
    if (wide == tall)
        return false;
    // Only the axis with spare room moves: a 1280 by 640 screen gives 1.33 against 1, so left and
    // right anchors shift and top and bottom ones stay.
    if (wide > tall) {
        if (pos == ADJUST_TOP_LEFT || pos == ADJUST_LEFT || pos == ADJUST_BOTTOM_LEFT)
            dx = -res_2_fullscreenres_offset_X_swf;
        else if (pos == ADJUST_TOP_RIGHT || pos == ADJUST_RIGHT || pos == ADJUST_BOTTOM_RIGHT)
            dx = res_2_fullscreenres_offset_X_swf;
    } else {
        if (pos == ADJUST_TOP_LEFT || pos == ADJUST_TOP || pos == ADJUST_TOP_RIGHT)
            dy = -res_2_fullscreenres_offset_Y_swf;
        else if (pos == ADJUST_BOTTOM_LEFT || pos == ADJUST_BOTTOM || pos == ADJUST_BOTTOM_RIGHT)
            dy = res_2_fullscreenres_offset_Y_swf;
    }
    return true;
}

// Moves the clip by its anchor's offset, or back by it (sign -1).
void MoveByAnchor(fplayer::character* clip, _ADJUST_CH_POS pos, float sign)
{
    float dx, dy;
    if (!clip || !AnchorOffset(pos, dx, dy))
        return;
    // The shift is made in world space, so that scaling or rotation in a parent doesn't bend it.
    fplayer::matrix world = clip->get_world_matrix();
    world.m_[0][2] = Finite(world.m_[0][2] + sign * 20.0f * dx);
    world.m_[1][2] = Finite(world.m_[1][2] + sign * 20.0f * dy);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            world.m_[r][c] = Finite(world.m_[r][c]);
    fplayer::matrix local = world;
    if (fplayer::character* parent = clip->get_parent()) {
        // The inverse of the parent's world matrix times the new world matrix gives the local
        // matrix that lands the clip there.
        local.set_inverse(parent->get_world_matrix());
        local.concatenate(world);
    }
    clip->store_matrix(local);
}

} // namespace

// Each call moves the clip again from where it stands, so it needs one matching UnregisterChNewPos
// with the same anchor to go back.
void DlgBase::RegisterChNewPos(fplayer::character* clip, _ADJUST_CH_POS pos)
{
    MoveByAnchor(clip, pos, 1.0f);
}

void DlgBase::UnregisterChNewPos(fplayer::character* clip, _ADJUST_CH_POS pos)
{
    MoveByAnchor(clip, pos, -1.0f);
}

void DlgBase::_AdjustCharacterWidthToFitScreen(fplayer::character* clip)
{
    // Twice the offset, once for either side of the stage.
    if (clip)
        SetClipMember(clip, "_width", GetClipMember(clip, "_width") + 2.0f * res_2_fullscreenres_offset_X_swf);
}

float DlgBase::GetChrSwfX(fplayer::character* clip)
{
    // Rounds to a whole unit: 250 twips are 12.5 units and give 13.
    return clip ? std::trunc(StageBound(clip).m_x_min / 20.0f + 0.5f) : 0.0f;
}

float DlgBase::GetChrSwfY(fplayer::character* clip)
{
    return clip ? std::trunc(StageBound(clip).m_y_min / 20.0f + 0.5f) : 0.0f;
}

float DlgBase::GetChrCenterSwfX(fplayer::character* clip)
{
    return clip ? GetChrSwfX(clip) + clip->get_width() / 20.0f / 2.0f : 0.0f;
}

float DlgBase::GetChrCenterSwfY(fplayer::character* clip)
{
    return clip ? GetChrSwfY(clip) + clip->get_height() / 20.0f / 2.0f : 0.0f;
}

int DlgBase::GetCharacterWorldPosX(fplayer::character* clip)
{
    return (int)GetChrSwfX(clip);
}

int DlgBase::GetCharacterWorldPosY(fplayer::character* clip)
{
    return (int)GetChrSwfY(clip);
}

void DlgBase::SetScreenPosition_Y(fplayer::character* clip, float screenY)
{
    // Subtracting the height puts the clip's lower edge, not its origin, at screenY.
    if (clip && scaling_Y_swf > 0)
        SetClipMember(clip, "_y", (screenY - res_2_screen_offset_Y_swf) / scaling_Y_swf - clip->get_height() / 20.0f);
}

void DlgBase::SetChrSwfPos(fplayer::character* clip, eng::core::vector2d<float> pos)
{
    if (!clip)
        return;
    SetClipMember(clip, "_x", pos.X);
    SetClipMember(clip, "_y", pos.Y);
}

void DlgBase::SetChrScale(fplayer::character* clip, eng::core::vector2d<float> scale)
{
    if (!clip)
        return;
    SetClipMember(clip, "_xscale", scale.X);
    SetClipMember(clip, "_yscale", scale.Y);
}

bool DlgBase::IsCursorOnChr(fplayer::character* clip, int, const RoradeVO::Cursor& cursor)
{
    if (!clip)
        return false;
    const fplayer::rect r = StageBound(clip);
    return r.point_test(cursor.x * 20.0f, cursor.y * 20.0f);
}

void ScaleSwfAndSetPos(fplayer::character* clip, bool fitWidth, bool fitHeight)
{
    if (!clip)
        return;
    if (fitWidth && scaling_X_swf > 0) {
        // The clip becomes 1.6 screens wide and moves left by 0.3 of one, half of the excess. With
        // a width of 960, scale 1 and no offset that is 1536 units, moved by 288. The move starts
        // from the current _x, so a second call would shift it again.
        SetClipMember(clip, "_width", (float)SCREEN_WIDTH * 1.6f / scaling_X_swf);
        SetClipMember(clip, "_x",
                  GetClipMember(clip, "_x") - (res_2_screen_offset_X_swf + (float)SCREEN_WIDTH * 0.6f * 0.5f) / scaling_X_swf);
    }
    if (fitHeight && scaling_Y_swf > 0) {
        SetClipMember(clip, "_height", (float)SCREEN_HEIGHT * 1.6f / scaling_Y_swf);
        SetClipMember(clip, "_y", GetClipMember(clip, "_y") -
                                  (res_2_screen_offset_Y_swf + (float)SCREEN_HEIGHT * 0.6f * 0.5f) / scaling_Y_swf);
    }
}

void DlgData::SetData(fplayer::character* clip)
{
    if (!clip)
        return;
    chr = clip;
    x = GetClipMember(clip, "_x");
    y = GetClipMember(clip, "_y");
    const fplayer::matrix& world = clip->get_world_matrix();
    worldX = world.m_[0][2] / 20.0f;
    worldY = world.m_[1][2] / 20.0f;
    const fplayer::rect r = StageBound(clip);
    width = r.width() / 20.0f;
    height = r.height() / 20.0f;
}
