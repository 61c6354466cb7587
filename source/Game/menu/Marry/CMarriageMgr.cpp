// The marriage manager's request lookups.
#include "Game/menu/Marry/CMarriageMgr.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/SpellRows.h"
#include "base/data/ftable/DatabaseMgr.h"

#include <algorithm>

namespace {

constexpr int32_t kMarriageProposalKind = 0;
constexpr int32_t kMarriageDivorceKind = 1;

_UserId MarriageCurrentUser()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->m_client.GetCurUser().m_userId : _UserId();
}

} // namespace

void CMarriageMgr::SetMarriageInfo(const MarriageInfo& info)
{
    m_info = info;
    m_partners[0] = _UserId(info.name1);
    m_partners[1] = _UserId(info.name2);
    // The record's flirt values of the first and of the second spouse.
    m_flirtingBits[0] = uint32_t(info.groupA[1]);
    m_flirtingBits[1] = uint32_t(info.groupA[2]);
}

bool CMarriageMgr::GetMarriageSkillProto(int skill, SpellPrototype& out)
{
    if (skill <= 0)
        return false;
    CTableCache<SpellPrototype>* spells = DatabaseMgr::GetTable<SpellPrototype>(true, false, false);
    return spells && spells->GetEntry(skill, &out);
}

const MarriageRequest* CMarriageMgr::GetProposeRequest(const _UserId& me) const
{
    for (const MarriageRequest& request : m_requests)
        if (request.value == kMarriageProposalKind && me == request.name1)
            return &request;
    return nullptr;
}

const MarriageRequest* CMarriageMgr::GetProposeRequest() const
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? GetProposeRequest(session->m_client.GetCurUser().m_userId) : nullptr;
}

void CMarriageMgr::DelMarriageRequest(unsigned id)
{
    const auto it = std::find_if(m_requests.begin(), m_requests.end(),
                                 [id](const MarriageRequest& request) { return request.id == id; });
    if (it == m_requests.end())
        return;
    m_requests.erase(it);
    RecomputeRequestFlags();
}

const MarriageRequest* CMarriageMgr::GetDivorceRequest() const
{
    const _UserId me = MarriageCurrentUser();
    for (const MarriageRequest& request : m_requests)
        if (request.value == kMarriageDivorceKind && !me.empty() && (me == request.name1 || me == request.name2))
            return &request;
    return nullptr;
}

void CMarriageMgr::SetMarriageRequest(bool replace, const std::vector<MarriageRequest>& requests)
{
    if (replace)
        m_requests.clear();
    CGameSession* session = CGameSession::s_instance.get();
    const _UserId me = MarriageCurrentUser();
    for (const MarriageRequest& request : requests) {
        const auto it = std::find_if(m_requests.begin(), m_requests.end(),
                                     [&request](const MarriageRequest& held) { return held.id == request.id; });
        if (it != m_requests.end()) {
            *it = request;
            continue;
        }
        if (request.value == kMarriageProposalKind && session && me == request.name2 &&
            session->m_client.IsInBlackList(_UserId(request.name1)))
            continue;
        m_requests.push_back(request);
    }
    RecomputeRequestFlags();
}

void CMarriageMgr::RecomputeRequestFlags()
{
    m_state &= ~(kProposing | kDivorcing | kDivorceAsked | kProposalCountMask);
    const _UserId me = MarriageCurrentUser();
    if (!(m_state & kMarried) && GetProposeRequest())
        m_state |= kProposing;
    uint32_t proposals = 0;
    for (const MarriageRequest& request : m_requests)
        if (request.value == kMarriageProposalKind && !me.empty() && me == request.name2)
            ++proposals;
    m_state |= std::min(proposals, kProposalCountMask);
    for (const MarriageRequest& request : m_requests) {
        if (request.value != kMarriageDivorceKind || me.empty())
            continue;
        if (me == request.name1)
            m_state |= kDivorcing;
        else if (me == request.name2)
            m_state |= kDivorceAsked;
    }
    m_state |= kDataChanged;
}
