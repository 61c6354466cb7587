/*
 * Builds the name texts and the trophy sign that the rooms show for a player, reading both from
 * the session's client. The two name functions share one path: the plain name comes from the
 * session, the guild part from the platform user, and the second function joins them with a line
 * break. A missing session, user or guild gives empty text, and a missing trophy count gives frame
 * 0.
 */
#include "Game/menu/WaitingRoomNames.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/game/Honours.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DataFromServer.h"
#include "Game/strings/PlayerText.h"
#include "vkrn_client/User.h"

namespace {

// The platform user's trophy count.
constexpr unsigned kRoomTrophyAttr = 34;
const char* const kRoomDefaultGuildLogo = "ui/icons/portrait/guild.png";
// The rich text's inline image opens and closes with these bytes.
constexpr char kRoomImageOpen = 0x12;
constexpr char kRoomImageClose = 0x13;

// Null without a session, for an empty id, or when the client returns no user.
const vkrn::User* RoomNamePlatformUser(const _UserId& user)
{
    CGameSession* session = CGameSession::s_instance.get();
    return session && !user.empty() ? session->m_client.GetUser(user, true) : nullptr;
}

// The guild's logo and name; empty without a guild. Names are other players' texts: their markup
// bytes are dropped.
std::string RoomNameGuildPart(const _UserId& user)
{
    const vkrn::User* platform = RoomNamePlatformUser(user);
    const char* guild = platform ? platform->GetGuildName() : nullptr;
    if (!guild || !*guild)
        return {};
    const char* logo = platform->GetGuildlogoFileName();
    std::string part(1, kRoomImageOpen);
    part += "img src='";
    part += logo && *logo ? StripMarkupBytes(logo) : kRoomDefaultGuildLogo;
    part += "'/";
    part += kRoomImageClose;
    return part + StripMarkupBytes(guild);
}

} // namespace

void GetUserNameAndFamilyName(const _UserId& user, std::string& name, std::string& family)
{
    CGameSession* session = CGameSession::s_instance.get();
    // The name is replaced but the guild part is appended to what family already holds, so pass an
    // empty string to get the guild part alone.
    name = session ? StripMarkupBytes(session->GetUserNameByUid(user)) : std::string();
    family += RoomNameGuildPart(user);
}

void GetUserNameWithGuild(const _UserId& user, std::string& out)
{
    std::string family;
    GetUserNameAndFamilyName(user, out, family);
    if (!family.empty())
        out += "\n" + family;
}

void ShowHeadTrophySign(const GameRoomUser& user, BaseMenu*, fplayer::character* frame)
{
    if (!frame)
        return;
    // Stays 0 when the user or the trophy attribute is not found; the sign is still made visible
    // then.
    int group = 0;
    if (const vkrn::User* platform = RoomNamePlatformUser(user.m_userId)) {
        const auto trophies = platform->m_attrs.find(kRoomTrophyAttr);
        if (trophies != platform->m_attrs.end())
            group = GetHonorGroup(int(int32_t(ObjAttrValueToU64(trophies->second))));
    }
    SetClipFrame(frame, group);
    SetClipVisible(frame, true);
}
