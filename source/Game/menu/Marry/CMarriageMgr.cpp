// The marriage manager's request lookups.
#include "Game/menu/Marry/CMarriageMgr.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/SpellRows.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/MenuCGM.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"

#include <algorithm>
#include <string>

namespace {

constexpr int32_t kMarriageProposalKind = 0;
constexpr int32_t kMarriageDivorceKind = 1;

// Without a session this is a default id, so callers test empty() before matching it against a
// request.
_UserId MarriageCurrentUser()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->m_client.GetCurUser().m_userId : _UserId();
}

// The tip is dropped silently when the overlay or its tip dialog is missing.
void MarriageTip(const std::string& text)
{
    CGM* cgm = CGM::s_instance.get();
    if (DlgTopTipMsg* tip = cgm ? dynamic_cast<DlgTopTipMsg*>(cgm->GetDlg(CGM::DLG_TOP_TIP)) : nullptr)
        tip->SetTopTipMsg(text.c_str(), TOP_TIP_MSG_NOTICE);
}

// Field index of a flirt record as count fields of 32 / count bits; 0 past the record.
uint32_t FlirtField(uint32_t record, int index, int count)
{
    // With count 4 a field is 8 bits wide, so the record 0x00000201 holds 1 in field 0 and 2 in
    // field 1. A count above 32 gives width 0 and reads as empty.
    const int width = 32 / count;
    if (width == 0)
        return 0;
    const int shift = width * index;
    // Shifting a 32-bit value by 32 or more is undefined, so an index past the record and the mask
    // of a full-width field are handled apart. With count 1 the whole record is the field.
    const uint32_t field = shift >= 32 ? 0 : record >> shift;
    return width >= 32 ? field : field & ((1u << width) - 1u);
}

} // namespace

// For example, 0x00000201 with count 4 has the fields 1, 2, 0 and 0, so the result is 2.
int CMarriageMgr::GetCurFlirtingTime(unsigned record, int count)
{
    if (count < 1)
        return -1;
    for (int i = 0; i < count; ++i)
        if (FlirtField(record, i, count) == 0)
            return i;
    return -1;
}

// A field of 4 gives type 2. A field with bit 0 set gives 0, the same as an empty one, so use
// GetCurFlirtingTime to learn whether a field is used.
int CMarriageMgr::GetCurFlirtingType(unsigned record, int index, int count)
{
    if (count < 1 || index < 0)
        return 0;
    const uint32_t field = FlirtField(record, index, count);
    for (int bit = 0; bit < 32; ++bit)
        if (field & (1u << bit))
            return bit;
    return 0;
}

// Leaves m_state alone: neither the married flag nor kDataChanged follows from storing the record.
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

// The pointer returned by this and the other lookups refers into m_requests, so it must not be
// kept across a change of that list.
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
    // The flags are derived from the list, so the erase comes first. kDataChanged then makes the
    // marriage panel rebuild on its next update.
    m_requests.erase(it);
    UpdateRequestFlags();
    m_state |= kDataChanged;
}

const MarriageRequest* CMarriageMgr::GetBeProposedRequest(int n) const
{
    const _UserId me = MarriageCurrentUser();
    if (me.empty() || n < 0)
        return nullptr;
    // The countdown is the last condition, so n drops only on a match. With matching proposals at
    // positions 1 and 3, n = 1 passes over the first and returns the one at position 3.
    for (const MarriageRequest& request : m_requests)
        if (request.value == kMarriageProposalKind && me == request.name2 && n-- == 0)
            return &request;
    return nullptr;
}

const MarriageRequest* CMarriageMgr::GetDivorceRequest() const
{
    const _UserId me = MarriageCurrentUser();
    for (const MarriageRequest& request : m_requests)
        if (request.value == kMarriageDivorceKind && !me.empty() && me == request.name1)
            return &request;
    return nullptr;
}

// Mirrors GetDivorceRequest but matches name2, the side that was asked, instead of name1, the side
// that asks.
const MarriageRequest* CMarriageMgr::GetBeDivorcedRequest() const
{
    const _UserId me = MarriageCurrentUser();
    for (const MarriageRequest& request : m_requests)
        if (request.value == kMarriageDivorceKind && !me.empty() && me == request.name2)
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
        // Updating in place keeps the list order, on which the n of GetBeProposedRequest depends.
        // An id repeated within one batch also ends up as a single entry, the last one winning.
        const auto it = std::find_if(m_requests.begin(), m_requests.end(),
                                     [&request](const MarriageRequest& held) { return held.id == request.id; });
        if (it != m_requests.end()) {
            *it = request;
            continue;
        }
        // The black list is checked only for new ids; a stored request has already been updated
        // above.
        if (request.value == kMarriageProposalKind && session && me == request.name2 &&
            session->m_client.IsInBlackList(_UserId(request.name1)))
            continue;
        m_requests.push_back(request);
    }
    // One recount after the whole batch means at most one tip per call, however many requests came
    // in.
    UpdateRequestFlags();
    m_state |= kDataChanged;
}

void CMarriageMgr::UpdateRequestFlags()
{
    const _UserId me = MarriageCurrentUser();
    if (IsMarried()) {
        // Cleared first, so that a request no longer in the list loses its flag. The proposal bits
        // are not touched in this branch, nor the divorce bits in the other.
        m_state &= ~(kDivorcing | kDivorceAsked);
        for (const MarriageRequest& request : m_requests) {
            if (request.value != kMarriageDivorceKind || me.empty())
                continue;
            if (me == request.name1)
                m_state |= kDivorcing;
            else if (me == request.name2)
                m_state |= kDivorceAsked;
        }
        if (m_state & kDivorceAsked)
            MarriageTip(MenuText(1765));
        return;
    }
    // The old count must be read before it is cleared, since the tip below depends on the
    // difference.
    const uint32_t before = m_state & kProposalCountMask;
    m_state &= ~(kProposing | kProposalCountMask);
    uint32_t proposals = 0;
    for (const MarriageRequest& request : m_requests) {
        if (request.value != kMarriageProposalKind || me.empty())
            continue;
        if (me == request.name1)
            m_state |= kProposing;
        else if (me == request.name2)
            ++proposals;
    }
    // The count shares the word with the flags. Uncapped, 65536 proposals would set bit 16, which
    // is kMarried.
    proposals = std::min(proposals, kProposalCountMask);
    m_state |= proposals;
    // A rise from 1 to 3 shows the tip with 3; an equal or lower count stays silent.
    if (proposals > before)
        MarriageTip(FillText(MenuText(1764), {int(proposals)}, 511));
}
