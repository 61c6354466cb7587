/*
 * Lays the native text field over a movie clip and shifts it, together with the dialog's panel,
 * when the keyboard needs the room. Place measures the resting rectangle once per pair of clips.
 * Later moves are computed from that rest position and passed to the base control through
 * Relocate, so shifts do not add up.
 */
#include "Game/menu/CustomEditSwfBox.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/menu/ClipMember.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>

namespace custom_edit_swf_box {

// Movie twips to screen pixels at the movie's scale.
int32_t TwipsToPixels(float twips, float offset)
{
    // There are 20 twips to a pixel: 2000 twips at scale 1.5 with offset 10 give 160.5, cut to
    // 160.
    return int32_t(twips / 20.0f * scaling_Y_swf + offset + 0.5f);
}

// The screen rectangle (pixels) a clip covers.
void ClipScreenRect(fplayer::character* clip, int32_t& x, int32_t& y, int32_t& w, int32_t& h)
{
    const fplayer::matrix& world = clip->get_world_matrix();
    x = TwipsToPixels(world.m_[0][2], res_2_screen_offset_X_swf);
    y = TwipsToPixels(world.m_[1][2], res_2_screen_offset_Y_swf);
    // Sizes are lengths, so they take no screen offset.
    w = TwipsToPixels(clip->get_width(), 0);
    h = TwipsToPixels(clip->get_height(), 0);
}

} // namespace custom_edit_swf_box

using namespace custom_edit_swf_box;

CCustomEditSwfBox::CCustomEditSwfBox(bool secure, bool numeric, bool doneButton)
    : CCustomEditBox(0, 0, 1, 1, secure, numeric, doneButton)
{
}

void CCustomEditSwfBox::SetSwfCharacters(fplayer::character* text, fplayer::character* panel)
{
    if (text == m_pTextClip && panel == m_pPanelClip)
        return;
    m_pTextClip = text;
    m_pPanelClip = panel;
    // New clips make the next activation measure again; the same pair keeps its rest position.
    m_bPlaced = false;
}

void CCustomEditSwfBox::Place()
{
    if (!m_pTextClip)
        return;
    ClipScreenRect(m_pTextClip, m_x, m_y, m_width, m_height);
    m_panelY = GetClipMember(m_pPanelClip, "_y");
    m_bPlaced = true;
}

void CCustomEditSwfBox::RelocateOver(fplayer::character* clip)
{
    if (!clip)
        return;
    int32_t x = 0, y = 0, w = 0, h = 0;
    ClipScreenRect(clip, x, y, w, h);
    // Moves the control's own rectangle and leaves the measured rest position alone.
    Relocate(x, y, w, h, m_bSecure);
}

void CCustomEditSwfBox::SetActiveAutoRelocate(bool on)
{
    if (!on) {
        SetActive(false);
        // Height 0 brings the panel and the field back to rest.
        OnKeyboardHeightChange(0);
        return;
    }
    if (!m_bPlaced)
        Place();
    Relocate(m_x, m_y, m_width, m_height, m_bSecure);
    SetActive(true);
}

void CCustomEditSwfBox::OnKeyboardHeightChange(int height)
{
    if (height == m_keyboardHeight)
        return;
    m_keyboardHeight = height;
    int32_t y = m_y, h = m_height;
    // On a 720-pixel screen with a 300-pixel keyboard, a 500-high field cannot fit, so it is cut
    // to 420 at the top. A 40-high field at y 500 fits and moves to 380, and at scale 2 the
    // panel's "_y" drops by 60.
    if (m_height + height > SCREEN_HEIGHT) {
        h = std::max(0, SCREEN_HEIGHT - height);
        y = 0;
    } else if (m_y + m_height + height > SCREEN_HEIGHT) {
        y = SCREEN_HEIGHT - (m_height + height);
    }
    if (scaling_Y_swf != 0)
        SetClipMember(m_pPanelClip, "_y", m_panelY + float(y - m_y) / scaling_Y_swf);
    Relocate(m_x, y, m_width, h, m_bSecure);
    SetEditTextViewPositionInMainThread();
}
