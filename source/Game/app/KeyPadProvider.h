#pragma once
#include <map>

// Turns platform key codes into the game's key codes (0 to 24) and feeds the key pad.
class CKeyPadProvider {
public:
    // Sets (inserting or overwriting) the game code of a platform key.
    virtual void mappingKeyCode(int platformKey, int gameKey);
    // The game code of a platform key, or -1 when it has none.
    virtual int translateKeyCode(int platformKey);
    virtual ~CKeyPadProvider() {}
    virtual void keyPressed(int platformKey);
    virtual void keyReleased(int platformKey);
    virtual signed char* keyStates();
    virtual signed char* lastKeyCode();
    virtual unsigned char* lastKeyPressedTime();
    virtual unsigned char* lastKeyReleasedTime();

protected:
    std::map<int, int> m_keyMap;
};

// The desktop keyboard, by Windows virtual-key code.
class CWin32KeyboardProvider : public CKeyPadProvider {
public:
    CWin32KeyboardProvider();
    ~CWin32KeyboardProvider() override {}
};
