// The contest page: its two panels, the match list and the week board's rewards and countdown.
#include "Game/menu/DlgNewCompetition.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/ClipMember.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/fplayer/character.h"

namespace {

enum { kPageTextHeader = 2148, kPageTextWeekBoards = 2165 };

// Either trophy week board qualifies a reward, the guild's or the other one. Last week's rewards
// are passed over, so an end time that is already history can't feed the countdown or set off a
// request.
bool IsContestWeekReward(const LBReward& reward)
{
    return !reward.is_last_week && (reward.lb_ids.count(int32_t(rank_board_guild_week_trophy)) ||
                                    reward.lb_ids.count(int32_t(rank_board_week_trophy)));
}

} // namespace

DlgNewCompetition::DlgNewCompetition(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent)
{
}

DlgNewCompetition::~DlgNewCompetition() = default;

bool DlgNewCompetition::Init()
{
    DlgBase::Init();
    for (int i = 0; i < kPanels; ++i) {
        auto* panel = new One_Competition_Type(m_pMenu, NumberedName("match%02d", i + 1).c_str(), this);
        // The index doubles as the kind, so match01 becomes the guild panel and match02 the
        // personal one. It is set ahead of Init so that the panel already has its kind there.
        panel->SetKind(i);
        panel->Init();
        m_panels[i] = panel;
    }
    m_pTitle = FindUnder("bgtop.text");
    m_pTxt01 = FindUnder("txt01");
    m_pTxt02 = FindUnder("txt02");
    m_pTxt03 = FindUnder("txt03");
    SetClipVisible(FindUnder("bgtop.text02"), false);
    SetClipVisible(FindUnder("bgtop.text01"), false);
    _InitText();
    Show(false);
    return true;
}

void DlgNewCompetition::_InitText()
{
    SetText(m_pTitle, MenuText(kPageTextHeader));
    SetText(m_pTxt01, FillText(MenuText(kPageTextWeekBoards), {0}, 511).c_str());
    SetText(m_pTxt03, "");
    SetText(m_pTxt02, "");
}

void DlgNewCompetition::Show(bool show)
{
    if (show) {
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendAccountGetMatchInfo();
        _InitText();
        SetWeekData();
    }
    DlgBase::Show(show);
}

void DlgNewCompetition::SetData()
{
    for (One_Competition_Type* panel : m_panels)
        if (panel)
            panel->SetCMPData();
    // This blanks the countdown text too; the next Update writes it again if a week's end is
    // known.
    _InitText();
}

void DlgNewCompetition::SetWeekData()
{
    // The first matching reward sets the end time. If none matches, or there is no rank manager,
    // the former value stays.
    if (CRankMgr* ranks = CRankMgr::s_instance.get())
        for (const LBReward& reward : ranks->GetRewards())
            if (IsContestWeekReward(reward)) {
                m_weekEndTime = int32_t(reward.lb_end_time);
                break;
            }
    for (One_Competition_Type* panel : m_panels) {
        if (!panel)
            continue;
        panel->_InitText();
        panel->SetCMPWeekData();
        // Emptying the panel's texts must not blank the contests it lists.
        if (panel->GetBook().m_itemCount > 0 && panel->GetBook().m_pListClip)
            panel->GetBook().Rebind();
    }
}

bool DlgNewCompetition::IsRankReachedEndTime()
{
    CRankMgr* ranks = CRankMgr::s_instance.get();
    if (!ranks)
        return false;
    // A reward whose end time is 0 doesn't count as ended. The first ended one decides the result,
    // which is whatever AskRewards answers.
    const time_t now = CRankMgr::s_clock();
    for (const LBReward& reward : ranks->GetRewards())
        if (IsContestWeekReward(reward) && reward.lb_end_time > 0 && time_t(reward.lb_end_time) <= now)
            return ranks->AskRewards();
    return false;
}

void DlgNewCompetition::Update(int ms)
{
    IsRankReachedEndTime();
    // Zero means that no contest week has been found yet, and the countdown text is then left as
    // it is.
    if (m_weekEndTime > 0)
        if (CRankMgr* ranks = CRankMgr::s_instance.get())
            ranks->SetRankEndTime(m_weekEndTime, m_pTxt02, m_pMenu);
    DlgBase::Update(ms);
}
