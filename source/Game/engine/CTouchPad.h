#pragma once
// The game's record of the fingers on the screen: four slots keyed by the platform's touch
// identity. Touches arrive on the UI thread and are passed on to the menu managers at
// once; the game thread reads the slots, published once a frame by Update.
#include "base/thread/Mutex.h"

#include <cstdint>

class CTouchPad {
public:
    static const int kSlots = 4;

    // One finger's slot.
    struct TouchRecord {
        int16_t firstX, firstY;
        int16_t x, y;
        int16_t down;
        int16_t lastX, lastY;
        uint8_t released;
        uint8_t doubleTap;
        uint8_t fresh;
        // 2 a click so far, 1 a drag; negated by the end; 0 in an empty slot.
        int32_t dragOrClick;
        // 0 marks a free slot.
        int32_t touchId;
        int32_t touchTime;
    };
    struct CurrentTouch {
        int16_t x, y, down;
    };

    static void Init();
    static void Start();
    static void Stop();
    static void TouchBegin(int x, int y, bool doubleTap, long touchId);
    static void MovePoint(int slot, int x, int y);
    static void TouchEnd(int x, int y, long touchId);
    static void EndPoint(int slot, int x, int y);
    // Game thread, once a frame.
    static void Update(int frameMs);

    static bool IsPadTouched();
    static int GetCurrentTouchedPoints();
    static bool GetTouchPoint(int slot, int& x, int& y);
    static bool GetFirstTouchPoint(int slot, int& x, int& y);
    static bool GetLastTouchPoint(int slot, int& x, int& y);
    static bool GetTouchEndPoint(int slot, int& x, int& y);
    static bool IsPadReleased(int slot);
    static bool IsDoubleTap(int slot);
    static bool IsDoubleRelease(int slot);
    static int GetTouchTime(int slot);
    static void ResetForInterrupt();
    static void EnableDeviceMotion(bool on);

    static bool m_bIsStarted;
    static CurrentTouch s_CurrentTouch;
    static bool g_bEventReleasedAbove2[kSlots];
    static float m_deviceAttitudeEularAngle[3];
    static float m_deviceAttitudeEularAngleRefer[3];
    static bool isJoyStickEnable;
    static float m_JoyStick_Data[3];
    static int joyStickKeycode;

private:
    // A sub-viewport of the screen as the render target stood at the last Update.
    struct ViewportMapping {
        bool mapped;
        int width, height, originX, originY, widthDiff, heightDiff;
    };

    static void MapToScreen(int& x, int& y);
    static void CaptureViewportMapping();

    // Guards every record and flag above: touches come from the UI thread.
    static Mutex s_lock;
    static TouchRecord m_TouchPoint[kSlots];
    static int s_endPoint[kSlots][2];
    static ViewportMapping s_mapping;
};
