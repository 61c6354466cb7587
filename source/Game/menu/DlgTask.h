#pragma once
// The lobby's task screen: four tabs (the mode tutorial, the newcomer tasks, the random tasks, the
// daily challenges), a scrolled list of task rows with a go-or-claim button each, a panel for the
// current newcomer task, a preview of the current stage's final reward and a panel that confirms
// a claimed reward. The rules it shares with the other task features live in TaskRules.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"
#include "Game/menu/TaskRules.h"
#include "Game/menu/TrophyDisplay.h"

#include <string>

struct Achievement;
struct AchievementRecord;

class DlgTask : public DlgBase {
public:
    static constexpr int kRows = 5;
    static constexpr int kTabs = 4;
    static constexpr int kVisibleRows = 3;
    // The server wait a claim starts; the reward reply ends it.
    static constexpr int kClaimWait = 111;
    // Button frames of a row and of the newcomer panel.
    static constexpr int kBtnGo = 0;
    static constexpr int kBtnDisabled = 2;
    static constexpr int kBtnRewarded = 4;
    // Status stamp frames.
    static constexpr int kStampActive = 0;
    static constexpr int kStampClaimable = 2;
    static constexpr int kStampRewarded = 3;
    // Task names are cut to fit the name fields.
    static constexpr size_t kNameBytes = 255;

    struct _st_task {
        fplayer::character* row = nullptr;
        fplayer::character* txtTaskname = nullptr;
        fplayer::character* txtTaskreward = nullptr;
        fplayer::character* txtTaskInfo = nullptr;
        fplayer::character* btnAccept = nullptr;
        fplayer::character* btnAcceptText = nullptr;
        fplayer::character* btnmidtab01 = nullptr;
        fplayer::character* displaycallback = nullptr;
        _st_model_info model;
        int index = -1;
    };
    struct _st_task_select_btn {
        fplayer::character* btn = nullptr;
        fplayer::character* text = nullptr;
        fplayer::character* text01 = nullptr;
        fplayer::character* bg = nullptr;
        bool selected = false;
    };
    struct _st_task_reward_dlg {
        fplayer::character* root = nullptr;
        fplayer::character* tips[6] = {};
        fplayer::character* btnSure = nullptr;
        fplayer::character* txtSure = nullptr;
        fplayer::character* animSure = nullptr;
    };
    struct _st_newcomer_panel {
        fplayer::character* root = nullptr;
        fplayer::character* txttaskname = nullptr;
        fplayer::character* txttaskinfo = nullptr;
        fplayer::character* txttaskreward = nullptr;
        fplayer::character* btnAccept = nullptr;
        fplayer::character* btnText = nullptr;
        fplayer::character* btnmidtab = nullptr;
    };
    struct _st_stage_preview {
        fplayer::character* root = nullptr;
        fplayer::character* txttitle = nullptr;
        fplayer::character* txtinfo = nullptr;
        fplayer::character* btnAccept = nullptr;
        fplayer::character* btnText = nullptr;
        fplayer::character* displaycallback = nullptr;
        ModelInfo model;
    };

