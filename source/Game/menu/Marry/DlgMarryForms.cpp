// The marriage panel's request forms: proposing, accepting, divorcing, the ring purchase and the
// message editor.
#include "Game/menu/Marry/DlgMarry.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/ShopRows.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/CustomEditSwfBox.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/Marry/DlgMarrySelRing.h"
#include "Game/ui/MarriageConfig.h"
#include "Game/menu/Marry/MarryTexts.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/fplayer/character.h"

namespace {

// FinishBuyRing accepts either of these two codes as success; other values go to
// MarryBuyFailureText.
constexpr int kMarryBuyDone = 0x6000;
constexpr int kMarryBuyDoneToo = 0x6018;
constexpr int kMarrySecondsPerDay = 86400;

CGameSession* MarryFormSession()
{
    return CGameSession::s_instance.get();
}

// A null request gives an empty string, so the forms can build their date line without testing the
// request first. The zeroed buffer keeps the result a valid string even if nothing is written to
// it.
std::string MarryRequestDate(const MarriageRequest* request)
{
    char date[512] = {};
    if (request)
        CStringManager::FormatDate((unsigned long long)request->values64[1], date, sizeof date);
    return date;
}

// Maps a purchase result to a menu text number, for example 0x6001 to 242. Codes not listed here
// share text 881.
int MarryBuyFailureText(int code)
{
    switch (code) {
    case 0x5006: return 1013;
    case 0x6001: return 242;
    case 0x6016: return 1015;
    case 0x601C: return 1012;
    case 0x9001: return 1014;
    default: return 881;
    }
}

} // namespace

std::string DlgMarry::TargetName(const _UserId& id) const
{
    return SanitizePlayerText(marry::DisplayName(id.c_str()));
}

// Chooses between two layouts. The confirm side is used for a divorce under way in either
// direction, and for a ring picked while the proposal list is open. The write side is used for a
// married player starting a divorce and for a new proposal. For example, a ring with the list
// hidden and no marriage flags ends in the proposal form, while the same ring with the list
// visible ends in the accept form.
void DlgMarry::InitPopupMateManage(Store* ring, bool buy, const _UserId* target, int ringType)
{
    CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    const uint32_t state = marriage ? marriage->m_state : 0;
    const bool divorce = (state & (CMarriageMgr::kDivorcing | CMarriageMgr::kDivorceAsked)) != 0;
    // The visible list is what marks a chosen ring as an answer to a received proposal;
    // FinishBuyRing applies the same test.
    const bool listShown = m_pPlayerGroup && m_pPlayerGroup->m_visible;
    fplayer::character* title = m_textClips[23];
    if (divorce || (ring && listShown)) {
        SetClipVisible(m_subs[SUB_CONFIRM], true);
        SetClipVisible(m_subs[SUB_WRITE], false);
        fplayer::character* t1 = m_buttons12[BTN_CONFIRM_1];
        fplayer::character* t2 = m_buttons12[BTN_CONFIRM_2];
        // Being asked is tested before asking, and ClickFormButton tests in the same order. If the
        // two differed, the buttons would act on another request than the one on display. The
        // manager needs no null test in these branches, because without it the state is 0.
        if (state & CMarriageMgr::kDivorceAsked) {
            const MarriageRequest* request = marriage->GetBeDivorcedRequest();
            SetText(title, m_mateName.empty() ? MenuText(1644) : FillText(MenuText(1651), {m_mateName}, 1023).c_str());
            SetText(m_textClips[24], request ? SanitizePlayerText(request->text).c_str() : "");
            SetText(m_textClips[25], FillText(MenuText(1652), {MarryRequestDate(request)}, 1023).c_str());
            SetButtonText(t1, MenuText(1645));
            SetButtonText(t2, MenuText(1646));
        } else if (state & CMarriageMgr::kDivorcing) {
            const MarriageRequest* request = marriage->GetDivorceRequest();
            SetText(title, MenuText(1644));
            SetText(m_textClips[24],
                    FillText(MenuText(1655), {GetMoneyTextOrAvatarName(3, _iDivorceForceCost).c_str()}, 1023).c_str());
            SetText(m_textClips[25], FillText(MenuText(1652), {MarryRequestDate(request)}, 1023).c_str());
            SetButtonText(t1, MenuText(1648));
            SetButtonText(t2, MenuText(1649));
        } else if (ring) {
            // Kept for the button press and, when a purchase comes first, for its answer.
            m_ringType = ringType;
            m_ringStore = ring;
            m_bBuyRing = buy;
            m_targetUserId = m_acceptUserId;
            SetButtonText(t1, MenuText(20));
            SetButtonText(t2, MenuText(40));
            const std::string proposer = TargetName(m_acceptUserId);
            SetText(title, FillText(MenuText(1667), {proposer}, 1023).c_str());
            const std::string ringName = StoreName(*ring);
            // The price appears only when the ring still has to be bought; otherwise the text
            // names just the proposer and the ring.
            const std::string info =
                buy ? FillText(MenuText(1664), {proposer, marry::PriceText(ring->moneyType1, marry::RingPrice(*ring)), ringName}, 1023)
                    : FillText(MenuText(1665), {proposer, ringName}, 1023);
            SetText(m_textClips[24], info.c_str());
            SetText(m_textClips[25], "");
        }
    } else {
        SetClipVisible(m_subs[SUB_CONFIRM], false);
        SetClipVisible(m_subs[SUB_WRITE], true);
        fplayer::character* t1 = m_buttons12[BTN_WRITE_1];
        fplayer::character* t2 = m_buttons12[BTN_WRITE_2];
        if (state & CMarriageMgr::kMarried) {
            SetButtonText(t1, MenuText(1647));
            SetButtonText(t2, MenuText(1649));
            // Frame 2 is the disabled look, and ClickFormButton ignores WRITE_2 while it stands
            // there. The proposal form below puts the same button back on frame 0, since both
            // forms share it.
            StopClipOnFrame(t2, 2);
            SetText(title, MenuText(1644));
            // Whole days, rounded down: a duration of 259200 seconds gives 3, and 100000 gives 1.
            const int days = _iMarriageRequestDuration[1] / kMarrySecondsPerDay;
            SetText(m_textClips[26],
                    FillText(MenuText(1654), {days, GetMoneyTextOrAvatarName(3, _iDivorceForceCost).c_str()}, 1023).c_str());
            SetText(m_textClips[27], "");
            // This default is stored as well as shown, so a player who never opens the editor
            // still sends it.
            m_message = MenuText(1656);
            SetText(m_textClips[28], m_message.c_str());
        } else if (ring && target) {
            m_ringType = ringType;
            m_ringStore = ring;
            m_bBuyRing = buy;
            m_targetUserId = *target;
            SetButtonText(t1, MenuText(20));
            SetButtonText(t2, MenuText(40));
            StopClipOnFrame(t2, 0);
            SetText(title, MenuText(1661));
            const std::string ringName = StoreName(*ring);
            const std::string name = TargetName(*target);
            const std::string info =
                buy ? FillText(MenuText(1662), {marry::PriceText(ring->moneyType1, marry::RingPrice(*ring)), ringName, name}, 1023)
                    : FillText(MenuText(1663), {ringName, name}, 1023);
            SetText(m_textClips[26], info.c_str());
            SetText(m_textClips[27], "");
            m_message = MenuText(1666);
            SetText(m_textClips[28], m_message.c_str());
        }
    }
    ShowForm(true);
}

