// The marriage manager: the request list it keeps, the flags and tips that follow it and the
// flirt records it reads.
#include "Game/Network/CGameSession.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "base/proto/UserRecords.h"
#include "support/DropSingleton.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace marriagemgr {

// Feeds request lists straight to the marriage manager and checks the held ids, state flags,
// proposal count and tips that come out. The fixture makes 10001 the current user and black-lists
// 40004, so the names in a request decide how it is treated. State carries over between the calls
// of a test, so the steps depend on their order, and flags and tips are cleared in between to show
// what the next call sets. The flirt record test needs no fixture because it calls static
// functions.
constexpr int kProposal = 0;
constexpr int kDivorce = 1;

// The requester goes into name1 and the target into name2. At most eleven characters are copied,
// and strncpy adds no terminator when a name fills them all, so keep test ids shorter than that.
MarriageRequest Request(uint32_t id, const char* from, const char* to, int32_t kind, const char* message = "")
{
    MarriageRequest r;
    r.id = id;
    std::strncpy(r.name1, from, 11);
    std::strncpy(r.name2, to, 11);
    r.value = kind;
    r.text = message;
    return r;
}

class MarriageMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = CGameSession::newInstance();
        session->m_client.GetCurUser().m_userId = "10001";
        marriage = CMarriageMgr::newInstance();
        cgm = CGM::newInstance();
        tip = new DlgTopTipMsg(cgm, "dlgtip");
        cgm->SetDlg(CGM::DLG_TOP_TIP, tip);
        FriendInfo_V3 blocked;
        blocked.m_user.m_userId = "40004";
        session->m_client.OnLobbyAddFriendRet(0, blocked, true);
    }
    void TearDown() override
    {
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<CMarriageMgr>();
        testkit::DropSingleton<CGameSession>();
    }
    std::vector<uint32_t> HeldIds() const
    {
        std::vector<uint32_t> ids;
        for (const MarriageRequest& r : marriage->GetMarriageRequests())
            ids.push_back(r.id);
        return ids;
    }
    // Reading also empties the tip dialog, so a later call returns just the tips raised since the
    // previous one.
    std::vector<std::string> TakeTips()
    {
        std::vector<std::string> texts;
        for (const auto& entry : tip->GetMsgs())
            texts.push_back(entry.text);
        tip->ClearMsg(1);
        return texts;
    }

    // Gives both string ids known texts, so a test can tell which tip was shown and what count was
    // put into it.
    testkit::UiStrings strings{1800, {{1764, "%d proposals wait"}, {1765, "your partner asks for a divorce"}}};
    CGameSession* session = nullptr;
    CMarriageMgr* marriage = nullptr;
    CGM* cgm = nullptr;
    DlgTopTipMsg* tip = nullptr;
};

TEST_F(MarriageMgrTest, IncomingRequestsMergeByIdAndSkipBlackListedProposers)
{
    struct Step {
        const char* what;
        bool replace;
        std::vector<MarriageRequest> incoming;
        std::vector<uint32_t> held;
        int proposals;
        bool proposing;
    };
    // A row starts from the list the row before left behind. The second one sends ids 1 and 3
    // against held 1 and 2: id 1 is overwritten where it stands, 3 is dropped because 40004
    // proposes, and 2 stays.
    const Step steps[] = {
        {"a replace fills the list", true,
         {Request(1, "20002", "10001", kProposal), Request(2, "10001", "30003", kProposal)}, {1, 2}, 1, true},
        {"a known id is updated in place, a black-listed proposer is dropped", false,
         {Request(1, "20002", "10001", kProposal, "again"), Request(3, "40004", "10001", kProposal)}, {1, 2}, 1, true},
        {"the black-listed user's divorce request and own proposal pass", false,
         {Request(4, "40004", "10001", kDivorce), Request(5, "10001", "40004", kProposal)}, {1, 2, 4, 5}, 1, true},
        {"a proposal to someone else is kept but not counted", false,
         {Request(6, "30003", "20002", kProposal)}, {1, 2, 4, 5, 6}, 1, true},
        {"a replace with nothing empties the list", true, {}, {}, 0, false},
    };
    for (const Step& step : steps) {
        marriage->SetMarriageRequest(step.replace, step.incoming);
        EXPECT_EQ(step.held, HeldIds()) << step.what;
        EXPECT_EQ(step.proposals, marriage->GetBeProposedNumber()) << step.what;
        EXPECT_EQ(step.proposing, (marriage->m_state & CMarriageMgr::kProposing) != 0) << step.what;
        EXPECT_TRUE(marriage->m_state & CMarriageMgr::kDataChanged) << step.what;
        // Cleared so that the next step has to set the flag anew; otherwise the first step would
        // satisfy the later checks.
        marriage->m_state &= ~CMarriageMgr::kDataChanged;
    }
    // The table compares ids and counts, which an ignored update would also pass; the text shows
    // that the stored content was replaced.
    marriage->SetMarriageRequest(true, {Request(1, "20002", "10001", kProposal)});
    marriage->SetMarriageRequest(false, {Request(1, "20002", "10001", kProposal, "updated")});
    EXPECT_EQ("updated", marriage->GetMarriageRequests()[0].text);
}

