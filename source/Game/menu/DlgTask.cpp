/*
 * Runs the task screen: it finds the clips once, then on opening picks the tab with the most
 * pressing task and fills it. The path goes from Show through RefreshDlgTask and ShowTaskStatus to
 * InitTaskListBook, whose book calls back into SetTaskListItem to fill the rows. The newcomer tab
 * is different: it shows a single task in its own panel, or a preview of the stage's final reward.
 * m_curTaskType is the shared state that the row callbacks read, so it has to be set before the
 * book is built.
 */
#include "Game/menu/DlgTask.h"
#include "Game/menu/DlgTaskTexts.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/AchievementRecord.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/ShopRows.h"
#include "Game/data/StringRows.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/GameConfig.h"
#include "Game/game/GameModeRules.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/NewbieTasks.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgTuition.h"
#include "Game/menu/DlgUnlockAchievement.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/ModelOperation.h"
#include "Game/game/ModelPool.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/http/ParamList.h"
#include "base/utils/StringUtils.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/ClientSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace tsk = taskscreen;

DlgTask::DlgTask(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

// Looks up the clips by name and puts them in their resting frames. A missing dialog clip still
// returns true, with nothing bound. Rows and tabs whose clip is absent are skipped, so later code
// has to cope with null row clips.
bool DlgTask::Init()
{
    DlgBase::Init();
    if (!m_pDlgChr)
        return true;
    for (int i = 0; i < kRows; ++i) {
        char name[40];
        // Clip names count from 01 while the array counts from 0: m_tasks[0] is bound to
        // bggroup01.
        std::snprintf(name, sizeof name, "bgtaskgroup.bggroup%02d", i + 1);
        _st_task& row = m_tasks[i];
        row.row = FindUnder(name);
        if (!row.row)
            continue;
        row.txtTaskname = FindUnder("txtTaskname", row.row);
        row.txtTaskreward = FindUnder("txtTaskreward", row.row);
        row.txtTaskInfo = FindUnder("txtTaskInfo", row.row);
        row.btnAccept = FindUnder("btnAccept", row.row);
        SetClipFrame(row.btnAccept, kBtnDisabled);
        row.btnAcceptText = FindUnder("btnAccept.text", row.row);
        row.btnmidtab01 = FindUnder("btnmidtab01", row.row);
        SetClipFrame(row.btnmidtab01, kStampActive);
        row.displaycallback = FindUnder("displaycallback", row.row);
    }
    // The tab index is also the numeric value of its MY_TASK_TYPE, which ShowTaskStatus relies on
    // to mark the selected tab.
    for (int i = 0; i < kTabs; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "btnToptab%02d", i + 1);
        _st_task_select_btn& tab = m_tabs[i];
        tab.btn = FindUnder(name);
        if (!tab.btn)
            continue;
        tab.text = FindUnder("text", tab.btn);
        tab.text01 = FindUnder("text01", tab.btn);
        tab.bg = FindUnder("bg", tab.btn);
        SetClipFrame(tab.bg, 1);
    }
    m_rewardDlg.root = FindUnder("bgSure");
    if (fplayer::character* sure = m_rewardDlg.root) {
        const char* tips[6] = {"txttip01", "txttip01_01", "txttip02", "txttip02_01", "txttip03", "txttip03_01"};
        for (int i = 0; i < 6; ++i)
            m_rewardDlg.tips[i] = FindUnder(tips[i], sure);
        m_rewardDlg.btnSure = FindUnder("btnSure", sure);
        m_rewardDlg.txtSure = FindUnder("txtSure", sure);
        m_rewardDlg.animSure = FindUnder("animSure", sure);
        SetClipFrame(m_rewardDlg.animSure, 0);
        SetClipVisible(FindUnder("txttitle", sure), false);
    }
    m_newcomer.root = FindUnder("bgnewcomertask");
    if (fplayer::character* panel = m_newcomer.root) {
        m_newcomer.txttaskname = FindUnder("txttaskname", panel);
        m_newcomer.txttaskinfo = FindUnder("txttaskinfo", panel);
        m_newcomer.txttaskreward = FindUnder("txttaskreward", panel);
        m_newcomer.btnAccept = FindUnder("btnAccept", panel);
        SetClipFrame(m_newcomer.btnAccept, kBtnGo);
        m_newcomer.btnText = m_newcomer.btnAccept ? FindUnder("text", m_newcomer.btnAccept) : nullptr;
        m_newcomer.btnmidtab = FindUnder("btnmidtab", panel);
        SetClipFrame(m_newcomer.btnmidtab, kStampActive);
    }
    m_preview.root = FindUnder("bgnewteachreward");
    if (fplayer::character* panel = m_preview.root) {
        m_preview.txttitle = FindUnder("txttitle", panel);
        m_preview.txtinfo = FindUnder("txtinfo", panel);
        m_preview.btnAccept = FindUnder("btnAccept", panel);
        SetClipFrame(m_preview.btnAccept, 0);
        m_preview.btnText = FindUnder("btnAccept.text", panel);
        m_preview.displaycallback = FindUnder("displaycallback", panel);
    }
    ScaleSwfAndSetPos(FindUnder("btn"), true, true);
    ScaleSwfAndSetPos(FindUnder("background"), true, true);
    m_list = FindUnder("bgtaskgroup");
    // Taken here, before any scrolling has moved the list. InitTaskListBook puts the list back to
    // this height whenever it rebuilds the book.
    m_listOriginY = GetClipMember(m_list, "_y");
    m_btnClose = FindUnder("btnWindowClose");
    SetClipFrame(m_btnClose, 0);
    m_btnScroll = FindUnder("btnscroll");
    m_scrollBarGroup = FindUnder("bgScrollbargroup");
    m_btnBar = FindUnder("bgScrollbargroup.btnBar");
    m_btnCamera = FindUnder("bgcamera.btncamera");
    SetClipFrame(m_btnCamera, 0);
    m_txtOpenRoom = FindUnder("bgopen01.txtopenroom");
    m_scissorMask = FindUnder("scissor_mask");
    if (fplayer::character* camera = FindUnder("bgcamera"))
        RegisterChNewPos(camera, ADJUST_TOP_RIGHT);
    if (fplayer::character* open = FindUnder("bgopen01"))
        RegisterChNewPos(open, ADJUST_TOP_RIGHT);
    if (fplayer::character* back = FindUnder("bgback"))
        RegisterChNewPos(back, ADJUST_TOP_LEFT);
    // The texts are filled after the lookups above, because they are written into the clips just
    // found. The dialog then starts hidden.
    _InitText();
    Show(false);
    // This sales channel does not get the open-room label or the camera button.
    if (_app_sale_channel == "android_tencent") {
        SetClipVisible(m_txtOpenRoom, false);
        SetClipVisible(m_btnCamera, false);
    }
    return true;
}

