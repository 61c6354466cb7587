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
constexpr unsigned kTrophyAttr = 34;
const char* const kDefaultGuildLogo = "ui/icons/portrait/guild.png";
// The rich text's inline image opens and closes with these bytes.
constexpr char kImageOpen = 0x12;
constexpr char kImageClose = 0x13;

const vkrn::User* PlatformUser(const _UserId& user)
{
    CGameSession* session = CGameSession::s_instance.get();
    return session && !user.empty() ? session->m_client.GetUser(user, true) : nullptr;
}

// The guild's logo and name; empty without a guild. Names are other players' texts: their markup
// bytes are dropped.
std::string GuildPart(const _UserId& user)
{
    const vkrn::User* platform = PlatformUser(user);
    const char* guild = platform ? platform->GetGuildName() : nullptr;
    if (!guild || !*guild)
        return {};
    const char* logo = platform->GetGuildlogoFileName();
    std::string part(1, kImageOpen);
    part += "img src='";
    part += logo && *logo ? StripMarkupBytes(logo) : kDefaultGuildLogo;
    part += "'/";
    part += kImageClose;
    return part + StripMarkupBytes(guild);
}

} // namespace

void GetUserNameAndFamilyName(const _UserId& user, std::string& name, std::string& family)
{
    CGameSession* session = CGameSession::s_instance.get();
    name = session ? StripMarkupBytes(session->GetUserNameByUid(user)) : std::string();
    family += GuildPart(user);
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
    int group = 0;
    if (const vkrn::User* platform = PlatformUser(user.m_userId)) {
        const auto trophies = platform->m_attrs.find(kTrophyAttr);
        if (trophies != platform->m_attrs.end())
            group = GetHonorGroup(int(int32_t(ObjAttrValueToU64(trophies->second))));
    }
    SetClipFrame(frame, group);
    SetClipVisible(frame, true);
}
