// A player's name plate: the name (with its team tag in team matches) and the guild line as 3D
// texts above the fish, coloured by the viewer's side; hidden for sneaking players of the other
// side, never shown for the local hero's own name.
#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/engine/FontMgr.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/StringManager.h"

#include <algorithm>

// The guild's icon where a guild has no logo of its own; the screens show it too.
const char* g_strGuildIconAddr = "ui/icons/portrait/guild.png";

namespace {
// Counted in bytes, and applied to the tag and the name together.
constexpr size_t kNamePlateMaxText = 255;
// Either of the two bits in value 23 makes the player count as sneaking.
constexpr uint32_t kNamePlateSneakBits = 0x80u | 0x100u;
constexpr int kNamePlateOwnTeamTag = 286;
constexpr int kNamePlateOtherTeamTag = 287;

// In these modes the name sits 2 units higher and the guild line a further 1 above it.
bool NamePlateTallMode(int mode)
{
    return mode == 27 || mode == 28 || mode == 30;
}

// Modes whose plates only an observer sees.
bool NamePlateObserverOnlyMode(int mode)
{
    return mode == 8 || mode == 9 || (mode >= 14 && mode <= 19) || mode == 23 || mode == 27 || mode == 32;
}

bool NamePlateObserver()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session && session->m_client.GetCurUser().IsObserver();
}
} // namespace

// Decides texts and colour without drawing, from the viewer's unit, team and focus. An empty line
// in the result means that RenderName takes that text down.
Player::NamePlateLines Player::ComposeNamePlate(const NamePlateViewer& viewer, const std::string& guildName,
                                                const std::string& guildLogo) const
{
    NamePlateLines lines;
    const int team = GetTeamId();
    // Colour 0 is for the viewer's own fish or when there is no viewer, 1 for another fish of the
    // same team and 2 for another team. Team -1 has a colour of its own when the viewer's team
    // differs.
    lines.colour = g_playerNameColor[0];
    if (viewer.unit && viewer.team != team)
        lines.colour = team == -1 ? eng::video::SColor(0xFF00FFFFu) : g_playerNameColor[2];
    else if (viewer.unit && viewer.unit != this)
        lines.colour = g_playerNameColor[1];

    const bool sneaking = (GetUInt32Value(23) & kNamePlateSneakBits) != 0;
    const bool otherSide = team != viewer.team;
    const bool focused = GetGUID() == viewer.focusGuid;
    // All three must hold: a sneaking fish stays readable for its own side and for whoever follows
    // it.
    const bool hidden = sneaking && otherSide && !focused;
    // The colour is already set, but both texts are empty.
    if (hidden)
        return lines;
    std::string tag;
    if (viewer.teamMatch && !(sneaking && otherSide) && !focused)
        tag = std::string("[") + CStringManager::GetString(otherSide ? kNamePlateOtherTeamTag : kNamePlateOwnTeamTag) +
              "]";
    // The local hero's own name and guild stay off; only a side tag can show over it, when the
    // screen follows another fish.
    if (IsLocalHero()) {
        lines.name = tag.substr(0, kNamePlateMaxText);
        return lines;
    }
    // The name is stripped before the tag goes in front, and the cut comes last so that the limit
    // covers both.
    lines.name = (tag + StripMarkupBytes(m_name)).substr(0, kNamePlateMaxText);
    const std::string guild = StripMarkupBytes(guildName);
    if (!guild.empty()) {
        const std::string icon = guildLogo.empty() ? g_strGuildIconAddr : guildLogo;
        // The icon's markup is put round the guild name after that name was stripped, so the
        // control bytes here are the ones added on purpose.
        lines.guild = "[\x12img src='" + icon + "'/\x13" + guild + "]";
    }
    return lines;
}

