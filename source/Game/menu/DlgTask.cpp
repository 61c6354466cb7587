#include "Game/menu/DlgTask.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/DialogStandins.h"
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
#include "Game/menu/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgTuition.h"
#include "Game/menu/DlgUnlockAchievement.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/ModelOperation.h"
#include "Game/menu/ModelPool.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "Game/strings/Utf8Fit.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/http/ParamList.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/ClientSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kTutorialTabText = 864;
constexpr int kRandomTabText = 587;
constexpr int kChallengeTabText = 609;
constexpr int kStageTexts[4] = {613, 586, 1055, 1056};
constexpr int kOpenRoomText = 752;
constexpr int kPreviewButtonText = 1063;
constexpr int kAllStagesDoneText = 1064;
constexpr int kTutorialName = 342;
constexpr int kTutorialDesc = 1364;
constexpr int kGoText = 770;
constexpr int kClaimText = 591;
constexpr int kRewardedText = 593;
constexpr int kHiddenRandomText = 596;
constexpr int kRewardFormat = 600;
constexpr int kRewardTitleText = 1127;
constexpr int kRewardGotFormat = 608;
constexpr int kStageChangeFormat = 1057;
constexpr int kAllStagesClearedText = 1058;
constexpr int kSureText = 105;
constexpr int kRewardSound = 68;
constexpr int kTutorialMode = 7;
constexpr int kPreviewCallbackId = 5;
constexpr int kScrollBarMode = 2;
constexpr float kTurnPerMs = float(M_PI / 6.0 / 1000.0);
constexpr float kFullTurn = float(2 * M_PI);
constexpr float kPreviewScale = 3.5f;

Game* TheGame()
{
    return Game::IsHaveInstance() ? Game::getInstance() : nullptr;
}

std::string Str(int id)
{
    const char* s = CStringManager::GetString(id);
    return s ? s : "";
}

// A task text of the "String_Achievement" table in the current language.
std::string AchievementText(int id)
{
    std::string text;
    if (id > 0)
        CDbStringMgr<String_Achievement>::GetUtf8String(id, text, DatabaseMgr::m_curLang, false);
    return text;
}

// The name text is column 47; rows that leave it empty are named by their id.
std::string TaskName(const Achievement& task)
{
    const int nameId = task.c7_49[47 - 7];
    return AchievementText(nameId > 0 ? nameId : int(task.id));
}

// The description (column 59); a stage end's description takes the reward text.
std::string TaskDescription(const Achievement& task, const std::string& reward)
{
    const std::string text = AchievementText(int(task.c50_59[59 - 50]));
    if (IsStageTask(int(task.id)))
        return FillText(text.c_str(), {reward}, 512);
    return text;
}

std::string RewardText(const Achievement& task)
{
    const int id = int(task.id);
    return GetMoneyTextOrAvatarName(GetAchieveRewardTypeOrAvatarId(id), GetAchieveRewardNum(id)).c_str();
}

bool IsItemReward(const Achievement& task)
{
    const int kind = GetAchieveRewardTypeOrAvatarId(int(task.id));
    return kind != 2 && kind != 3 && kind != 4;
}

// The shop row of the task's first reward slot, or null.
const Store* FirstRewardStore(const Achievement& task)
{
    CTableCache<Store>* stores = DatabaseMgr::GetTable<Store>();
    return stores ? stores->GetEntry(task.c50_59[3]) : nullptr;
}

bool Claimable(const AchievementRecord& task)
{
    return task.Completed() && !task.RewardTaken();
}

template <class D>
D* LobbyDlgAt(int slot)
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<D*>(lgm->GetDlg(slot)) : nullptr;
}

template <class D>
D* OverlayDlgAt(int slot)
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<D*>(cgm->GetDlg(slot)) : nullptr;
}

// A task of a game list by id: the list of that type, and for newcomer tasks the newcomer groups too.
const AchievementRecord* FindRecord(int listType, unsigned id)
{
    Game* game = TheGame();
    if (!game || id == 0)
        return nullptr;
    if (std::vector<AchievementRecord>* list = game->GetVecTask(listType))
        for (const AchievementRecord& task : *list)
            if (task.id == id)
                return &task;
    if (listType == TaskTypeToAchType(MY_TASK_NEWCOMER))
        for (GameTask& group : game->m_newbieTaskGroup)
            for (const AchievementRecord* task : group.GetAllTask())
                if (task && task->id == id)
                    return task;
    return nullptr;
}

