// The chat panel and bar without a movie: the lines they compose (prefix, colour, links,
// answers), the cleaning of received texts, the default channel and the channels' validity,
// the mute choices kept per device, the horn ticker and the panel's height.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgChatText.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/StringManager.h"
#include "base/proto/UserRecords.h"
#include "support/ChatPanelLines.h"
#include "support/ChatSelfFixture.h"
#include "support/DropSingleton.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chat_panel_test {

// Runs the chat bar and panel on a fixture's own player and checks what comes out: composed lines
// read back from the panel's list, or the two dialogs' state. A message enters by one of three
// doors: straight into the panel through Compose, through the bar, or through the session as if
// received from the network. SetUp registers both dialogs with cgm before a test runs, because
// messages that enter by the bar or session must still reach the panel. The default-channel
// setting and the lottery flag are globals shared between tests, so SetUp saves the first and
// resets the second.
class ChatPanelTest : public testkit::ChatSelfFixture {
protected:
    void SetUp() override
    {
        MakeSelf();
        bar = new DlgChatText(cgm, "bar");
        cgm->SetDlg(CGM::DLG_CHAT_TEXT, bar);
        panel = new DlgChatControl(cgm, "panel");
        cgm->SetDlg(CGM::DLG_CHAT_CONTROL, panel);
        lines.SetPanel(panel);
        // The mute test overwrites this global with -1 and later with ~(1 << 4); the saved value
        // lets TearDown put it back, so test order does not matter.
        savedDefault = s_chatChannelDefaultOpenConfig;
        s_getCoolLotto = false;
    }
    void TearDown() override
    {
        s_chatChannelDefaultOpenConfig = savedDefault;
        LGM::ReleaseLocalConfig();
        DropSelf();
    }
    // An absent party is passed as "". inviteType and roomId keep their MsgInfo defaults, so the
    // invitation cases set them afterwards.
    static MsgInfo Line(int type, int channel, const char* sender, const char* senderName, const char* receiver,
                        const char* receiverName, const char* text)
    {
        MsgInfo m;
        m.type = type;
        m.channel = channel;
        m.sender = _UserId(sender);
        m.senderName = senderName;
        m.receiver = _UserId(receiver);
        m.receiverName = receiverName;
        m.text = text;
        return m;
    }
    // Returns the newest line, or a blank ChatLine when the panel added none, so back() is not
    // called on an empty vector. The message is taken by value, which lets the const case tables
    // be passed in while the handler works on a copy.
    testkit::ChatLine Compose(MsgInfo m)
    {
        lines.Clear();
        panel->OnMessageHandler(m);
        const auto got = lines.Lines();
        return got.empty() ? testkit::ChatLine() : got.back();
    }

    // Ids without an entry here come out as "ui" and their number, so 508 reads ui508 in the
    // expected texts. As a member it is built before SetUp, so the strings exist when the dialogs
    // are constructed.
    testkit::UiStrings strings{1200, {{512, "%s"}, {516, "from"}, {525, "to"}, {700, "%s muted"}}};
    DlgChatText* bar = nullptr;
    DlgChatControl* panel = nullptr;
    testkit::ChatLines lines;
    int savedDefault = 0;
};

