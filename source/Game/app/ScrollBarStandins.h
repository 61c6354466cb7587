#pragma once
// Stand-in for the scroll-bar controller of the menu framework's other share: a thumb
// "bgScrollbar" with its touch button "btnBar" in a bar group, moved along one axis through
// the clips' "_x"/"_width" or "_y"/"_height". Only the one-piece thumb; its own code replaces it.
#include "fplayer/src/rezove/RoradeVO.h"

class BaseMenu;

class ScrollBarCtrl {
public:
    // axis 1 horizontal, 2 vertical
    void Init(int moveMode, BaseMenu* menu, fplayer::character* group, float viewLen, float totalLen);
    void SetMovemode(int moveMode);
    // Hides the bar while everything fits.
    void SetTotalLength(float totalLen);
    // Places the thumb at that fraction of the track (not clamped).
    void UpdateScrollBarPos(float ratio);
    void OnPressedBtnBar(const RoradeVO::Cursor& cursor);
    // Moves the thumb with the finger, clamped to the track; the ratio follows.
    void OnDraggedBtnBar(const RoradeVO::Cursor& cursor);
    void OnReleasedBtnBar(const RoradeVO::Cursor&) { m_bDragging = false; }

    fplayer::character* GetBtnBar() const { return m_pBtnBar; }
    float GetRatio() const { return m_ratio; }

    BaseMenu* m_pMenu = nullptr;
    int m_moveMode = 1;
    const char* m_sizeProp = "_width";
    const char* m_posProp = "_x";
    fplayer::character* m_pGroup = nullptr;
    fplayer::character* m_pBar = nullptr;
    fplayer::character* m_pBtnBar = nullptr;
    bool m_bDragging = false;
    RoradeVO::Cursor m_lastCursor;
    float m_trackLen = 0;
    float m_barLen = 0;
    float m_startPos = 0;
    float m_viewLen = 0;
    float m_ratio = 0;
    bool m_bStartSaved = false;
};
