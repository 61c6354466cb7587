// The top tip banner of the overlay played by the real player: tips one after another, each
// stopping once in the middle of the clip's timeline for 1.5 s with sound 70, empty texts,
// invitations dropped when it hides in a match, and a clip of one frame.
#include "Game/Network/CGameSession.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/MenuCGM.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/MenuPackFixture.h"
#include "support/OverlayMovie.h"
#include "support/UiSoundTable.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What one tip did while it ran.
struct TipRun {
    std::string text;
    int stopFrame = -1;
    int heldMs = 0;
    int sounds = 0;
};

// Below the movie's 30 frames a second, so no frame is skipped.
constexpr int kTipFrameMs = 33;

class DlgTopTipMsgTest : public testkit::MenuPackFixture {
protected:
    void TearDown() override
    {
        if (CGM* cgm = CGM::s_instance.get()) {
            CGM::s_instance = nullptr;
            delete cgm;
        }
        if (CGameSession* session = CGameSession::s_instance.get()) {
            CGameSession::s_instance = nullptr;
            delete session;
        }
        MenuPackFixture::TearDown();
    }
    DlgTopTipMsg* MakeBanner(int frames)
    {
        Mount({{"ui/CGM.swf", testkit::OverlayMovie(frames)}});
        CGM* cgm = CGM::newInstance();
        cgm->Init(0);
        tip = dynamic_cast<DlgTopTipMsg*>(cgm->GetDlg(CGM::DLG_TOP_TIP));
        return tip;
    }
    fplayer::character* Clip() { return tip->GetDlgCharacter(); }
    bool Stopped() { return Clip()->get_play_state() == fplayer::character::STOP; }
    std::string Text()
    {
        const char* text = RoradeVO::GetText(RoradeVO::Find("txttip", Clip()));
        return text ? text : "";
    }
    // Runs frames until the queue is empty (at most limit frames), one record per tip.
    std::vector<TipRun> Run(int limit = 400)
    {
        const int total = tip->GetTopTipMsgNum();
        std::vector<TipRun> runs(total);
        for (int frame = 0; frame < limit && tip->GetTopTipMsgNum() > 0; ++frame) {
            const int left = tip->GetTopTipMsgNum();
            TipRun& run = runs[total - left];
            // A frame counts towards the hold when the banner stood still before or after it:
            // the frame that stops it and the frame that lets it go both add their time.
            const bool stoppedBefore = Stopped() && Clip()->get_current_frame() != 0;
            CGM::s_instance->Update(kTipFrameMs);
            if (run.text.empty())
                run.text = Text();
            for (int sound : testkit::UiSoundTable::TakeQueued())
                run.sounds += sound == 70;
            const bool stoppedAfter = tip->GetTopTipMsgNum() == left && Stopped();
            if (stoppedAfter)
                run.stopFrame = Clip()->get_current_frame();
            if (stoppedBefore || stoppedAfter)
                run.heldMs += kTipFrameMs;
        }
        return runs;
    }

    testkit::UiStrings strings;
    DlgTopTipMsg* tip = nullptr;
};

TEST_F(DlgTopTipMsgTest, TwoTipsPlayOneAfterTheOtherEachStoppingOnceWithItsSound)
{
    testkit::UiSoundTable sounds;
    ASSERT_NE(nullptr, MakeBanner(20));
    EXPECT_FALSE(tip->IsShow());
    tip->SetTopTipMsg("first", TOP_TIP_MSG_NOTICE);
    tip->SetTopTipMsg("second", TOP_TIP_MSG_INVITING);
    EXPECT_TRUE(tip->IsShow());
    EXPECT_EQ(1, tip->GetCurMsgType());
    const std::vector<TipRun> runs = Run();
    ASSERT_EQ(2u, runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_NE(std::string::npos, runs[i].text.find(i == 0 ? "first" : "second")) << runs[i].text;
        // 20 frames stop at frame 20 / 2 - 1 for 1,500 ms.
        EXPECT_EQ(9, runs[i].stopFrame) << i;
        EXPECT_GE(runs[i].heldMs, 1500) << i;
        EXPECT_LT(runs[i].heldMs, 1500 + 2 * kTipFrameMs) << i;
        EXPECT_EQ(1, runs[i].sounds) << i;
    }
    EXPECT_EQ(0, tip->GetTopTipMsgNum());
    EXPECT_EQ(0, tip->GetCurMsgType());
    EXPECT_FALSE(tip->IsShow());
    EXPECT_EQ(0, Clip()->get_current_frame());
}

