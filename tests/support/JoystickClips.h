#pragma once
// The joystick's clips below "HUD_HMP" as the match movie lays them out: the pad (180 units
// wide) and the pull pad drawn around their own origin and placed at the pad's home in the
// bottom left corner (117, 523); the knob with its item button on top of the pad.
#include "support/ClipTreeMovie.h"

#include <string>

namespace testkit {

constexpr int kJoystickHomeX = 117;
constexpr int kJoystickHomeY = 523;
constexpr int kJoystickArrowFrames = 360;

inline void JoystickClips(ClipTreeMovie& m)
{
    const std::string root = "HUD_HMP";
    m.Box(root + ".btnChat", 20, 20, 80, 80);
    for (const std::string& pad : {root + ".directpad", root + ".bgtractionpad"})
        m.Box(pad, -90, -90, 90, 90).Place(pad, kJoystickHomeX, kJoystickHomeY);
    const std::string pad = root + ".directpad";
    m.Box(pad + ".touchpadbak", -90, -90, 90, 90);
    for (const char* art : {".oldstick", ".newstick.bgpull", ".newstick.bgdpad"})
        m.Box(pad + art, -80, -80, 80, 80);
    m.Box(pad + ".bgarrow", -8, -88, 8, -66, kJoystickArrowFrames);
    m.Box(pad + ".btnstick", -30, -30, 30, 30, 2);
    m.Box(pad + ".btnstick.bgprop01", -24, -24, 24, 24, 2);
    m.Box(pad + ".btnstick.bgprop01.displaycallback", -20, -20, 20, 20);
    m.Box(pad + ".btnspeedup", 50, -90, 90, -50, 3);
    const std::string pull = root + ".bgtractionpad";
    m.Box(pull + ".bgpull", -80, -80, 80, 80);
    m.Box(pull + ".btnspeedup", -30, -30, 30, 30, 2);
    m.Box(pull + ".btnprop", 40, -90, 90, -40, 2).Box(pull + ".btnprop.displaycallback", 44, -86, 86, -44);
}

} // namespace testkit
