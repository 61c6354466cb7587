#pragma once
// Buttons pressed as a set: a touch that begins on one button and slides over the others
// lights each up while it is under the finger, and the release clicks the one it ends on.
#include "eng/core/SColor.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <map>
#include <memory>

class BaseMenu;

struct ButtonUnit {
    static const eng::video::SColor s_clr_normal;
    static const eng::video::SColor s_clr_pressed;
    static const eng::video::SColor s_clr_disable;
};

// Replaces a button's frame and label colour change.
class ButtonUnitAnimator {
public:
    virtual ~ButtonUnitAnimator() {}
    // true: back to normal; false: the pressed look.
    virtual void Play(bool normal) = 0;
};

struct ButtonUnitEX {
    enum { STATE_NORMAL = 0, STATE_PRESSED = 1, STATE_HIGHLIGHTED = 2 };

    fplayer::character* label = nullptr;
    fplayer::character* button = nullptr;
    BaseMenu* menu = nullptr;
    int state = STATE_NORMAL;
    int owner = -1;
    bool pressedHere = false;
    std::unique_ptr<ButtonUnitAnimator> animator;

    void SetBtnState(int state, int controller);

private:
    void Look(bool pressed);
};

class ButtonUnitGroupEX {
public:
    // Adds (or replaces) the entry of a hit clip.
    ButtonUnitEX& Insert(fplayer::character* hit, fplayer::character* button, fplayer::character* label,
                         BaseMenu* menu);
    bool empty() const { return m_units.empty(); }
    ButtonUnitEX* Get(const fplayer::character* hit);

    bool onPressed(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor&);
    // True when the cursor is over one of the buttons.
    bool onDragged(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor);
    // The button to click, or null.
    fplayer::character* onReleased(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor&);
    void ResetBtnEXState();

private:
    std::map<const fplayer::character*, ButtonUnitEX> m_units;
};
