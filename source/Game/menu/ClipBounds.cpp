/*
 * Measures a clip on the stage: 400 twips come out as 20 pixels.
 */
#include "Game/menu/ClipBounds.h"

#include "fplayer/src/fplayer/character.h"

fplayer::rect StagePixelBound(fplayer::character* ch)
{
    fplayer::rect r;
    ch->get_bound(&r);
    // Without a parent the bounds are only scaled.
    if (fplayer::character* parent = ch->get_parent())
        parent->get_world_matrix().transform(&r);
    r.m_x_min /= 20.0f;
    r.m_x_max /= 20.0f;
    r.m_y_min /= 20.0f;
    r.m_y_max /= 20.0f;
    return r;
}