// The playing tip withdrawn mid-banner (an invitation whose time is up): the next tip gets a
// banner of its own with its own text, instead of being dropped at the end of the old one.
TEST_F(DlgTopTipMsgTest, ATipClearedWhilePlayingLeavesTheNextItsOwnBanner)
{
    ASSERT_NE(nullptr, MakeBanner(20));
    tip->SetTopTipMsg("invitation", TOP_TIP_MSG_INVITING);
    tip->SetTopTipMsg("gift", TOP_TIP_MSG_NOTICE);
    for (int i = 0; i < 4; ++i)
        CGM::s_instance->Update(kTipFrameMs);
    ASSERT_NE(0, Clip()->get_current_frame());
    tip->ClearMsg(TOP_TIP_MSG_INVITING);
    const std::vector<TipRun> runs = Run();
    ASSERT_EQ(1u, runs.size());
    EXPECT_NE(std::string::npos, runs[0].text.find("gift")) << runs[0].text;
    EXPECT_EQ(9, runs[0].stopFrame);
    EXPECT_GE(runs[0].heldMs, 1500);
}

TEST_F(DlgTopTipMsgTest, EmptyTextsAreIgnored)
{
    ASSERT_NE(nullptr, MakeBanner(20));
    tip->SetTopTipMsg("", TOP_TIP_MSG_NOTICE);
    tip->SetTopTipMsg(nullptr, TOP_TIP_MSG_NOTICE);
    EXPECT_EQ(0, tip->GetTopTipMsgNum());
    EXPECT_FALSE(tip->IsShow());
}

TEST_F(DlgTopTipMsgTest, HidingInAMatchDropsTheInvitationsOnly)
{
    ASSERT_NE(nullptr, MakeBanner(20));
    CGameSession* session = CGameSession::newInstance();
    for (bool inGame : {false, true}) {
        session->m_gameRoom.m_roomId = inGame ? 7 : 0;
        tip->ClearMsg(1);
        tip->ClearMsg(2);
        tip->ClearMsg(3);
        tip->SetTopTipMsg("a", TOP_TIP_MSG_INVITED);
        tip->SetTopTipMsg("b", TOP_TIP_MSG_NOTICE);
        tip->SetTopTipMsg("c", TOP_TIP_MSG_INVITED);
        tip->SetTopTipMsg("d", TOP_TIP_MSG_INVITING);
        tip->Show(false);
        std::string left;
        for (const _st_ttm& m : tip->GetMsgs())
            left += m.text;
        EXPECT_EQ(inGame ? "bd" : "abcd", left) << inGame;
    }
    session->m_gameRoom.m_roomId = 0;
}

TEST_F(DlgTopTipMsgTest, AOneFrameClipStopsAtOnceAndStillHolds)
{
    testkit::UiSoundTable sounds;
    ASSERT_NE(nullptr, MakeBanner(1));
    tip->SetTopTipMsg("short", TOP_TIP_MSG_NOTICE);
    CGM::s_instance->Update(kTipFrameMs);
    EXPECT_EQ(std::vector<int>{70}, testkit::UiSoundTable::TakeQueued());
    EXPECT_EQ(1, tip->GetTopTipMsgNum());
    int frames = 1;
    while (tip->GetTopTipMsgNum() > 0 && frames < 200) {
        CGM::s_instance->Update(kTipFrameMs);
        ++frames;
    }
    EXPECT_EQ(0, tip->GetTopTipMsgNum());
    EXPECT_GE(frames * kTipFrameMs, 1500);
    EXPECT_LT(frames * kTipFrameMs, 1500 + 3 * kTipFrameMs);
    EXPECT_TRUE(testkit::UiSoundTable::TakeQueued().empty());
    EXPECT_FALSE(tip->IsShow());
}

} // namespace
