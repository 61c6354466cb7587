#pragma once
// The state of the game's 25 keys with per-frame press and release edges.
// A state byte: 0 idle, 1 pressed this frame, n >= 2 held n frames (up to 126),
// negative released this frame (its magnitude the frames held).
#include <cstdint>

class CKeyPad {
public:
    static const int kKeys = 25;

    static void keyPressed(int key);
    static void keyReleased(int key);
    // The frame step; the argument is not used.
    static void update(float);
    static void resetKeys();
    // The first key down (frame state 1 or more), else -1.
    static int isAnyKeyDown();
    // The first key released this frame, else -1.
    static int wasAnyKeyReleased();
    static bool isKeyDown(int key, int frames);
    static bool wasKeyPressed(int key);

    static int8_t sKeyStateRT[kKeys];
    static int8_t sKeyState[kKeys];
    static int8_t sLastKeyCode;
    static uint8_t sLastKeyPressedTime;
    static uint8_t sLastKeyReleasedTime;
};
