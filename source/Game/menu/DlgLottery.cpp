#include "Game/menu/DlgLottery.h"

#include "fplayer/src/fplayer/character.h"

bool DlgLottery::Init()
{
    DlgBase::Init();
    if (m_pDlgChr)
        m_pDlgChr->m_visible = false;
    return true;
}
