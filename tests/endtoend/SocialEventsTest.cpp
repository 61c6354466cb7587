// Social events in the running client: once the home aquarium holds the fish, the player (with
// friends' online notices switched on) asks for a friend as the friend list would (that screen is
// not built). The lobby accepts; the friend comes online, says hello and announces a hug to the
// player, sends flowers and, as a guild's master, answers the player's application. The chat line,
// the announcement (with a link to the friend's card), the online notice, the flowers (both players
// linked) and the guild's answer reach the overlay's chat as lines; the added friend's notice shows
// in the message box. The friend has also proposed to the player: the game service lists the
// proposal after the fish list, the player accepts it as the proposal list would (that screen is not
// built either), and the wedding record makes the player married with its tip.
#include "EndToEndRun.h"
#include "RoadToMap.h"
#include "ScreenLookups.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "support/ChatPanelLines.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using testkit::EndToEndRun;
using testkit::LineWith;
using testkit::RoadSeen;
using testkit::ScriptRoadToMap;

namespace sociale2e {

// "channel text" of every line the overlay's chat panel composed, each link as "[its text]".
std::vector<std::string> ChatLines()
{
    std::vector<std::string> lines;
    for (const testkit::ChatLine& l : testkit::ChatLines(testkit::ChatLines::Panel()).Lines())
        lines.push_back(std::to_string(l.channel) + " " + l.text);
    return lines;
}

// "id requester>target kind message ring" of a marriage request.
std::string Proposal(const MarriageRequest& r)
{
    return std::to_string(r.id) + " " + std::string(r.name1) + ">" + r.name2 + " " + std::to_string(r.value) + " " +
           r.text + " " + std::to_string(r.fields[1]);
}

} // namespace sociale2e

TEST(EndToEnd, SocialEventsReachTheChat)
{
    EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServerWithScenario("social", "social.friend_name = Coral\nmarriage.proposal_id = 41\n", error))
        << error;
    const std::string discovery = run.DiscoveryUrl();

    constexpr uint64_t kLastFrame = 1500;
    constexpr uint64_t kSettleFrames = 15;
    RoadSeen seen;
    // The player stays in the aquarium.
    seen.searched = true;
    uint64_t askedFrame = 0, noticeFrame = 0;
    bool captured = false;
    std::string boxText;
    std::vector<std::string> lines;
    std::string proposal, spouses;
    bool married = false;
    std::vector<std::string> tips;
    testkit::RgbaImage notice;
    ScriptRoadToMap(run, discovery, kLastFrame, &seen, [&](EndToEndRun::Frame& frame, CGameSession& session, Game&) {
        if (!askedFrame && seen.fishFrame && frame.number > seen.fishFrame + 30) {
            askedFrame = frame.number;
            LGM::SetLocalConfig("open_friend_onoffline_tip", "1");
            session.m_client.AddFriend(_UserId("10002"), false);
        }
        auto* box = testkit::OverlayDlg<DlgMsgBox>(CGM::DLG_MSGBOX);
        if (askedFrame && !noticeFrame && box && box->IsShow() && !box->GetQueue().empty()) {
            noticeFrame = frame.number;
            boxText = box->GetQueue().back().text;
        }
        if (noticeFrame && !captured && frame.number == noticeFrame + kSettleFrames)
            captured = frame.read(notice);
        lines = sociale2e::ChatLines();
        CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
        if (askedFrame && proposal.empty() && marriage && !marriage->GetMarriageRequests().empty()) {
            const MarriageRequest& asked = marriage->GetMarriageRequests().front();
            proposal = sociale2e::Proposal(asked);
            session.SendAccountMarriageRequestReturn(asked.id, true, 3, "Diver");
        }
        if (marriage && !married && (marriage->m_state & CMarriageMgr::kMarried)) {
            married = true;
            spouses = std::string(marriage->m_info.name1) + "+" + marriage->m_info.name2;
        }
        if (auto* tip = testkit::OverlayDlg<DlgTopTipMsg>(CGM::DLG_TOP_TIP))
            for (const _st_ttm& shown : tip->GetMsgs())
                if (std::find(tips.begin(), tips.end(), shown.text) == tips.end())
                    tips.push_back(shown.text);
    });
    run.StopWhen([&] { return captured && lines.size() >= 6 && married; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    const std::vector<std::string> server = run.ServerLines();
    std::string log;
    for (const std::string& line : server)
        log += line + "\n";

    ASSERT_TRUE(askedFrame) << "the aquarium never held the fish; the server's log:\n" << log;
    EXPECT_NE(LineWith(server, {"CL_ADD_FRIEND", "user=\"10002\""}), "") << log;
    ASSERT_TRUE(captured) << "no friend notice was shown; the server's log:\n" << log;
    EXPECT_EQ(boxText, "Coral is now your friend.");
    // The added friend's line, the online notice, the hello, and the hug naming the friend by a
    // link to the card and the player as "you": each composed with its label and name links.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "8 [System][Coral] is now your friend.",
                         "8 [System][Coral] is online.",
                         "4 [Coral][Coral]Hello from the reef!",
                         "8 [System][Coral] hugs you.",
                         "8 [System][Diver] got flowers from [Coral]: 3\x12img src='texture/2d/symbol/flower.png'/\x13",
                         "8 [System]The guild answered your application: We are full, sorry.",
                     }))
        << log;
    // The proposal as the client kept it, the player's answer, and the wedding it brought.
    EXPECT_EQ(proposal, "41 10002>10001 0 Will you share my reef? 2") << log;
    EXPECT_NE(LineWith(server, {"MARRIAGE_REQUEST_RETURN", "request=41", "accept=1", "ring=3"}), "") << log;
    EXPECT_TRUE(married) << log;
    EXPECT_EQ(spouses, "10002+10001");
    EXPECT_NE(std::find(tips.begin(), tips.end(), "You are married!"), tips.end());
    const std::string mismatch = testkit::matchReference(testkit::cropImage(notice, 100, 90, 280, 140),
                                                         testkit::ReferencePath("friend_notice.png"), "friend_notice",
                                                         8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