TEST_F(MarriageMgrTest, TheProposalTipShowsOnlyWhenTheCountRises)
{
    marriage->SetMarriageRequest(true, {Request(1, "20002", "10001", kProposal), Request(2, "40004", "10001", kProposal)});
    EXPECT_EQ(std::vector<std::string>{"1 proposals wait"}, TakeTips()) << "the black-listed proposal is not counted";
    marriage->SetMarriageRequest(false, {Request(1, "20002", "10001", kProposal, "same id")});
    EXPECT_TRUE(TakeTips().empty()) << "an update does not raise the count";
    // Held request 1 plus the new request 3 make two, and the tip carries that total, not the
    // number added.
    marriage->SetMarriageRequest(false, {Request(3, "30003", "10001", kProposal)});
    EXPECT_EQ(std::vector<std::string>{"2 proposals wait"}, TakeTips());
    marriage->DelMarriageRequest(1);
    EXPECT_EQ(1, marriage->GetBeProposedNumber());
    EXPECT_TRUE(TakeTips().empty()) << "a fall shows nothing";
    marriage->SetMarriageRequest(true, {});
    EXPECT_TRUE(TakeTips().empty());
}

TEST_F(MarriageMgrTest, WhileMarriedOnlyTheDivorceFlagsFollowTheList)
{
    // Here kFlirting does not come from the list and must survive the recomputation. Request 1 is
    // the player's own and yields kDivorcing, while the proposal leaves the count bits at zero.
    marriage->m_state = CMarriageMgr::kMarried | CMarriageMgr::kFlirting;
    marriage->SetMarriageRequest(true, {Request(1, "10001", "20002", kDivorce), Request(2, "30003", "10001", kProposal)});
    EXPECT_EQ(CMarriageMgr::kMarried | CMarriageMgr::kFlirting | CMarriageMgr::kDivorcing | CMarriageMgr::kDataChanged,
              marriage->m_state)
        << "no proposal is counted while married";
    EXPECT_TRUE(TakeTips().empty());

    // The partner's request shows its tip at every recomputation while it is open.
    marriage->SetMarriageRequest(false, {Request(3, "20002", "10001", kDivorce)});
    EXPECT_TRUE(marriage->m_state & CMarriageMgr::kDivorceAsked);
    marriage->DelMarriageRequest(2);
    // Two calls since the last TakeTips, the merge and the removal of request 2, found request 3
    // open, hence the same text twice.
    EXPECT_EQ((std::vector<std::string>{"your partner asks for a divorce", "your partner asks for a divorce"}), TakeTips());
    marriage->DelMarriageRequest(3);
    EXPECT_FALSE(marriage->m_state & CMarriageMgr::kDivorceAsked);
    EXPECT_TRUE(marriage->m_state & CMarriageMgr::kDivorcing);
    EXPECT_TRUE(TakeTips().empty());
}

