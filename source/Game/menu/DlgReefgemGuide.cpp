/*
 * Runs the dialog that hosts the free-reefgem list, and reads the wall number out of an entry's
 * type. Init builds the list as a sub-dialog, and Show refreshes the texts and the list when the
 * player is logged in. Presses and releases only change button frames, while a click does the
 * work: back to the last dialog, or on to the recharge screen. Press, release and click are
 * refused while a wait or an effect is running.
 */
#include "Game/menu/DlgReefgemGuide.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/FreeReefgemList.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "vkrn_client/ClientSettings.h"

#include <cstring>

namespace {

// The list's kind as the guide hosts it.
constexpr int kGuideListKind = 4;
constexpr uint32_t kGuideOpenedLog = 6;
// More digits than any wall index can have: a longer number is not one.
constexpr size_t kGuideMaxIndexDigits = 9;

// Serves press and release alike, with frame 1 for down and 0 for up. The null test on the clip
// matters because a button that was not found is null too and would otherwise match.
bool GuideButtonPressed(fplayer::character* button, const fplayer::character* ch, int frame)
{
    if (!ch || ch != button)
        return false;
    SetClipFrame(button, frame);
    return true;
}

DlgBase* GuideRechargeScreen()
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? lgm->GetDlg(LGM::DLG_RECHARGE) : nullptr;
}

} // namespace

DlgReefgemGuide::DlgReefgemGuide(BaseMenu* menu, const char* clipName, DlgBase* parent)
    : DlgBase(menu, clipName, parent)
{
}

bool DlgReefgemGuide::Init()
{
    DlgBase::Init();
    m_btnBack = FindChildCharacter("btnshopback");
    m_txtTitle = FindChildCharacter("bgback.txtopenroom");
    m_btnRecharge = FindChildCharacter("btnrecharge");
    SetClipFrame(m_btnBack, 0);
    SetClipFrame(m_btnRecharge, 0);
    m_list = new FreeReefgemList(m_pMenu, "bgguang", this, kGuideListKind);
    m_list->Init();
    _InitText();
    RegisterChNewPos(m_btnBack, ADJUST_TOP_LEFT);
    RegisterChNewPos(FindChildCharacter("bgback"), ADJUST_TOP_LEFT);
    RegisterChNewPos(m_btnRecharge, ADJUST_TOP_RIGHT);
    Show(false);
    // On this payment channel the guide offers no way to the recharge screen; hiding the button is
    // enough, since the other code copes with it being present.
    if (_iap_pay_channel == "android_cm")
        SetClipVisible(m_btnRecharge, false);
    return true;
}

void DlgReefgemGuide::_InitText()
{
    m_title = CStringManager::GetString(1239);
    DlgBase::_InitText();
    SetText(m_txtTitle, CStringManager::GetString(84));
    SetText(FindChildCharacter("txtlottery"), CStringManager::GetString(141));
    if (m_btnRecharge)
        SetText(FindUnder("text", m_btnRecharge), CStringManager::GetString(1319));
}

void DlgReefgemGuide::Show(bool show)
{
    CGameSession* session = CGameSession::s_instance.get();
    // Texts, list and log entry are for an opening with a logged-in session; the base class shows
    // or hides the dialog in either case. Init's own Show(false) therefore logs nothing.
    if (show && session && session->m_loginOk) {
        _InitText();
        if (m_list)
            m_list->Show(true);
        session->SendActionLog(kGuideOpenedLog);
    }
    DlgBase::Show(show);
}

bool DlgReefgemGuide::InputClosed() const
{
    const UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return (waits && waits->IsWaiting()) || EffectRunning();
}

bool DlgReefgemGuide::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (InputClosed())
        return false;
    return GuideButtonPressed(m_btnBack, ch, 1) || GuideButtonPressed(m_btnRecharge, ch, 1);
}

bool DlgReefgemGuide::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (InputClosed())
        return false;
    return GuideButtonPressed(m_btnBack, ch, 0) || GuideButtonPressed(m_btnRecharge, ch, 0);
}

// A finger that slides off a button must still lift it, or it would stay on its pressed frame.
bool DlgReefgemGuide::onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                              const RoradeVO::Cursor& cursor)
{
    return onReleased(path, ch, controller, cursor);
}

bool DlgReefgemGuide::onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&)
{
    return true;
}

bool DlgReefgemGuide::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (InputClosed())
        return false;
    if (!ch)
        return false;
    if (ch == m_btnBack)
        return BackToLastDlg();
    if (ch != m_btnRecharge)
        return false;
    // The guide closes before the game instance is checked, so a click on the button hides it even
    // when there is no game to go on to.
    Show(false);
    if (!Game::IsHaveInstance())
        return true;
    // Opened from the recharge screen, the guide hands it back without the two pointing at each
    // other.
    DlgBase* recharge = GuideRechargeScreen();
    if (recharge && m_pLastDlg == recharge) {
        m_pLastDlg = nullptr;
        Game::getInstance()->GoToRecharge(nullptr);
    } else {
        Game::getInstance()->GoToRecharge(this);
    }
    return true;
}

bool DlgReefgemGuide::IsAdWallType(const char* type)
{
    return type && std::strncmp(type, kAdWallPrefix, std::strlen(kAdWallPrefix)) == 0;
}

// Turns the type into a wall number without trusting its length: "offer3" gives 3, "offer" alone
// 0, "offer6" and "offer-2" give -1.
int DlgReefgemGuide::GetAdWallIndex(const char* type)
{
    if (!IsAdWallType(type))
        return -1;
    const char* at = type + std::strlen(kAdWallPrefix);
    // Read as a number would be: a sign, then the digits up to the first other character.
    bool negative = false;
    if (*at == '+' || *at == '-')
        negative = *at++ == '-';
    long value = 0;
    size_t digits = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
        // Stopping at nine digits keeps the value within a 32-bit long. Leading zeros count as
        // digits, so ten of them are refused as well.
        if (++digits > kGuideMaxIndexDigits)
            return -1;
        value = value * 10 + (*at - '0');
    }
    if (negative)
        value = -value;
    return value >= 0 && value < kAdWalls ? int(value) : -1;
}