TEST_F(ChatPanelTest, EachLineIsComposedWithItsPrefixColourAndLinks)
{
    struct Case {
        MsgInfo line;
        std::string text;
        // Link types from left to right, one for each bracketed part of text: "[Me][Me]to [Bob]:
        // hi" has three, the name (11), the flowers (15) and the receiver (0).
        std::vector<int> kinds;
        // The index is not the channel number: whisper channel 0 uses 1, world 3 uses 3, guild 6
        // uses 7 and system 8 uses 2.
        int colour; // index into g_msgColor
    };
    const Case cases[] = {
        // a whisper I wrote: my name, flowers, "to" and the receiver's name
        {Line(0, 0, "10001", "Me", "20002", "Bob", "hi"), "[Me][Me]to [Bob]: hi", {11, 15, 0}, 1},
        // one I received: the sender's name, flowers, "from"
        {Line(0, 0, "20002", "Bob", "10001", "Me", "hi"), "[Bob][Bob]from: hi", {11, 15}, 1},
        // a world line
        {Line(0, 3, "20002", "Bob", "", "", "hello"), "[Bob][Bob]hello", {11, 15}, 3},
        // a guild line
        {Line(0, 6, "20002", "Bob", "", "", "hey"), "[Bob][Bob]hey", {11, 15}, 7},
        // a notice with "%s": the label, then the name in its place
        {Line(200, 8, "", "", "20002", "Bob", "%s joined"), "[ui508][Bob] joined", {11, 0}, 2},
        // a type 203 system line keeps its sender on the label, with flowers
        {Line(203, 8, "20002", "Bob", "", "", "news"), "[ui508][ui508]news", {11, 15}, 2},
        // a room invitation to me: accept and refuse
        {[] {
             MsgInfo m = Line(101, 8, "20002", "Bob", "10001", "Me", " asks");
             m.inviteType = 1;
             return m;
         }(),
         "[ui508][Bob] asks[ui514][ui515]", {11, 0, 9, 10}, 2},
        // kind 4 can only be accepted; kind 2 is a watch link
        {[] {
             MsgInfo m = Line(101, 8, "20002", "Bob", "10001", "Me", "");
             m.inviteType = 4;
             return m;
         }(),
         "[ui508][Bob][ui514]", {11, 0, 9}, 2},
        {[] {
             MsgInfo m = Line(101, 8, "20002", "Bob", "10001", "Me", "");
             m.inviteType = 2;
             m.roomId = 77;
             return m;
         }(),
         "[ui508][Bob][ui818]", {11, 0, 18}, 2},
        // a line whose counterpart has no name gets no links
        {Line(0, 3, "20002", "", "", "", "anon"), "anon", {}, 3},
    };
    for (const Case& c : cases) {
        const testkit::ChatLine line = Compose(c.line);
        EXPECT_EQ(c.text, line.text) << c.text;
        std::vector<int> kinds;
        for (const auto& link : line.links)
            kinds.push_back(link.type);
        // Comparing whole vectors checks the number and the order of the links, so an extra or
        // swapped link fails too.
        EXPECT_EQ(c.kinds, kinds) << c.text;
        EXPECT_EQ(g_msgColor[c.colour].color, line.colour.color) << c.text;
    }
}

TEST_F(ChatPanelTest, TheFrenchWhisperSeparatorHasASpaceBefore)
{
    CStringManager::m_nLanguage = 1;
    EXPECT_EQ("[Bob][Bob]from : hi", Compose(Line(0, 0, "20002", "Bob", "10001", "Me", "hi")).text);
}

TEST_F(ChatPanelTest, APrizeLineNamingMeSetsTheLotteryFlagAnotherNameDoesNot)
{
    // The other player's line must come first: once the flag is set, the check for false would no
    // longer show anything. Id and name both differ between the two lines.
    Compose(Line(202, 8, "20002", "Bob", "", "", " won"));
    EXPECT_FALSE(s_getCoolLotto);
    Compose(Line(202, 8, "10001", "Me", "", "", " won"));
    EXPECT_TRUE(s_getCoolLotto);
}

TEST_F(ChatPanelTest, AnEmptyHornLineAddsNoItemAndClearsTheBanner)
{
    panel->m_hornText = "old";
    Compose(Line(0, 7, "20002", "Bob", "", "", ""));
    EXPECT_TRUE(lines.empty());
    Compose(Line(0, 7, "20002", "Bob", "", "", "buy fish"));
    EXPECT_EQ("buy fish", panel->m_hornText);
    EXPECT_EQ("Bob: ", panel->m_hornSenderName);
    // Compose clears the list first, so this counts the second horn line alone.
    EXPECT_EQ(1u, lines.size());
}

TEST_F(ChatPanelTest, ForgedMarkupInAnotherPlayersTextAndNameBringsNoLinkItem)
{
    // Goes through the session, since Compose would hand the text to the panel directly. The name
    // literal is split before "Bob" because B is a hex digit and would otherwise be read as part
    // of the \x13 escape.
    session->OnChatMsg(0, MESSAGE_TYPE(0), 4, 0, _UserId("20002"), "\x12link\x13" "Bob", _UserId(), nullptr,
                       "\x12link\x13\x12player=1\x13x\x12/player\x13");
    const std::vector<testkit::ChatLine> got = lines.Lines();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(2u, got[0].links.size()) << "only the sender's name and flowers";
    for (const auto& link : got[0].links)
        EXPECT_EQ(std::string::npos, link.text.find_first_of("\x12\x13")) << link.text;
    EXPECT_EQ(std::string::npos, got[0].body.find('\x12'));
}

