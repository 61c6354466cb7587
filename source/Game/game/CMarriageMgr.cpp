// The marriage manager's request lookups.
#include "Game/game/CMarriageMgr.h"

#include "Game/Network/CGameSession.h"

#include <algorithm>

namespace {

constexpr int32_t kMarriageProposalKind = 0;

} // namespace

// The first match in list order wins; the pointer leads into m_requests, so use it before that
// list changes.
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
    // An unknown id leaves both the state and the changed flag as they were.
    if (it == m_requests.end())
        return;
    m_requests.erase(it);
    // Once married, the proposing bit is left alone. Otherwise it is worked out afresh from what
    // remains: with two proposals naming the current user, deleting one keeps the bit set.
    if (!(m_state & kMarried)) {
        m_state &= ~kProposing;
        if (GetProposeRequest())
            m_state |= kProposing;
    }
    m_state |= kDataChanged;
}