// Keeps two text handles, m_nameText[0] for the name and [1] for the guild, with 0 meaning no
// text. It finds out who is looking, lets ComposeNamePlate decide, then updates or ends the texts
// to match.
void Player::RenderName()
{
    FontMgr* fonts = FontMgr::s_instance.get();
    if (m_nameCount < 1 || !fonts) {
        StopRenderName();
        return;
    }
    if (!Game::m_bShowInterface) {
        // Ended handles are set to 0, so the texts are begun afresh once the interface is shown
        // again.
        for (int line : {1, 0})
            if (m_nameText[line]) {
                fonts->drawText3dEnd(m_nameText[line]);
                m_nameText[line] = 0;
            }
        return;
    }
    if (m_name.empty() || IsDead())
        return;
    // The plate starts from the top of the bounding box, so it rises with a bigger fish.
    eng::core::vector3d<float> at = GetPosition() + eng::core::vector3d<float>(0, GetBoundingBoxMaxEdgeY(), 0);

    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    const bool observer = NamePlateObserver();
    NamePlateViewer viewer;
    // An observer sees with the eyes of the followed fish, team included; otherwise the local hero
    // is the viewer. With neither, the viewer's unit stays as NamePlateViewer sets it up.
    if (observer && mgr) {
        viewer.unit = mgr->GetFocusHero();
        viewer.team = mgr->GetFocusHeroTeamId();
    } else if (const Hero* hero = ObjectMgr::FindHero()) {
        viewer.unit = hero;
        viewer.team = hero->GetTeamId();
    }
    ObjectServer* server = ObjectServer::s_instance.get();
    if (!server || !server->GetPlayGround())
        return;
    Player* focus = mgr ? mgr->GetFocusHero() : nullptr;
    // Guid 0 stands for no followed fish.
    viewer.focusGuid = focus ? focus->GetGUID() : 0;
    viewer.teamMatch = PlayGround::IsTeamMode();

    std::string guildName, guildLogo;
    CGameSession* session = CGameSession::s_instance.get();
    if (vkrn::User* user = session ? session->m_client.GetUser(m_userId, true) : nullptr) {
        guildName = user->GetGuildName() ? user->GetGuildName() : "";
        guildLogo = user->GetGuildlogoFileName() ? user->GetGuildlogoFileName() : "";
    }
    const NamePlateLines lines = ComposeNamePlate(viewer, guildName, guildLogo);

    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    const int mode = game ? game->GetGameModeID() : 0;
    if (NamePlateObserverOnlyMode(mode) && !observer)
        return;
    const int size = SCREEN_WIDTH > 960 ? 18 : 20;
    if (lines.name.empty()) {
        if (m_nameText[0])
            fonts->drawText3dEnd(m_nameText[0]);
        m_nameText[0] = 0;
    } else {
        // The name stands 1.2 above the box, or 3.2 in the tall modes.
        at.Y += 1.2f + (NamePlateTallMode(mode) ? 2.0f : 0.0f);
        // A name already up is only recoloured and moved; its words are those it was begun with.
        if (m_nameText[0]) {
            fonts->updateText3dColor(m_nameText[0], lines.colour, lines.colour);
            fonts->updateText3dPositon(m_nameText[0], at);
        } else {
            m_nameText[0] = fonts->drawText3dBegin(lines.name.c_str(), at, lines.colour, lines.colour, 0,
                                                   FontMgr::FONT(0), size);
        }
    }
    // The guild line is made anew each time.
    if (m_nameText[1])
        fonts->drawText3dEnd(m_nameText[1]);
    m_nameText[1] = 0;
    if (lines.guild.empty())
        return;
    // Measured from the raised name, not from the fish: 1.5 above it, or 2.5 in the tall modes.
    const eng::core::vector3d<float> guildAt(at.X, at.Y + 1.5f + (NamePlateTallMode(mode) ? 1.0f : 0.0f), at.Z);
    m_nameText[1] =
        fonts->drawText3dBegin(lines.guild.c_str(), guildAt, lines.colour, lines.colour, 0, FontMgr::FONT(0), size);
    fonts->updateText3dColor(m_nameText[1], lines.colour, lines.colour);
    fonts->updateText3dPositon(m_nameText[1], guildAt);
}
