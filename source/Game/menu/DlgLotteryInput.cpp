// The lottery screen's taps on its kind page: the prize list, a chest's draw, the tap that
// hurries the chests while a draw runs and the one that leaves a result.
#include "Game/menu/DlgLottery.h"
#include "Game/menu/LottoPrizeList.h"
#include "Game/menu/MenuText.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/engine/3d/Model.h"
#include "fplayer/src/fplayer/character.h"

#include <cstdio>

namespace dlglotteryinput {

constexpr int kPrizeListTitle = 664;

} // namespace dlglotteryinput

int DlgLottery::ChestOfButton(const fplayer::character* ch)
{
    for (int k = 0; k < ChestsInDraw(); ++k) {
        if (ch && ch == FindUnder(NumberedName("bgcallbackgroup.btn%02d", k + 1).c_str()))
            return k;
    }
    return -1;
}

bool DlgLottery::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    DlgBase::onClicked(path, ch, controller, cursor);
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    if (!ch || (waits && waits->IsWaiting()))
        return false;
    if (ch == FindUnder("btnrewardshow") && m_pPrizeList)
        m_pPrizeList->ShowPrizeList(true, m_curKind, 0, MenuText(dlglotteryinput::kPrizeListTitle));
    if (m_resultShown && m_openedTime >= kResultTapMs) {
        LeaveResult();
        return false;
    }
    if (m_drawing) {
        if (m_ultimateKind) {
            m_ultimateChest.Skip();
        } else {
            for (int k = 0; k < ChestsInDraw(); ++k)
                m_chests[k].Skip();
        }
        return false;
    }
    const int chest = ChestOfButton(ch);
    if (chest >= 0 && !m_ultimateKind)
        DrawChest(chest);
    return true;
}

void DlgLottery::Show(bool show)
{
    if (!show) {
        for (LotteryChest& chest : m_chests)
            chest.Reset();
        m_ultimateChest.Reset();
        m_drawing = false;
        m_replyPending = false;
        m_rewardArrived = false;
        m_othersOpening = false;
        m_resultShown = false;
        m_selectedChest = -1;
    }
    DlgBase::Show(show);
}
