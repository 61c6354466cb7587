#pragma once
// The mailbox between the web portal's replies and the screens that show them: the last visit
// list (with its greeting state and the unread count), the last top-up tiers and the last first
// top-up offer. Each store marks its group new; once a frame the new groups go to the screens
// that can take them. A group without a taker keeps its result and its mark.
#include "Game/menu/VisitInfoModel/WebServiceRecords.h"
#include "base/proto/UserId.h"
#include "base/thread/RwLock.h"
#include "base/thread/Singleton.h"

#include <string>
#include <vector>

class WebServiceData : public Singleton<WebServiceData> {
public:
    // ---- the portal's visit calls ----
    static void GetRecentVisitsAsync(const _UserId& owner);
    static void GetUnreadVisitsAsync();
    static void VisitAquarium(const _UserId& owner);
    // Both block for at most the portal's board bound and tell whether the portal took the call
    // (false without a portal). The owner's visits are asked for again after a post.
    static bool LeaveMessage(const _UserId& owner, const char* text, int type);
    static bool DeleteMessage(const _UserId& owner, int type, const char* id);
    static void ResetNewVisitCount();

    // ---- stores (the portal's reply callbacks) ----
    static void GetRecentVisitsCallback(const char* owner, int newCount, const std::vector<VisitInfo>& list,
                                        const NewYearGreetingInfo& greeting, void* user);
    static void GetUnreadVisitsCountCallback(int count, void* user);
    static void CallBackRechargeInfo(const std::vector<RechargeInfo>& tiers, void* user);
    static void CallBackFirstRecharge(bool ok, const FirstRechargeInfo& offer, void* user);

    // The hand-off, once a frame before the menus update.
    void Update(int dt);

    // ---- reads (tests and the screens) ----
    bool IsVisitNew() const { return m_visitNew; }
    bool IsTierNew() const { return m_tierNew; }
    bool IsOfferNew() const { return m_offerNew; }
    int GetNewVisitCount() const { return m_newVisitCount; }
    const std::string& GetVisitOwner() const { return m_owner; }
    const NewYearGreetingInfo& GetGreeting() const { return m_greeting; }
    const FirstRechargeInfo& GetFirstRecharge() const { return m_firstRecharge; }
    // The first top-up record as last stored, copied under its lock (the reply thread writes it).
    FirstRechargeInfo CopyFirstRecharge();

private:
    struct VisitHandOff;
    bool TakeVisits(VisitHandOff& out);
    void HandOffVisits();
    // A new group and its taker's consent: the copy to hand over, the mark cleared.
    bool TakeTiers(std::vector<RechargeInfo>& out);
    bool TakeOffer(FirstRechargeInfo& out);

    std::vector<VisitInfo> m_visits;
    int m_newVisitCount = 0;
    RwLock m_visitLock;
    bool m_visitNew = false;
    std::string m_owner;
    NewYearGreetingInfo m_greeting;
    std::vector<RechargeInfo> m_tiers;
    RwLock m_tierLock;
    bool m_tierNew = false;
    FirstRechargeInfo m_firstRecharge;
    RwLock m_offerLock;
    bool m_offerNew = false;
};
