// The enrolment confirmation of a single contest.
#include "Game/menu/DlgContestEnroll.h"

#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <string>

namespace {

// Ids passed to MenuText. The confirm text serves as both the dialog's title and the button's
// label.
enum {
    kEnrolTextConfirm = 1352,
    kEnrolTextRewardHeading = 617,
    kEnrolTextWinner = 1349,
    kEnrolTextLoser = 1350,
    kEnrolTextTime = 1382,
    kEnrolTextTimeNow1 = 1351,
    kEnrolTextTimeNow2 = 1383,
    kEnrolTextNoRepeat = 1590,
    kEnrolTextGuildTiming = 1384,
    kEnrolTextPersonalTiming = 1387,
    kEnrolTextFee = 1149,
    kEnrolTextFeeSuffix = 1354,
    kEnrolTextFeeNote = 1386,
};

} // namespace

DlgContestEnroll::DlgContestEnroll(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent) {}

// Looks up the clips once and leaves the dialog hidden with its fixed texts set. The contest's own
// values come later, in Show.
bool DlgContestEnroll::Init()
{
    DlgBase::Init();
    m_pTxtTitle = FindUnder("txttitle");
    m_pTxtReward = FindUnder("txtreward");
    // Clip numbers start at 01, so index 0 is txtrewardinfo01.
    for (int i = 0; i < 4; ++i)
        m_pRewardInfo[i] = FindUnder(NumberedName("txtrewardinfo%02d", i + 1).c_str());
    m_pTxtTime = FindUnder("txttime");
    for (int i = 0; i < 3; ++i)
        m_pTimeNow[i] = FindUnder(NumberedName("txttimenow%02d", i + 1).c_str());
    m_pTxtJoinMoney = FindUnder("txtjoinmoney");
    // The clip is called btnCancel, yet it is the confirming button: onClicked sends it to
    // Confirm.
    m_pBtnSure = FindUnder("btnCancel");
    m_pSureLook = m_pBtnSure ? FindUnder("animSure", m_pBtnSure) : nullptr;
    m_pSureLabel = m_pSureLook ? FindUnder("txtSure", m_pSureLook) : nullptr;
    // The label may lie inside the animated part or directly under the button, so both places are
    // tried.
    if (!m_pSureLabel && m_pBtnSure)
        m_pSureLabel = FindUnder("txtSure", m_pBtnSure);
    SetClipFrame(m_pSureLook, 0);
    m_pBtnSecond = FindUnder("btnCancel02");
    // The second button is only put on frame 0; the touch handlers here do not react to it.
    SetClipFrame(m_pBtnSecond ? FindUnder("animSure", m_pBtnSecond) : nullptr, 0);
    m_pBtnClose = FindUnder("btnWindowClose");
    SetClipFrame(m_pBtnClose, 0);
    _InitText();
    Show(false);
    return true;
}

void DlgContestEnroll::_InitText()
{
    // Set before the base call, so the base class already finds the title in place.
    m_title = MenuText(kEnrolTextConfirm);
    DlgBase::_InitText();
    SetText(m_pTxtTitle, "");
    SetText(m_pTxtReward, MenuText(kEnrolTextRewardHeading));
    for (fplayer::character* text : m_pRewardInfo)
        SetText(text, "");
    SetText(m_pTxtTime, MenuText(kEnrolTextTime));
    SetText(m_pTimeNow[0], MenuText(kEnrolTextTimeNow1));
    SetText(m_pTimeNow[1], MenuText(kEnrolTextTimeNow2));
    SetText(m_pTxtJoinMoney, "");
    SetText(m_pSureLabel, MenuText(kEnrolTextConfirm));
}

// ShowRewardInfo must have stored the contest before this is called with true, since the texts are
// built from that copy.
void DlgContestEnroll::Show(bool show)
{
    if (show) {
        // Must come first: it blanks the reward lines and the fee that are filled in next.
        _InitText();
        SetText(m_pRewardInfo[0], MenuText(kEnrolTextWinner));
        SetText(m_pRewardInfo[2], MenuText(kEnrolTextLoser));
        SetText(m_pRewardInfo[1], m_contest.m_reward.c_str());
        SetText(m_pRewardInfo[3], m_contest.m_loserReward.c_str());
        // An m_extra of 0 decides before the entry kind does, so a guild contest with 0 also shows
        // the no-repeat note.
        const int timing = m_contest.m_extra == 0                             ? kEnrolTextNoRepeat
                           : m_contest.m_entryKind == Contest::ENTRY_GUILD ? kEnrolTextGuildTiming
                                                                           : kEnrolTextPersonalTiming;
        SetText(m_pTimeNow[2], MenuText(timing));
        // A cost of "50" gives the fee label, a colon, 50 and then the suffix.
        const std::string fee = std::string(MenuText(kEnrolTextFee)) + ":" + m_contest.m_cost + MenuText(kEnrolTextFeeSuffix);
        SetText(m_pTxtJoinMoney, fee.c_str());
        SetText(FindUnder("txtjoinmoney01"), MenuText(kEnrolTextFeeNote));
    }
    DlgBase::Show(show);
}

// Only changes the look and returns false, so the press is not reported as handled.
bool DlgContestEnroll::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (ch && ch == m_pBtnSure)
        SetClipFrame(m_pSureLook, 1);
    else if (ch && ch == m_pBtnClose)
        SetClipFrame(m_pBtnClose, 1);
    return false;
}

// Also runs when the finger is lifted outside the button, which puts the pressed look back in that
// case too.
bool DlgContestEnroll::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (ch && ch == m_pBtnSure)
        SetClipFrame(m_pSureLook, 0);
    else if (ch && ch == m_pBtnClose)
        SetClipFrame(m_pBtnClose, 0);
    return false;
}

bool DlgContestEnroll::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (ch && ch == m_pBtnSure) {
        Confirm();
        return true;
    }
    if (ch && ch == m_pBtnClose) {
        Show(false);
        return true;
    }
    return false;
}

// Enters the contest and goes to the waiting room. Everything needed is looked up first, so a
// missing dialog or game stops it before any state changes. A null lgm leaves waiting null, which
// makes the later uses of lgm valid.
void DlgContestEnroll::Confirm()
{
    LGM* lgm = LGM::s_instance.get();
    auto* waiting = lgm ? dynamic_cast<DlgWaiting*>(lgm->GetDlg(LGM::DLG_WAITING)) : nullptr;
    Game* game = Game::getInstance();
    if (!waiting || !game)
        return;
    GameMatch* match = Game::GameMatchCost(m_contest.m_matchId);
    // On failure this dialog stays open and the match state is untouched.
    if (!game->ContestEnrollResult(match, true, this))
        return;
    waiting->EnterState(1);
    game->SetMatchState(true);
    DlgBase* list = lgm->GetDlg(LGM::DLG_CONTEST_LIST);
    // The waiting room gets the contest list as its last dialog, not this one, so going back does
    // not return to a confirmation already given.
    waiting->SetLastDlg(list);
    waiting->Show(true);
    if (list)
        list->Show(false);
    Show(false);
}

void DlgContestEnroll::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    // A clip named "btn" makes no click sound; other clips get the base class's sound.
    if (ch && ch->get_name() == "btn")
        return;
    DlgBase::PlayClickSfx(ch, controller, cursor);
}