// Stages 0 to 2 have their own text. Any other value, including a negative one, uses the fourth
// text.
std::string DlgTask::StageName(const AchievementRecord* task) const
{
    const int stage = tsk::StageOf(task);
    return tsk::Str(tsk::kStageTexts[stage >= 0 && stage < 3 ? stage : 3]);
}

// Called at Init and again at every opening, because the second tab is named after the newcomer
// stage the player has reached and that can change in between.
void DlgTask::_InitText()
{
    for (_st_task& row : m_tasks) {
        SetText(row.txtTaskname, "");
        SetText(row.txtTaskreward, "");
        SetText(row.txtTaskInfo, "");
        SetText(row.btnAcceptText, "");
    }
    for (fplayer::character* tip : m_rewardDlg.tips)
        SetText(tip, "");
    SetText(m_rewardDlg.txtSure, "");
    // The order has to match the tab indexes: tutorial, newcomer, random, challenge.
    const std::string labels[kTabs] = {tsk::Str(tsk::kTutorialTabText), StageName(GetFirstUnFinishedNewcomerTask()),
                                       tsk::Str(tsk::kRandomTabText), tsk::Str(tsk::kChallengeTabText)};
    for (int i = 0; i < kTabs; ++i) {
        SetText(m_tabs[i].text, labels[i].c_str());
        SetText(m_tabs[i].text01, labels[i].c_str());
    }
    SetText(m_txtOpenRoom, tsk::Str(tsk::kOpenRoomText).c_str());
    SetText(m_preview.btnText, tsk::Str(tsk::kPreviewButtonText).c_str());
    SetText(m_newcomer.txttaskname, "");
    SetText(m_newcomer.txttaskinfo, "");
    SetText(m_newcomer.txttaskreward, "");
    SetText(m_newcomer.btnText, "");
    // The finish mark has its text in the artwork, so the language number selects the frame.
    if (m_rewardDlg.root)
        SetClipFrame(FindUnder("bgfinishtask", m_rewardDlg.root), int(DatabaseMgr::m_curLang));
}

