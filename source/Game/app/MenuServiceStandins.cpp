/*
 * Keeps the newcomer-task state in function-local statics, created on first use and handed out by
 * reference, and puts the online friend count on a badge.
 */
#include "Game/app/MenuServiceStandins.h"

#include "Game/app/SessionStandins.h"
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "base/network/NetPacket.h"

#include "Game/menu/BaseMenu.h"
#include "Game/menu/CallbackFunc.h"
#include "Game/menu/DlgBase.h"
#include "base/proto/UserId.h"
#include "base/thread/Logger.h"
#include "base/thread/OS.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>

std::set<int>& CompletedNewComerTasks()
{
    static std::set<int> tasks;
    return tasks;
}

int& NewComerStageChecks()
{
    static int checks = 0;
    return checks;
}

void ShowOnlineFriendsNum(BaseMenu* menu, fplayer::character* badge)
{
    if (!badge)
        return;
    CGameSession* session = CGameSession::s_instance.get();
    // Without a session the count is 0, which hides the badge. The cap is applied before the cast,
    // so 12000 friends show as 9999.
    const int count = session ? int(std::min<uint32_t>(session->m_client.GetOnlineFriendCount(), 9999)) : 0;
    badge->m_visible = count >= 1;
    if (count < 1 || !menu)
        return;
    if (fplayer::character* text = RoradeVO::Find("txtnews", badge))
        menu->SetSWFText(text, std::to_string(count).c_str(), eng::video::SColor(0));
}