bool EndTaskRewarded(unsigned id)
{
    const AchievementRecord* task = FindRecord(TaskTypeToAchType(MY_TASK_NEWCOMER), id);
    return task && task->Completed() && task->RewardTaken();
}

int StageOf(const AchievementRecord* task)
{
    return task ? NewcomerGroupOf(task->id) : -1;
}

} // namespace

DlgTask::DlgTask(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

bool DlgTask::Init()
{
    DlgBase::Init();
    if (!m_pDlgChr)
        return true;
    for (int i = 0; i < kRows; ++i) {
        char name[40];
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
    _InitText();
    Show(false);
    if (_app_sale_channel == "android_tencent") {
        SetClipVisible(m_txtOpenRoom, false);
        SetClipVisible(m_btnCamera, false);
    }
    return true;
}

std::string DlgTask::StageName(const AchievementRecord* task) const
{
    const int stage = StageOf(task);
    return Str(kStageTexts[stage >= 0 && stage < 3 ? stage : 3]);
}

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
    const std::string labels[kTabs] = {Str(kTutorialTabText), StageName(GetFirstUnFinishedNewcomerTask()),
                                       Str(kRandomTabText), Str(kChallengeTabText)};
    for (int i = 0; i < kTabs; ++i) {
        SetText(m_tabs[i].text, labels[i].c_str());
        SetText(m_tabs[i].text01, labels[i].c_str());
    }
    SetText(m_txtOpenRoom, Str(kOpenRoomText).c_str());
    SetText(m_preview.btnText, Str(kPreviewButtonText).c_str());
    SetText(m_newcomer.txttaskname, "");
    SetText(m_newcomer.txttaskinfo, "");
    SetText(m_newcomer.txttaskreward, "");
    SetText(m_newcomer.btnText, "");
    if (m_rewardDlg.root)
        SetClipFrame(FindUnder("bgfinishtask", m_rewardDlg.root), int(DatabaseMgr::m_curLang));
}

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
    CheckNewComerTaskAlreadyCompleted();
    SetClipVisible(m_rewardDlg.root, false);
    g_bChooseFish = false;
    m_bStagePreviewDismissed = false;
    _InitText();
    for (_st_task_select_btn& tab : m_tabs) {
        tab.selected = false;
        SetClipFrame(tab.bg, 1);
    }
    _tuition_Array[0].locked = VoDereModeLocked(kTutorialMode) ? 1 : 0;
    m_curTaskType = MY_TASK_NEWCOMER;
    m_bBusy = false;
    RefreshDlgTask();
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendActionLog(1);
    DlgBase::Show(true);
}

void DlgTask::RefreshHomeTasks()
{
    if (auto* home = LobbyDlgAt<DlgAquarium>(LGM::DLG_AQUARIUM); home && home->IsShow())
        home->RefreshTaskState();
}

void DlgTask::DisplayDlgTask()
{
    if (!m_bBusy)
        RefreshDlgTask();
}

std::vector<AchievementRecord>* DlgTask::TabList(MY_TASK_TYPE type) const
{
    Game* game = TheGame();
    const int listType = TaskTypeToAchType(type);
    return game && listType >= 0 ? game->GetVecTask(listType) : nullptr;
}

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

const AchievementRecord* DlgTask::TaskAt(MY_TASK_TYPE type, int index) const
{
    if (index < 0)
        return nullptr;
    if (type == MY_TASK_NEWCOMER)
        return index < GetNewComerTaskNum() ? GetFirstUnFinishedNewcomerTask() : nullptr;
    const std::vector<AchievementRecord>* list = TabList(type);
    return list && index < int(list->size()) ? &(*list)[size_t(index)] : nullptr;
}