// Hiding also refreshes the home screen's task state. Opening resets what the last visit left
// behind, chooses and fills a tab, and calls the base class last, so that the content is ready
// before the dialog appears.
void DlgTask::Show(bool show)
{
    if (!show) {
        SetClipVisible(m_list, false);
        RefreshHomeTasks();
        DlgBase::Show(false);
        return;
    }
    m_bAvatarRewardShown = false;
    m_bNewcomerRefresh = false;
    // Each opening may send a stage end once: the last request may have been lost, or another
    // account is at the same stage.
    m_stageEndSent = 0;
    // Runs before RefreshDlgTask, so a newcomer task found to be complete is taken into account
    // when the tab is chosen.
    CheckNewComerTaskAlreadyCompleted();
    SetClipVisible(m_rewardDlg.root, false);
    g_bChooseFish = false;
    // A dismissed stage preview stays away for the current visit only; the next opening may show
    // it again.
    m_bStagePreviewDismissed = false;
    _InitText();
    for (_st_task_select_btn& tab : m_tabs) {
        tab.selected = false;
        SetClipFrame(tab.bg, 1);
    }
    // ItemCount and ShowTutorialRow both read this flag: while the tutorial mode is locked the
    // tutorial tab has no rows, otherwise one.
    _tuition_Array[0].locked = VoDereModeLocked(tsk::kTutorialMode) ? 1 : 0;
    m_curTaskType = MY_TASK_NEWCOMER;
    m_bBusy = false;
    RefreshDlgTask();
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendActionLog(1);
    DlgBase::Show(true);
}

// Does nothing unless the aquarium dialog exists and is on screen.
void DlgTask::RefreshHomeTasks()
{
    if (auto* home = tsk::LobbyDlgAt<DlgAquarium>(LGM::DLG_AQUARIUM); home && home->IsShow())
        home->RefreshTaskState();
}

// A refresh that respects m_bBusy. It may change the tab, because RefreshDlgTask chooses again
// from the current task states.
void DlgTask::DisplayDlgTask()
{
    if (!m_bBusy)
        RefreshDlgTask();
}

// Gives null without a game or for a type with no achievement list. The pointer is to the game's
// own list, not a copy, so it should be used at once and not kept across an update.
std::vector<AchievementRecord>* DlgTask::TabList(MY_TASK_TYPE type) const
{
    Game* game = tsk::TheGame();
    const int listType = TaskTypeToAchType(type);
    return game && listType >= 0 ? game->GetVecTask(listType) : nullptr;
}

// The newcomer tab counts one item even when all its tasks are done, because its panel then shows
// a closing message. A task list that is not available counts as empty.
int DlgTask::ItemCount(MY_TASK_TYPE type) const
{
    switch (type) {
    case MY_TASK_TUITION:
        return _tuition_Array[0].locked ? 0 : 1;
    case MY_TASK_NEWCOMER:
        return 1;
    default: {
        const std::vector<AchievementRecord>* list = TabList(type);
        return list ? int(list->size()) : 0;
    }
    }
}

// On the newcomer tab any valid index gives the same answer, the first unfinished task, since that
// tab shows one task at a time. Elsewhere the result points into the list and becomes invalid when
// the list changes.
const AchievementRecord* DlgTask::TaskAt(MY_TASK_TYPE type, int index) const
{
    if (index < 0)
        return nullptr;
    if (type == MY_TASK_NEWCOMER)
        return index < GetNewComerTaskNum() ? GetFirstUnFinishedNewcomerTask() : nullptr;
    const std::vector<AchievementRecord>* list = TabList(type);
    return list && index < int(list->size()) ? &(*list)[size_t(index)] : nullptr;
}

