// The marriage packets as the marriage manager and the overlay take them: the manager kept current,
// and the tips and notices of weddings, divorces, requests and flirts.
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuServices.h"
#include "base/proto/UserRecords.h"
#include "support/MarriagePacketsFixture.h"
#include "support/NewcomerTasks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marriagepackets {

using testkit::BodyWriter;

// Feeds encoded packets through Receive and checks what they do to the marriage manager, the tip
// dialog, the message box queue and the packets sent back. The fixture starts each test with zero
// state and an empty request list; a test may then write m_state or m_requests directly to set the
// scene. Such writes bypass the recomputation of flags and counts, so list and state can disagree
// until a packet triggers it. Exact comparisons of m_state therefore also show which bits a packet
// clears or leaves alone.
class MarriagePacketsTest : public MarriagePacketsFixture {
protected:
    void SetUp() override
    {
        MarriagePacketsFixture::SetUp();
        // A manager may already exist at this point, so it is reused and then reset by hand.
        marriage = CMarriageMgr::s_instance ? CMarriageMgr::s_instance.get() : CMarriageMgr::newInstance();
        marriage->m_state = 0;
        marriage->ClearMarriageRequests();
        cgm = CGM::newInstance();
        box = new DlgMsgBox(cgm, "msgbox");
        cgm->SetDlg(CGM::DLG_MSGBOX, box);
        tip = new DlgTopTipMsg(cgm, "dlgtip");
        cgm->SetDlg(CGM::DLG_TOP_TIP, tip);
    }
    void TearDown() override
    {
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<CMarriageMgr>();
        // Needs the base fixture's game, so it runs before the base TearDown.
        newcomer.Clear(game);
        MarriagePacketsFixture::TearDown();
    }
    std::vector<uint32_t> HeldIds() const
    {
        std::vector<uint32_t> ids;
        for (const MarriageRequest& r : marriage->GetMarriageRequests())
            ids.push_back(r.id);
        return ids;
    }
    std::vector<std::string> Tips() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : tip->GetMsgs())
            texts.push_back(entry.text);
        return texts;
    }
    std::vector<std::string> Notices() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : box->GetQueue())
            texts.push_back(entry.text);
        return texts;
    }

    testkit::NewcomerTasks newcomer;
    CMarriageMgr* marriage = nullptr;
    CGM* cgm = nullptr;
    DlgMsgBox* box = nullptr;
    DlgTopTipMsg* tip = nullptr;
};

TEST_F(MarriagePacketsTest, TheMarriageInfoFollowsTheMarriedByte)
{
    marriage->m_state = CMarriageMgr::kMarried | CMarriageMgr::kFlirting;
    marriage->m_requests.push_back(Request(1, "10001", "20002", 1));
    Receive(201, BodyWriter().u8(0).str());
    EXPECT_EQ(CMarriageMgr::kDataChanged, marriage->m_state);
    EXPECT_TRUE(HeldIds().empty());

    marriage->m_requests.push_back(Request(2, "20002", "10001", 0));
    // The change from single to married drops the held proposal as well, whereas a repeated
    // married byte further down keeps the list.
    Receive(201, BodyWriter().u8(1).raw(Info(77)).str());
    EXPECT_EQ(CMarriageMgr::kMarried | CMarriageMgr::kDataChanged, marriage->m_state);
    EXPECT_EQ(77u, marriage->m_info.id);
    EXPECT_STREQ("20002", marriage->m_info.name2);
    EXPECT_TRUE(HeldIds().empty());
    // The screens read the partners and their flirting bits from the manager.
    EXPECT_TRUE(marriage->IsFirstPartner(_UserId("10001")));
    EXPECT_FALSE(marriage->IsFirstPartner(_UserId("20002")));
    EXPECT_TRUE(marriage->m_partners[1] == _UserId("20002"));
    EXPECT_EQ(0x5u, marriage->m_flirtingBits[0]);
    EXPECT_EQ(0x3u, marriage->m_flirtingBits[1]);

    // Still married: the requests stay and the record is replaced.
    marriage->m_state = CMarriageMgr::kMarried;
    marriage->m_requests.push_back(Request(3, "20002", "10001", 1));
    Receive(201, BodyWriter().u8(1).raw(Info(78)).str());
    EXPECT_EQ(std::vector<uint32_t>{3}, HeldIds());
    EXPECT_EQ(78u, marriage->m_info.id);
    // Request 3 is the partner's divorce request, yet kDivorceAsked is absent: this packet marks
    // the data changed without recomputing the flags from the list.
    EXPECT_EQ(CMarriageMgr::kMarried | CMarriageMgr::kDataChanged, marriage->m_state);
}