    DlgTask(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    // The avatar pop-up outlives the lobby: a reward callback to this screen is withdrawn.
    ~DlgTask() override;

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void Update(int ms) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    // Rebuilds the screen unless a claim keeps it busy (the daily-quest reply calls it).
    void DisplayDlgTask();
    // Redraws the rows of the current list and, on the newcomer tab, the newcomer panel.
    void RefreshCurTaskShow();
    // The avatar pop-up closed: the newcomer tab refreshes on the next frame.
    void CallbackRefreshCurNewComerTaskShow(void*);

    // Game's newcomer task count (-1 without a game), and how many of them are finished.
    int GetNewComerTaskNum() const;
    int GetNewComerCompletedNum() const;

    // Sends the completions of newcomer tasks whose condition the client sees fulfilled.
    void CheckNewComerTaskAlreadyCompleted();
    // The go action: opens the place where the task can be done.
    void JumpToDoTaskPage(int taskId);
    // Starts the tutorial of the tutorial entry unless its mode is locked.
    void ShowTuition(int entry);

    void RefreshDlgTask();
    void ShowTaskStatus(MY_TASK_TYPE type);
    void ShowNewComerLastTask(bool show);
    void InitTaskListBook();
    int SetTaskListItem(int row, int index, int perRow);
    void ClearItemList();
    void ShowTaskInfo(int row, int index);
    void SetNewcomerTaskInfo(const AchievementRecord* task);
    void SetNewComerLastTaskInfo();
    void SendGetTaskReward(const AchievementRecord* task);
    void ShowDlgRewardSure(const Achievement& task);
    void ShowDlgRewardAvatar(const Achievement& task);

    // The claimed task, looked up anew in the game's lists (null once they no longer hold it).
    const AchievementRecord* PendingTask() const;
    bool IsRewardPending() const { return m_bRewardPending; }
    bool IsBusy() const { return m_bBusy; }
    bool IsAvatarRewardShown() const { return m_bAvatarRewardShown; }
    // The achievement queue ends an item reward this screen handed to the avatar pop-up: true when
    // it was one (the newcomer tab refreshes on the next frame and the queue keeps its entry).
    bool TakeBackAvatarReward();
    bool IsStagePreviewShown() const;
    const _st_task& GetRow(int i) const { return m_tasks[i]; }
    const _st_task_select_btn& GetTab(int i) const { return m_tabs[i]; }
    const Book<DlgTask>& GetBook() const { return m_book; }

    MY_TASK_TYPE m_curTaskType = MY_TASK_NEWCOMER;

private:
    // The tab's list: its tasks in the game (null for the tutorial tab or without a game).
    std::vector<AchievementRecord>* TabList(MY_TASK_TYPE type) const;
    int ItemCount(MY_TASK_TYPE type) const;
    // The task a row of the tab shows at that index, or null.
    const AchievementRecord* TaskAt(MY_TASK_TYPE type, int index) const;
    int FirstClaimableIdx(MY_TASK_TYPE type) const;
    int SetBookFirstItemIdx() const;
    void ShowTutorialRow(_st_task& row, int index);
    void OnRowAccept(const RoradeVO::Cursor& cursor, int controller);
    void OnNewcomerAccept();
    void RefreshHomeTasks();
    bool InputClosed() const;
    std::string StageName(const AchievementRecord* task) const;

    _st_task m_tasks[kRows];
    _st_task_select_btn m_tabs[kTabs];
    _st_task_reward_dlg m_rewardDlg;
    _st_newcomer_panel m_newcomer;
    _st_stage_preview m_preview;
    Book<DlgTask> m_book;
    fplayer::character* m_list = nullptr;
    float m_listOriginY = 0; // where the list rests unscrolled
    fplayer::character* m_btnClose = nullptr;
    fplayer::character* m_btnScroll = nullptr;
    fplayer::character* m_scrollBarGroup = nullptr;
    fplayer::character* m_btnBar = nullptr;
    fplayer::character* m_btnCamera = nullptr;
    fplayer::character* m_txtOpenRoom = nullptr;
    fplayer::character* m_scissorMask = nullptr;
    eng::core::vector3d<float> m_previewTurn{0, 0, 0};

    bool m_bRewardPending = false;
    // The claimed task as (list type, id): the lists may be replaced while the claim is out.
    int m_pendingList = -1;
    unsigned m_pendingId = 0;
    bool m_bBusy = false;
    bool m_bStagePreviewDismissed = false;
    bool m_bNewcomerRefresh = false;
    bool m_bAvatarRewardShown = false;
    // The stage end whose completion went out since the screen opened: redrawing the panel does
    // not send it again.
    unsigned m_stageEndSent = 0;
};