int DlgTask::FirstClaimableIdx(MY_TASK_TYPE type) const
{
    const std::vector<AchievementRecord>* list = TabList(type);
    if (!list)
        return -1;
    for (size_t i = 0; i < list->size(); ++i)
        if (Claimable((*list)[i]))
            return int(i);
    return -1;
}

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
    m_curTaskType = type;
    InitTaskListBook();
    for (int i = 0; i < kTabs; ++i) {
        m_tabs[i].selected = i == int(type);
        SetClipFrame(m_tabs[i].bg, m_tabs[i].selected ? 0 : 1);
    }
    bool preview = false;
    if (type == MY_TASK_NEWCOMER) {
        preview = GetFirstUnFinishedNewcomerTask() && !m_bStagePreviewDismissed;
        SetClipVisible(m_btnScroll, false);
    } else {
        SetClipVisible(m_btnScroll, true);
    }
    ShowNewComerLastTask(preview);
    CompAllCtlRAuto(false);
}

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
    if (newcomerTab && !show)
        SetNewcomerTaskInfo(GetFirstUnFinishedNewcomerTask());
    SetClipVisible(m_scissorMask, !show);
}

bool DlgTask::IsStagePreviewShown() const
{
    return m_preview.root && m_preview.root->m_visible;
}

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

void DlgTask::InitTaskListBook()
{
    m_book.ResetBook();
    SetClipMember(m_list, "_y", m_listOriginY);
    m_book.SetCommonInfo(m_pMenu, this, &DlgTask::SetTaskListItem, &DlgTask::ClearItemList, false);
    AddBook(&m_book);
    const int count = ItemCount(m_curTaskType);
    m_book.m_itemCount = count;
    m_book.m_bEnabled = count > 0;
    m_book.SetAxis(2);
    m_book.m_pListClip = m_list;
    m_book.m_pSlotClip0 = m_tasks[0].row;
    m_book.m_pSlotClip1 = m_tasks[1].row;
    m_book.m_slotCount = m_book.m_slotRows = kRows;
    m_book.m_visibleRows = kVisibleRows;
    m_book.m_perRow = 1;
    m_book.m_snapStepLimit = 1000.0f;
    m_book.m_snapSpeed = 0.6f;
    m_book.m_pScrollBarClip = m_scrollBarGroup;
    ClearItemList();
    if (m_list && m_tasks[0].row && m_tasks[1].row) {
        const float pitch = GetClipMember(m_tasks[1].row, "_y") - GetClipMember(m_tasks[0].row, "_y");
        m_book.m_scrollBar.Init(kScrollBarMode, m_pMenu, m_scrollBarGroup, pitch * kVisibleRows,
                                pitch * float(count));
        m_book.UpdateAnimstartAndItemwidth();
        m_book.InitAnimStart();
        m_book.InitFirstItemIdx();
        m_book.SetFirstItemIdx(SetBookFirstItemIdx());
        m_book.UpdateMoveScope();
        m_book.Rebind();
    } else {
        for (int row = 0; row < kRows; ++row)
            SetTaskListItem(row, row, 1);
    }
    SetClipVisible(m_scrollBarGroup, count > kVisibleRows);
}

