// The in-match speech bubbles on a match movie of their eight clips: slots handed out in order
// and reused, the middle piece growing with the text, and a unit's bubble showing for five
// seconds after it speaks.
#include "Game/menu/ChatBubbleGroup.h"

#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/IGM.h"
#include "support/ActorPackets.h"
#include "support/BareModel.h"
#include "support/ClipTreeMovie.h"
#include "support/InMatchDialogFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {
namespace test_ChatBubbleGroup {

// Runs the bubble group on a match movie whose clips have known sizes, so each expected height and
// position can be worked out by hand. Tests take a slot for a unit id, set its text or visibility
// by slot index, and read the clip members back. The last test goes through a GameUnit instead,
// which takes its own slot and times the bubble. The least text height is a static shared by the
// bubbles, so the fixture resets it before each match.
const std::string kGroup = "modelchatbubble";
// The bubble's top piece is 30 high; its text field 20 (the least text height).
constexpr float kTopHeight = 30, kTextHeight = 20;

// Clips count from 1 and slots from 0, so slot 2 is Bubble(3), "modelchatbubble.chatbubble03".
std::string Bubble(int n)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s.chatbubble%02d", kGroup.c_str(), n);
    return name;
}

std::string BubblesMovie()
{
    testkit::ClipTreeMovie m("IGM");
    m.Box(kGroup, 0, 0, 10, 10);
    for (int n = 1; n <= ChatBubbleGroup::kBubbles; ++n) {
        const std::string b = Bubble(n);
        m.Box(b + ".chatpanel.chat_top", 0, 0, 160, int(kTopHeight));
        m.Box(b + ".chatpanel.chat_mid", 0, 30, 160, 60);
        m.Box(b + ".chatpanel.chat_bot01", 0, 60, 160, 80);
        m.Box(b + ".chatpanel.chat_bot02", 0, 60, 160, 80);
        m.WrappedText(b + ".txtpopwaitchat", 0, 30);
    }
    return m.Bytes();
}

class ChatBubbleGroupTest : public testkit::InMatchDialogFixture {
protected:
    void SetUp() override
    {
        InMatchDialogFixture::SetUp();
        // The static outlives a test. It has to be zero before the match starts so that the height
        // is taken from this movie's field, which the growth test expects to be 20.
        ChatBubbleGroup::ChatBubble::m_textOriHeight = 0;
        StartMatch(BubblesMovie());
        group = MatchDlg<ChatBubbleGroup>(IGM::DLG_CHAT_BUBBLE);
        ASSERT_NE(nullptr, group);
    }
    float Member(const std::string& path, const char* name) { return GetClipMember(Clip(path), name); }

    ChatBubbleGroup* group = nullptr;
};

TEST_F(ChatBubbleGroupTest, EightSpeakersHoldTheSlotsInOrderAndAFreedSlotIsTheNextOneGiven)
{
    for (int i = 0; i < ChatBubbleGroup::kBubbles; ++i)
        EXPECT_EQ(i, group->GetChatBubble(100 + i));
    EXPECT_EQ(-1, group->GetChatBubble(200)) << "a ninth speaker gets no bubble";
    EXPECT_EQ(-1, group->GetChatBubble(100)) << "no lookup by unit: a holder asking again gets nothing";

    // The slot is shown first, so that finding it hidden after the removal proves something.
    group->SetBubbleVisible(2, true);
    group->RemoveChatBubble(102);
    EXPECT_FALSE(Visible(Bubble(3))) << "a freed bubble is hidden";
    // Unit 999 holds no slot. Had this call freed one anyway, unit 301 below would get it instead
    // of -1.
    group->RemoveChatBubble(999);
    EXPECT_EQ(2, group->GetChatBubble(300));
    EXPECT_EQ(-1, group->GetChatBubble(301));

    // Indexes outside the eight are ignored.
    group->SetBubbleText(-1, "x");
    group->SetBubbleText(8, "x");
    group->SetBubbleVisible(8, true);
}

TEST_F(ChatBubbleGroupTest, TheMiddleGrowsWithTheTextAndTheBottomPiecesFollowIt)
{
    ASSERT_FLOAT_EQ(kTextHeight, ChatBubbleGroup::ChatBubble::m_textOriHeight);
    group->SetBubbleText(0, "hi");
    const float oneLineText = Member(Bubble(1) + ".txtpopwaitchat", "textHeight");
    ASSERT_LT(oneLineText, kTextHeight) << "one line is lower than the field";
    // One line is lower than the field, so the least height counts: 20 * 1.35 = 27 for the middle
    // piece, and the bottom pieces sit at 27 + 30 - 28 = 29.
    const float oneLine = kTextHeight * 1.35f;
    EXPECT_NEAR(oneLine, Member(Bubble(1) + ".chatpanel.chat_mid", "_height"), 0.5f);
    EXPECT_NEAR(oneLine + kTopHeight - 28, Member(Bubble(1) + ".chatpanel.chat_bot01", "_y"), 0.5f);

    std::string threeLines;
    for (int i = 0; i < 18; ++i)
        threeLines += "word ";
    group->SetBubbleText(0, threeLines.c_str());
    const float textHeight = Member(Bubble(1) + ".txtpopwaitchat", "textHeight");
    ASSERT_GT(textHeight, oneLineText * 2.5f) << "three lines";
    // Past the least height the measured text height takes over in the same formula.
    const float grown = textHeight * 1.35f;
    EXPECT_NEAR(grown, Member(Bubble(1) + ".chatpanel.chat_mid", "_height"), 0.5f);
    for (const char* bottom : {".chatpanel.chat_bot01", ".chatpanel.chat_bot02"})
        EXPECT_NEAR(grown + kTopHeight - 28, Member(Bubble(1) + bottom, "_y"), 0.5f) << bottom;
}

TEST_F(ChatBubbleGroupTest, ShowingTheGroupShowsNoBubble)
{
    // Unit 5 takes slot 0, so the loop covers a bubble that is in use as well as free ones.
    group->GetChatBubble(5);
    group->Show(true);
    for (int n = 1; n <= ChatBubbleGroup::kBubbles; ++n)
        EXPECT_FALSE(Visible(Bubble(n))) << n;
}

TEST_F(ChatBubbleGroupTest, AUnitsBubbleShowsItsTextForFiveSeconds)
{
    GameUnit unit{KIND_UNIT};
    unit.m_pModel = new testkit::BareModel();
    unit.SetGUID(MakeGuid(KIND_PLAYER, 7));
    // Unit 1 takes slot 0, which pushes the speaking unit to slot 1 and its clip to Bubble(2).
    group->GetChatBubble(1);
    unit.SetChatBubbleText("hello");
    ASSERT_EQ(1, unit.m_bubbleId) << "the first free slot";
    EXPECT_EQ("hello", Text(Bubble(2) + ".txtpopwaitchat"));
    EXPECT_TRUE(Visible(Bubble(2)));
    // The elapsed times add up: 4999 + 1 is exactly 5000 and still shows, and one more millisecond
    // hides the bubble.
    unit.UpdateChatBubble(4999);
    unit.UpdateChatBubble(1);
    EXPECT_TRUE(Visible(Bubble(2))) << "5000 ms still shows it";
    unit.UpdateChatBubble(1);
    EXPECT_FALSE(Visible(Bubble(2))) << "5001 ms";

    // The bubble is already hidden here, and a new text would normally show it again; the ink flag
    // keeps it hidden.
    unit.m_inkOn = true;
    unit.SetChatBubbleText("under ink");
    EXPECT_FALSE(Visible(Bubble(2)));
}

} // namespace test_ChatBubbleGroup
} // namespace
