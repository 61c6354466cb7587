// The marriage packets: the marriage manager kept current, tips and notices of the answers, flirts
// and the marriage rules.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/ui/MarriageConfig.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuServices.h"
#include "base/proto/UserRecords.h"
#include "support/NewcomerTasks.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace marriagepackets {

using testkit::BodyWriter;

class MarriagePacketsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        session->m_client.GetCurUser().m_userId = "10001";
        session->m_sendTap = [this](const INetPacket& p) { sent.push_back(p.GetOpcode()); };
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
        testkit::DropSingleton<CGameSession>();
        newcomer.Clear(game);
        delete game;
    }
    void Receive(uint16_t code, const std::string& body) { testkit::ReceivePacket(*session, code, body); }
    static MarriageRequest Request(uint32_t id, const char* from, const char* to, int32_t kind)
    {
        MarriageRequest r;
        r.id = id;
        std::strncpy(r.name1, from, 11);
        std::strncpy(r.name2, to, 11);
        r.value = kind;
        return r;
    }
    static std::string Requests(uint8_t replace, const std::vector<MarriageRequest>& list)
    {
        BodyWriter w;
        w.u8(replace).u32(uint32_t(list.size()));
        for (const MarriageRequest& r : list)
            w.raw(testkit::WriteMarriageRequestBody(r, 0));
        return w.str();
    }
    static std::string Info(uint32_t id)
    {
        MarriageInfo info;
        info.id = id;
        std::strcpy(info.name1, "10001");
        std::strcpy(info.name2, "20002");
        // The first and the second spouse's flirting bits.
        info.groupA[1] = 0x5;
        info.groupA[2] = 0x3;
        return testkit::WriteMarriageInfoBody(info);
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

    testkit::UiStrings strings{1700, {{1675, "you proposed to %s"}, {1679, "you asked %s for a divorce"}}};
    Game* game = nullptr;
    testkit::NewcomerTasks newcomer;
    CGameSession* session = nullptr;
    CMarriageMgr* marriage = nullptr;
    CGM* cgm = nullptr;
    DlgMsgBox* box = nullptr;
    DlgTopTipMsg* tip = nullptr;
    std::vector<uint16_t> sent;
};

TEST_F(MarriagePacketsTest, TheMarriageInfoFollowsTheMarriedByte)
{
    marriage->m_state = CMarriageMgr::kMarried | CMarriageMgr::kFlirting;
    marriage->m_requests.push_back(Request(1, "10001", "20002", 1));
    Receive(201, BodyWriter().u8(0).str());
    EXPECT_EQ(CMarriageMgr::kDataChanged, marriage->m_state);
    EXPECT_TRUE(HeldIds().empty());

    marriage->m_requests.push_back(Request(2, "20002", "10001", 0));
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
    Receive(202, whole.substr(0, whole.size() - 2));
    EXPECT_EQ(std::vector<uint32_t>{9}, HeldIds());
}

TEST_F(MarriagePacketsTest, ARemovalNamesAStoredRequest)
{
    marriage->m_requests = {Request(1, "10001", "20002", 0), Request(2, "20002", "10001", 0)};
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
    Receive(212, BodyWriter().u32(56).userId("10001").userId("20002").str());
    EXPECT_TRUE(marriage->m_state & CMarriageMgr::kMarried);
    Receive(212, BodyWriter().u32(55).userId("10001").userId("20002").str());
    EXPECT_EQ(CMarriageMgr::kDataChanged, marriage->m_state);
    EXPECT_EQ("ui1676", Tips().back());
}

TEST_F(MarriagePacketsTest, CommitAndRequestAnswersTellTheirOutcome)
{
    struct Case {
        uint16_t code;
        std::string body;
        std::string notice;
    };
    const Case cases[] = {
        {209, BodyWriter().u8(0).u32(0).str(), "ui1677"},
        {209, BodyWriter().u8(0).u32(4).str(), "ui1678"},
        {209, BodyWriter().u8(0).str(), "ui1677"},
        {209, BodyWriter().u8(1).raw(testkit::WriteMarriageRequestBody(Request(1, "10001", "2", 0), 0)).str(), ""},
        {211, BodyWriter().u8(0).u32(3).str(), "ui995"},
        {211, BodyWriter().u8(1).u8(1).u32(0).str(), ""},
    };
    for (const Case& c : cases) {
        box->Clear();
        Receive(c.code, c.body);
        EXPECT_EQ(c.notice, Notices().empty() ? "" : Notices().front()) << c.code << " " << c.body.size();
    }
    EXPECT_TRUE(Tips().empty());
}