int DlgTask::SetTaskListItem(int row, int index, int)
{
    if (row < 0 || row >= kRows)
        return index + 1;
    _st_task& slot = m_tasks[row];
    if (index < 0 || index >= m_book.m_itemCount) {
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

void DlgTask::ShowTutorialRow(_st_task& row, int index)
{
    if (index != 0 || _tuition_Array[0].locked)
        return;
    SetText(row.txtTaskname, Str(kTutorialName).c_str());
    SetText(row.txtTaskreward, "");
    SetText(row.txtTaskInfo, Str(kTutorialDesc).c_str());
    SetText(row.btnAcceptText, Str(kGoText).c_str());
    SetClipFrame(row.btnAccept, kBtnGo);
    SetClipFrame(row.btnmidtab01, kStampActive);
    SetClipVisible(row.displaycallback, false);
}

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
    const std::string reward = RewardText(*task);
    SetText(row.txtTaskname, Utf8Fit(TaskName(*task), kNameBytes).c_str());
    SetText(row.txtTaskreward,
            newcomerTab ? FillText(CStringManager::GetString(kRewardFormat), {reward}, 512).c_str() : "");
    Game* game = TheGame();
    const int revealed = game ? game->m_randomTaskDoneCount : 0;
    if (m_curTaskType == MY_TASK_RANDOM && index > revealed)
        SetText(row.txtTaskInfo, Str(kHiddenRandomText).c_str());
    else
        SetText(row.txtTaskInfo, TaskDescription(*task, reward).c_str());
    int stamp = kStampActive, button = kBtnDisabled;
    if (Claimable(*task)) {
        stamp = kStampClaimable;
        button = kBtnGo;
    } else if (task->Completed() && task->RewardTaken()) {
        stamp = kStampRewarded;
    } else if (newcomerTab && !IsStageTask(int(task->id))) {
        button = kBtnGo;
    }
    SetClipFrame(row.btnmidtab01, stamp);
    SetClipFrame(row.btnAccept, button);
    const bool itemReward = IsItemReward(*task);
    if (task->Completed() && task->RewardTaken()) {
        SetText(row.btnAcceptText, Str(kRewardedText).c_str());
    } else if (itemReward) {
        SetText(row.btnAcceptText, "");
        DlgLottery::SetModelInfo(row.model, FirstRewardStore(*task));
    } else if (newcomerTab) {
        SetText(row.btnAcceptText, Str(task->Completed() ? kClaimText : kGoText).c_str());
    } else {
        SetText(row.btnAcceptText, reward.c_str());
    }
    SetClipVisible(row.displaycallback, itemReward);
}

void DlgTask::SetNewcomerTaskInfo(const AchievementRecord* task)
{
    SetClipVisible(m_newcomer.btnAccept, task != nullptr);
    SetClipVisible(m_newcomer.btnmidtab, task != nullptr);
    if (!task) {
        SetText(m_newcomer.txttaskname, "");
        SetText(m_newcomer.txttaskreward, "");
        const std::string all = FillText(CStringManager::GetString(kAllStagesDoneText),
                                         {Str(kStageTexts[0]), Str(kStageTexts[1]), Str(kStageTexts[2]),
                                          Str(kStageTexts[3])},
                                         1024);
        SetText(m_newcomer.txttaskinfo, all.c_str());
        return;
    }
    const std::string reward = RewardText(*task);
    std::string name = TaskName(*task);
    if (Claimable(*task))
        name += " (" + Str(kRewardedText) + ")";
    SetText(m_newcomer.txttaskname, Utf8Fit(name, kNameBytes).c_str());
    SetText(m_newcomer.txttaskreward, FillText(CStringManager::GetString(kRewardFormat), {reward}, 512).c_str());
    SetText(m_newcomer.txttaskinfo, TaskDescription(*task, reward).c_str());
    if (!task->Completed()) {
        SetClipFrame(m_newcomer.btnAccept, kBtnGo);
        SetText(m_newcomer.btnText, Str(kGoText).c_str());
        SetClipFrame(m_newcomer.btnmidtab, kStampActive);
        // A stage end has nothing to do: it completes as soon as it is the current task.
        if (IsStageTask(int(task->id))) {
            Game* game = TheGame();
            CGameSession* session = CGameSession::s_instance.get();
            if (game && game->GetCurUser() && session)
                session->SendCompleteNewbieQuest(game->GetCurUser()->m_userId, task->id);
        }
    } else if (!task->RewardTaken()) {
        SetClipFrame(m_newcomer.btnAccept, kBtnDisabled);
        SetText(m_newcomer.btnText, Str(kClaimText).c_str());
        SetClipFrame(m_newcomer.btnmidtab, kStampClaimable);
    } else {
        SetClipFrame(m_newcomer.btnAccept, kBtnRewarded);
        SetText(m_newcomer.btnText, Str(kRewardedText).c_str());
        SetClipFrame(m_newcomer.btnmidtab, kStampRewarded);
    }
}

void DlgTask::SetNewComerLastTaskInfo()
{
    const int stage = StageOf(GetFirstUnFinishedNewcomerTask());
    if (stage < 0)
        return;
    const int endId = GetNewbieTaskEndTaskId(stage);
    if (endId <= 0)
        return;
    CTableCache<Achievement>* table = DatabaseMgr::GetTable<Achievement>();
    const Achievement* end = table ? table->GetEntry(endId) : nullptr;
    if (!end)
        return;
    if (const Store* store = FirstRewardStore(*end)) {
        ObjectMgr* objects = ObjectMgr::s_instance.get();
        Aquarium* tank = Aquarium::s_instance.get();
        Player* fish = objects && tank ? dynamic_cast<Player*>(objects->GetUnit(tank->GetFirstFish())) : nullptr;
        DlgChestShop::SetStoreModel(store, m_preview.model, fish, false);
    }
    SetText(m_preview.txttitle, Utf8Fit(TaskName(*end), kNameBytes).c_str());
    SetText(m_preview.txtinfo, TaskDescription(*end, RewardText(*end)).c_str());
    SetClipFrame(m_preview.btnAccept, EndTaskRewarded(unsigned(endId)) ? 2 : 0);
}

const AchievementRecord* DlgTask::PendingTask() const
{
    return m_pendingList < 0 ? nullptr : FindRecord(m_pendingList, m_pendingId);
}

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
    const AchievementRecord* pending = m_bRewardPending ? PendingTask() : nullptr;
    if (pending && pending->Completed() && pending->RewardTaken()) {
        m_bRewardPending = false;
        m_bAvatarRewardShown = false;
        // The pop-ups may run callbacks that refresh the lists: keep a copy of the record.
        const AchievementRecord claimed = *pending;
        if (IsItemReward(claimed)) {
            ShowDlgRewardAvatar(claimed);
            m_bAvatarRewardShown = true;
        } else {
            ShowDlgRewardSure(claimed);
        }
        for (int i = 0; i < kRows; ++i)
            SetTaskListItem(i, m_book.m_firstItemIdx + i, 1);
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
    books.swap(m_books);
    DlgBase::Update(ms);
    m_books.swap(books);
    if (m_bNewcomerRefresh) {
        m_bNewcomerRefresh = false;
        const AchievementRecord* first = GetFirstUnFinishedNewcomerTask();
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

void DlgTask::ShowDlgRewardSure(const Achievement& task)
{
    const std::string title = Str(kRewardTitleText);
    const std::string got = FillText(CStringManager::GetString(kRewardGotFormat), {RewardText(task)}, 512);
    std::string change;
    if (m_curTaskType == MY_TASK_NEWCOMER) {
        const int from = NewcomerGroupOf(task.id);
        const int to = StageOf(GetFirstUnFinishedNewcomerTask());
        if (from >= 0 && from < 3 && to == from + 1)
            change = FillText(CStringManager::GetString(kStageChangeFormat),
                              {Str(kStageTexts[from]), Str(kStageTexts[to])}, 512);
        else if (from == 3 && to < 0)
            change = Str(kAllStagesClearedText);
    }
    const std::string* texts[6] = {&title, &title, &got, &got, &change, &change};
    for (int i = 0; i < 6; ++i)
        SetText(m_rewardDlg.tips[i], texts[i]->c_str());
    SetText(m_rewardDlg.txtSure, Str(kSureText).c_str());
    SetClipVisible(m_rewardDlg.root, true);
    SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(kRewardSound), nullptr, 0);
}

void DlgTask::ShowDlgRewardAvatar(const Achievement& task)
{
    std::vector<Store> rewards;
    if (const Store* store = FirstRewardStore(task))
        rewards.push_back(*store);
    auto* banner = OverlayDlgAt<DlgUnlockAchievement>(CGM::DLG_UNLOCK_ACHIEVEMENT);
    auto* callback = new CallbackFuncMember<DlgTask>(&DlgTask::CallbackRefreshCurNewComerTaskShow, this);
    if (!banner) {
        delete callback;
        return;
    }
    banner->ShowGetAvatar(&task, &rewards, callback);
}

void DlgTask::CallbackRefreshCurNewComerTaskShow(void*)
{
    if (m_curTaskType == MY_TASK_NEWCOMER)
        m_bNewcomerRefresh = true;
    RefreshHomeTasks();
}

void DlgTask::RefreshCurTaskShow()
{
    for (int i = 0; i < kRows; ++i) {
        const int index = m_book.m_firstItemIdx + i;
        if (index >= 0 && index < m_book.m_itemCount)
            ShowTaskInfo(i, index);
    }
    if (m_curTaskType == MY_TASK_NEWCOMER && !IsStagePreviewShown())
        SetNewcomerTaskInfo(GetFirstUnFinishedNewcomerTask());
}

int DlgTask::GetNewComerTaskNum() const
{
    Game* game = TheGame();
    return game ? game->m_newbieTaskCount : -1;
}

int DlgTask::GetNewComerCompletedNum() const
{
    Game* game = TheGame();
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
    for (int i = 0; i < kRows; ++i)
        AddDisplayCallback(callback, m_tasks[i].displaycallback, i);
    AddDisplayCallback(callback, m_preview.displaycallback, kPreviewCallbackId);
}

void DlgTask::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    if (id < 0 || id > kPreviewCallbackId)
        return;
    ModelPool* pool = ModelPool::s_instance.get();
    Model* model = pool ? pool->GetModel(m_preview.model.m_render.m_key) : nullptr;
    if (!model) {
        DlgChestShop::RenderModel(m_preview.model, x, y, w, h, colour, m_preview.displaycallback, 0.75f, 0.4f,
                                  nullptr, false, 1.0f, true);
        return;
    }
    m_previewTurn.Y = std::fmod(m_previewTurn.Y + float(Game::m_frameTime) * kTurnPerMs, kFullTurn);
    const eng::core::rect<int> screen(x, y, x + w, y + h);
    ModelOperation::Display(model, ModelRendering::EulerQuaternion(m_previewTurn), kPreviewScale, screen, false,
                            false, nullptr);
}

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
        const int frame = ch->get_current_frame();
        if (frame != kBtnRewarded)
            SetClipFrame(m_newcomer.btnAccept, frame + 1);
    } else if (ch == m_btnScroll) {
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

void DlgTask::OnNewcomerAccept()
{
    const AchievementRecord* task = GetFirstUnFinishedNewcomerTask();
    if (task && Claimable(*task)) {
        SendGetTaskReward(task);
    } else if (task && !task->Completed()) {
        const int id = int(task->id);
        JumpToDoTaskPage(id);
        if (TuitionMgr* tuition = TuitionMgr::s_instance.get())
            tuition->StartTaskTuition(id);
    }
    RefreshHomeTasks();
}

void DlgTask::OnRowAccept(const RoradeVO::Cursor& cursor, int controller)
{
    for (_st_task& row : m_tasks) {
        if (row.index < 0 || !row.row || !row.row->m_visible || !IsCursorOnChr(row.btnAccept, controller, cursor))
            continue;
        if (m_curTaskType == MY_TASK_TUITION) {
            if (!_tuition_Array[0].locked)
                if (auto* tuition = OverlayDlgAt<DlgTuition>(CGM::DLG_TUITION))
                    tuition->ShowNewTuitionOnDlgTask(kTutorialMode);
            continue;
        }
        const AchievementRecord* task = TaskAt(m_curTaskType, row.index);
        if (task && Claimable(*task)) {
            SendGetTaskReward(task);
            return;
        }
    }
}

bool DlgTask::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (InputClosed() || !ch || !IsChildOf(ch))
        return DlgBase::onClicked(path, ch, controller, cursor);
    if (ch == m_btnCamera) {
        if (Game* game = TheGame()) {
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
        m_bStagePreviewDismissed = true;
    } else if (ch == m_newcomer.btnAccept) {
        if (ch->get_current_frame() != kBtnRewarded)
            OnNewcomerAccept();
    } else if (ch == m_btnScroll) {
        if (m_curTaskType != MY_TASK_NEWCOMER && !IsStagePreviewShown()) {
            m_book.OnClicked(cursor);
            if (m_book.m_moveState == BookImpl::MOVE_CLICKED)
                OnRowAccept(cursor, controller);
        }
    } else {
        for (int i = 0; i < kTabs; ++i)
            if (ch == m_tabs[i].btn && !m_tabs[i].selected) {
                ShowTaskStatus(MY_TASK_TYPE(i));
                m_bBusy = false;
                break;
            }
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}
