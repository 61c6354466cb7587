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

void TuitionMgr::InitResponseCh(int type, int step, DlgBase* dlg, fplayer::character* main,
                                std::vector<fplayer::character*>* responding, eng::core::vector2d<float> p1, bool a,
                                bool b, bool c, eng::core::vector2d<float> p2, bool d, bool e,
                                eng::core::vector2d<float> p3)
{
    ResponseTarget target;
    target.type = type;
    target.step = step;
    target.dlg = dlg;
    target.main = main;
    if (responding)
        target.responding = *responding;
    target.point1 = p1;
    target.flags1[0] = a;
    target.flags1[1] = b;
    target.flags1[2] = c;
    target.point2 = p2;
    target.flags2[0] = d;
    target.flags2[1] = e;
    target.point3 = p3;
    for (ResponseTarget& known : m_responseTargets)
        if (known.type == type && known.step == step) {
            known = target;
            return;
        }
    m_responseTargets.push_back(target);
}

const TuitionMgr::ResponseTarget* TuitionMgr::GetResponseTarget(int type, int step) const
{
    for (const ResponseTarget& known : m_responseTargets)
        if (known.type == type && known.step == step)
            return &known;
    return nullptr;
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

void ShowOnlineFriendsNum(BaseMenu* menu, fplayer::character* badge)
{
    if (!badge)
        return;
    CGameSession* session = CGameSession::s_instance.get();
    const int count = session ? int(std::min<uint32_t>(session->m_client.GetOnlineFriendCount(), 9999)) : 0;
    badge->m_visible = count >= 1;
    if (count < 1 || !menu)
        return;
    if (fplayer::character* text = RoradeVO::Find("txtnews", badge))
        menu->SetSWFText(text, std::to_string(count).c_str(), eng::video::SColor(0));
}

#include "Game/data/ItemRows.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/data/ftable/TableCache.h"
#include "Game/game/entities/Actors/Item.h"

bool IsManualHitItem(int itemType)
{
    switch (itemType) {
    case 3: case 5: case 13: case 17: case 22: case 23: case 37: case 45: case 46:
        return true;
    default:
        return false;
    }
}

bool IsModeHasTuition()
{
    const TuitionMgr* tuition = TuitionMgr::s_instance.get();
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    return tuition && game && tuition->m_modesWithTuition.count(game->GetGameModeID()) != 0;
}

