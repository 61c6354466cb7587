#pragma once
// The in-match joystick: a pad the hero steers by (a direction and one held movement key), a
// pull pad the hero's pull scheme places under the finger, flicks that start a speed-up and a
// knob button that uses the hero's game item on a short tap. How it behaves follows the hero's
// movement-control type: 1 pull pad, 2 fixed pad at home, 3 floating pad under the finger.
// Every clip may be missing; each step skips what it cannot find.
#include "Game/menu/DlgBase.h"
#include "fplayer/src/fplayer/geometry.h"

#include <cstdint>
#include <vector>

class TouchStick : public DlgBase {
public:
    // A sample of a pad's travel: its position (movie units), the frame's time and the distance
    // from the sample before.
    struct _st_touchstick_info {
        float x = 0;
        float y = 0;
        int duration = 0;
        float distance = 0;
    };

    // The knob's reach in twips (100 movie units) and the squared distances built on it.
    static constexpr float RADIO = 2000.0f;
    static float SQ_RADIO;
    static float SQ_MAX_DIS_TOUCHPAD;
    // A press on the knob's item button shorter than this is a tap.
    static constexpr int holdingMoveCount = 500;
    // The movement key the pad holds while it steers.
    static constexpr int kMoveKey = 0x8000;

    TouchStick(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~TouchStick() override;

    bool Init() override;
    void Release() override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override;
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void PlayClickSfx(fplayer::character*, int, const RoradeVO::Cursor*) override {}
    void Update(int dt) override;
    void Show(bool show) override { DlgBase::Show(show); }
    bool IsShow() override { return true; }
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override {}

    void ShowTouchStick(bool show, bool immediately);
    void ShowPullStick(bool show);
    void SetTouchPadOrigPos();
    // x, y in screen pixels.
    void SetTouchPadPos(float x, float y, int id);
    void ResetTouchStick();
    void SetStickOperation(const RoradeVO::Cursor& cursor, int id);
    // dx, dy in twips; answers the movement key.
    int TranslateDragEvent(float dx, float dy, const RoradeVO::Cursor& cursor);
    void UpdateHidePullPad(int dt);
    void UpdateToucStickAutoSpeedUp(int dt);
    void UpdateHideTouchStick(int dt);
    void UpdateAutoUseGameItemBtn();
    // x, y in screen pixels.
    void SetPullPadPos(float x, float y);
    void HidePullPad() { m_pullHideRequested = true; }
    static int GetCtrlType();
    bool IsPressOnAutoUseGameItem(float x, float y);

    // What the in-match manager's touch hook asks: the touch that holds the pad (-1 none) and
    // the press's x (negative when free); whether the pad is on screen.
    int GetTouchIndex() const { return m_pressId; }
    float GetCurValue() const { return m_pressX; }
    bool IsPadVisible() const;
    // Where a press last put the pad, in screen pixels.
    static float s_touchStickCenterX;
    static float s_touchStickCenterY;
    // The in-match options chose a movement-control type: 2 docks a fixed pad at home, 3 lets
    // it float, any other hides it at once.
    void ApplyCtrlType(int type);
    // Puts a fixed pad back on its (possibly mirrored) home after a handedness change.
    void RedockFixedPad();
    // The HUD puts the floating pad back on its home when play starts.
    void ShowAtHome();

    // The state the steps work on.
    float m_rootX = 0, m_rootY = 0;
    float m_anchorX = 0, m_anchorY = 0;
    float m_pressX = -1, m_pressY = -1;
    int m_pressId = -1;
    int m_moveKey = -1;
    int m_heldKey = -1;
    int m_hideTimer = 0;
    int m_pullFadeTimer = 0;
    bool m_itemTapPending = false;
    uint32_t m_itemPressTime = 0;
    bool m_pullHideRequested = false;
    bool m_docked = false;
    float m_dockedX = 0, m_dockedY = 0;
    float m_homeX = 0, m_homeY = 0;
    bool m_fixed = false;
    std::vector<_st_touchstick_info> m_pullSamples;
    std::vector<_st_touchstick_info> m_padSamples;

private:
    void BindPad();
    void ReleaseHeldKey();
    // The docked centre from home, mirrored to the right edge for a left-handed player.
    void UpdateDockedCentre();
    // A point (movie units) farther from the docked centre than a press on the docked pad may be.
    bool FarFromDock(float swfX, float swfY) const;
    // Clamps a movie point into the 15 % .. 85 % band of the screen.
    static void ClampToBand(float& x, float& y);
    void ReleaseStick(int id, const fplayer::character* ch);
    void EndItemTap();
    static void SeedSamples(std::vector<_st_touchstick_info>& samples, fplayer::character* clip);
    // Appends the clip's sample and answers whether a flick happened within the window.
    static bool Flicked(std::vector<_st_touchstick_info>& samples, fplayer::character* clip, int dt);

    fplayer::character* m_arrow = nullptr;
    fplayer::character* m_knobItem = nullptr;
    fplayer::character* m_pullItem = nullptr;
    fplayer::character* m_knob = nullptr;
    fplayer::character* m_pad = nullptr;
    fplayer::character* m_padBack = nullptr;
    fplayer::character* m_pullPad = nullptr;
    fplayer::character* m_pullSpeedUp = nullptr;
    fplayer::character* m_padSpeedUp = nullptr;
    fplayer::matrix m_knobRest;
};
