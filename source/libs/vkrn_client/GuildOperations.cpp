/*
 * Holds the client's guild feature from packet to local state. The facade's request methods fill a
 * command and send it, most through the lobby and guild creation through the game server. Replies
 * and pushes come back through the session handlers to the facade's OnLobby methods, which update
 * the guild cache, the user cache and guild_members and then usually tell the observers through
 * FanOut. Requests change no guild data themselves; OnLobbyGuildNotify applies an operation once
 * the lobby announces its success.
 */
#include "vkrn_client/GuildOperations.h"
#include "base/utils/Fatal.h"

#include "base/thread/Logger.h"
#include "vkrn_client/GameServerSession.h"
#include "vkrn_client/GuildCache.h"
#include "vkrn_client/LobbySession.h"
#include "vkrn_client/UserCache.h"
#include "vkrn_client/vkrn_client.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Called by toNetPack of the two messages that carry a member list, which the client just
// receives. It does not return.
[[noreturn]] void ServerSideOnly()
{
    REEF_FATAL("guild operation done on the server side only");
}

} // namespace

// Writes the count and then the records. The map keys are left out, because each record holds its
// own id.
void WriteGuildMembers(IStreamBuffer& b, const GuildMemberMap& members)
{
    b << static_cast<uint32_t>(members.size());
    for (const auto& [id, info] : members)
        b << info;
}

// Adds to the map without clearing it. The announced count is an upper limit: if it says 5 and the
// packet ends after 2 records, the loop stops with 2.
void ReadGuildMembers(IStreamBuffer& b, GuildMemberMap& members)
{
    uint32_t n = ReadCount(b);
    for (uint32_t i = 0; i < n && b.Remaining() > 0; ++i) {
        uint32_t before = b.PosRead();
        GuildMemberInfo info;
        b >> info;
        // A record that consumed no bytes would leave the position unchanged on every further
        // pass, so reading stops instead of spinning up to the announced count.
        if (b.PosRead() == before)
            break;
        // A later member with the same id replaces the earlier one.
        members[info.member.id] = info;
    }
}

// One layout serves all guild operations. What the target, the two numbers and the text mean
// depends on m_operation.
void CLGuildOperateRequest::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_operation << m_target << m_p1 << m_p2 << m_text;
}

void CLGuildOperateRequest::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_operation >> m_target >> m_p1 >> m_p2 >> m_text;
}

void TCGuildGetList::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_userId << m_first << m_count << m_name;
}

void TCGuildGetList::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_userId >> m_first >> m_count >> m_name;
}

void TCGuildGetApplications::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_userId;
}

void TCGuildGetApplications::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_userId;
}

void TCGuildGetApplicationCount::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_userId;
}

void TCGuildGetApplicationCount::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_userId;
}

void CTGetGuildInfo::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_userId << m_guildId;
}

void CTGetGuildInfo::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_userId >> m_guildId;
}

void CGCreateGuild::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_guild;
}

void CGCreateGuild::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_guild;
}

void TCGuildGetListRes::toNetPack(INetPacket& p) const
{
    Cmd::toNetPack(p);
    p << m_first << m_total << m_guilds << m_name;
}

void TCGuildGetListRes::loadFromNetPack(INetPacket& p)
{
    Cmd::loadFromNetPack(p);
    p >> m_first >> m_total >> m_guilds;
    // The name may be absent from the packet; m_name then keeps its earlier value. toNetPack
    // writes it in every case.
    if (p.Remaining() > 0)
        p >> m_name;
}

void TCGetGuildInfoRet::toNetPack(INetPacket&) const { ServerSideOnly(); }

void TCGetGuildInfoRet::loadFromNetPack(INetPacket& p)
{
    CmdResponse::loadFromNetPack(p);
    p >> m_guild;
    // The member list has its own reader and must come after the guild record, as it does in
    // TCUserGuildInfo.
    ReadGuildMembers(p, m_members);
}

void TCGuildGetApplicationsRes::toNetPack(INetPacket& p) const
{
    Cmd::toNetPack(p);
    p << m_applications;
}

void TCGuildGetApplicationsRes::loadFromNetPack(INetPacket& p)
{
    Cmd::loadFromNetPack(p);
    p >> m_applications;
}