TEST_F(MarriageMgrTest, AnUnknownIdRemovesNothingAndMarksNothing)
{
    marriage->SetMarriageRequest(true, {Request(1, "20002", "10001", kProposal)});
    // The replace has just set this flag; unless it is cleared, a removal that set it again would
    // go unnoticed.
    marriage->m_state &= ~CMarriageMgr::kDataChanged;
    const uint32_t before = marriage->m_state;
    marriage->DelMarriageRequest(9);
    EXPECT_EQ(before, marriage->m_state);
    EXPECT_EQ(std::vector<uint32_t>{1}, HeldIds());
}

TEST_F(MarriageMgrTest, TheGettersTellRequesterFromTarget)
{
    marriage->SetMarriageRequest(true, {Request(1, "20002", "10001", kProposal), Request(2, "10001", "30003", kProposal),
                                        Request(3, "30003", "10001", kProposal), Request(4, "20002", "10001", kDivorce),
                                        Request(5, "10001", "20002", kDivorce)});
    // The index runs over the proposals to the player, not over the list: index 1 skips the
    // player's own request 2 and lands on request 3. Index 2 is past the end and yields null, like
    // a negative one.
    ASSERT_NE(nullptr, marriage->GetBeProposedRequest(0));
    EXPECT_EQ(1u, marriage->GetBeProposedRequest(0)->id);
    ASSERT_NE(nullptr, marriage->GetBeProposedRequest(1));
    EXPECT_EQ(3u, marriage->GetBeProposedRequest(1)->id);
    EXPECT_EQ(nullptr, marriage->GetBeProposedRequest(2));
    EXPECT_EQ(nullptr, marriage->GetBeProposedRequest(-1));
    ASSERT_NE(nullptr, marriage->GetProposeRequest());
    EXPECT_EQ(2u, marriage->GetProposeRequest()->id);
    ASSERT_NE(nullptr, marriage->GetDivorceRequest());
    EXPECT_EQ(5u, marriage->GetDivorceRequest()->id);
    ASSERT_NE(nullptr, marriage->GetBeDivorcedRequest());
    EXPECT_EQ(4u, marriage->GetBeDivorcedRequest()->id);
}

TEST(MarriageFlirtRecord, FieldsSplitTheRecordByTheDailyCount)
{
    struct Case {
        unsigned record;
        int count;
        int made;
        int typeOfField1;
    };
    // The 32 bits split into fields of 32 / count bits, lowest first. The value made is the index
    // of the first empty field, or -1 when none is free; a type is the position of the field's set
    // bit. With 0x1 | 0x4 << 10 and count 3, field 0 holds 1, field 1 holds 4 and field 2 is
    // empty, so made is 2 and field 1 has type 2. Type 0 means either bit 0 or an empty field.
    const Case cases[] = {
        // Three fields of ten bits.
        {0, 3, 0, 0},
        {0x1u | (0x4u << 10), 3, 2, 2},
        {0x2u | (0x1u << 10) | (0x8u << 20), 3, -1, 0},
        {0x4u << 20, 3, 0, 0},
        // One field is the whole record: any bit makes it used.
        {0, 1, 0, 0},
        {0x80000000u, 1, -1, 0},
        // No configuration yet, and more fields than bits.
        {0, 0, -1, 0},
        {0xFFFFFFFFu, 0, -1, 0},
        {0xFFFFFFFFu, 33, 0, 0},
        {0, -2, -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.made, CMarriageMgr::GetCurFlirtingTime(c.record, c.count)) << std::hex << c.record << " / " << c.count;
        EXPECT_EQ(c.typeOfField1, CMarriageMgr::GetCurFlirtingType(c.record, 1, c.count))
            << std::hex << c.record << " / " << c.count;
    }
    EXPECT_EQ(3, CMarriageMgr::GetCurFlirtingType(0x8u << 20, 2, 3));
    EXPECT_EQ(31, CMarriageMgr::GetCurFlirtingType(0x80000000u, 0, 1));
    EXPECT_EQ(0, CMarriageMgr::GetCurFlirtingType(0xFFFFFFFFu, 4, 3)) << "a field past the record is empty";
}

} // namespace marriagemgr
