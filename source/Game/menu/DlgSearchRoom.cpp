/*
 * Shows a one-line tip whose text _InitText picks from two global flags, at Init and again at each
 * showing, over a background mask drawn from the display callback.
 */
#include "Game/menu/DlgSearchRoom.h"

#include "Game/Network/GameSessionGlobals.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/StringManager.h"

DlgSearchRoom::DlgSearchRoom(BaseMenu* menu) : DlgBase(menu, "moduleTipBox") {}

bool DlgSearchRoom::Init()
{
    DlgBase::Init();
    m_pTipText = FindUnder("txtTipBox");
    _InitText();
    if (fplayer::character* tip = FindUnder("tip"))
        RegisterChNewPos(tip, ADJUST_BOTTOM);
    if (m_pDlgChr)
        m_pDlgChr->m_visible = false;
    return true;
}

void DlgSearchRoom::_InitText()
{
    if (!m_pTipText)
        return;
    // Creating wins over searching. The same-mode flag is used up here, so its text lasts for one
    // call and the next one falls back to plain searching.
    if (g_bCreatRoom) {
        m_textId = kCreatingText;
    } else if (g_bSearchNewSameModeRoom) {
        g_bSearchNewSameModeRoom = false;
        m_textId = kSameModeAgainText;
    } else {
        m_textId = kSearchingText;
    }
    SetText(m_pTipText, CStringManager::GetString(m_textId));
}

void DlgSearchRoom::Show(bool show)
{
    if (show)
        _InitText();
    DlgBase::Show(show);
}

void DlgSearchRoom::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    RegisterBgMask(callback, 0, LGM::s_instance.get(), nullptr);
}

void DlgSearchRoom::displayCallback(int, int, int, int, int, eng::video::SColor*)
{
    ShowBgMask();
}
