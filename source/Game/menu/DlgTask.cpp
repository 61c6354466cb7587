#include "Game/menu/DlgTask.h"

#include "Game/game/Game.h"
#include "fplayer/src/fplayer/character.h"

DlgTask::DlgTask(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

bool DlgTask::Init()
{
    DlgBase::Init();
    if (m_pDlgChr)
        m_pDlgChr->m_visible = false;
    return true;
}

bool DlgTask::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (ch && ch->get_name() == "btnWindowClose" && IsChildOf(ch))
        return BackToLastDlg();
    return DlgBase::onClicked(path, ch, controller, cursor);
}

int DlgTask::GetNewComerTaskNum() const
{
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    return game ? game->m_newbieTaskCount : -1;
}

int DlgTask::GetNewComerCompletedNum() const
{
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    if (!game)
        return 0;
    int finished = 0;
    for (const GameTask& group : game->m_newbieTaskGroup)
        finished += group.GetFinishedTaskNum();
    return finished;
}

void DlgTask::RefreshCurTaskShow() {}
