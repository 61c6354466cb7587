/*
 * Drives the button that opens the chat panel during a match. Init binds the clips and leaves the
 * dialog hidden; after that, Update matches both clips to ChatHudButtonsShown on every tick.
 * Press, release, drag and release outside all end in onPressed, while onClicked does the opening.
 * Showing or hiding this dialog does the same to the chat text bar.
 */
#include "Game/menu/DlgChatIcon.h"

#include "Game/game/AccountChecks.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChatText.h"
#include "Game/menu/MenuCGM.h"
#include "Game/strings/StringManager.h"
#include "fplayer/src/fplayer/character.h"

DlgChatIcon::DlgChatIcon(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent) {}

DlgChatIcon::~DlgChatIcon() = default;

bool DlgChatIcon::Init()
{
    DlgBase::Init();
    if (m_pDlgChr) {
        m_pIconButton = RoradeVO::Find("btnChatIcon", m_pDlgChr);
        m_pIconHide = RoradeVO::Find("icon_hide", m_pDlgChr);
    }
    SetClipFrame(m_pIconButton, 0);
    if (m_pIconHide) {
        // Picks the last frame of the clip's first half, counting from 0: 20 frames give 20 / 2 -
        // 1 = 9.
        SetClipFrame(m_pIconHide, m_pIconHide->get_frame_count() / 2 - 1);
        m_pIconHide->m_visible = false;
    }
    _InitText();
    if (m_pDlgChr)
        RegisterChNewPos(m_pDlgChr, ADJUST_BOTTOM);
    Show(false);
    return true;
}

void DlgChatIcon::_InitText()
{
    if (fplayer::character* text = m_pDlgChr ? RoradeVO::Find("text", m_pDlgChr) : nullptr)
        RoradeVO::SetText(text, CStringManager::GetString(698), false);
}

void DlgChatIcon::Show(bool show)
{
    // The label is set again on each show, so it follows the string table's current text.
    if (show)
        _InitText();
    CGM* cgm = CGM::s_instance.get();
    if (DlgBase* bar = cgm ? cgm->GetDlg(CGM::DLG_CHAT_TEXT) : nullptr)
        bar->ShowNotEffect(show);
    DlgBase::Show(show);
}

void DlgChatIcon::Update(int ms)
{
    DlgBase::Update(ms);
    const bool hudButtons = ChatHudButtonsShown();
    // A tap answers only while the match's buttons show: the button goes and comes back with them,
    // so that it never stands there dead.
    if (m_pIconButton)
        m_pIconButton->m_visible = hudButtons;
    set_igm_btn_visible(m_pMenu ? m_pMenu->GetMovie() : nullptr, m_pIconHide, hudButtons);
}

bool DlgChatIcon::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (!ch || ch != m_pIconButton)
        return false;
    // Every touch phase puts the button back on frame 0, so it keeps one look throughout.
    SetClipFrame(m_pIconButton, 0);
    return true;
}

bool DlgChatIcon::onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    return onPressed(path, ch, controller, cursor);
}

bool DlgChatIcon::onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    return onPressed(path, ch, controller, cursor);
}

bool DlgChatIcon::onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                          const RoradeVO::Cursor& cursor)
{
    return onReleased(path, ch, controller, cursor);
}

void DlgChatIcon::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    if (ch && ch == m_pIconButton)
        DlgBase::PlayClickSfx(ch, controller, cursor);
}

bool DlgChatIcon::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    // Visibility changes only in Update, so the match state is tested again here for a click that
    // comes before the next tick.
    if (!ch || ch != m_pIconButton || !ChatHudButtonsShown())
        return false;
    CGM* cgm = CGM::s_instance.get();
    DlgBase* panel = cgm ? cgm->GetDlg(CGM::DLG_CHAT_CONTROL) : nullptr;
    if (!panel)
        return true;
    DlgBase* from = nullptr;
    // The first open dialog in this order wins: with the friend list and guild homepage both open,
    // the friend list is kept. With none open, null is passed on.
    for (unsigned slot : {CGM::DLG_FRIEND_LIST, CGM::DLG_GUILD_CREAT, CGM::DLG_GUILD_LIST, CGM::DLG_GUILD_HOMEPAGE}) {
        DlgBase* dlg = cgm->GetDlg(slot);
        if (dlg && dlg->IsShow()) {
            from = dlg;
            break;
        }
    }
    // Must come after the search and before the hiding below, because a friend list already hidden
    // would fail the IsShow test. Guild dialogs are remembered but not hidden here.
    panel->SetLastDlg(from);
    for (unsigned slot : {CGM::DLG_FRIEND_LIST, CGM::DLG_PLAYER_LINK})
        if (DlgBase* dlg = cgm->GetDlg(slot); dlg && dlg->IsShow())
            dlg->Show(false);
    panel->Show(true);
    return true;
}