void DlgMarry::ShowRingShopAgain()
{
    if (m_pSelRing)
        m_pSelRing->Show(true);
}

// Only orders the ring. The proposal or acceptance follows in FinishBuyRing. With no session, ring
// or current user it returns before raising the flag, so a later click can try again.
void DlgMarry::BuyRing()
{
    CGameSession* session = MarryFormSession();
    Game* game = Game::getInstance();
    const GameRoomUser* me = game ? game->GetCurUser() : nullptr;
    if (!session || !m_ringStore || !me)
        return;
    session->SendBuyAccountItem(me->m_userId, m_ringStore->id, 0, m_ringStore->price1, 0);
    m_bBuyingRing = true;
}

void DlgMarry::SendAccept()
{
    if (CGameSession* session = MarryFormSession())
        session->SendAccountMarriageRequestReturn(m_acceptReqId, true, m_ringType, m_acceptUserName.c_str());
}

// The second argument tells the two commit requests apart: 0 here for a proposal, 1 in
// ClickFormButton for a divorce.
void DlgMarry::SendProposal()
{
    if (CGameSession* session = MarryFormSession())
        session->SendAccountMarriageCommitRequest(m_targetUserId, 0, m_message.c_str(), m_ringType,
                                                  TargetName(m_targetUserId).c_str());
}

void DlgMarry::FinishBuyRing(int result)
{
    if (!m_bBuyingRing)
        return;
    // Lowered before the result is looked at, so a failed purchase can be tried again.
    m_bBuyingRing = false;
    if (result != kMarryBuyDone && result != kMarryBuyDoneToo) {
        ShowMsg(MenuText(MarryBuyFailureText(result)));
        return;
    }
    // The list's visibility when the answer arrives picks the request that is sent.
    if (m_pPlayerGroup && m_pPlayerGroup->m_visible)
        SendAccept();
    else
        SendProposal();
}

