#pragma once
// The scroll bar beside a scrolled list: a group clip holding the track and a thumb
// "bgScrollbar" with its touch button "btnBar", moved along one axis through the clips'
// "_x"/"_width" or "_y"/"_height". A thumb is one plain clip or three pieces: "bg01"
// stretched along the axis between the fixed ends "bg02" and "bg03". The list tells it the
// visible and total lengths and the scroll ratio; a drag of the thumb reports a new ratio.
#include "fplayer/src/rezove/RoradeVO.h"

class BaseMenu;

class ScrollBarCtrl {
public:
    // The shortest thumb, in stage units.
    static constexpr float kMinBarLen = 42.0f;

    // moveMode 1 horizontal, 2 vertical.
    void Init(int moveMode, BaseMenu* menu, fplayer::character* group, float viewLen, float totalLen);
    void SetMovemode(int moveMode);
    // Hides the bar while everything fits; sizes a three-piece thumb for the content.
    void SetTotalLength(float totalLen);
    // Places the thumb at that fraction of the track (not clamped).
    void UpdateScrollBarPos(float ratio);
    // The first call saves the geometry of the pieces, later ones put it back.
    void InitBarBg();
    void OnPressedBtnBar(const RoradeVO::Cursor& cursor);
    // Moves the thumb with the finger, clamped to the track; the ratio follows (0 for a
    // thumb as long as its track).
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
    float m_savedPos02 = 0;
    float m_savedPos03 = 0;
    float m_savedSize02 = 0;
    bool m_bPiecesSaved = false;
    // The stretched piece's size as loaded: each layout grows it from there, not from the last.
    float m_savedSize01 = 0;

private:
    bool HasThreePieces() const;
    void LayOutPieces();
    void PlaceBar(float pos);
};
