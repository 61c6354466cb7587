/*
 * Binds the cursor's four corner clips when the dialog is initialised and reads visibility
 * straight from the dialog's clip; without that clip the corners stay null, IsShow is false and
 * Init still succeeds.
 */
#include "Game/menu/DlgGamepadCursor.h"

#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "Game/strings/MenuText.h"

#include <cstdio>

DlgGamepadCursor::DlgGamepadCursor(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent)
{
}

bool DlgGamepadCursor::Init()
{
    DlgBase::Init();
    for (int i = 0; i < 4; ++i) {
        m_pFocus[i] = m_pDlgChr ? RoradeVO::Find(NumberedName("focus%02d", i + 1).c_str(), m_pDlgChr) : nullptr;
    }
    return true;
}

bool DlgGamepadCursor::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}
