/*
 * Lets a button choose the lobby section and then delays the hand-over until the connecting panel
 * has had time to appear. A click stores the section name in s_selected_lobby and calls
 * ShowConnection, which starts m_frameCounter; Update counts it and finally sets the global flags
 * that end this screen. A counter of 0 means nothing is pending.
 */
#include "Game/menu/DlgServerSelect.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/ApplicationImpl.h"
#include "Game/app/ShellServices.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/StringManager.h"
#include "fplayer/src/fplayer/character.h"

#include <cstdio>

// Used both as button text and as the value of s_selected_lobby, so each name must match a
// configuration section exactly.
const char* const _lobbyname[DlgServerSelect::kServerCount] = {"dev", "alpha", "beta", "gold"};

namespace {

constexpr int kConnectingTextId = 1471;

} // namespace

DlgServerSelect::DlgServerSelect(BaseMenu* menu, const char* clipName) : DlgBase(menu, clipName) {}

bool DlgServerSelect::Init()
{
    DlgBase::Init();
    for (int i = 0; i < kServerCount; ++i) {
        m_buttons[i] = FindUnder(NumberedName("btnserver%02d", i + 1).c_str());
        m_anims[i] = m_buttons[i] ? FindUnder("animlojoin", m_buttons[i]) : nullptr;
        m_names[i] = m_buttons[i] ? FindUnder("txtserver", m_buttons[i]) : nullptr;
        SetClipFrame(m_anims[i], 0);
    }
    m_connection = FindUnder("bgconnection");
    m_connectionText = m_connection ? FindUnder("text", m_connection) : nullptr;
    m_frameCounter = 0;
    _InitText();
    if (m_pDlgChr)
        m_pDlgChr->m_visible = false;
    return true;
}

void DlgServerSelect::_InitText()
{
    for (int i = 0; i < kServerCount; ++i)
        if (m_names[i])
            SetText(m_names[i], _lobbyname[i]);
    if (m_connectionText)
        SetText(m_connectionText, CStringManager::GetString(kConnectingTextId));
}

// The panel is hidden on every call, so ShowConnection has to come after Show, not before it.
void DlgServerSelect::Show(bool show)
{
    SetClipVisible(m_connection, false);
    DlgBase::Show(show);
}

void DlgServerSelect::ShowConnection()
{
    DisplayIndicator(true, false);
    m_frameCounter = 1;
    SetClipVisible(m_connection, true);
    for (fplayer::character* button : m_buttons)
        SetClipVisible(button, false);
}

void DlgServerSelect::Update(int ms)
{
    DlgBase::Update(ms);
    if (m_frameCounter <= 0)
        return;
    // ShowConnection sets 1. The first update sees 1, raises it to 2 and returns; the second sees
    // 2 and goes on to the hand-over, which resets the counter so that it happens once.
    if (m_frameCounter++ < 2)
        return;
    m_frameCounter = 0;
    g_multiLang = true;
    g_showLocalAquarium = true;
    g_bShowServerSelect = false;
}

int DlgServerSelect::ServerButtonOf(const fplayer::character* ch) const
{
    for (int i = 0; i < kServerCount; ++i)
        if (ch && m_buttons[i] == ch)
            return i;
    return -1;
}

bool DlgServerSelect::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    const int i = ServerButtonOf(ch);
    if (i < 0)
        return false;
    SetClipFrame(m_anims[i], 1);
    return true;
}

bool DlgServerSelect::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    const int i = ServerButtonOf(ch);
    if (i < 0)
        return false;
    SetClipFrame(m_anims[i], 0);
    return true;
}

bool DlgServerSelect::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    const int i = ServerButtonOf(ch);
    if (i < 0)
        return false;
    PlayClickCloseSound(ch);
    s_selected_lobby = _lobbyname[i];
    ShowConnection();
    return true;
}
