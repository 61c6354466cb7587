#pragma once
// Script properties of a clip ("_x", "_y", "_height", "textHeight", ...) as numbers. A null
// clip reads 0 and takes nothing.
#include "fplayer/src/fplayer/as_value.h"
#include "fplayer/src/fplayer/character.h"

inline float GetClipMember(fplayer::character* clip, const char* name)
{
    if (!clip)
        return 0;
    fplayer::as_value value;
    clip->get_member(name, &value);
    return (float)value.to_number();
}

inline void SetClipMember(fplayer::character* clip, const char* name, float value)
{
    if (clip)
        clip->set_member(name, fplayer::as_value((double)value));
}

inline void SetClipVisible(fplayer::character* clip, bool visible)
{
    if (clip)
        clip->m_visible = visible;
}

inline void SetClipFrame(fplayer::character* clip, int frame)
{
    if (clip)
        clip->goto_frame(frame);
}

// Shows the frame and holds the clip there.
inline void StopClipOnFrame(fplayer::character* clip, int frame)
{
    if (!clip)
        return;
    clip->goto_frame(frame);
    clip->set_play_state(fplayer::character::STOP);
}