// Returns the first position whose reward can be collected, or -1. Callers must tell -1 apart from
// 0, which is a valid hit.
int DlgTask::FirstClaimableIdx(MY_TASK_TYPE type) const
{
    const std::vector<AchievementRecord>* list = TabList(type);
    if (!list)
        return -1;
    for (size_t i = 0; i < list->size(); ++i)
        if (tsk::Claimable((*list)[i]))
            return int(i);
    return -1;
}

// Picks the tab by the first test that succeeds, with rewards waiting on the random and challenge
// tabs placed ahead of tasks merely unfinished there. If the newcomer index is -1 and both a
// random and a challenge reward are waiting, the random tab wins. With nothing left to do it also
// falls back to random, so the initial -1 never reaches ShowTaskStatus.
void DlgTask::RefreshDlgTask()
{
    MY_TASK_TYPE chosen = MY_TASK_TYPE(-1);
    if (GetFirstUnFinishedTaskIdx(MY_TASK_NEWCOMER) != -1)
        chosen = MY_TASK_NEWCOMER;
    else if (FirstClaimableIdx(MY_TASK_RANDOM) >= 0)
        chosen = MY_TASK_RANDOM;
    else if (FirstClaimableIdx(MY_TASK_DAILY_CHALLENGE) >= 0)
        chosen = MY_TASK_DAILY_CHALLENGE;
    else if (GetFirstUnFinishedNewcomerTask())
        chosen = MY_TASK_NEWCOMER;
    else if (GetFirstUnFinishedTaskIdx(MY_TASK_RANDOM) != -1)
        chosen = MY_TASK_RANDOM;
    else if (GetFirstUnFinishedTaskIdx(MY_TASK_DAILY_CHALLENGE) != -1)
        chosen = MY_TASK_DAILY_CHALLENGE;
    else
        chosen = MY_TASK_RANDOM;
    ShowTaskStatus(chosen);
}

void DlgTask::ShowTaskStatus(MY_TASK_TYPE type)
{
    SetClipVisible(m_list, true);
    // Set before the book is built: ItemCount, SetBookFirstItemIdx and ShowTaskInfo all read the
    // current type.
    m_curTaskType = type;
    InitTaskListBook();
    for (int i = 0; i < kTabs; ++i) {
        m_tabs[i].selected = i == int(type);
        SetClipFrame(m_tabs[i].bg, m_tabs[i].selected ? 0 : 1);
    }
    bool preview = false;
    if (type == MY_TASK_NEWCOMER) {
        // The preview needs a newcomer task still to do and must not have been dismissed during
        // this visit.
        preview = GetFirstUnFinishedNewcomerTask() && !m_bStagePreviewDismissed;
        SetClipVisible(m_btnScroll, false);
    } else {
        SetClipVisible(m_btnScroll, true);
    }
    // Comes after the list is built because it has the final say on which panel is visible and may
    // hide the list shown above.
    ShowNewComerLastTask(preview);
    CompAllCtlRAuto(false);
}

// Keeps the preview, the newcomer panel and the task list exclusive. On the newcomer tab, show
// selects between preview and panel; on the other tabs, with show false, the list is what remains.
void DlgTask::ShowNewComerLastTask(bool show)
{
    if (show)
        SetNewComerLastTaskInfo();
    else
        m_preview.model = ModelInfo();
    SetClipVisible(m_preview.root, show);
    const bool newcomerTab = m_curTaskType == MY_TASK_NEWCOMER;
    SetClipVisible(m_list, !newcomerTab && !show);
    SetClipVisible(m_newcomer.root, newcomerTab && !show);
    // Filled just when the panel is really displayed. This matters because filling it can also
    // send the request that completes a stage end.
    if (newcomerTab && !show)
        SetNewcomerTaskInfo(GetFirstUnFinishedNewcomerTask());
    SetClipVisible(m_scissorMask, !show);
}

bool DlgTask::IsStagePreviewShown() const
{
    return m_preview.root && m_preview.root->m_visible;
}

