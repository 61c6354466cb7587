/*
 * Turns key events into a state that holds still for a whole frame. keyPressed and keyReleased
 * write only the live array sKeyStateRT; update copies it to sKeyState, which the queries read,
 * and then ages the live values. An event therefore shows in the queries after the next update,
 * and update has to run once a frame for press and release edges to last exactly one frame.
 */
#include "Game/engine/CKeyPad.h"

#include <cstring>

int8_t CKeyPad::sKeyStateRT[kKeys] = {};
int8_t CKeyPad::sKeyState[kKeys] = {};
int8_t CKeyPad::sLastKeyCode = -1;
uint8_t CKeyPad::sLastKeyPressedTime = 255;
uint8_t CKeyPad::sLastKeyReleasedTime = 255;

namespace {

bool ValidKey(int key)
{
    return key >= 0 && key < CKeyPad::kKeys;
}

// Counters stop at 126.
void CountUp(uint8_t& v)
{
    // Stopping here keeps an int8_t count positive and negatable, and leaves the marker 255 in the
    // uint8_t timers as it is.
    if (v <= 125)
        ++v;
}

void CountUp(int8_t& v)
{
    if (v <= 125)
        ++v;
}

} // namespace

void CKeyPad::keyPressed(int key)
{
    if (ValidKey(key) && sKeyStateRT[key] <= 0)
        sKeyStateRT[key] = 1;
}

void CKeyPad::keyReleased(int key)
{
    if (ValidKey(key) && sKeyStateRT[key] > 0)
        sKeyStateRT[key] = (int8_t)-sKeyStateRT[key];
}

void CKeyPad::update(float)
{
    if (sLastKeyCode >= 0) {
        // This is still the state published by the previous update, because the copying loop runs
        // further down.
        const int8_t last = sKeyState[sLastKeyCode];
        if (last == 1) {
            sLastKeyPressedTime = 1;
        } else {
            if (last < 0)
                sLastKeyReleasedTime = 0;
            CountUp(sLastKeyPressedTime);
        }
        CountUp(sLastKeyReleasedTime);
    }
    for (int key = 0; key < kKeys; ++key) {
        int8_t& live = sKeyStateRT[key];
        sKeyState[key] = live;
        if (live == 0)
            continue;
        if (key != sLastKeyCode) {
            sLastKeyCode = (int8_t)key;
            sLastKeyReleasedTime = 255;
        }
        // A release is published once and then falls back to idle; a held key is published as 1,
        // 2, 3 over successive updates.
        if (live < 0)
            live = 0;
        else
            CountUp(live);
    }
}

void CKeyPad::resetKeys()
{
    std::memset(sKeyStateRT, 0, sizeof(sKeyStateRT));
    std::memset(sKeyState, 0, sizeof(sKeyState));
    sLastKeyCode = -1;
    sLastKeyPressedTime = 255;
    sLastKeyReleasedTime = 255;
}

int CKeyPad::isAnyKeyDown()
{
    for (int key = 0; key < kKeys; ++key)
        if (sKeyState[key] >= 1)
            return key;
    return -1;
}

int CKeyPad::wasAnyKeyReleased()
{
    for (int key = 0; key < kKeys; ++key)
        if (sKeyState[key] < 0)
            return key;
    return -1;
}

bool CKeyPad::isKeyDown(int key, int frames)
{
    return ValidKey(key) && sKeyState[key] > frames;
}

bool CKeyPad::wasKeyPressed(int key)
{
    return ValidKey(key) && sKeyState[key] == 1;
}
