// The room page's open-room controls: the owner's button that opens a private room to everybody
// with its reminder and tip, and the one room invitation a public room may send.
#include "Game/menu/DlgWaiting.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/StringManager.h"

#include <algorithm>

namespace {

// The owner's open button and the invite button share one bar, and the room's private flag decides
// which of them can show. DisplayOpenRoom sets the button, the tip and m_canOpenRoom when the page
// is shown. UpdateOpenRoom then runs per frame, counts towards the owner's reminder and switches
// from opening to inviting once the room is public. OnOpenRoomClicked sends the matching request;
// it relies on the clips InitOpenRoom has looked up.
constexpr int kTextOpenRoomTip = 113;
constexpr int kTextOpenRoomReminder = 322;
constexpr int kTextOpenRoom = 323;
constexpr int kTextOpenRoomInvite = 329;
// The platform's room flag of a private room.
constexpr uint32_t kOpenRoomPrivateFlag = 2;
// The room attribute that lets the room be opened when it is not the integer 0.
constexpr unsigned kRoomAttrOpenable = 6;
// Modes whose owner may open the room even where the room does not offer it, and whose owner
// is reminded sooner.
constexpr int kOwnerOpensModes[] = {11, 12, 13, 20, 25, 28, 33};
constexpr int kOpenRoomReminderSoon = 5000;
constexpr int kOpenRoomReminderLate = 10000;

bool OwnerOpensMode(int mode)
{
    return std::find(std::begin(kOwnerOpensModes), std::end(kOwnerOpensModes), mode) != std::end(kOwnerOpensModes);
}

const RoomProperty* OpenRoomCurrentRoom()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? &session->m_client.GetCurRoom() : nullptr;
}

// Without a session the answer is false, the same as for a private room.
bool OpenRoomIsPublic()
{
    const RoomProperty* room = OpenRoomCurrentRoom();
    return room && !(room->m_flags & kOpenRoomPrivateFlag);
}

int OpenRoomModeId()
{
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    return game ? game->GetGameModeID() : 0;
}

bool OpenRoomMessageBoxShown()
{
    DlgMsgBox* box = sessionui::OverlayMsgBox();
    return box && box->IsShow();
}

} // namespace

void DlgWaiting::InitOpenRoom()
{
    m_pOpenRoom = FindUnder("btnwaitopenroom");
    m_pInvite = FindUnder("btnaddplayer");
    m_pOpenRoomBar = FindUnder("bgopen");
    m_openRoomTip.root = FindUnder("bgpop");
    m_openRoomTip.init(m_pMenu, "hide_open_room_tip");
}

// Runs through ResetRoomTimers each time the room page is shown, so the reminder can appear once
// per showing. m_invited is not touched here; UpdateOpenRoom clears it.
void DlgWaiting::ResetOpenRoom()
{
    m_tipTimer = 0;
    m_openRoomReminded = false;
}

void DlgWaiting::DisplayOpenRoom()
{
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    const GameRoomUser* cur = game ? game->GetCurUser() : nullptr;
    const RoomProperty* room = OpenRoomCurrentRoom();
    const bool owner = cur && room && room->m_owner == cur->m_userId;
    bool attrPresent = false;
    const int openable = room ? RoomIntAttr(room->m_attrs, kRoomAttrOpenable, &attrPresent) : 0;
    // Only an attribute that is present and 0 takes the button away; a room without the attribute
    // still shows it.
    if ((attrPresent && openable == 0) || g_bObserverMode) {
        // The right to open can stay true while the button is hidden. UpdateOpenRoomTip reads it,
        // so an owner in one of the listed modes still gets the reminder.
        m_canOpenRoom = owner && OwnerOpensMode(OpenRoomModeId());
        SetClipVisible(m_pOpenRoom, false);
        m_openRoomTip.Show(false, nullptr, nullptr, false);
        return;
    }
    SetClipVisible(m_pOpenRoom, true);
    m_openRoomTip.Show(!m_openRoomTip.hadConfigSaved(), m_pOpenRoom, MenuText(kTextOpenRoomTip), false);
    m_canOpenRoom = owner;
    // Frame 3 is the look for everybody but the owner. PressFeedback leaves this button alone
    // while m_canOpenRoom is false, so a press does not change that frame.
    SetClipFrame(m_pOpenRoom, owner ? 0 : 3);
    if (!owner)
        m_openRoomTip.Show(false, nullptr, nullptr, false);
}

