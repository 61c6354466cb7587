/*
 * Shows one online-time task with its reward preview and claim button, and runs the countdown
 * towards it. InitRewardInfo picks the task and fills m_reward, SetRewardInfo copies that into the
 * clips, and UpdateRewardTime adds elapsed seconds to the game's online time and asks the server
 * for a check once the target has passed. A click on the claim button sends the request and sets
 * m_bRequested; a later UpdateRewardTime closes the pop-up when the reward held can no longer be
 * taken. Init has to come first because it looks up the clips.
 */
#include "Game/menu/COnlineRewardSingle.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/AchievementRecord.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/ShopRows.h"
#include "Game/data/StringRows.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgTaskTexts.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/TaskRules.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kOnlineClaimText = 264;
constexpr int kOnlineTakenText = 1320;
constexpr int kOnlineTitleText = 1955;
constexpr int kOnlineClaimSound = 68;
constexpr unsigned kOnlineOnlineNewcomerTask = 862;
constexpr int kOnlineReadyFrame = 0;
constexpr int kOnlineDisabledFrame = 2;
// 0.5235988 is pi/6 radians per second, so the preview needs 12 seconds for a full turn.
constexpr float kOnlineTurnPerMs = 0.5235988f / 1000.0f;
constexpr float kOnlineFullTurn = 6.2831855f;
// Columns of an achievement row: the first target, the first reward's kind, id and count.
constexpr int kOnlineTargetColumn = 27;
constexpr int kOnlineRewardKindColumn = 50;
constexpr int kOnlineRewardIdColumn = 53;
constexpr int kOnlineRewardCountColumn = 56;

struct OnlineCurrencyLook {
    int id;
    const char* picture;
    // Format text with one %d for the count. The hex escape \x12 ends at the letter i; a text
    // starting with a digit or a to f right after it would be read as part of the escape.
    const char* symbol;
};
// Currency rewards by id: keys, the premium currency, gold.
constexpr OnlineCurrencyLook kOnlineCurrencies[] = {
    {4, "keys03.png", "%d\x12img src='texture/2d/symbol/keys.png'/\x13"},
    {3, "gold4.99.png", "%d\x12img src='texture/2d/symbol/reefgem.png'/\x13"},
    {2, "reefgem9.99.png", "%d\x12img src='texture/2d/symbol/gold.png'/\x13"},
};

} // namespace

COnlineRewardSingle::COnlineRewardSingle(BaseMenu* menu, const char* clipName, DlgBase* parent)
    : DlgBase(menu, clipName, parent)
{
}

bool COnlineRewardSingle::Init()
{
    DlgBase::Init();
    m_pTitle = FindUnder("txttitle");
    m_pMoney = FindUnder("txtmoney");
    m_pBtnText = FindUnder("btnreward.text");
    m_pBtn = FindUnder("btnreward");
    StopClipOnFrame(m_pBtn, kOnlineDisabledFrame);
    m_pLight = FindUnder("animlight");
    SetClipVisible(m_pLight, false);
    m_pDraw = FindUnder("bgreward01.displaycallback");
    InitButtonChr(m_pClose, "btnWindowClose", nullptr, true, ADJUST_NONE);
    _InitText();
    Show(false);
    return true;
}

void COnlineRewardSingle::_InitText()
{
    SetText(m_pBtnText, MenuText(kOnlineClaimText));
}

bool COnlineRewardSingle::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

void COnlineRewardSingle::Show(bool show)
{
    if (show) {
        // A flag left over from an earlier claim would make UpdateRewardTime close the pop-up at
        // once when the new task is still counting.
        m_bRequested = false;
        _InitText();
        SetRewardInfo();
    }
    DlgBase::Show(show);
}

