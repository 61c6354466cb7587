/*
 * Translates platform keys through a map and passes the result to the key pad's static state. The
 * provider holds nothing but the map, so all providers act on the same key pad.
 */
#include "Game/app/KeyPadProvider.h"

#include "Game/engine/CKeyPad.h"

void CKeyPadProvider::mappingKeyCode(int platformKey, int gameKey)
{
    m_keyMap[platformKey] = gameKey;
}

int CKeyPadProvider::translateKeyCode(int platformKey)
{
    auto it = m_keyMap.find(platformKey);
    return it == m_keyMap.end() ? -1 : it->second;
}

void CKeyPadProvider::keyPressed(int platformKey)
{
    // A key without a mapping is still passed on, as -1.
    CKeyPad::keyPressed(translateKeyCode(platformKey));
}

void CKeyPadProvider::keyReleased(int platformKey)
{
    CKeyPad::keyReleased(translateKeyCode(platformKey));
}

signed char* CKeyPadProvider::keyStates()
{
    // This is the key pad's own storage, not a copy: a write through the pointer changes the state
    // for every reader.
    return CKeyPad::sKeyState;
}

signed char* CKeyPadProvider::lastKeyCode()
{
    return &CKeyPad::sLastKeyCode;
}

unsigned char* CKeyPadProvider::lastKeyPressedTime()
{
    return &CKeyPad::sLastKeyPressedTime;
}

unsigned char* CKeyPadProvider::lastKeyReleasedTime()
{
    return &CKeyPad::sLastKeyReleasedTime;
}

CWin32KeyboardProvider::CWin32KeyboardProvider()
{
    static const int table[][2] = {
        {65, 0},   // A
        {87, 2},   // W
        {83, 3},   // S
        {68, 1},   // D
        {81, 20},  // Q
        {69, 21},  // E
        {85, 17},  // U
        {90, 22},  // Z
        {88, 23},  // X
        {33, 6},   // Page Up
        {34, 7},   // Page Down
        {67, 8},   // C
        {49, 9},   // 1
        {84, 18},  // T
        {50, 10},  // 2
        {16, 11},  // Shift
        {73, 12},  // I
        {72, 13},  // H
        {32, 14},  // Space
        {9, 16},   // Tab
        {8, 24},   // Backspace
    };
    // During construction this virtual call cannot reach an override in a further derived class,
    // so the table is stored by the base version.
    for (const auto& e : table)
        mappingKeyCode(e[0], e[1]);
}
