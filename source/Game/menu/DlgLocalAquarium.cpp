/*
 * Picks a tip's text by status code. The text step turns the current status into a string id and
 * writes it when the status differs from the last one handled; showing the dialog runs that step
 * first. Quiet statuses hide the tip, and the draw callback uses the same test to leave out the
 * mask.
 */
#include "Game/menu/DlgLocalAquarium.h"

#include "Game/menu/ClipMember.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/StringManager.h"

namespace {

constexpr int kLocalAquaStatuses = 20;

// Statuses that show no box: the tip hides and no mask is drawn behind it.
bool LocalAquaQuietStatus(int status)
{
    return status == 0 || status == 7 || status == 9 || status == 10 || status == 19;
}

} // namespace

DlgLocalAquarium::DlgLocalAquarium(BaseMenu* menu, const char* clipName, DlgBase* parent)
    : DlgBase(menu, clipName, parent)
{
}

bool DlgLocalAquarium::Init()
{
    DlgBase::Init();
    m_status = 0;
    m_tip = FindUnder("tip");
    m_tipText = m_tip ? FindUnder("txtTipBox", m_tip) : nullptr;
    SetClipVisible(FindUnder("retry"), false);
    SetClipVisible(FindUnder("login"), false);
    _InitText();
    // Init's own _InitText call has just recorded status 0. Going back to -1, which no valid
    // status equals, makes the first Show(true) write the text again.
    m_shownStatus = -1;
    RegisterChNewPos(m_tip, ADJUST_BOTTOM);
    Show(false);
    // The box takes no touches, so it needs no opening effect to wait for.
    SetShowEffect(nullptr);
    return true;
}

void DlgLocalAquarium::_InitText()
{
    if (m_status == m_shownStatus || m_status < 0 || m_status >= kLocalAquaStatuses || !m_tipText)
        return;
    m_shownStatus = m_status;
    if (LocalAquaQuietStatus(m_status)) {
        SetText(m_tipText, CStringManager::GetString(188));
        SetClipVisible(m_tip, false);
        return;
    }
    int text = 0;
    switch (m_status) {
    case 13: text = 196; break;
    case 16: text = 201; break;
    case 17: text = 197; break;
    // Status 5, for example, is neither quiet nor listed: the old text and the login dialog stay,
    // yet 5 already counts as handled.
    default: return;
    }
    LGM* lgm = LGM::s_instance.get();
    if (DlgBase* login = lgm ? lgm->GetDlg(LGM::DLG_LOGIN) : nullptr)
        login->Show(false);
    SetText(m_tipText, CStringManager::GetString(text));
}

void DlgLocalAquarium::displayCallback(int, int, int, int, int, eng::video::SColor*)
{
    if (!LocalAquaQuietStatus(m_status))
        DlgBase::ShowBgMask();
}

void DlgLocalAquarium::Show(bool show)
{
    if (show)
        _InitText();
    DlgBase::Show(show);
}
