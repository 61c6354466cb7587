// The HUD's chat announcements: a new number one or leading team, and achievements reached in
// the match, posted as system lines to the overlay's chat.
#include "Game/menu/DlgHUD.h"
#include "vkrn_client/User.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/StringRows.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/ui/ChatTypes.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/StringManager.h"
#include "base/data/ftable/DatabaseMgr.h"

namespace {

constexpr int kAnnounceType = 200;
constexpr int kAnnounceChannel = 8;
constexpr int kChineseUi = 8;

// The lead text: the own team's or the other's, or for an observer which team leads.
int LeadTextId(bool ownLeads, bool observer, int leader)
{
    // An observer's text depends on the leader alone: 927 for team 0 and 928 for team 1, whatever
    // ownLeads says.
    if (observer)
        return leader == 0 ? 927 : 928;
    return ownLeads ? 157 : 158;
}

} // namespace

// Builds one system message in the local user's name and hands it to the chat at once. Without a
// CGM instance the announcement is dropped, not queued.
void DlgHUD::PostAnnouncement(const std::string& text, const _UserId& receiver, const char* receiverName)
{
    CGM* cgm = CGM::s_instance.get();
    if (!cgm)
        return;
    MsgInfo msg;
    msg.type = kAnnounceType;
    msg.channel = kAnnounceChannel;
    msg.text = text;
    msg.receiver = receiver;
    // Without a session the sender fields keep their defaults, but the message is still delivered.
    if (CGameSession* session = CGameSession::s_instance.get()) {
        msg.sender = session->m_client.GetCurUser().m_userId;
        const char* own = session->m_client.GetCurUserName();
        msg.senderName = own ? own : "";
        // The session is asked for a name only when there is a receiver and the caller gave no
        // name.
        if (!receiver.empty() && !receiverName) {
            const char* name = session->GetUserNameByUid(receiver);
            msg.receiverName = name ? name : "";
        }
    }
    // Stands outside the session block so that a name given by the caller is used even without a
    // session.
    if (receiverName)
        msg.receiverName = receiverName;
    cgm->ReceiveMsg(msg);
}

// Announces a change of lead. Team modes compare the two team scores, other modes watch who stands
// first on the score board, and each remembers the last leader so that a standing is reported
// once.
void DlgHUD::UpdateNumberOnerInfo(int)
{
    PlayGround* ground = ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
    // An empty board must stop here, because the first entry is read below without another check.
    if (!ground || ground->m_scoreBoard.empty())
        return;
    if (PlayGround::IsTeamMode()) {
        // A team's score is its first counter, as the board's other readers take it.
        const int team0 = ground->m_seatValues[0];
        const int team1 = ground->m_seatValues[1];
        // A tie leaves m_lastLeadingTeam alone. If team 0 was announced at 3:2, then 3:3 and 4:3
        // post nothing, while 3:4 announces team 1.
        if (team0 == team1)
            return;
        const bool observer = IsGameObserver();
        int own = 0;
        if (observer) {
            own = ObjectMgr::s_instance ? ObjectMgr::s_instance->GetFocusHeroTeamId() : 0;
        } else if (Player* hero = ObjectMgr::FindHero()) {
            own = hero->GetTeamId();
        }
        const int leader = team0 > team1 ? 0 : 1;
        if (leader == m_lastLeadingTeam)
            return;
        m_lastLeadingTeam = leader;
        std::string text = MenuText(LeadTextId(leader == own, observer, leader));
        const Game* game = Game::getInstance();
        // The two text parts are joined with a space except in the Chinese interface. With no game
        // object the space is added too.
        if (!(game && game->GetLanguage() == kChineseUi))
            text += ' ';
        PostAnnouncement(text + MenuText(455), _UserId());
        return;
    }
    const ScoreBoardMember& first = ground->m_scoreBoard.front();
    if (m_hasNumberOne && first.userId == m_numberOne)
        return;
    // Read before the state is overwritten: the first leader of all is only remembered, and a line
    // needs an earlier leader to replace. A new leader with no points is stored silently, and gets
    // no line later while staying first.
    const bool hadLeader = m_hasNumberOne;
    m_numberOne = first.userId;
    m_hasNumberOne = true;
    if (hadLeader && first.score > 0)
        PostAnnouncement(MenuText(454), first.userId);
}

// Posts the maximum-level notices of units outside the focused player's team. Without a focus or a
// playground it returns before touching the flags, so pending notices wait for a later call.
void DlgHUD::UpdateMaxLevelInfo()
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    const Player* focus = objects ? objects->GetFocusHero() : nullptr;
    PlayGround* ground = ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
    if (!focus || !ground)
        return;
    CGameSession* session = CGameSession::s_instance.get();
    for (GameUnit* unit : ground->m_unitList) {
        // Skipped units keep their flag; only a notice that is about to be posted is cleared.
        if (!unit || !unit->m_maxLevelNotice || unit->IsKind(KIND_HERO) || unit->GetTeamId() == focus->GetTeamId())
            continue;
        unit->m_maxLevelNotice = false;
        // A unit with no matching room member is still announced, with a default user id as
        // receiver.
        const GameRoomUser* member = session ? session->m_gameRoom.GetGameRoomUser(unit->GetGUID()) : nullptr;
        PostAnnouncement(MenuText(278), member ? member->m_userId : _UserId());
    }
}

// Passes the user's own name along, so the line does not depend on a lookup in the session.
void DlgHUD::DisplayAddUser(const vkrn::User& user)
{
    PostAnnouncement(MenuText(280), user.m_userId, user.GetName());
}

void DlgHUD::DisplayRemoveUser(const vkrn::User& user)
{
    PostAnnouncement(MenuText(281), user.m_userId, user.GetName());
}

// Puts the achievement's name, read in the current language, into the last %s of the text.
void DlgHUD::DisplayAchieveInfo(const _UserId& user, const Achievement& row)
{
    std::string name;
    CDbStringMgr<String_Achievement>::GetUtf8String(int(row.id), name, DatabaseMgr::m_curLang, false);
    PostAnnouncement(GetReplacedLastStr(MenuText(282), "%s", name), user);
}

// Replaces only the last match: "%s got %s" with "Gold" becomes "%s got Gold". Text without the
// pattern comes back unchanged, and an empty pattern matches at the end, so the replacement is
// appended.
std::string DlgHUD::GetReplacedLastStr(const std::string& text, const std::string& pattern, const std::string& with)
{
    const size_t at = text.rfind(pattern);
    if (at == std::string::npos)
        return text;
    return text.substr(0, at) + with + text.substr(at + pattern.size());
}
