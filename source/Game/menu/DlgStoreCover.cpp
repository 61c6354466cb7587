/*
 * Loads the cover like any dialog, then hides its clip.
 */
#include "Game/menu/DlgStoreCover.h"

#include "fplayer/src/fplayer/character.h"

bool DlgStoreCover::Init()
{
    DlgBase::Init();
    if (m_pDlgChr)
        m_pDlgChr->m_visible = false;
    return true;
}