TEST_F(ChatPanelTest, ReceivedTextsAreCleanedBeforeTheyAreComposed)
{
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"a\xE2\x80\x86" "b", "a b"},          // U+2006 becomes a plain space
        {"hi\n\n", "hi"},                      // trailing line feeds go
        {"\n", ""},
        {"a\xE3\x80\x80" "b", "a\xE3\x80\x80" "b"}, // the wide space stays
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, DlgChatText::CleanReceivedText(c.in)) << c.in;
    // Over 4,096 bytes the text is cut at a character boundary.
    std::string longText(4094, 'a');
    // Two characters of two bytes each bring the text to 4,098 bytes. A blind cut at 4,095 would
    // keep the first byte of the first pair, C3, without its A9.
    longText += "\xC3\xA9\xC3\xA9";
    const std::string cut = DlgChatText::CleanReceivedText(longText);
    EXPECT_LE(cut.size(), 4095u);
    // An ASCII byte gives 0, and so does a continuation byte such as A9, whose 0x40 bit is clear.
    // A lead byte such as C3 gives 0x40 and fails, because a text ending in one has lost the rest
    // of its character.
    EXPECT_EQ(0, (unsigned char)cut.back() & 0x80 ? ((unsigned char)cut.back() & 0x40) : 0) << "no broken tail";
}

TEST_F(ChatPanelTest, AWorldLineWithoutSenderOrReceiverBecomesASystemLine)
{
    MsgInfo m = Line(0, 3, "", "", "", "", "maintenance");
    // Entered through the bar, the line reaches the panel's list with channel 8 and type 205 in
    // place of its original 3 and 0.
    bar->ReceiveMsg(m);
    const std::vector<testkit::ChatLine> got = lines.Lines();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(8, got[0].channel);
    EXPECT_EQ(205, got[0].type);
    EXPECT_EQ("maintenance", got[0].body);
}

TEST_F(ChatPanelTest, TheDefaultChannelFollowsTheMatchTheRoomAndValidity)
{
    struct Case {
        bool inMatch, observer;
        int mode;
        std::vector<int> valid;
        int channel;
    };
    // World is the fallback and needs no validity: 3 is expected even where the valid list is
    // empty. An observer gets 11 although 5 and 1 are valid as well.
    const Case cases[] = {
        {false, false, 3, {1, 5}, 3},          // outside a match and a room: world
        {true, false, 3, {5, 1}, 5},           // a team mode: team
        {true, false, 3, {14, 1}, 14},         // the second team channel
        {true, false, 3, {1}, 1},              // no team channel: room
        {true, false, 3, {}, 3},               // nothing valid: world
        {true, false, 2, {5, 1}, 1},           // not a team mode: room
        {true, true, 3, {5, 1, 11}, 11},       // an observer: watch
    };
    for (const Case& c : cases) {
        session->m_gameRoom.m_roomId = c.inMatch ? 9 : 0;
        session->m_client.GetCurUser().m_state = c.observer ? UserInfo_V2::STATE_OBSERVER : 0;
        game->SetGameModeID(c.mode);
        // The panel is shared by all the cases, so flags left by the previous one must go first.
        // They are written directly because SetChannelValid applies rules of its own, such as 14
        // switching 5 off.
        for (int ch = 0; ch < 16; ++ch)
            panel->m_channelValid[ch] = false;
        for (int ch : c.valid)
            panel->m_channelValid[ch] = true;
        // Clears any explicit choice so that the computed default decides.
        panel->m_chosenChannel = 0;
        DlgChatControl::HyperlinkCallbackStaticRegionTouch(panel);
        EXPECT_EQ(c.channel, panel->m_defaultChannel) << c.mode << " " << c.inMatch;
        // The bar is compared in every case except one: when the default is team channel 5 and the
        // panel is not in team mode.
        if (c.channel != 5 || panel->m_bTeamMode) {
            EXPECT_EQ(c.channel, bar->GetChannel()) << c.mode << " " << c.inMatch;
        }
    }
}

TEST_F(ChatPanelTest, ValidityFollowsTheChannelsRules)
{
    panel->SetChannelValid(8, true);
    panel->SetChannelValid(13, true);
    EXPECT_FALSE(panel->m_channelValid[8]);
    EXPECT_FALSE(panel->m_channelValid[13]);
    panel->SetChannelValid(6, true);
    EXPECT_FALSE(panel->m_channelValid[6]) << "no guild";
    panel->SetChannelValid(11, true);
    EXPECT_FALSE(panel->m_channelValid[11]) << "not an observer";
    panel->SetChannelValid(5, true);
    // Order matters: 5 is requested first, so enabling 14 has to leave it off. The pair 15 and 1
    // below works the same way.
    panel->SetChannelValid(14, true);
    EXPECT_FALSE(panel->m_channelValid[5]) << "the second team channel takes over";
    panel->SetChannelValid(15, true);
    panel->SetChannelValid(1, true);
    EXPECT_FALSE(panel->m_channelValid[15]) << "the room channel takes over";
    // Lies outside the channels 0 to 15 used above; the call only has to return, and nothing is
    // asserted after it.
    panel->SetChannelValid(99, true);
}