void COnlineRewardSingle::InitRewardInfo()
{
    m_reward.Reset();
    // Stays true when the group has no tasks, which also keeps UpdateRewardTime from counting.
    m_bAllTaken = true;
    Game* game = Game::getInstance();
    if (!game)
        return;
    std::vector<const AchievementRecord*> tasks = game->m_conditionTaskGroup.GetAllTask();
    if (tasks.empty())
        return;
    // The game's record order.
    std::sort(tasks.begin(), tasks.end());
    auto claimable = [](const AchievementRecord* t) { return t->Completed() && !t->RewardTaken(); };
    auto active = [](const AchievementRecord* t) { return !t->Completed(); };
    // Two passes, so a finished task with its reward still waiting wins even over an unfinished
    // one that stands before it.
    auto picked = std::find_if(tasks.begin(), tasks.end(), claimable);
    if (picked == tasks.end())
        picked = std::find_if(tasks.begin(), tasks.end(), active);
    if (picked != tasks.end())
        m_bAllTaken = false;
    else
        picked = tasks.end() - 1;
    // The empty list has returned above, so the fallback to the last task points at a real
    // element.
    const AchievementRecord& task = **picked;
    m_nTaskIndex = int(picked - tasks.begin());
    m_reward.m_taskId = task.id;
    m_reward.m_timeNeeded = task.Col(kOnlineTargetColumn);
    m_reward.m_taskName = taskscreen::TaskName(task);
    if (!task.Completed())
        m_reward.m_status = ContentReward::kCounting;
    else if (!task.RewardTaken())
        m_reward.m_status = ContentReward::kClaimable;
    else
        m_reward.m_status = ContentReward::kTaken;
    FillReward(task);
    // A hidden pop-up needs no refresh here, since Show(true) writes the clips from m_reward.
    if (IsShow())
        SetRewardInfo();
}

// Kind 1 takes the preview and name from a shop row, kind 2 a picture and a count from the
// currency table. Any other kind, a missing row or an unlisted currency leaves the preview and
// text as Reset left them.
void COnlineRewardSingle::FillReward(const AchievementRecord& task)
{
    const int kind = task.Col(kOnlineRewardKindColumn);
    const int id = task.Col(kOnlineRewardIdColumn);
    const int count = task.Col(kOnlineRewardCountColumn);
    if (kind == 1) {
        CTableCache<Store>* stores = DatabaseMgr::GetTable<Store>();
        const Store* row = stores ? stores->GetEntry(uint32_t(id)) : nullptr;
        if (!row)
            return;
        DlgChestShop::SetStoreModel(row, m_reward.m_preview, nullptr, false);
        m_reward.m_rewardText = StoreName(*row);
        return;
    }
    if (kind != 2)
        return;
    for (const OnlineCurrencyLook& look : kOnlineCurrencies)
        if (look.id == id) {
            m_reward.m_preview.m_picture = look.picture;
            m_reward.m_rewardText = FillText(look.symbol, {count}, 256);
        }
}

void COnlineRewardSingle::SetRewardInfo()
{
    // The index counts from 0 and the title from 1: index 2 is shown as 3. The number is turned
    // into text first because the title is filled with a string.
    SetText(m_pTitle, FillText(MenuText(kOnlineTitleText), {FillText("%d", {m_nTaskIndex + 1}, 16)}, 256).c_str());
    SetText(m_pMoney, m_reward.m_rewardText.c_str());
    SetText(m_pBtnText, MenuText(m_reward.m_status != ContentReward::kTaken ? kOnlineClaimText : kOnlineTakenText));
    const bool ready = IsRewardCanTaken();
    SetClipVisible(m_pLight, ready);
    StopClipOnFrame(m_pBtn, ready ? kOnlineReadyFrame : kOnlineDisabledFrame);
}

