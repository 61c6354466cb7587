/*
 * Draws a user's portrait and guild logo and switches the VIP badge, looking the user up through
 * the current game session. Portrait and logo go through ShowIcon with their own icon address.
 */
#include "Game/Network/CGameSession.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/MenuServices.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/User.h"
#include "vkrn_client/vkrn_client.h"

extern const char* g_strUserIconAddr;
extern const char* g_strGuildIconAddr;

namespace {

// Asks the platform client for the user (which may request the user's data); null without a session.
vkrn::User* FindUser(const _UserId& user)
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->m_client.GetUser(user, true) : nullptr;
}

} // namespace

void DlgBase::ShowUserIcon(const _UserId& user, int x, int y, int w, int h, fplayer::character* clipTo,
                           bool grayWhenOffline, eng::video::SColor* colour)
{
    const vkrn::User* found = FindUser(user);
    const char* portrait = found ? found->m_portrait.c_str() : "";
    // A user who can't be found counts as offline, so the icon turns gray if the caller asked for
    // that.
    const bool gray = grayWhenOffline && (!found || !found->IsOnline());
    ShowIcon(portrait, true, g_strUserIconAddr, x, y, w, h, clipTo, gray, colour);
}

void DlgBase::ShowUserGuildIcon(const _UserId& user, int x, int y, int w, int h, fplayer::character* clipTo)
{
    if (const vkrn::User* found = FindUser(user))
        ShowIcon(found->GetGuildlogoFileName(), true, g_strGuildIconAddr, x, y, w, h, clipTo, false, nullptr);
}

void DlgBase::ShowUserVIP(const _UserId& user, fplayer::character* badge)
{
    if (!badge)
        return;
    int vip = -1;
    CGameSession* session = CGameSession::s_instance.get();
    // Room kind 0 is asked only when kind 1 doesn't know the user. A vip still at -1 hides the
    // badge even for a member.
    const bool member = session && (session->GetGameRoomUserVip(1, user, vip) || session->GetGameRoomUserVip(0, user, vip));
    badge->m_visible = member && vip != -1;
}