void TCGuildGetApplicationCountRes::toNetPack(INetPacket& p) const
{
    Cmd::toNetPack(p);
    p << m_count;
}

void TCGuildGetApplicationCountRes::loadFromNetPack(INetPacket& p)
{
    Cmd::loadFromNetPack(p);
    p >> m_count;
}

void TCUserGuildInfo::toNetPack(INetPacket&) const { ServerSideOnly(); }

void TCUserGuildInfo::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_guild;
    ReadGuildMembers(p, m_members);
}

void TCGuildNotify::toNetPack(INetPacket& p) const
{
    Cmd::toNetPack(p);
    // The result code travels in the middle of the body here, between m_p2 and the text, so the
    // loader must read it at that place.
    p << m_acting << m_operation << m_target << m_p1 << m_p2 << m_errCode << m_text;
}

void TCGuildNotify::loadFromNetPack(INetPacket& p)
{
    Cmd::loadFromNetPack(p);
    p >> m_acting >> m_operation >> m_target >> m_p1 >> m_p2 >> m_errCode >> m_text;
}

void TCGuildInvitation::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_invitations;
}

void TCGuildInvitation::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_invitations;
}

void TCGuildAddMember::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_info;
}

void TCGuildAddMember::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_info;
}

void TCGuildUpdateMember::toNetPack(INetPacket& p) const
{
    CmdRequest::toNetPack(p);
    p << m_member;
}

void TCGuildUpdateMember::loadFromNetPack(INetPacket& p)
{
    CmdRequest::loadFromNetPack(p);
    p >> m_member;
}

