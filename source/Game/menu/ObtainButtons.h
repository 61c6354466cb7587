#pragma once
// The two buttons of the obtained pop-ups (goods and avatar): OK presses its pop-up's "anim" clip,
// the camera button itself; only these two make the click sound.
#include "Game/menu/ClipMember.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

namespace obtainbuttons {

inline fplayer::character* Find(fplayer::character* root, const char* name)
{
    return root ? RoradeVO::Find(name, root) : nullptr;
}

inline bool Clicks(fplayer::character* root, const fplayer::character* ch)
{
    return ch && (ch == Find(root, "btnok") || ch == Find(root, "btncamera"));
}

// Frame 1 while pressed, 0 once released.
inline void ShowPressed(fplayer::character* root, const fplayer::character* ch, int frame)
{
    if (ch && ch == Find(root, "btnok"))
        SetClipFrame(Find(root, "anim"), frame);
    else if (ch && ch == Find(root, "btncamera"))
        SetClipFrame(Find(root, "btncamera"), frame);
}

} // namespace obtainbuttons
