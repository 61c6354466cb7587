/*
 * Drives the task screen while it is open: pointer input, per-frame work and reward claims.
 * Presses and releases change button frames and feed the scrolling book, and clicks carry out the
 * action. A claim goes from a click through SendGetTaskReward, which notes it as pending, to
 * Update, which polls the record until it is completed and rewarded and then opens a confirmation.
 * The confirm button and the avatar callback request a newcomer refresh through
 * m_bNewcomerRefresh, and Update carries it out, so neither rebuilds the tab itself.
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
#include "Game/menu/DlgObtainAvatar.h"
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

DlgTask::~DlgTask()
{
    if (auto* popup = tsk::OverlayDlgAt<DlgObtainAvatar>(CGM::DLG_OBTAIN_AVATAR))
        popup->DropCallBackOf(this);
}

// The search runs anew on each call, so the result reflects the lists as they are now. Use the
// pointer at once and do not keep it across anything that may replace the lists.
const AchievementRecord* DlgTask::PendingTask() const
{
    return m_pendingList < 0 ? nullptr : tsk::FindRecord(m_pendingList, m_pendingId);
}

// The open tab, not the task, decides which request goes out, so the task must come from that
// tab's list. The random tab's request carries no id. On the tutorial tab, or without a task or
// session, nothing is sent and no pending state is set.
void DlgTask::SendGetTaskReward(const AchievementRecord* task)
{
    CGameSession* session = CGameSession::s_instance.get();
    if (!task || !session)
        return;
    switch (m_curTaskType) {
    case MY_TASK_NEWCOMER:
        session->SendGetNormalQuestReward(task->id);
        break;
    case MY_TASK_RANDOM:
        session->SendCompleteDailyQuest();
        break;
    case MY_TASK_DAILY_CHALLENGE:
        session->SendGetDailyChallengeReward(task->id);
        break;
    default:
        return;
    }
    m_bRewardPending = true;
    m_bBusy = true;
    m_pendingList = TaskTypeToAchType(m_curTaskType);
    m_pendingId = task->id;
    InterruptMgr::instance()->SetOverTimeUIWait(kClaimWait, false);
}

void DlgTask::Update(int ms)
{
    // No reply handler is needed here: the claim counts as answered once the record itself reads
    // completed and rewarded. If the record has left the lists, the claim stays pending.
    const AchievementRecord* pending = m_bRewardPending ? PendingTask() : nullptr;
    if (pending && pending->Completed() && pending->RewardTaken()) {
        // Cleared before the pop-up opens, so one claim gets one confirmation although this check
        // runs each frame.
        m_bRewardPending = false;
        m_bAvatarRewardShown = false;
        // The pop-ups may run callbacks that refresh the lists: keep a copy of the record.
        const AchievementRecord claimed = *pending;
        if (tsk::IsItemReward(claimed)) {
            ShowDlgRewardAvatar(claimed);
            m_bAvatarRewardShown = true;
        } else {
            ShowDlgRewardSure(claimed);
        }
        for (int i = 0; i < kRows; ++i)
            SetTaskListItem(i, m_book.m_firstItemIdx + i, 1);
        // Looked up again instead of using the earlier pointer, which the pop-up's callbacks may
        // have left dangling.
        if (m_curTaskType == MY_TASK_NEWCOMER)
            SetNewcomerTaskInfo(PendingTask());
        if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
            waits->CancelWait(kClaimWait);
    }
    RefreshCompleteNewbieQuest();
    if (!IsStagePreviewShown())
        m_book.Update(ms);
    // The list advances here, not with the dialog's other lists.
    std::vector<BookBase*> books;
    // With m_books swapped out, DlgBase::Update finds no books to advance. The second swap must
    // follow it, or the dialog would lose its books.
    books.swap(m_books);
    DlgBase::Update(ms);
    m_books.swap(books);
    if (m_bNewcomerRefresh) {
        // Cleared before the rebuild, so a request raised during it is kept for the next frame.
        m_bNewcomerRefresh = false;
        const AchievementRecord* first = GetFirstUnFinishedNewcomerTask();
        // A new stage brings its preview back even if the player closed the previous one. This has
        // to come before ShowTaskStatus, which redraws the tab.
        if (first && IsStageFirstTask(int(first->id)))
            m_bStagePreviewDismissed = false;
        const std::string stage = StageName(first);
        SetText(m_tabs[MY_TASK_NEWCOMER].text, stage.c_str());
        SetText(m_tabs[MY_TASK_NEWCOMER].text01, stage.c_str());
        ShowTaskStatus(MY_TASK_NEWCOMER);
        m_bBusy = false;
        CheckCurUserLevelTask();
    }
}

// Fills the panel with a title, the reward and, for newcomer tasks, a line on stage progress. That
// line compares the claimed task's group with the group of the first unfinished task: from 1 and
// to 2 names both stages, from 3 with none left (to is -1) says all are cleared, and from 1 with
// to 1 leaves it empty.
void DlgTask::ShowDlgRewardSure(const Achievement& task)
{
    const std::string title = tsk::Str(tsk::kRewardTitleText);
    const std::string got = FillText(CStringManager::GetString(tsk::kRewardGotFormat), {tsk::RewardText(task)}, 512);
    std::string change;
    if (m_curTaskType == MY_TASK_NEWCOMER) {
        const int from = NewcomerGroupOf(task.id);
        const int to = tsk::StageOf(GetFirstUnFinishedNewcomerTask());
        if (from >= 0 && from < 3 && to == from + 1)
            change = FillText(CStringManager::GetString(tsk::kStageChangeFormat),
                              {tsk::Str(tsk::kStageTexts[from]), tsk::Str(tsk::kStageTexts[to])}, 512);
        else if (from == 3 && to < 0)
            change = tsk::Str(tsk::kAllStagesClearedText);
    }
    // Three texts serve six fields, each written to two neighbouring ones.
    const std::string* texts[6] = {&title, &title, &got, &got, &change, &change};
    for (int i = 0; i < 6; ++i)
        SetText(m_rewardDlg.tips[i], texts[i]->c_str());
    SetText(m_rewardDlg.txtSure, tsk::Str(tsk::kSureText).c_str());
    SetClipVisible(m_rewardDlg.root, true);
    SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(tsk::kRewardSound), nullptr, 0);
}

// Without a store row for the reward, the list passed on is empty. The callback is deleted here
// when there is no banner to hand it to.
void DlgTask::ShowDlgRewardAvatar(const Achievement& task)
{
    std::vector<Store> rewards;
    if (const Store* store = tsk::FirstRewardStore(task))
        rewards.push_back(*store);
    auto* banner = tsk::OverlayDlgAt<DlgUnlockAchievement>(CGM::DLG_UNLOCK_ACHIEVEMENT);
    auto* callback = new CallbackFuncMember<DlgTask>(&DlgTask::CallbackRefreshCurNewComerTaskShow, this);
    if (!banner) {
        delete callback;
        return;
    }
    banner->ShowGetAvatar(&task, &rewards, callback);
}

bool DlgTask::TakeBackAvatarReward()
{
    if (!IsShow() || !m_bAvatarRewardShown)
        return false;
    // Clearing the flag makes a second call for the same reward return false.
    m_bAvatarRewardShown = false;
    m_bNewcomerRefresh = true;
    return true;
}

void DlgTask::CallbackRefreshCurNewComerTaskShow(void*)
{
    // Just sets a flag, so the tab is not rebuilt inside the pop-up's own callback. The home tasks
    // are refreshed whichever tab is open.
    if (m_curTaskType == MY_TASK_NEWCOMER)
        m_bNewcomerRefresh = true;
    RefreshHomeTasks();
}

void DlgTask::RefreshCurTaskShow()
{
    for (int i = 0; i < kRows; ++i) {
        // Row clips are reused while scrolling, so row i shows item m_firstItemIdx + i. With a
        // first item of 3 and 5 items, rows 0 and 1 show items 3 and 4, and rows 2 to 4 are left
        // as they are.
        const int index = m_book.m_firstItemIdx + i;
        if (index >= 0 && index < m_book.m_itemCount)
            ShowTaskInfo(i, index);
    }
    if (m_curTaskType == MY_TASK_NEWCOMER && !IsStagePreviewShown())
        SetNewcomerTaskInfo(GetFirstUnFinishedNewcomerTask());
}

int DlgTask::GetNewComerTaskNum() const
{
    Game* game = tsk::TheGame();
    return game ? game->m_newbieTaskCount : -1;
}

int DlgTask::GetNewComerCompletedNum() const
{
    Game* game = tsk::TheGame();
    if (!game)
        return 0;
    int finished = 0;
    for (const GameTask& group : game->m_newbieTaskGroup)
        finished += group.GetFinishedTaskNum();
    return finished;
}

void DlgTask::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    AddDisplayCallback(callback, FindUnder("displaycallback01"), 99);
    // Each row registers under its own index, 0 to 4, so the preview's id must stay apart from
    // these.
    for (int i = 0; i < kRows; ++i)
        AddDisplayCallback(callback, m_tasks[i].displaycallback, i);
    AddDisplayCallback(callback, m_preview.displaycallback, tsk::kPreviewCallbackId);
}

void DlgTask::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    if (id < 0 || id > tsk::kPreviewCallbackId)
        return;
    ModelPool* pool = ModelPool::s_instance.get();
    Model* model = pool ? pool->GetModel(m_preview.model.m_render.m_key) : nullptr;
    // A model the pool does not hold yet goes through the chest shop's renderer, and the turn does
    // not advance for that frame.
    if (!model) {
        DlgChestShop::RenderModel(m_preview.model, x, y, w, h, colour, m_preview.displaycallback, 0.75f, 0.4f,
                                  nullptr, false, 1.0f, true);
        return;
    }
    // The step scales with frame time, so the turning speed does not depend on the frame rate. The
    // modulo keeps the angle within one turn, where a float stays precise.
    m_previewTurn.Y = std::fmod(m_previewTurn.Y + float(Game::m_frameTime) * tsk::kTurnPerMs, tsk::kFullTurn);
    const eng::core::rect<int> screen(x, y, x + w, y + h);
    ModelOperation::Display(model, ModelRendering::EulerQuaternion(m_previewTurn), tsk::kPreviewScale, screen, false,
                            false, nullptr);
}

// The press, release, drag and click handlers all ask this first, so input during a server wait or
// a running effect is dropped.
bool DlgTask::InputClosed() const
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return (waits && waits->IsWaiting()) || EffectRunning();
}

bool DlgTask::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (InputClosed() || !ch)
        return false;
    if (ch == m_btnClose || ch == m_btnCamera || ch == m_preview.btnAccept) {
        SetClipFrame(const_cast<fplayer::character*>(ch), 1);
    } else if (ch == m_rewardDlg.btnSure) {
        SetClipFrame(m_rewardDlg.animSure, 1);
    } else if (ch == m_newcomer.btnAccept) {
        // The pressed look is the frame after the resting one: 0 becomes 1 and 2 becomes 3, and
        // onReleased steps back by one. The rewarded frame has no pressed look and is left alone.
        const int frame = ch->get_current_frame();
        if (frame != kBtnRewarded)
            SetClipFrame(m_newcomer.btnAccept, frame + 1);
    } else if (ch == m_btnScroll) {
        // The scroll area takes the pointer for the whole list, so the row button under the cursor
        // has to be found by a hit test.
        for (_st_task& row : m_tasks)
            if (row.index >= 0 && row.btnAccept && row.btnAccept->get_current_frame() == kBtnGo &&
                IsCursorOnChr(row.btnAccept, controller, cursor))
                SetClipFrame(row.btnAccept, 1);
        if (!IsStagePreviewShown())
            m_book.OnPressed(cursor);
    } else if (ch == m_btnBar) {
        m_book.OnPressedBtnBar(cursor);
    }
    return DlgBase::onPressed(path, ch, controller, cursor);
}

bool DlgTask::onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (InputClosed() || !ch)
        return false;
    if (ch == m_btnClose || ch == m_btnCamera || ch == m_preview.btnAccept) {
        SetClipFrame(const_cast<fplayer::character*>(ch), 0);
    } else if (ch == m_rewardDlg.btnSure) {
        SetClipFrame(m_rewardDlg.animSure, 0);
    } else if (ch == m_newcomer.btnAccept) {
        const int frame = ch->get_current_frame();
        if (frame != kBtnRewarded && frame > 0)
            SetClipFrame(m_newcomer.btnAccept, frame - 1);
    } else if (ch == m_btnScroll) {
        // No cursor test here: a button pressed before the pointer moved off it must still return
        // to its resting frame.
        for (_st_task& row : m_tasks)
            if (row.btnAccept && row.btnAccept->get_current_frame() == 1)
                SetClipFrame(row.btnAccept, kBtnGo);
        if (!IsStagePreviewShown())
            m_book.OnReleased(cursor);
    } else if (ch == m_btnBar) {
        m_book.OnReleasedBtnBar(cursor);
    }
    return DlgBase::onReleased(path, ch, controller, cursor);
}

bool DlgTask::onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (InputClosed() || !ch)
        return false;
    if (ch == m_btnScroll && !IsStagePreviewShown())
        m_book.OnDragged(cursor);
    else if (ch == m_btnBar)
        m_book.OnDraggedBtnBar(cursor);
    return DlgBase::onDragged(path, ch, controller, cursor);
}

// A claimable task is claimed, an unfinished one opens its page and starts its tuition, and one
// already rewarded does neither.
void DlgTask::OnNewcomerAccept()
{
    const AchievementRecord* task = GetFirstUnFinishedNewcomerTask();
    if (task && tsk::Claimable(*task)) {
        SendGetTaskReward(task);
    } else if (task && !task->Completed()) {
        // Copied first, so the tuition call does not read the record after the page change.
        const int id = int(task->id);
        JumpToDoTaskPage(id);
        if (TuitionMgr* tuition = TuitionMgr::s_instance.get())
            tuition->StartTaskTuition(id);
    }
    RefreshHomeTasks();
}

// Rows without an item or hidden are skipped, as their clips may still lie under the cursor.
// Outside the tutorial tab a click acts on claimable tasks alone, and the return after sending
// keeps it to one claim.
void DlgTask::OnRowAccept(const RoradeVO::Cursor& cursor, int controller)
{
    for (_st_task& row : m_tasks) {
        if (row.index < 0 || !row.row || !row.row->m_visible || !IsCursorOnChr(row.btnAccept, controller, cursor))
            continue;
        if (m_curTaskType == MY_TASK_TUITION) {
            if (!_tuition_Array[0].locked)
                if (auto* tuition = tsk::OverlayDlgAt<DlgTuition>(CGM::DLG_TUITION))
                    tuition->ShowNewTuitionOnDlgTask(tsk::kTutorialMode);
            continue;
        }
        const AchievementRecord* task = TaskAt(m_curTaskType, row.index);
        if (task && tsk::Claimable(*task)) {
            SendGetTaskReward(task);
            return;
        }
    }
}

bool DlgTask::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (InputClosed())
        return false;
    if (!ch || !IsChildOf(ch))
        return DlgBase::onClicked(path, ch, controller, cursor);
    if (ch == m_btnCamera) {
        if (Game* game = tsk::TheGame()) {
            ParamList params;
            params.set(HttpStr("type"), "task", true);
            game->PhotoAndShare(params, nullptr);
            SaveCameraTipConfig(1);
        }
    } else if (ch == m_rewardDlg.btnSure) {
        SetClipVisible(m_rewardDlg.root, false);
        if (m_curTaskType == MY_TASK_NEWCOMER)
            m_bNewcomerRefresh = true;
        RefreshHomeTasks();
    } else if (ch == m_btnClose) {
        BackToLastDlg();
    } else if (ch == m_preview.btnAccept) {
        ShowNewComerLastTask(false);
        // Stays set until a newcomer refresh in Update finds the first task of a stage.
        m_bStagePreviewDismissed = true;
    } else if (ch == m_newcomer.btnAccept) {
        if (ch->get_current_frame() != kBtnRewarded)
            OnNewcomerAccept();
    } else if (ch == m_btnScroll) {
        // The newcomer tab claims through its own panel button, so list clicks are ignored there.
        if (m_curTaskType != MY_TASK_NEWCOMER && !IsStagePreviewShown()) {
            m_book.OnClicked(cursor);
            // The book's state tells a click from the end of a scroll, so letting go after
            // dragging the list does not claim a reward.
            if (m_book.m_moveState == BookImpl::MOVE_CLICKED)
                OnRowAccept(cursor, controller);
        }
    } else {
        for (int i = 0; i < kTabs; ++i)
            if ((ch == m_tabs[i].btn || ch == m_tabs[i].bg) && !m_tabs[i].selected) {
                ShowTaskStatus(MY_TASK_TYPE(i));
                m_bBusy = false;
                break;
            }
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}
