#pragma once
// A scripted finger on the game's touch pad: press, drag, hold and lift, each step published to
// the game thread's view with CTouchPad::Update. Puts the pad, controller and attitude back.
#include "Game/engine/CTouchPad.h"

#include <cstring>

namespace testkit {

class ScriptedTouchPad {
public:
    ScriptedTouchPad()
    {
        CTouchPad::Init();
        CTouchPad::Start();
    }
    ~ScriptedTouchPad()
    {
        CTouchPad::Stop();
        CTouchPad::Init();
        CTouchPad::isJoyStickEnable = false;
        CTouchPad::joyStickKeycode = 0;
        std::memset(CTouchPad::m_JoyStick_Data, 0, sizeof(CTouchPad::m_JoyStick_Data));
        std::memset(CTouchPad::m_deviceAttitudeEularAngle, 0, sizeof(CTouchPad::m_deviceAttitudeEularAngle));
    }
    ScriptedTouchPad(const ScriptedTouchPad&) = delete;
    ScriptedTouchPad& operator=(const ScriptedTouchPad&) = delete;

    void Press(int x, int y, int frameMs = 0)
    {
        CTouchPad::TouchBegin(x, y, false, kFinger);
        CTouchPad::Update(frameMs);
    }
    // The move is published, then a frame passes with the finger there (its last point).
    void Drag(int x, int y, int frameMs = 0)
    {
        CTouchPad::MovePoint(0, x, y);
        CTouchPad::Update(frameMs);
        CTouchPad::Update(0);
    }
    void Hold(int frameMs) { CTouchPad::Update(frameMs); }
    void Lift(int x, int y, int frameMs = 0)
    {
        CTouchPad::TouchEnd(x, y, kFinger);
        CTouchPad::Update(frameMs);
    }
    // The frame after a release: the end point is no longer reported.
    void Idle(int frameMs = 0) { CTouchPad::Update(frameMs); }

private:
    static constexpr long kFinger = 7;
};

} // namespace testkit