// Reads the marriage state again at the click instead of remembering which form was opened.
// Returns false for a button that is not part of a form, which leaves the click unclaimed.
bool DlgMarry::ClickFormButton(const fplayer::character* ch)
{
    CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    CGameSession* session = MarryFormSession();
    const uint32_t state = marriage ? marriage->m_state : 0;
    const bool married = (state & CMarriageMgr::kMarried) != 0;
    if (ch == m_buttons12[BTN_FORM_CLOSE]) {
        ShowForm(false);
        // An unmarried player came here from choosing a ring, so closing the form leads back to
        // that choice.
        if (!married)
            ShowRingShopAgain();
        return true;
    }
    // Three outcomes share this button. A married player sends a divorce request with the message,
    // a player who needs a ring orders it first, and one who does not proposes at once. The form
    // closes in each case, also when an earlier purchase is still waiting and nothing new is sent.
    if (ch == m_buttons12[BTN_WRITE_1]) {
        if (married) {
            if (session)
                session->SendAccountMarriageCommitRequest(PartnerId(), 1, m_message.c_str(), 0, "");
        } else if (m_bBuyRing) {
            if (!m_bBuyingRing)
                BuyRing();
        } else {
            SendProposal();
        }
        ShowForm(false);
        return true;
    }
    if (ch == m_buttons12[BTN_WRITE_2]) {
        // Stands on frame 2 in the divorce form, where the button is disabled.
        if (m_buttons12[BTN_WRITE_2]->get_current_frame() == 2)
            return false;
        if (!married) {
            ShowForm(false);
            ShowRingShopAgain();
        }
        return true;
    }
    const bool yes = ch == m_buttons12[BTN_CONFIRM_1];
    if (!yes && ch != m_buttons12[BTN_CONFIRM_2])
        return false;
    if (state & CMarriageMgr::kDivorceAsked) {
        const MarriageRequest* request = marriage->GetBeDivorcedRequest();
        if (session && request)
            session->SendAccountMarriageRequestReturn(request->id, yes, 0, "");
    } else if (state & CMarriageMgr::kDivorcing) {
        const MarriageRequest* request = marriage->GetDivorceRequest();
        if (session && request) {
            // The first button withdraws the player's own divorce request. The second forces the
            // divorce through, and only after the check against _iDivorceForceCost has passed.
            if (yes)
                session->SendAccountMarriageRequestCancel(request->id);
            else if (IsMoneyEnough(1, _iDivorceForceCost, true, m_pParentDlg, nullptr))
                session->SendAccountForceAcceptRequest(request->id);
        }
    } else if (yes) {
        if (m_bBuyRing) {
            if (!m_bBuyingRing)
                BuyRing();
        } else {
            SendAccept();
        }
    } else {
        ShowRingShopAgain();
    }
    ShowForm(false);
    return true;
}

// Does nothing if the editor is already active, so a second click on the edit button cannot
// overwrite what is being typed with the old message.
void DlgMarry::OpenEditor()
{
    fplayer::character* field = m_textClips[28];
    if (!m_pEditBox || !field || m_pEditBox->IsActive())
        return;
    m_pEditBox->SetSwfCharacters(field, m_popups[POPUP_FORM]);
    // The clip's own text is blanked because the edit box now shows the message in its place;
    // CloseEditor writes it back.
    SetText(field, "");
    m_pEditBox->SetValue(m_message.c_str());
    m_pEditBox->SetActiveAutoRelocate(true);
    // An end mark left from earlier would make CloseEditorIfDone shut the new editor straight
    // away.
    m_pEditBox->ClearEditEnded();
}

// Closes on either signal: a click elsewhere in the panel, noted in m_bEditorDone, or the edit box
// reporting its own end. While the form is hidden it leaves the editor alone.
void DlgMarry::CloseEditorIfDone()
{
    if (!m_pEditBox || !m_pEditBox->IsActive() || !m_popups[POPUP_FORM] || !m_popups[POPUP_FORM]->m_visible)
        return;
    if (!m_bEditorDone && !m_pEditBox->IsEditEnded())
        return;
    CloseEditor();
}

void DlgMarry::CloseEditor()
{
    if (!m_pEditBox || !m_pEditBox->IsActive())
        return;
    // Both end signals are reset here, so neither carries over to the next time the editor opens.
    m_bEditorDone = false;
    m_pEditBox->ClearEditEnded();
    m_pEditBox->SetActiveAutoRelocate(false);
    const char* value = m_pEditBox->GetValue();
    // A null value counts as an empty message.
    m_message = value ? value : "";
    SetText(m_textClips[28], m_message.c_str());
}
