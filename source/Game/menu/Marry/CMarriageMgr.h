#pragma once
// The marriage requests and state of the logged-in account. It outlives the game object: the
// static shut-down deletes it.
#include "Game/data/MarriageInfo.h"
#include "base/proto/UserId.h"
#include "base/thread/Singleton.h"

#include <cstdint>
#include <vector>

struct SpellPrototype;

class CMarriageMgr : public Singleton<CMarriageMgr> {
public:
    // A flag of the state word.
    static constexpr uint32_t kMarried = 1u << 16;
    static constexpr uint32_t kProposing = 1u << 17;
    static constexpr uint32_t kDivorcing = 1u << 18;
    // The partner's divorce request is open.
    static constexpr uint32_t kDivorceAsked = 1u << 19;
    static constexpr uint32_t kFlirting = 1u << 20;
    static constexpr uint32_t kDataChanged = 1u << 21;
    // Bits 0-15: the proposals addressed to the player.
    static constexpr uint32_t kProposalCountMask = 0xFFFF;

    // The first proposal (kind 0) that user made, or null.
    const MarriageRequest* GetProposeRequest(const _UserId& me) const;
    // The current user's own proposal (the platform client's current user), or null.
    const MarriageRequest* GetProposeRequest() const;
    // The n-th (from 0) proposal addressed to the current user, or null.
    const MarriageRequest* GetBeProposedRequest(int n) const;
    // Removes the request of that id, if any; the flags follow the list and the screens are told
    // to reload. An unknown id changes nothing.
    void DelMarriageRequest(unsigned id);
    // With replace the stored requests go first; a request of a stored id updates it, others are
    // appended, except proposals to the current user from black-listed users.
    void SetMarriageRequest(bool replace, const std::vector<MarriageRequest>& requests);
    // The current user's own divorce request, or null.
    const MarriageRequest* GetDivorceRequest() const;
    // The partner's divorce request addressed to the current user, or null.
    const MarriageRequest* GetBeDivorcedRequest() const;
    // The flags that follow the request list. Married: the two divorce flags, with tip 1765 while
    // the partner's request is open. Single: the own-proposal flag and the count of proposals
    // received, with tip 1764 when the count rises. Marriage, flirting and change bits stay.
    void UpdateRequestFlags();

    // The marriage skill's spell row; false for an id of 0 or below, without the table or row.
    static bool GetMarriageSkillProto(int skill, SpellPrototype& out);
    // Takes the record the server sent; the partners and their flirting bits follow it.
    void SetMarriageInfo(const MarriageInfo& info);
    // Whether that user is the record's first spouse.
    bool IsFirstPartner(const _UserId& user) const { return user == m_partners[0]; }
    // The marriage's current skill, the record's last value.
    int GetMarriageSkillId() const { return m_info.groupD[1]; }

    void ClearMarriageRequests() { m_requests.clear(); }
    const std::vector<MarriageRequest>& GetMarriageRequests() const { return m_requests; }

    bool IsMarried() const { return (m_state & kMarried) != 0; }
    int GetBeProposedNumber() const { return int(m_state & kProposalCountMask); }
    // A flirt record holds count fields of 32 / count bits, field 0 lowest; an empty field is a
    // flirt not yet made. The first empty field, -1 when all are used or count is below 1.
    static int GetCurFlirtingTime(unsigned record, int count);
    // The flirt type of field index: its lowest set bit, 0 for an empty field or a count below 1.
    static int GetCurFlirtingType(unsigned record, int index, int count);

    uint32_t m_state = 0;
    // The flirting bits of the first spouse's side and of the other's.
    uint32_t m_flirtingBits[2] = {};
    std::vector<MarriageRequest> m_requests;
    // The user's marriage, as the server last sent it.
    MarriageInfo m_info;
    _UserId m_partners[2] = {"0", "0"};
    uint8_t m_flags[16] = {};
};