void COnlineRewardSingle::UpdateRewardTime(int)
{
    // Stands before the early exits below, which would otherwise skip the closing once all rewards
    // are taken.
    if (m_bRequested && !IsRewardCanTaken()) {
        m_bRequested = false;
        Show(false);
        return;
    }
    Game* game = Game::getInstance();
    // The clock is not advanced while a reward waits, but m_onlineTimeArrival keeps its old value
    // too, so the next pass that gets further adds the whole gap.
    if (m_bAllTaken || IsRewardCanTaken() || !game)
        return;
    const int64_t now = Game::SecondsNow();
    if (now != game->m_onlineTimeArrival) {
        game->m_onlineTimeMs += (now - game->m_onlineTimeArrival) * 1000;
        game->m_onlineTimeArrival = now;
    }
    int remaining = 0;
    if (m_reward.m_status == ContentReward::kCounting) {
        // With 600 seconds needed and 125500 ms online, 475 are left. At exactly 600 the countdown
        // shows 0, and the time counts as reached only from second 601, when left turns negative.
        const int64_t left = int64_t(m_reward.m_timeNeeded) - game->m_onlineTimeMs / 1000;
        if (left < 0)
            m_bTimeReached = true;
        remaining = int(std::clamp<int64_t>(left, 0, INT32_MAX));
    }
    m_nRemainSeconds = remaining;
    if (!m_bTimeReached)
        return;
    // Cleared even if the gap below holds the check back; while the task is still counting past
    // its time, the next call sets it again, so the check is repeated.
    m_bTimeReached = false;
    // As unsigned, a negative difference becomes huge, so an online time set back below the last
    // check does not block the next one.
    if (uint64_t(game->m_onlineTimeMs - m_nLastCheckTime) < uint64_t(kCheckGapMs))
        return;
    m_nLastCheckTime = game->m_onlineTimeMs;
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendCheckOnlineTime();
}

bool COnlineRewardSingle::onPressed(char* path, const fplayer::character* ch, int controller,
                                    const RoradeVO::Cursor& cursor)
{
    return !EffectRunning() && DlgBase::onPressed(path, ch, controller, cursor);
}

bool COnlineRewardSingle::onReleased(char* path, const fplayer::character* ch, int controller,
                                     const RoradeVO::Cursor& cursor)
{
    return !EffectRunning() && DlgBase::onReleased(path, ch, controller, cursor);
}

bool COnlineRewardSingle::onClicked(char* path, const fplayer::character* ch, int controller,
                                    const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (ch && ch == m_pBtn) {
        const int frame = m_pBtn->get_current_frame();
        // Frames 0 and 1 accept the claim; on the disabled frame the click is used up without
        // effect.
        if (frame != 0 && frame != 1)
            return true;
        SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(kOnlineClaimSound), m_pBtn, 0);
        CGameSession* session = CGameSession::s_instance.get();
        if (session)
            session->SendGetNormalQuestReward(m_reward.m_taskId);
        m_bRequested = true;
        Game* game = Game::getInstance();
        if (session && game && game->GetCurUser() && !IsNewComerTaskCompleted(int(kOnlineOnlineNewcomerTask)))
            session->SendCompleteNewbieQuest(game->GetCurUser()->m_userId, kOnlineOnlineNewcomerTask);
        return true;
    }
    if (ch && ch == m_pClose) {
        Show(false);
        return true;
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}

void COnlineRewardSingle::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // The 0 registered here is the id displayCallback tests for.
    AddDisplayCallback(callback, m_pDraw, 0);
}

void COnlineRewardSingle::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    if (id != 0)
        return;
    ModelInfo& preview = m_reward.m_preview;
    if (preview.m_render.m_key.IsValid()) {
        float& yaw = preview.m_render.m_rotation.Y;
        yaw += float(Game::m_frameTime) * kOnlineTurnPerMs;
        // One subtraction is enough as long as a single frame turns the model by less than a full
        // circle.
        if (yaw > kOnlineFullTurn)
            yaw -= kOnlineFullTurn;
    }
    DlgChestShop::RenderModel(preview, x, y, w, h, colour, m_pDraw, 0.75f, 0.45f, nullptr, false, 1.0f, true);
}