// Chooses the first row so that the wanted task appears with one neighbour above it. In a list of
// 10 that needs scrolling, task 4 gives 3, and the last task, 9, gives 7 so that the final rows
// fill the view. Short lists, and a wanted index of 0 or -1, start at 0.
int DlgTask::SetBookFirstItemIdx() const
{
    int b = 0;
    if (m_curTaskType == MY_TASK_NEWCOMER)
        b = GetFirstUnFinishedTaskIdx(MY_TASK_NEWCOMER);
    else if (m_curTaskType == MY_TASK_RANDOM || m_curTaskType == MY_TASK_DAILY_CHALLENGE)
        b = std::max(0, FirstClaimableIdx(m_curTaskType));
    const int count = m_book.m_itemCount;
    if (b > 0 && count > kVisibleRows)
        return b == count - 1 ? b - 2 : b - 1;
    return 0;
}

// Rebuilds the scrolling list for the current tab. The counts, clips and callbacks are set first,
// then the geometry is measured, then the first item is chosen, and Rebind comes last because it
// depends on all of them.
void DlgTask::InitTaskListBook()
{
    m_book.ResetBook();
    // Undoes the scrolling of the previous tab, so that the new list starts from its original
    // height.
    SetClipMember(m_list, "_y", m_listOriginY);
    m_book.SetCommonInfo(m_pMenu, this, &DlgTask::SetTaskListItem, &DlgTask::ClearItemList, false);
    AddBook(&m_book);
    const int count = ItemCount(m_curTaskType);
    m_book.SetItemCount(count);
    m_book.SetAxis(2);
    m_book.m_pListClip = m_list;
    m_book.m_pSlotClip0 = m_tasks[0].row;
    m_book.m_pSlotClip1 = m_tasks[1].row;
    // The book recycles kRows row clips however long the list is, so a row clip stands for
    // different tasks as the list scrolls.
    m_book.m_slotCount = m_book.m_slotRows = kRows;
    m_book.m_visibleRows = kVisibleRows;
    m_book.m_perRow = 1;
    m_book.m_snapStepLimit = 1000.0f;
    m_book.m_snapSpeed = 0.6f;
    m_book.m_pScrollBarClip = m_scrollBarGroup;
    ClearItemList();
    if (m_list && m_tasks[0].row && m_tasks[1].row) {
        // The row height is measured from the artwork as the distance between the first two rows.
        // With rows at 20 and 110 the pitch is 90, and 10 tasks give the scroll bar a content
        // length of 900.
        const float pitch = GetClipMember(m_tasks[1].row, "_y") - GetClipMember(m_tasks[0].row, "_y");
        m_book.m_scrollBar.Init(tsk::kScrollBarMode, m_pMenu, m_scrollBarGroup, pitch * kVisibleRows,
                                pitch * float(count));
        m_book.UpdateAnimstartAndItemwidth();
        m_book.InitAnimStart();
        m_book.InitFirstItemIdx();
        m_book.SetFirstItemIdx(SetBookFirstItemIdx());
        m_book.UpdateMoveScope();
        m_book.Rebind();
    } else {
        // Without the clips to measure there is no scrolling, so row n simply takes task n. Rows
        // beyond the item count are hidden by SetTaskListItem.
        for (int row = 0; row < kRows; ++row)
            SetTaskListItem(row, row, 1);
    }
    SetClipVisible(m_scrollBarGroup, count > kVisibleRows);
}

// The book's callback for filling one row. It returns the following index on every path, including
// for a row number out of range or a row left empty.
int DlgTask::SetTaskListItem(int row, int index, int)
{
    if (row < 0 || row >= kRows)
        return index + 1;
    _st_task& slot = m_tasks[row];
    if (index < 0 || index >= m_book.m_itemCount) {
        // An index of -1 marks a row that stands for no task. Hiding the clip keeps the previous
        // task's texts from showing.
        slot.index = -1;
        SetClipVisible(slot.row, false);
        return index + 1;
    }
    slot.index = index;
    SetClipVisible(slot.row, true);
    ShowTaskInfo(row, index);
    return index + 1;
}

void DlgTask::ClearItemList()
{
    for (_st_task& row : m_tasks) {
        row.index = -1;
        SetClipVisible(row.row, false);
    }
}

