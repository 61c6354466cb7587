/*
 * Keeps what the client knows about one platform user: the basic record it inherits, client-side
 * extras such as currency and relation, and an optional guild member record that it owns. Updates
 * come in whole, by mask or from a guild member list, and NeedUpdate() tells the cache when to ask
 * the server again. The guild id sits among the game attributes, and guild names and logos are
 * looked up through the shared guild cache on each call. Without a member record the guild getters
 * return defaults and the setters change nothing.
 */
#include "vkrn_client/User.h"

#include "vkrn_client/GuildCache.h"

#include <cstring>

namespace vkrn {

User::User() : m_updateTime(CacheNowMS()) {}

// m_member starts as null through its initializer, so the delete inside the assignment has nothing
// to free here.
User::User(const User& o) : UserInfo_V2(o), m_updateTime(o.m_updateTime)
{
    *this = o;
}

User& User::operator=(const User& o)
{
    // Without this test the delete below would destroy the record that is then copied.
    if (this == &o)
        return *this;
    static_cast<UserInfo_V2&>(*this) = o;
    m_currency = o.m_currency;
    m_gameId = o.m_gameId;
    m_updateTime = o.m_updateTime;
    m_needUpdate = o.m_needUpdate;
    m_friendText = o.m_friendText;
    m_relation = o.m_relation;
    m_intimacy = o.m_intimacy;
    // The member record is copied, not shared, since each User deletes its own. Pointers from an
    // earlier GetMember() end here.
    delete m_member;
    m_member = o.m_member ? new GUILD_MEMBER(*o.m_member) : nullptr;
    return *this;
}

// Touches neither attributes, relation nor update time; the cache calls Touch() afterwards.
User& User::operator=(const GuildMemberInfo& info)
{
    m_userId = info.member.id;
    m_name = info.basic.m_name;
    m_portrait = info.basic.m_portrait;
    m_gender = info.basic.m_gender;
    m_state = info.state;
    UpdateMemberInfo(info.member);
    return *this;
}

User::~User() { delete m_member; }

const char* User::GetName() const
{
    // The default name is stored in the record because the caller gets a pointer into it; a
    // temporary would be gone on return.
    if (m_name.empty() && !m_userId.empty())
        const_cast<User*>(this)->m_name = GetDefaultUserName(m_userId);
    return m_name.c_str();
}

// An id of 10086 gives KQV10086; an empty id gives an empty name.
kqv::string_t<32> User::GetDefaultUserName(const _UserId& id)
{
    kqv::string_t<32> name;
    if (id.empty())
        return name;
    name.assign("KQV");
    name += id.c_str();
    return name;
}

bool User::IsDefaultUserName(const char* name)
{
    // Four characters are the minimum, so that name[3] is a real character: KQV1 passes, KQV and
    // KQVx do not.
    if (!name || std::strlen(name) < 4)
        return false;
    return std::strncmp(name, "KQV", 3) == 0 && name[3] >= '0' && name[3] <= '9';
}

void User::SetPortraitUrl(const char* url)
{
    if (!url)
        url = "";
    if (std::strcmp(m_portrait.c_str(), url) != 0)
        m_portrait.assign(url);
}

bool User::NeedUpdate() const { return NeedUpdate(CacheNowMS()); }

bool User::NeedUpdate(uint32_t now) const
{
    // Set in a new record and cleared by Touch(), so a user never filled from the server counts as
    // stale whatever its relation.
    if (m_needUpdate)
        return true;
    if (m_relation < 2)
        return false;
    // Unsigned subtraction survives the clock's wrap: updated at 0xFFFFFF00 and asked at 0x100,
    // the age is 512 ms.
    return static_cast<uint32_t>(now - m_updateTime) > kStaleMs;
}

void User::UpdateInfo(const UserInfo_V2& info, uint32_t mask)
{
    if (&info == static_cast<const UserInfo_V2*>(this))
        return;
    if (mask & USER_MASK_NAME)
        m_name = info.m_name;
    if (mask & USER_MASK_PORTRAIT)
        m_portrait = info.m_portrait;
    if (mask & USER_MASK_FLOWER)
        m_flowers = info.m_flowers;
    if (mask & USER_MASK_STATE)
        m_state = info.m_state;
    if (mask & USER_MASK_GENDER)
        m_gender = info.m_gender;
    // Attributes are merged: keys that the update does not carry keep their old values.
    if (mask & USER_MASK_GAME_ATTRS)
        for (const auto& [key, value] : info.m_attrs)
            m_attrs[key] = value;
}

uint32_t User::GetGuildId() const
{
    auto it = m_attrs.find(kGuildIdAttr);
    // A value with a type code above T_DOUBLE is treated like a missing one: no guild.
    if (it == m_attrs.end() || it->second.m_type > ObjAttrValue::T_DOUBLE)
        return 0;
    return it->second.ToUInt();
}

void User::SetGuildId(uint32_t id) { m_attrs[kGuildIdAttr] = ObjAttrValue::Make(ObjAttrValue::T_UINT32, id); }

const char* User::GetGuildName() const
{
    GuildCacheManager* cache = GuildCacheManager::s_instance.get();
    const CachedGuild* g = cache ? cache->GetGuild(GetGuildId()) : nullptr;
    return g ? g->name.c_str() : "";
}

const char* User::GetGuildlogoFileName() const
{
    GuildCacheManager* cache = GuildCacheManager::s_instance.get();
    const CachedGuild* g = cache ? cache->GetGuild(GetGuildId()) : nullptr;
    return g ? g->logo.c_str() : "";
}

uint32_t User::GetTitle() const { return m_member ? m_member->title : GUILD_MEMBER::kNewMemberTitle; }

uint32_t User::SetTitle(uint32_t title)
{
    return m_member ? m_member->SetTitle(title) : GUILD_MEMBER::kNewMemberTitle;
}

int32_t User::GetJoinTime() const { return m_member ? m_member->join_time : 0; }

int32_t User::GetGuildMemberAttr(uint32_t index) const
{
    return (m_member && index < 4) ? m_member->attrs[index] : 0;
}

int32_t User::SetValue(uint32_t index, int32_t value)
{
    if (!m_member || index >= 4)
        return 0;
    m_member->attrs[index] = value;
    return value;
}

const std::string& User::SetStr(uint32_t index, const std::string& text)
{
    // Static because a reference is returned, which must outlive the call.
    static const std::string kEmpty;
    if (!m_member)
        return kEmpty;
    m_member->SetStr(index, text);
    return index < 2 ? m_member->texts[index] : kEmpty;
}

void User::UpdateMemberInfo(const GUILD_MEMBER& member)
{
    // Overwrites in place, so pointers from GetMember() stay valid.
    if (!m_member)
        m_member = new GUILD_MEMBER(member);
    else
        *m_member = member;
}

} // namespace vkrn