TEST_F(MarriagePacketsTest, RequestsAreReplacedUpdatedOrAppended)
{
    FriendInfo_V3 blocked;
    blocked.m_user.m_userId = "40004";
    session->m_client.OnLobbyAddFriendRet(0, blocked, true);

    Receive(202, Requests(1, {Request(1, "20002", "10001", 0), Request(2, "10001", "30003", 0)}));
    EXPECT_EQ((std::vector<uint32_t>{1, 2}), HeldIds());
    EXPECT_TRUE(marriage->m_state & CMarriageMgr::kProposing);

    MarriageRequest changed = Request(1, "20002", "10001", 1);
    // A first argument of 0 merges: request 1 turns from a proposal into a divorce request in
    // place, 3 is dropped as a proposal from the black-listed 40004, and 4 passes because it asks
    // for a divorce.
    Receive(202, Requests(0, {changed, Request(3, "40004", "10001", 0), Request(4, "40004", "10001", 1)}));
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 4}), HeldIds());
    EXPECT_EQ(1, marriage->GetMarriageRequests()[0].value);
    EXPECT_FALSE(marriage->m_state & CMarriageMgr::kDivorceAsked) << "divorce flags are kept only while married";

    Receive(202, Requests(1, {Request(5, "20002", "10001", 0)}));
    EXPECT_EQ(std::vector<uint32_t>{5}, HeldIds());
    EXPECT_FALSE(marriage->m_state & CMarriageMgr::kProposing);
    EXPECT_TRUE(marriage->m_state & CMarriageMgr::kDataChanged);
}

// The low sixteen bits of the state count the proposals made to the player, not his own.
TEST_F(MarriagePacketsTest, TheStateCountsTheProposalsToThePlayer)
{
    // Requests 1 and 3 count, 2 is the player's own and 4 is a divorce request, which gives 2.
    Receive(202, Requests(1, {Request(1, "20002", "10001", 0), Request(2, "10001", "30003", 0),
                              Request(3, "30003", "10001", 0), Request(4, "20002", "10001", 1)}));
    EXPECT_EQ(2, marriage->GetBeProposedNumber());
    EXPECT_TRUE(marriage->m_state & CMarriageMgr::kProposing) << "the count leaves the flags";
    Receive(202, Requests(1, {Request(5, "20002", "30003", 0)}));
    EXPECT_EQ(0, marriage->GetBeProposedNumber());
}

TEST_F(MarriagePacketsTest, ACutRequestListChangesNothing)
{
    marriage->m_requests.push_back(Request(9, "20002", "10001", 0));
    const std::string whole = Requests(1, {Request(1, "20002", "10001", 0), Request(2, "20002", "10001", 0)});
    // The packet asks for a replace but lacks its last two bytes. Request 9 survives, so the old
    // list must not be touched before the new one has been read in full.
    Receive(202, whole.substr(0, whole.size() - 2));
    EXPECT_EQ(std::vector<uint32_t>{9}, HeldIds());
}

TEST_F(MarriagePacketsTest, ARemovalNamesAStoredRequest)
{
    marriage->m_requests = {Request(1, "10001", "20002", 0), Request(2, "20002", "10001", 0)};
    // Neither 0 nor 7 is held, and the zero state shows that no recomputation ran: one would have
    // counted request 2.
    Receive(203, BodyWriter().u32(0).str());
    Receive(203, BodyWriter().u32(7).str());
    EXPECT_EQ((std::vector<uint32_t>{1, 2}), HeldIds());
    EXPECT_EQ(0u, marriage->m_state);
    Receive(203, BodyWriter().u32(1).str());
    EXPECT_EQ(std::vector<uint32_t>{2}, HeldIds());
    EXPECT_EQ(CMarriageMgr::kDataChanged | 1u, marriage->m_state) << "the proposal to the player stays counted";
}