// The tutorial tab has a single entry, so other indexes are ignored. It carries no reward, which
// is why the reward text is cleared and the model display hidden.
void DlgTask::ShowTutorialRow(_st_task& row, int index)
{
    if (index != 0 || _tuition_Array[0].locked)
        return;
    SetText(row.txtTaskname, tsk::Str(tsk::kTutorialName).c_str());
    SetText(row.txtTaskreward, "");
    SetText(row.txtTaskInfo, tsk::Str(tsk::kTutorialDesc).c_str());
    SetText(row.btnAcceptText, tsk::Str(tsk::kGoText).c_str());
    SetClipFrame(row.btnAccept, kBtnGo);
    SetClipFrame(row.btnmidtab01, kStampActive);
    SetClipVisible(row.displaycallback, false);
}

// Fills one row from the task at that index; if there is no such task, the row is left untouched.
// Stamp, button frame and button text are worked out separately, since each depends on a different
// mix of completion, reward and tab.
void DlgTask::ShowTaskInfo(int rowIndex, int index)
{
    if (rowIndex < 0 || rowIndex >= kRows)
        return;
    _st_task& row = m_tasks[rowIndex];
    if (m_curTaskType == MY_TASK_TUITION) {
        ShowTutorialRow(row, index);
        return;
    }
    const AchievementRecord* task = TaskAt(m_curTaskType, index);
    if (!task)
        return;
    const bool newcomerTab = m_curTaskType == MY_TASK_NEWCOMER;
    const std::string reward = tsk::RewardText(*task);
    SetText(row.txtTaskname, tsk::FitName(tsk::TaskName(*task)).c_str());
    SetText(row.txtTaskreward,
            newcomerTab ? FillText(CStringManager::GetString(tsk::kRewardFormat), {reward}, 512).c_str() : "");
    Game* game = tsk::TheGame();
    // Random tasks are revealed one beyond the number done: with 2 done, indexes 0 to 2 show their
    // description and index 3 onwards shows the hidden text.
    const int revealed = game ? game->m_randomTaskDoneCount : 0;
    if (m_curTaskType == MY_TASK_RANDOM && index > revealed)
        SetText(row.txtTaskInfo, tsk::Str(tsk::kHiddenRandomText).c_str());
    else
        SetText(row.txtTaskInfo, tsk::TaskDescription(*task, reward).c_str());
    // The defaults cover a task in progress outside the newcomer tab. A waiting reward enables the
    // button, a collected one changes just the stamp, and an unfinished newcomer task gets an
    // enabled button unless it is a stage end, which the player cannot go and do.
    int stamp = kStampActive, button = kBtnDisabled;
    if (tsk::Claimable(*task)) {
        stamp = kStampClaimable;
        button = kBtnGo;
    } else if (task->Completed() && task->RewardTaken()) {
        stamp = kStampRewarded;
    } else if (newcomerTab && !IsStageTask(int(task->id))) {
        button = kBtnGo;
    }
    SetClipFrame(row.btnmidtab01, stamp);
    SetClipFrame(row.btnAccept, button);
    const bool itemReward = tsk::IsItemReward(*task);
    // Tested first so that a collected reward shows its text even when it was an item. An item
    // still to be earned or collected is shown as a model and leaves the button text blank; other
    // rewards outside the newcomer tab are written on the button.
    if (task->Completed() && task->RewardTaken()) {
        SetText(row.btnAcceptText, tsk::Str(tsk::kRewardedText).c_str());
    } else if (itemReward) {
        SetText(row.btnAcceptText, "");
        DlgLottery::SetModelInfo(row.model, tsk::FirstRewardStore(*task));
    } else if (newcomerTab) {
        SetText(row.btnAcceptText, tsk::Str(task->Completed() ? tsk::kClaimText : tsk::kGoText).c_str());
    } else {
        SetText(row.btnAcceptText, reward.c_str());
    }
    SetClipVisible(row.displaycallback, itemReward);
}