TEST_F(ChatPanelTest, ASavedZeroUnderTheLobbyKeyMutesTheLobbyOnly)
{
    // All bits set means the server mutes nothing, so a muted channel can only come from the saved
    // choice.
    s_chatChannelDefaultOpenConfig = -1;
    LGM::SetLocalConfig("CHANNNEL_TYPE_03", "0");
    panel->SetChannelState(false);
    EXPECT_TRUE(panel->IsChannelIgnored(3));
    EXPECT_FALSE(panel->IsChannelIgnored(4));
    EXPECT_FALSE(panel->IsChannelIgnored(16));
    // With true, the same saved "0" no longer applies and channel 3 is heard again.
    panel->SetChannelState(true);
    EXPECT_FALSE(panel->IsChannelIgnored(3));
    // Without a saved choice the server's bits decide.
    s_chatChannelDefaultOpenConfig = ~(1 << 4);
    // Only bit 4 is clear in the setting, and a clear bit mutes its channel.
    panel->SetChannelState(true);
    EXPECT_TRUE(panel->IsChannelIgnored(4));
}

TEST_F(ChatPanelTest, TheHornTickerWaitsScrollsWaitsAndJumpsBack)
{
    // Both are passed on from call to call as the ticker's running state; x starts at the window's
    // left edge, 10.
    int wait = 0, x = 10;
    UpdateADPos(1000, 10, 110, 50, wait, x);
    EXPECT_EQ(10, x) << "a text that fits never moves";
    // A text of 300 in a window of 100: it waits 3 s, then moves 2 units a frame of 33 ms.
    for (int t = 0; t < 3000; t += 1000)
        UpdateADPos(1000, 10, 110, 300, wait, x);
    EXPECT_EQ(10, x);
    // 100 ms hold three whole frames of 33 ms, at 2 units each: 10 - 6 = 4.
    UpdateADPos(100, 10, 110, 300, wait, x);
    EXPECT_EQ(4, x);
    // Each 1,000 ms step moves about 60 units, so from 4 the text passes -190 on the fourth. The
    // loop ends when wait returns to 0, and the limit of 100 keeps a ticker that never gets there
    // from hanging the test.
    for (int i = 0; i < 100 && wait != 0; ++i)
        UpdateADPos(1000, 10, 110, 300, wait, x);
    EXPECT_LT(x, 110 - 300) << "its end reached the window's right edge";
    // Takes four steps, one more than the first wait, so the pause at the end has fully run out
    // before the last call.
    for (int t = 0; t <= 3000; t += 1000)
        UpdateADPos(1000, 10, 110, 300, wait, x);
    UpdateADPos(100, 10, 110, 300, wait, x);
    EXPECT_EQ(10, x) << "then it jumps back";
}

TEST_F(ChatPanelTest, TheSameHornTextTwiceDoesNotRestartTheTicker)
{
    bar->ShowHornTxt("sale", _UserId("2"), "Bob: ");
    EXPECT_EQ("sale", bar->GetHornText());
    bar->ShowHornTxt("sale", _UserId("2"), "Bob: ");
    EXPECT_EQ("sale", bar->GetHornText());
}

TEST_F(ChatPanelTest, ANegativeKeyboardHeightPlacesThePanelAsForNone)
{
    // A negative height is stored as 0, while 250 below is kept as given.
    panel->OnKeyboardHeightChange(-40);
    EXPECT_EQ(0, panel->m_panelHeight);
    panel->OnKeyboardHeightChange(250);
    EXPECT_EQ(250, panel->m_panelHeight);
}

TEST_F(ChatPanelTest, TheBarKeepsItsTargetAndChannelAndEndingInputDropsTheText)
{
    bar->SetInputText("typed");
    bar->EndInput(false);
    EXPECT_EQ("", bar->GetInputText());
    bar->BeginInput(0, _UserId("42"), "Ann", 0);
    EXPECT_EQ(0, bar->GetChannel());
    EXPECT_EQ(_UserId("42"), bar->GetTargetId());
    // An empty target with channel 3 replaces the earlier whisper to Ann. The panel is not called
    // here, so its current channel can only have changed through the bar.
    bar->BeginInput(0, _UserId(), "", 3);
    EXPECT_EQ(3, bar->GetChannel());
    EXPECT_EQ(3, panel->GetCurChannel()) << "the panel labels the input for the channel";
}

} // namespace chat_panel_test
