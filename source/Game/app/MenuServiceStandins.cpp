#include "Game/app/MenuServiceStandins.h"

#include "Game/app/SessionStandins.h"
#include "Game/Network/CGameSession.h"
#include "base/network/NetPacket.h"

#include "Game/menu/BaseMenu.h"
#include "Game/menu/CallbackFunc.h"
#include "Game/menu/DlgBase.h"
#include "base/proto/UserId.h"
#include "base/thread/Logger.h"
#include "base/thread/OS.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>

namespace {
bool s_uiSoundOn = false;
std::vector<int> s_played;
} // namespace

void SfxUI::EnableUISound(bool on)
{
    s_uiSoundOn = on;
}

bool SfxUI::IsUISoundEnabled()
{
    return s_uiSoundOn;
}

void SfxUI::Play2DSfx(UI_SOUND_INDEX index, fplayer::character*, unsigned long long)
{
    if (!s_uiSoundOn)
        return;
    LOG_I("ui sound %d", (int)index);
    s_played.push_back(index);
}

std::vector<int> SfxUI::TakePlayed()
{
    std::vector<int> played;
    played.swap(s_played);
    return played;
}

void InitStoreMemberOnIPhone()
{
    LOG_I("store set up");
}

void ReleaseStoreMemberOnIPhone()
{
    LOG_I("store released");
}

void GamepadMgr::RemoveCtlFromCtls(Ctl ctl)
{
    m_ctls.erase(std::remove(m_ctls.begin(), m_ctls.end(), ctl), m_ctls.end());
    if (m_focus == ctl)
        m_focus.reset();
}

void GamepadMgr::RemoveOpenDlg(DlgBase* dlg)
{
    m_openDlgs.erase(std::remove(m_openDlgs.begin(), m_openDlgs.end(), dlg), m_openDlgs.end());
}

bool GamepadMgr::IsCtlInScroll(fplayer::character* ctl, fplayer::character* scroll, DlgBase* dlg)
{
    if (!ctl || !scroll || !dlg)
        return false;
    fplayer::character* target = scroll->get_parent();
    fplayer::character* top = dlg->GetDlgCharacter();
    for (fplayer::character* c = ctl->get_parent(); c && c != top; c = c->get_parent())
        if (c == target)
            return true;
    return false;
}

fplayer::character* TuitionMgr::s_lastClicked = nullptr;
RoradeVO::Cursor TuitionMgr::s_lastCursor;

void TuitionMgr::ClearResponseCh(DlgBase* dlg)
{
    if (!dlg)
        return;
    m_responseChs.erase(std::remove_if(m_responseChs.begin(), m_responseChs.end(),
                                       [dlg](fplayer::character* ch) { return dlg->IsChildOf(ch); }),
                        m_responseChs.end());
}

bool TuitionMgr::IsResponse(const fplayer::character* ch) const
{
    return std::find(m_responseChs.begin(), m_responseChs.end(), ch) != m_responseChs.end();
}


