#pragma once
// The lobby's task screen. The rules it shares with the other task features live in TaskRules.
#include "Game/menu/DlgBase.h"
#include "Game/menu/TaskRules.h"

class DlgTask : public DlgBase {
public:
    DlgTask(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);

    bool Init() override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;

    // Game's newcomer task count (-1 without a game), and how many of them are finished.
    int GetNewComerTaskNum() const;
    int GetNewComerCompletedNum() const;
    // Redraws the rows of the current list and, on the newcomer tab, the newcomer panel.
    void RefreshCurTaskShow();

    // Sends the completions of newcomer tasks whose condition the client sees fulfilled.
    void CheckNewComerTaskAlreadyCompleted();
    // The go action: opens the place where the task can be done.
    void JumpToDoTaskPage(int taskId);
    // Starts the tutorial of the tutorial entry unless its mode is locked.
    void ShowTuition(int entry);

    MY_TASK_TYPE m_curTaskType = MY_TASK_NEWCOMER;
};