void DlgWaiting::UpdateOpenRoom(int dt)
{
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    if (!game || !game->GetCurUser() || g_bObserverMode || m_state != STATE_ROOM)
        return;
    UpdateOpenRoomTip(dt, *game);
    const bool isPublic = OpenRoomIsPublic();
    SetClipVisible(m_pInvite, g_bCanSendInviteGameMsg && isPublic && !m_invited);
    // Going private, or losing the right to invite, forgets the sent invitation, so a room opened
    // again may send another.
    if (!g_bCanSendInviteGameMsg || !isPublic)
        m_invited = false;
    if (isPublic) {
        SetClipVisible(m_pOpenRoom, false);
        m_openRoomTip.Show(false, nullptr, nullptr, false);
    }
    // Visibility is read back after the changes above. The open text wins if both buttons show,
    // and the bar goes away with the last of them.
    const bool openShown = m_pOpenRoom && m_pOpenRoom->m_visible;
    const bool inviteShown = m_pInvite && m_pInvite->m_visible;
    SetClipVisible(m_pOpenRoomBar, openShown || inviteShown);
    if (openShown || inviteShown)
        SetText(FindUnder("txtopenroom", m_pOpenRoomBar), MenuText(openShown ? kTextOpenRoom : kTextOpenRoomInvite));
}

// Two kinds of pause differ here: a message box or a public room freezes the timer at its value,
// while enough users set it back to 0. With too few users, mode 20 reminds at 5000 and mode 3 at
// 10000.
void DlgWaiting::UpdateOpenRoomTip(int dt, const Game& game)
{
    if (OpenRoomMessageBoxShown() || OpenRoomIsPublic())
        return;
    if (int(RoomUsers().size()) >= int(game.GetGameModeUserNumMin())) {
        m_tipTimer = 0;
        return;
    }
    if (!m_canOpenRoom || m_openRoomReminded)
        return;
    m_tipTimer += dt;
    if (m_tipTimer >= (OwnerOpensMode(OpenRoomModeId()) ? kOpenRoomReminderSoon : kOpenRoomReminderLate)) {
        m_openRoomReminded = true;
        sessionui::ShowNotice(MenuText(kTextOpenRoomReminder));
    }
}

// True means the click belonged to one of the two buttons, even when nothing was sent, as for a
// second invitation or a player who may not open the room.
bool DlgWaiting::OnOpenRoomClicked(const fplayer::character* ch)
{
    if (!ch)
        return false;
    if (ch == m_pInvite) {
        if (!m_invited)
            if (CGameSession* session = CGameSession::s_instance.get()) {
                // The mark is set only when there was a session to send through, so a click
                // without one can be repeated.
                session->SendGameRoomInvite();
                m_invited = true;
            }
        return true;
    }
    if (ch != m_pOpenRoom)
        return false;
    if (!m_canOpenRoom)
        return true;
    // Asks for the opposite of the room's present state. The screen changes when the room's flag
    // does, in UpdateOpenRoom.
    if (CGameSession* session = CGameSession::s_instance.get())
        session->m_client.SetRoomPublic(!OpenRoomIsPublic());
    // Opening the room while the tip is visible counts as having seen it; DisplayOpenRoom asks for
    // the saved mark before it shows the tip.
    if (m_openRoomTip.root && m_openRoomTip.root->m_visible)
        m_openRoomTip.SaveConfig(1);
    return true;
}