// Fills the newcomer panel. Null means no newcomer task is left: button and stamp are hidden, and
// the info text becomes a message naming the four stage texts.
void DlgTask::SetNewcomerTaskInfo(const AchievementRecord* task)
{
    SetClipVisible(m_newcomer.btnAccept, task != nullptr);
    SetClipVisible(m_newcomer.btnmidtab, task != nullptr);
    if (!task) {
        SetText(m_newcomer.txttaskname, "");
        SetText(m_newcomer.txttaskreward, "");
        const std::string all = FillText(CStringManager::GetString(tsk::kAllStagesDoneText),
                                         {tsk::Str(tsk::kStageTexts[0]), tsk::Str(tsk::kStageTexts[1]), tsk::Str(tsk::kStageTexts[2]),
                                          tsk::Str(tsk::kStageTexts[3])},
                                         1024);
        SetText(m_newcomer.txttaskinfo, all.c_str());
        return;
    }
    const std::string reward = tsk::RewardText(*task);
    std::string name = tsk::TaskName(*task);
    if (tsk::Claimable(*task))
        name += " (" + tsk::Str(tsk::kRewardedText) + ")";
    SetText(m_newcomer.txttaskname, tsk::FitName(name).c_str());
    SetText(m_newcomer.txttaskreward, FillText(CStringManager::GetString(tsk::kRewardFormat), {reward}, 512).c_str());
    SetText(m_newcomer.txttaskinfo, tsk::TaskDescription(*task, reward).c_str());
    if (!task->Completed()) {
        SetClipFrame(m_newcomer.btnAccept, kBtnGo);
        SetText(m_newcomer.btnText, tsk::Str(tsk::kGoText).c_str());
        SetClipFrame(m_newcomer.btnmidtab, kStampActive);
        // A stage end has nothing to do: it completes as soon as it is the current task.
        if (IsStageTask(int(task->id)) && m_stageEndSent != task->id) {
            // The id is remembered only after the request has gone out. Without a user or session
            // it stays unset, so a later refresh tries again, while repeated refreshes after a
            // successful send do not repeat the request.
            Game* game = tsk::TheGame();
            CGameSession* session = CGameSession::s_instance.get();
            if (game && game->GetCurUser() && session) {
                session->SendCompleteNewbieQuest(game->GetCurUser()->m_userId, task->id);
                m_stageEndSent = task->id;
            }
        }
    } else if (!task->RewardTaken()) {
        SetClipFrame(m_newcomer.btnAccept, kBtnDisabled);
        SetText(m_newcomer.btnText, tsk::Str(tsk::kClaimText).c_str());
        SetClipFrame(m_newcomer.btnmidtab, kStampClaimable);
    } else {
        SetClipFrame(m_newcomer.btnAccept, kBtnRewarded);
        SetText(m_newcomer.btnText, tsk::Str(tsk::kRewardedText).c_str());
        SetClipFrame(m_newcomer.btnmidtab, kStampRewarded);
    }
}

// Fills the preview with the task that ends the current stage, not with the task the player is on.
// The stage number leads to the end task's id and that to its table entry; if any step fails, the
// preview keeps its present content.
void DlgTask::SetNewComerLastTaskInfo()
{
    const int stage = tsk::StageOf(GetFirstUnFinishedNewcomerTask());
    if (stage < 0)
        return;
    const int endId = GetNewbieTaskEndTaskId(stage);
    if (endId <= 0)
        return;
    CTableCache<Achievement>* table = DatabaseMgr::GetTable<Achievement>();
    const Achievement* end = table ? table->GetEntry(endId) : nullptr;
    if (!end)
        return;
    if (const Store* store = tsk::FirstRewardStore(*end)) {
        ObjectMgr* objects = ObjectMgr::s_instance.get();
        Aquarium* tank = Aquarium::s_instance.get();
        // The first fish is passed along for the reward model. It is null when the tank or object
        // manager is missing or the unit is not a Player, and the model is set up either way.
        Player* fish = objects && tank ? dynamic_cast<Player*>(objects->GetUnit(tank->GetFirstFish())) : nullptr;
        DlgChestShop::SetStoreModel(store, m_preview.model, fish, false);
    }
    SetText(m_preview.txttitle, tsk::FitName(tsk::TaskName(*end)).c_str());
    SetText(m_preview.txtinfo, tsk::TaskDescription(*end, tsk::RewardText(*end)).c_str());
    // Frame 2 marks a stage reward already collected; otherwise the button stays in frame 0, as
    // set in Init.
    SetClipFrame(m_preview.btnAccept, tsk::EndTaskRewarded(unsigned(endId)) ? 2 : 0);
}