TEST_F(MarriagePacketsTest, AnAcceptedRequestNamesTheOtherUser)
{
    UserInfoBasic basic;
    basic.m_name = "Co\x12ra";
    session->m_client.GetUserCache().UpdateUser(_UserId("20002"), basic);
    marriage->m_requests = {Request(1, "10001", "20002", 1)};
    Receive(211, BodyWriter().u8(1).u8(0).u32(0).str());
    marriage->m_requests = {Request(1, "10001", "20002", 1), Request(2, "10001", "30003", 0)};
    Receive(211, BodyWriter().u8(1).u8(0).u32(0).str());
    marriage->m_requests = {Request(1, "20002", "10001", 0)};
    Receive(211, BodyWriter().u8(1).u8(0).u32(0).str());
    EXPECT_EQ((std::vector<std::string>{"you asked Cora for a divorce", "you proposed to "}), Tips());
}

TEST_F(MarriagePacketsTest, AFlirtsKindIsHeldToTheFourEffects)
{
    const std::pair<int, std::string> kinds[] = {{7, "Effects/didiver/scene/world.beff"},
                                                 {-1, "Effects/didiver/scene/warmed_01.beff"},
                                                 {1, "Effects/didiver/scene/dinner_01.beff"},
                                                 {2, "Effects/didiver/scene/shopping.beff"}};
    for (const auto& [kind, file] : kinds)
        EXPECT_EQ(file, CGameSession::FlirtEffectFile(kind)) << kind;
}

TEST_F(MarriagePacketsTest, AFlirtAnswerEndsTheOwnFlirt)
{
    marriage->m_state = CMarriageMgr::kFlirting;
    Receive(214, BodyWriter().u8(1).i32(9).userId("20002").str());
    EXPECT_TRUE(marriage->m_state & CMarriageMgr::kFlirting);
    Receive(214, BodyWriter().u8(1).i32(9).userId("10001").str());
    EXPECT_FALSE(marriage->m_state & CMarriageMgr::kFlirting);
    marriage->m_state = CMarriageMgr::kFlirting;
    Receive(214, BodyWriter().u8(0).str());
    EXPECT_FALSE(marriage->m_state & CMarriageMgr::kFlirting);
    EXPECT_EQ(std::vector<std::string>{"ui995"}, Notices());
}

TEST_F(MarriagePacketsTest, TheRulesAreReadInOrderAndTheirCountsHeld)
{
    BodyWriter w;
    w.i32(2).i32(11).i32(12).i32(13).i32(21).i32(22).i32(23);   // two flirting kinds
    w.i32(5).i32(6).i32(7);                                      // punishments
    w.i32(66);                                                   // durations past the 64 slots
    for (int i = 0; i < 66; ++i)
        w.i32(1000 + i);
    w.i32(1).i32(31).i32(32).i32(33);                            // one proposal kind
    w.i32(0);                                                    // no levels
    w.i32(4).i32(99);
    Receive(217, w.str());
    EXPECT_EQ(2, _iFlirtingTypeNum);
    EXPECT_EQ(21, _iFlirtingCost[1]);
    EXPECT_EQ(23, _iFlirtingAddGoodwill[1]);
    EXPECT_EQ(5, _iFlirtingPunishDay);
    EXPECT_EQ(7, _iDivorcePunishPercentage);
    EXPECT_EQ(1063, _iMarriageRequestDuration[63]);
    EXPECT_EQ(1, _iProposalTypeNum);
    EXPECT_EQ(33, _iProposalCostItemStoreId[0]);
    EXPECT_EQ(0, _iMarriageLevelNum);
    EXPECT_EQ(4, _iFlirtingTimesPerDay);
    EXPECT_EQ(99, _iDivorceForceCost);

    // A count past the slots is held, its surplus read past; values missing at the end stay.
    BodyWriter big;
    big.i32(100);
    for (int i = 0; i < 100; ++i)
        big.i32(i).i32(i).i32(i);
    big.i32(8);
    Receive(217, big.str());
    EXPECT_EQ(64, _iFlirtingTypeNum);
    EXPECT_EQ(63, _iFlirtingCost[63]);
    EXPECT_EQ(8, _iFlirtingPunishDay);
    EXPECT_EQ(7, _iDivorcePunishPercentage);
    EXPECT_EQ(99, _iDivorceForceCost);
}

TEST_F(MarriagePacketsTest, AMateChangeTellsAWeddingOrADivorce)
{
    Receive(220, BodyWriter().userId("20002").str());
    Receive(220, BodyWriter().userId("").str());
    Receive(220, "");
    EXPECT_EQ((std::vector<std::string>{"ui1669", "ui1676", "ui1676"}), Tips());
}

} // namespace marriagepackets
