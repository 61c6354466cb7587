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

void InitStoreMemberOnIPhone()
{
    LOG_I("store set up");
}

void ReleaseStoreMemberOnIPhone()
{
    LOG_I("store released");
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



std::set<int>& CompletedNewComerTasks()
{
    static std::set<int> tasks;
    return tasks;
}
