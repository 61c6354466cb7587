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
    static constexpr uint32_t kDivorceAsked = 1u << 19;
    static constexpr uint32_t kFlirting = 1u << 20;
    static constexpr uint32_t kDataChanged = 1u << 21;
    // Bits 0-15: the proposals addressed to the player.
    static constexpr uint32_t kProposalCountMask = 0xFFFF;

    // The first proposal (kind 0) that user made, or null.
    const MarriageRequest* GetProposeRequest(const _UserId& me) const;
    // The current user's own proposal (the platform client's current user), or null.
    const MarriageRequest* GetProposeRequest() const;
    // Removes the request of that id, if any; the own-proposal flag follows the list and the
    // screens are told to reload.
    void DelMarriageRequest(unsigned id);
    // With replace the stored requests go first; a request of a stored id updates it, others are
    // appended, except proposals to the current user from black-listed users.
    void SetMarriageRequest(bool replace, const std::vector<MarriageRequest>& requests);
    // The divorce request concerning the current user, or null.
    const MarriageRequest* GetDivorceRequest() const;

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
    // Flirting chances used today from one side's bits and the daily limit: the set bits among
    // the day's perDay, negative once all are used.
    static int GetCurFlirtingTime(unsigned bits, int perDay)
    {
        int used = 0;
        for (int i = 0; i < perDay && i < 32; ++i)
            used += (bits >> i) & 1u;
        return perDay > 0 && used >= perDay ? -1 : used;
    }

    uint32_t m_state = 0;
    // The flirting bits of the first spouse's side and of the other's.
    uint32_t m_flirtingBits[2] = {};
    std::vector<MarriageRequest> m_requests;
    // The user's marriage, as the server last sent it.
    MarriageInfo m_info;
    _UserId m_partners[2] = {"0", "0"};
    uint8_t m_flags[16] = {};

private:
    // The request flags follow the list; the screens are told to reload.
    void RecomputeRequestFlags();
};