TEST_F(MarriagePacketsTest, ACutMarriageRecordIsDropped)
{
    Receive(204, Info(55).substr(0, 20));
    // The married byte is whole here and the record after it is not; the byte alone must not marry
    // the player.
    Receive(201, BodyWriter().u8(1).raw(Info(56).substr(0, 30)).str());
    EXPECT_EQ(0u, marriage->m_state);
    EXPECT_EQ(0u, marriage->m_info.id);
    EXPECT_TRUE(Tips().empty());
}

TEST_F(MarriagePacketsTest, AWeddingMarriesAndCompletesTheOpenNewcomerTasks)
{
    marriage->m_requests.push_back(Request(1, "10001", "20002", 0));
    marriage->m_requests.push_back(Request(2, "20003", "10001", 0));
    // The player's own proposal and one addressed to him, as the request list left them.
    marriage->m_state = CMarriageMgr::kProposing | 1u;
    // Complete before the wedding arrives, so this task is no longer open, and the check at the
    // end expects a single 103.
    newcomer.Complete(*game, 877);
    Receive(204, Info(55));
    EXPECT_EQ(CMarriageMgr::kMarried | CMarriageMgr::kDataChanged, marriage->m_state);
    EXPECT_TRUE(HeldIds().empty());
    EXPECT_EQ(55u, marriage->m_info.id);
    EXPECT_EQ(std::vector<std::string>{"ui1669"}, Tips());
    EXPECT_EQ(std::vector<uint16_t>{103}, sent);
}

TEST_F(MarriagePacketsTest, ADivorceOfAnotherMarriageChangesNothing)
{
    Receive(204, Info(55));
    tip->ClearMsg(1);
    // Marriage 55 is held, so id 56 does not match although the user ids do: the marriage id
    // decides.
    Receive(212, BodyWriter().u32(56).userId("10001").userId("20002").str());
    EXPECT_TRUE(marriage->m_state & CMarriageMgr::kMarried);
    Receive(212, BodyWriter().u32(55).userId("10001").userId("20002").str());
    EXPECT_EQ(CMarriageMgr::kDataChanged, marriage->m_state);
    EXPECT_EQ("ui1676", Tips().back());
}

TEST_F(MarriagePacketsTest, AnAcceptedRequestNamesTheOtherUser)
{
    UserInfoBasic basic;
    // The tip reads Cora, so the control character is left out of the text. The escape ends after
    // 12 because r is no hex digit.
    basic.m_name = "Co\x12ra";
    session->m_client.GetUserCache().UpdateUser(_UserId("20002"), basic);
    marriage->m_requests = {Request(1, "10001", "20002", 1)};
    Receive(211, BodyWriter().u8(1).u8(0).u32(0).str());
    // With a divorce request and a proposal of the player's both held, the proposal is the one
    // named. No name was cached for 30003, so the tip ends with an empty one.
    marriage->m_requests = {Request(1, "10001", "20002", 1), Request(2, "10001", "30003", 0)};
    Receive(211, BodyWriter().u8(1).u8(0).u32(0).str());
    // A request made by the other user adds no tip, which is why the final list has two texts for
    // three packets.
    marriage->m_requests = {Request(1, "20002", "10001", 0)};
    Receive(211, BodyWriter().u8(1).u8(0).u32(0).str());
    EXPECT_EQ((std::vector<std::string>{"you asked Cora for a divorce", "you proposed to "}), Tips());
}

TEST_F(MarriagePacketsTest, AFlirtAnswerEndsTheOwnFlirt)
{
    marriage->m_state = CMarriageMgr::kFlirting;
    // The user id in a successful answer decides: the partner's leaves kFlirting set, the player's
    // clears it.
    Receive(214, BodyWriter().u8(1).i32(9).userId("20002").str());
    EXPECT_TRUE(marriage->m_state & CMarriageMgr::kFlirting);
    Receive(214, BodyWriter().u8(1).i32(9).userId("10001").str());
    EXPECT_FALSE(marriage->m_state & CMarriageMgr::kFlirting);
    marriage->m_state = CMarriageMgr::kFlirting;
    // A failed answer carries no user id and still ends the flirt. It is also the one that queues
    // a notice, since the box holds a single text after all three answers.
    Receive(214, BodyWriter().u8(0).str());
    EXPECT_FALSE(marriage->m_state & CMarriageMgr::kFlirting);
    EXPECT_EQ(std::vector<std::string>{"ui995"}, Notices());
}

} // namespace marriagepackets