namespace vkrn {

// ---- lobby session handlers ----

int LobbySession::HandleGuildList(const TCGuildGetListRes& msg)
{
    if (m_observer)
        m_observer->OnLobbyGuildListRet(msg.m_errCode, msg.m_first, msg.m_total, msg.m_name.c_str(), msg.m_guilds);
    return 0;
}

// Answers a request for the details of a guild. The push describing the user's own guild takes
// another path, through HandleGuildInfo.
int LobbySession::HandleGuildDetail(const TCGetGuildInfoRet& msg)
{
    if (m_observer)
        m_observer->OnLobbyGuildInfoRet(msg.m_errCode, msg.m_guild, msg.m_members);
    return 0;
}

int LobbySession::HandleGuildApplicationCount(const TCGuildGetApplicationCountRes& msg)
{
    if (m_observer)
        m_observer->OnLobbyGuildApplicationCountRet(msg.m_errCode, msg.m_count);
    return 0;
}

int LobbySession::HandleGuildApplicationsList(const TCGuildGetApplicationsRes& msg)
{
    if (m_observer)
        m_observer->OnLobbyGuildApplicationsListRet(msg.m_errCode, msg.m_applications);
    return 0;
}

int LobbySession::HandleGuildInfo(const TCUserGuildInfo& msg)
{
    if (m_observer)
        m_observer->OnLobbyGuildInfo(msg.m_guild, msg.m_members);
    return 0;
}

// The operation number is cast without a check, so the receiver must cope with unknown kinds; the
// facade's switch ignores them.
int LobbySession::HandleGuildNotify(const TCGuildNotify& msg)
{
    if (m_observer)
        m_observer->OnLobbyGuildNotify(msg.m_errCode, msg.m_acting, static_cast<GUILD_OPERATE_TYPE>(msg.m_operation),
                                       msg.m_target, msg.m_p1, msg.m_p2, msg.m_text.c_str());
    return 0;
}

int LobbySession::HandleGuildInvitation(const TCGuildInvitation& msg)
{
    if (m_observer)
        m_observer->OnLobbyGuildInvitation(msg.m_invitations);
    return 0;
}

int LobbySession::HandleGuildAddMember(const TCGuildAddMember& msg)
{
    if (m_observer)
        m_observer->OnLobbyGuildAddMember(msg.m_info);
    return 0;
}

int LobbySession::HandleGuildUpdateMember(const TCGuildUpdateMember& msg)
{
    if (m_observer)
        m_observer->OnLobbyGuildUpdateMember(msg.m_member);
    return 0;
}

// ---- facade requests ----

namespace {
// Turns null into an empty string, since building a std::string from a null pointer is undefined.
const char* GuildText(const char* s) { return s ? s : ""; }
} // namespace

// The common path of the guild operations. It returns 0 without a lobby session or when sending
// fails. A 1 says that the command was sent, not that the lobby accepted it; the verdict comes
// with OnLobbyGuildNotify.
int vkrn_client::SendGuildOperation(uint32_t kind, const _UserId& target, uint32_t p1, uint32_t p2, const char* text)
{
    if (!m_lobby)
        return 0;
    CLGuildOperateRequest req;
    req.m_operation = kind;
    req.m_target = target;
    req.m_p1 = p1;
    req.m_p2 = p2;
    req.m_text = GuildText(text);
    return m_lobby->SendCmd(req) ? 1 : 0;
}

int vkrn_client::GetGuildList(unsigned first, unsigned count, const char* name)
{
    if (!m_lobby)
        return 0;
    TCGuildGetList req;
    req.m_userId = m_cur_user.m_userId;
    req.m_first = first;
    req.m_count = count;
    req.m_name = GuildText(name);
    return m_lobby->SendCmd(req) ? 1 : 0;
}

int vkrn_client::GetGuildDetail(unsigned guildId)
{
    if (!m_lobby)
        return 0;
    CTGetGuildInfo req;
    req.m_userId = m_cur_user.m_userId;
    req.m_guildId = guildId;
    return m_lobby->SendCmd(req) ? 1 : 0;
}

int vkrn_client::GetGuildApplicationCount()
{
    if (!m_lobby)
        return 0;
    TCGuildGetApplicationCount req;
    req.m_userId = m_cur_user.m_userId;
    return m_lobby->SendCmd(req) ? 1 : 0;
}

int vkrn_client::GetGuildApplications()
{
    if (!m_lobby)
        return 0;
    TCGuildGetApplications req;
    req.m_userId = m_cur_user.m_userId;
    return m_lobby->SendCmd(req) ? 1 : 0;
}

// Goes through the game server, unlike the other guild requests, and so needs a game-server
// session. The result comes back through OnGSCreateGuildRet.
int vkrn_client::CreateGuild(const GUILD& guild)
{
    if (!m_game_server)
        return 0;
    CGCreateGuild req;
    req.m_guild = guild;
    // Overrides whatever game id the caller supplied. The change is made in the request's copy, so
    // the caller's record stays as it was.
    req.m_guild.game_id = s_ggi;
    return m_game_server->SendCmd(req) ? 1 : 0;
}

int vkrn_client::ChangeGuildMaster(const _UserId& id) { return SendGuildOperation(GUILD_OP_CHANGE_MASTER, id, 0, 0, ""); }

int vkrn_client::GuildInvite(const _UserId& id) { return SendGuildOperation(GUILD_OP_INVITE, id, 0, 0, ""); }

// The first number is the current user's guild and the second is the decision, 1 to approve and 0
// to refuse.
int vkrn_client::ApproveGuildApplication(const _UserId& id, bool approve)
{
    return SendGuildOperation(GUILD_OP_APPROVE, id, m_cur_user.GetGuildId(), approve ? 1 : 0, "");
}

int vkrn_client::KickGuildMember(const _UserId& id, const char* message)
{
    return SendGuildOperation(GUILD_OP_KICK, id, 0, 0, message);
}

int vkrn_client::LeaveGuild(const char* message) { return SendGuildOperation(GUILD_OP_LEAVE, _UserId(), 0, 0, message); }

// steps is sent as a plain count; the direction lies in the operation code. DegradeGuildTitle
// works the same way.
int vkrn_client::UpgradeGuildTitle(const _UserId& id, unsigned steps)
{
    return SendGuildOperation(GUILD_OP_UPGRADE_TITLE, id, steps, 0, "");
}

int vkrn_client::DegradeGuildTitle(const _UserId& id, unsigned steps)
{
    return SendGuildOperation(GUILD_OP_DEGRADE_TITLE, id, steps, 0, "");
}

// The index selects which guild text to change. When the change is announced, OnLobbyGuildNotify
// accepts indexes 0 and 1.
int vkrn_client::ModifyGuildStr(unsigned index, const char* text)
{
    return SendGuildOperation(GUILD_OP_MODIFY_STR, _UserId(), index, 0, text);
}

int vkrn_client::ModifyGuildLogo(const char* logo)
{
    return SendGuildOperation(GUILD_OP_MODIFY_LOGO, _UserId(), 0, 0, logo);
}

// The inviter goes in the target field, the guild id in the first number and the answer, 1 or 0,
// in the second.
int vkrn_client::AcceptGuildInvatation(unsigned guildId, const _UserId& inviter, bool accept)
{
    return SendGuildOperation(GUILD_OP_ACCEPT_INVITATION, inviter, guildId, accept ? 1 : 0, "");
}

// The signed value travels as its unsigned bit pattern, so -1 is sent as 0xFFFFFFFF.
int vkrn_client::ApplyJoinGuild(unsigned guildId, int value, const char* message)
{
    return SendGuildOperation(GUILD_OP_APPLY_JOIN, _UserId(), guildId, static_cast<uint32_t>(value), message);
}

// Sends the report that an earlier GUILD_OP_REPORT_WANTED notice asked for. A result of 0 means
// either that none was pending or that the send failed.
int vkrn_client::SendGuildReportIfPending()
{
    if (!guild_report_pending)
        return 0;
    // Cleared before sending, so one notice leads to one attempt; after a failure the report waits
    // for the next notice.
    guild_report_pending = false;
    return SendGuildOperation(GUILD_OP_REPORT, _UserId(), 0, 0, "");
}

// ---- replies and pushes ----

void vkrn_client::OnLobbyGuildListRet(int result, uint32_t first, uint32_t total, const char* nameFilter,
                                      const std::vector<GUILD_BRIEF_INFO>& guilds)
{
    FanOut([&](KQVPlusObserver& o) { o.OnGetGuildListRet(result, first, total, GuildText(nameFilter), guilds); });
}

void vkrn_client::OnLobbyGuildInfoRet(int result, const GUILD& guild, const std::map<_UserId, GuildMemberInfo>& members)
{
    // Takes the cache if there is one and does not create it. Without a cache the details still
    // reach the observers below.
    GuildCacheManager* cache = GuildCacheManager::s_instance.get();
    if (cache && cache->UpdateGuild(guild))
        FanOut([&](KQVPlusObserver& o) { o.OnGuildInfoUpdate(guild.id); });
    // The members go into a temporary map and not into the user cache, so looking at a foreign
    // guild leaves the cached users and guild_members untouched.
    std::map<_UserId, User> users;
    for (const auto& [id, info] : members) {
        User& u = users[info.member.id];
        u = info;
        // Set after the record is copied in, so that the copy cannot replace it.
        u.SetGuildId(guild.id);
    }
    GUILD delivered = guild;
    // The count is taken from the members actually received: a record claiming 30 with a list of
    // 28 is delivered as 28. This is done on a copy because the message is const.
    delivered.member_count = static_cast<int32_t>(users.size());
    FanOut([&](KQVPlusObserver& o) { o.OnGetGuildDetailRet(result, delivered, users); });
}

void vkrn_client::OnLobbyGuildApplicationCountRet(int result, uint32_t count)
{
    FanOut([&](KQVPlusObserver& o) { o.OnGetGuildApplicationCountRet(result, count); });
}

void vkrn_client::OnLobbyGuildApplicationsListRet(int result, const std::vector<GUILD_APPLICATION_INFO>& list)
{
    FanOut([&](KQVPlusObserver& o) { o.OnGetGuildApplicationsListRet(result, list); });
}

// Takes in the current user's own guild. Unlike the detail reply, it stores the members in the
// shared user cache and informs the observers whether or not the record changed.
void vkrn_client::OnLobbyGuildInfo(const GUILD& guild, const std::map<_UserId, GuildMemberInfo>& members)
{
    if (GuildCacheManager* cache = GuildCacheManager::s_instance.get())
        cache->UpdateGuild(guild);
    // The set is rebuilt from the message, so that members who are no longer listed disappear from
    // it.
    guild_members.clear();
    for (const auto& [id, info] : members) {
        User* u = m_user_cache.UpdateUser(info);
        guild_members.insert(info.member.id);
        u->SetGuildId(guild.id);
    }
    // Set before the observers are called, so that they already see the user in the new guild.
    m_cur_user.SetGuildId(guild.id);
    FanOut([&](KQVPlusObserver& o) { o.OnGuildInfoUpdate(guild.id); });
}

// Finds the user object that a guild notice should change. The current user is held apart from the
// cache and is checked first. Other ids must belong to guild_members, so a notice cannot alter a
// cached stranger; for those the result is null.
User* vkrn_client::ResolveGuildUser(const _UserId& id)
{
    // Operations without a target carry an empty id, so this is a normal case.
    if (id.empty())
        return nullptr;
    if (id == m_cur_user.m_userId)
        return &m_cur_user;
    if (!guild_members.count(id))
        return nullptr;
    return m_user_cache._GetUser(id);
}

void vkrn_client::RemoveGuildMember(const _UserId& id)
{
    // When the current user is the one removed, the whole guild state goes and no member count
    // needs updating.
    if (id == m_cur_user.m_userId) {
        ClearGuild();
        return;
    }
    guild_members.erase(id);
    // Recomputed from the set, so removing an unknown id does not lower the count.
    GetCurUserGuild()->member_count = static_cast<int32_t>(guild_members.size());
}

// Tells the observers first and applies the change afterwards, so during OnGuildNotify they still
// see the old state. The logo and label cases therefore send a further update once the record has
// changed.
void vkrn_client::OnLobbyGuildNotify(int result, const _UserId& acting, GUILD_OPERATE_TYPE kind, const _UserId& target,
                                     int p1, int p2, const char* text)
{
    const char* t = GuildText(text);
    FanOut([&](KQVPlusObserver& o) { o.OnGuildNotify(result, acting, kind, target, p1, p2, t); });
    // A failed operation is reported above but must leave the local guild as it is.
    if (result != 0)
        return;
    // Either pointer can be null, for an empty id or someone outside the guild, so the cases below
    // test them before use.
    User* a = ResolveGuildUser(acting);
    User* b = ResolveGuildUser(target);
    GUILD* guild = GetCurUserGuild();
    // Indexes from the wire are checked against the record's arrays.
    const uint32_t index = static_cast<uint32_t>(p1);
    switch (static_cast<uint32_t>(kind)) {
    // The two users swap titles: with 0 and 2 before, they hold 2 and 0 after. Both old values are
    // read first, and if one user is unknown neither changes.
    case GUILD_OP_CHANGE_MASTER:
        if (a && b) {
            uint32_t ta = a->GetTitle();
            uint32_t tb = b->GetTitle();
            a->SetTitle(tb);
            b->SetTitle(ta);
        }
        break;
    // A kick removes the target, while leaving removes the acting user. Either can be the current
    // user, whose guild is then cleared.
    case GUILD_OP_KICK:
        RemoveGuildMember(target);
        break;
    case GUILD_OP_LEAVE:
        RemoveGuildMember(acting);
        break;
    case GUILD_OP_UPGRADE_TITLE:
    case GUILD_OP_DEGRADE_TITLE:
        if (b) {
            // Lower numbers are higher titles; a step count that leaves the
            // guild's titles would store a title no screen can show.
            const bool up = static_cast<uint32_t>(kind) == GUILD_OP_UPGRADE_TITLE;
            // Computed in 64 bits, so that negating the smallest int cannot overflow. One step up
            // from title 2 gives 1; one step up from 0 gives -1, which is refused and logged.
            int64_t steps = up ? -static_cast<int64_t>(p1) : static_cast<int64_t>(p1);
            int64_t title = static_cast<int64_t>(b->GetTitle()) + steps;
            if (title >= 0 && title < GUILD::kTitleCount)
                b->SetTitle(static_cast<uint32_t>(title));
            else
                LOG_W("vkrn_client::OnLobbyGuildNotify(), title step [%d] from [%u] refused\n", p1, b->GetTitle());
        }
        break;
    case GUILD_OP_TITLE_NAME:
        // index is p1 taken as unsigned, so a negative number such as -1 becomes 4294967295 and
        // fails this one comparison.
        if (index < static_cast<uint32_t>(GUILD::kTitleCount))
            guild->titles[index].title_name = t;
        break;
    case GUILD_OP_MODIFY_STR:
        if (index <= 1)
            guild->texts[index] = t;
        break;
    case GUILD_OP_MODIFY_LOGO: {
        guild->logo = t;
        uint32_t id = GetCurUserGuild()->id;
        // The logo is part of what the observers display, so they are told again now that the new
        // value is in place.
        FanOut([&](KQVPlusObserver& o) { o.OnGuildInfoUpdate(id); });
        break;
    }
    case GUILD_OP_LABEL: {
        guild->label = t;
        // The label has two parts: the text and p1, widened to 64 bits.
        guild->label_value = static_cast<int64_t>(p1);
        uint32_t id = GetCurUserGuild()->id;
        FanOut([&](KQVPlusObserver& o) { o.OnGuildInfoUpdate(id); });
        break;
    }
    case GUILD_OP_MEMBER_STR:
        if (b)
            b->SetStr(index, t);
        break;
    case GUILD_OP_DISMISSED:
        ClearGuild();
        break;
    case GUILD_OP_MEMBER_ONLINE:
        if (a) {
            // Must be tested before the bits are set below, since the state is no longer 0 after
            // that. A member without any state is marked for an update and requested through
            // GetUser.
            if (a->m_state == 0) {
                a->m_needUpdate = true;
                GetUser(a->m_userId, true);
            }
            a->m_state |= 0x11;
        }
        break;
    case GUILD_OP_MEMBER_OFFLINE:
        // Clears the online bit alone; the other state bits stay.
        if (a)
            a->m_state &= static_cast<uint8_t>(~UserInfo_V2::STATE_ONLINE);
        break;
    case GUILD_OP_REPORT_WANTED:
        // Just a note for later: SendGuildReportIfPending does the sending.
        guild_report_pending = true;
        break;
    case GUILD_OP_VALUE_A:
    case GUILD_OP_VALUE_B:
        // Both kinds write to the same array, with p1 as the index from 0 to 7 and p2 as the new
        // value.
        if (index < 8)
            guild->values[index] = p2;
        break;
    case GUILD_OP_MEMBER_LIMIT:
        guild->member_limit = p2;
        break;
    case GUILD_OP_TROPHY:
        guild->trophy_rank_b = p1;
        guild->trophy_score_b = p2;
        break;
    case GUILD_OP_MEMBER_VALUE:
        if (b)
            b->SetValue(index, p2);
        break;
    // Unknown kinds change nothing here, but the observers have already received them above.
    default:
        break;
    }
}

void vkrn_client::OnLobbyGuildInvitation(const std::vector<GuildInvitation>& invitations)
{
    FanOut([&](KQVPlusObserver& o) { o.OnGuildInvitation(invitations); });
}

// Stores the new member in the user cache and in guild_members, and finishes both before the
// observers are called with the cached user.
void vkrn_client::OnLobbyGuildAddMember(const GuildMemberInfo& info)
{
    User* u = m_user_cache.UpdateUser(info);
    guild_members.insert(u->m_userId);
    u->SetGuildId(m_cur_user.GetGuildId());
    // Taken from the size of the set and not counted up, so a repeated push for the same member
    // does not count twice.
    GetCurUserGuild()->member_count = static_cast<int32_t>(guild_members.size());
    FanOut([&](KQVPlusObserver& o) { o.OnGuildAddMember(*u); });
}

// Applies a changed member record without telling the observers. An empty id or someone outside
// the guild is ignored.
void vkrn_client::OnLobbyGuildUpdateMember(const GUILD_MEMBER& member)
{
    if (member.id.empty())
        return;
    if (User* u = ResolveGuildUser(member.id))
        u->UpdateMemberInfo(member);
}

// Arrives from the game-server session, since guild creation is sent there, and passes on the
// result code alone.
void vkrn_client::OnGSCreateGuildRet(int result)
{
    FanOut([&](KQVPlusObserver& o) { o.OnCreateGuildRet(result); });
}

} // namespace vkrn

namespace vkrn {

int GameServerSession::HandleCreateGuildRespon(const CGCreateGuildRespon& msg)
{
    if (m_observer)
        m_observer->OnGSCreateGuildRet(msg.m_errCode);
    return 0;
}

} // namespace vkrn
