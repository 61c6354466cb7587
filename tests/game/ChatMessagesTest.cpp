// Chat lines from the lobby and the game server, the chat channels' configuration, and the system
// announcements rebuilt from their '|' fields.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgChatText.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/proto/UserRecords.h"
#include "support/ChatPanelLines.h"
#include "support/ChatSelfFixture.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace chatmessages {

using testkit::BodyWriter;

// Sends lobby chat, game-server packets and system messages into a session made for the current
// user, and checks the lines the chat panel composes from them. This panel subclass stands in for
// the real one: it reports itself shown or hidden as a test wishes and records effects instead of
// playing them. Server packets go in through Receive, while lobby and system messages call the
// session's handlers directly. Only() then returns the single composed line, so tests that send
// several messages clear the lines between them. Text tables, channel masks and the marriage
// manager are global state, which the fixture resets around each test.
class ShownPanel : public DlgChatControl {
public:
    using DlgChatControl::DlgChatControl;
    bool IsShow() override { return m_shown; }
    bool m_shown = true;
    // The effects it was asked to play ("file sound").
    void ShowChatEffect(const char* file, int soundId) override
    {
        // A null file is recorded as an empty name, since a std::string cannot be built from a
        // null pointer.
        m_effects.push_back(std::string(file ? file : "") + " " + std::to_string(soundId));
    }
    std::vector<std::string> m_effects;
};

// The UI texts the lines use, with room for their values.
std::map<int, std::string> ChatUiTexts()
{
    // The tests count on an id missing from this map reading as "ui" and its number, such as
    // "ui699" for 699.
    return {{526, "refused"},     {670, "[%s] %s"},   {674, "coin"},      {661, "other"},
            {677, "event"},       {1191, "everyone"}, {1192, "you"},      {1659, "A=%s B=%s %n%s%s"},
            {1675, "lost %s"},    {1792, "%s lv%d %s %s"}, {1952, "speed"}};
}

class ChatMessagesTest : public testkit::ChatSelfFixture {
protected:
    void SetUp() override
    {
        // The tables outlive a test, so they are emptied on both sides of it; several tests rely
        // on an id having no row.
        ResetTables();
        MakeSelf();
        chat = new DlgChatText(cgm, "chat");
        cgm->SetDlg(CGM::DLG_CHAT_TEXT, chat);
        panel = new ShownPanel(cgm, "panel");
        // The menu holds the same panel that the fixture keeps, so the session's lines reach it
        // through the menu and the test can read them back.
        cgm->SetDlg(CGM::DLG_CHAT_CONTROL, panel);
        lines.SetPanel(panel);
        tip = new DlgTopTipMsg(cgm, "dlgtip");
        cgm->SetDlg(CGM::DLG_TOP_TIP, tip);
        // Both masks are globals that a configuration packet overwrites, so their values are kept
        // here and put back in TearDown.
        savedMask = s_cur_chatChannelConfig;
        savedDefault = s_chatChannelDefaultOpenConfig;
    }
    void TearDown() override
    {
        s_cur_chatChannelConfig = savedMask;
        s_chatChannelDefaultOpenConfig = savedDefault;
        testkit::DropSingleton<CMarriageMgr>();
        DropSelf();
        ResetTables();
    }
    static void ResetTables()
    {
        DatabaseMgr::GetTable<ChatExpression>(false, true);
        DatabaseMgr::GetTable<String_ChatExpression>(false, true);
        DatabaseMgr::GetTable<String_Creature>(false, true);
        DatabaseMgr::GetTable<String_Store>(false, true);
        DatabaseMgr::GetTable<CharacterRace>(false, true);
    }
    template <class Row>
    static void AddText(uint32_t id, const std::string& text)
    {
        Row row;
        row.id = id;
        row.text = text;
        DatabaseMgr::GetTable<Row>(false)->AddEntry(&row);
    }
    // An expression row: effect file, effect kind and text id.
    static void AddExpression(uint32_t id, const std::string& effect, uint32_t kind, uint32_t textId)
    {
        ChatExpression row;
        row.id = id;
        row.c5 = effect;
        // This number comes back as the sound argument of ShowChatEffect: a row with 9 is recorded
        // as "Effects/wave.beff 9".
        row.c7 = kind;
        row.c10 = textId;
        DatabaseMgr::GetTable<ChatExpression>(false)->AddEntry(&row);
    }
    // The lobby's answer that puts the user on the black list (its own notice dropped).
    void BlackList(const char* id)
    {
        FriendInfo_V3 entry;
        entry.m_user.m_userId = id;
        session->m_client.OnLobbyAddFriendRet(0, entry, true);
        lines.Clear();
    }
    void Receive(uint16_t code, const std::string& body) { testkit::ReceivePacket(*session, code, body); }
    void Cache(const char* id, const char* name)
    {
        // Gives the session a name for an id, for messages that carry the id alone.
        UserInfoBasic basic;
        basic.m_name = name;
        session->m_client.GetUserCache().UpdateUser(_UserId(id), basic);
    }
    // The one line the panel composed since the last Clear.
    testkit::ChatLine Only() const
    {
        const std::vector<testkit::ChatLine> got = lines.Lines();
        // A gtest ASSERT cannot be used in a function that returns a value, so a wrong count is
        // only reported, and an empty line is returned when there is none to read.
        EXPECT_EQ(1u, got.size());
        return got.empty() ? testkit::ChatLine() : got.front();
    }

    testkit::UiStrings strings{2000, ChatUiTexts()};
    DlgChatText* chat = nullptr;
    ShownPanel* panel = nullptr;
    testkit::ChatLines lines;
    DlgTopTipMsg* tip = nullptr;
    int savedMask = 0;
    int savedDefault = 0;
};

// ---- lobby chat ----

TEST_F(ChatMessagesTest, ARefusedLobbyLineShowsItsReasonOnTheSystemChannelAndRestoresTheInput)
{
    struct Case {
        int result;
        int channel;
        std::string text;
        std::string input;
    };
    // Each case gives the result code, then the channel, body and input expected. Any refusal
    // moves the line from channel 4 to the system channel 8 and replaces its text with a reason,
    // while result 0 keeps both.
    const Case cases[] = {
        {273, 8, "refused", "hello"}, {9, 8, "ui699", "hello"}, {274, 8, "ui527", "hello"}, {0, 4, "hello", ""}};
    for (const Case& c : cases) {
        lines.Clear();
        // Differs from the sent text, so the check below can tell a restored "hello" from an input
        // that was never touched.
        chat->SetLastMsg("typed before", true);
        session->OnChatMsg(c.result, MESSAGE_TYPE(0), 4, 0, _UserId("20002"), "Bob", _UserId("10001"), "Me",
                           "hello");
        const testkit::ChatLine line = Only();
        EXPECT_EQ(c.channel, line.channel) << c.result;
        EXPECT_EQ(c.text, line.body) << c.result;
        // A system line shows its label, another the sender's name.
        EXPECT_EQ(c.channel == 8 ? "ui508" : "Bob", line.LinkText(11)) << c.result;
        EXPECT_EQ(c.input, chat->GetLastMsg()) << c.result;
    }
}

TEST_F(ChatMessagesTest, ABlackListedSenderIsNotShownAndTheInputStays)
{
    BlackList("20002");
    chat->SetLastMsg("typed", true);
    // Result 273 would normally show a notice and put the text back in the input, as the test
    // above checks; the black list stops both.
    session->OnChatMsg(273, MESSAGE_TYPE(0), 4, 0, _UserId("20002"), "Bob", _UserId(), nullptr, "hi");
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ("typed", chat->GetLastMsg());
}

TEST_F(ChatMessagesTest, AnotherPlayersNameAndTextCannotOpenMarkup)
{
    // The characters 0x12 and 0x13 open and close markup. Just these two are taken out of the
    // name, so "B\x12ob\x13" becomes "Bob" rather than being cut at the first marker.
    session->OnChatMsg(0, MESSAGE_TYPE(0), 4, 0, _UserId("20002"), "B\x12ob\x13", _UserId(), nullptr,
                       "\x12player=1\x13x\x12/player\x13");
    const testkit::ChatLine line = Only();
    EXPECT_EQ("Bob", line.LinkText(11));
    EXPECT_EQ(std::string::npos, line.text.find('\x12'));
    EXPECT_EQ(std::string::npos, line.text.find('\x13'));
    // The link texts are checked apart from the line, because a marker left in a name would sit
    // there.
    for (const auto& link : line.links)
        EXPECT_EQ(std::string::npos, link.text.find_first_of("\x12\x13"));
}

// ---- game-server chat ----

std::string Speaker(uint32_t high, const std::string& id, const std::string& name, uint32_t nameId)
{
    BodyWriter w;
    // A speaker starts with two words, the low one always 7 here. The high one decides what
    // follows: an id and a name for a player, a name id for a creature, nothing for neither.
    w.u32(7).u32(high);
    // The player test has to come first: 0x580A contains the bits of both 0x480A and 0x180A, and
    // the packet must then carry the player's fields.
    if ((high & 0x480A) == 0x480A)
        w.userId(id).text(name);
    else if ((high & 0x180A) == 0x180A)
        w.u32(nameId);
    return w.str();
}

TEST_F(ChatMessagesTest, AGameServerLineNamesPlayersAndCreatures)
{
    AddText<String_Creature>(55, "Shark");
    AddText<String_Creature>(56, "Eel");
    struct Case {
        uint32_t senderHigh, receiverHigh;
        std::string senderId, senderName, receiverName;
        uint64_t objectId;
    };
    const Case cases[] = {
        {0x180A, 0x480A, "", "Shark", "Me", (uint64_t(0x180A) << 32) | 7},
        {0x480A, 0x180A, "20002", "Bob", "Eel", 0},
        // a high word with both marks is a player
        {0x580A, 0, "20002", "Bob", "", 0},
    };
    for (const Case& c : cases) {
        lines.Clear();
        // Name id 55 belongs to the sender and 56 to the receiver; Speaker writes them only for a
        // creature and ignores them otherwise.
        Receive(1025, Speaker(c.senderHigh, "20002", "Bob", 55) + Speaker(c.receiverHigh, "10001", "Me", 56) +
                          BodyWriter().u32(0).text("hi").str());
        const testkit::ChatLine line = Only();
        // A creature has no id: its line carries no name link.
        EXPECT_EQ(c.senderId, line.LinkUser(11));
        EXPECT_EQ(c.senderId.empty() ? "" : c.senderName, line.LinkText(11));
        EXPECT_EQ("hi", line.body);
    }
}

TEST_F(ChatMessagesTest, AGameServerLineGoesToTheMatchChannelOnlyInAMatch)
{
    const std::string body =
        Speaker(0x480A, "20002", "Bob", 0) + Speaker(0, "", "", 0) + BodyWriter().u32(0).text("hi").str();
    Receive(1025, body);
    // The same packet is sent twice and just the room id changes between them, so it alone moves
    // the line from channel 3 to channel 1.
    session->m_gameRoom.m_roomId = 12;
    Receive(1025, body);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(3, lines.Lines()[0].channel);
    EXPECT_EQ(1, lines.Lines()[1].channel);
}

TEST_F(ChatMessagesTest, ACutGameServerLineIsStillShownWithWhatArrived)
{
    // The name claims 200 bytes and five follow, so reading stops inside it and the receiver and
    // text never arrive.
    Receive(1025, BodyWriter().u32(7).u32(0x480A).userId("20002").u16(200).raw("short").str());
    const testkit::ChatLine line = Only();
    // Without a name the sender gets no link.
    EXPECT_TRUE(line.links.empty());
    EXPECT_EQ("", line.text);
}

// ---- channel configuration ----

TEST_F(ChatMessagesTest, TheChannelMaskEnablesChannelsByModeAndNeverTheLastTwo)
{
    struct Case {
        int mode;
        bool channel5;
    };
    // Channel 5 depends on the game mode: off in modes 0 and 38, on in 39 and 3.
    for (const Case c : {Case{0, false}, Case{38, false}, Case{39, true}, Case{3, true}}) {
        game->SetGameModeID(c.mode);
        // The low sixteen bits are all set, so a channel that stays off does so because of a rule
        // and not because the mask left it out.
        Receive(122, BodyWriter().u32(0xFFFF).str());
        for (int channel = 1; channel < 16; ++channel) {
            // Never the system, guild notice and world horn channels; the guild channel only
            // with a guild, the watch channel only for an observer.
            const bool never = channel == 6 || channel == 8 || channel == 10 || channel == 11 || channel >= 12;
            const bool want = !never && (channel != 5 || c.channel5);
            EXPECT_EQ(want, panel->m_channelValid[channel]) << "mode " << c.mode << " channel " << channel;
        }
    }
    // The mask is stored as received, including bits for channels that are never enabled.
    EXPECT_EQ(0xFFFF, s_cur_chatChannelConfig);
    // Bit n stands for channel n, so 0x4 turns on channel 2 and leaves channel 1 off. The channels
    // from the full mask do not linger.
    Receive(122, BodyWriter().u32(0x4).str());
    EXPECT_TRUE(panel->m_channelValid[2]);
    EXPECT_FALSE(panel->m_channelValid[1]);
}

TEST_F(ChatMessagesTest, TheDefaultOpenMaskChangesOnlyWhenTheConfigurationCarriesIt)
{
    s_chatChannelDefaultOpenConfig = 0x77;
    // The second word is optional. With four bytes in the body the default mask keeps its old
    // value, and with eight it takes the new one.
    Receive(122, BodyWriter().u32(0x2).str());
    EXPECT_EQ(0x77, s_chatChannelDefaultOpenConfig);
    Receive(122, BodyWriter().u32(0x2).u32(0x30).str());
    EXPECT_EQ(0x30, s_chatChannelDefaultOpenConfig);
}

TEST_F(ChatMessagesTest, AnExpressionTextMissingFromItsTableReadsEmpty)
{
    AddText<String_ChatExpression>(3, "wave");
    // The starting text shows that a found row replaces the string; the failed lookup below must
    // in turn clear the "wave" left by the first.
    std::string text = "stale";
    EXPECT_TRUE(CDbStringMgr<String_ChatExpression>::GetUtf8String(3, text, DatabaseMgr::m_curLang.load(), false));
    EXPECT_EQ("wave", text);
    EXPECT_FALSE(CDbStringMgr<String_ChatExpression>::GetUtf8String(4, text, DatabaseMgr::m_curLang.load(), false));
    EXPECT_EQ("", text);
}

// ---- system messages ----

TEST_F(ChatMessagesTest, AnAnnouncementWithTooFewFieldsShowsNothing)
{
    // The rows these messages name exist, so a missing text cannot be the reason that nothing
    // shows.
    AddText<String_Store>(900, "Shell");
    AddExpression(5, "", 0, 40);
    AddText<String_ChatExpression>(40, "[SENDER] waves");
    // Each text is one field short: 202 needs six, 204 three, 209 six and 210 seven.
    const std::pair<int, const char*> cases[] = {
        {202, "20002|Bob|900|x|y"}, {204, "20002|Bob"}, {209, "1|A|0|2|B"}, {210, "20002|Bob|1|2|3|0"}};
    for (const auto& [type, text] : cases)
        session->OnSysMsg(MESSAGE_TYPE(type), _UserId(), nullptr, text);
    EXPECT_TRUE(lines.empty());
}

TEST_F(ChatMessagesTest, AShopItemAnnouncementNamesItsKind)
{
    AddText<String_Store>(900, "Shell");
    // The sixth field picks the label: 0 gives text 674, 3 gives 661 and 999 gives 677. The label
    // and the item's name then fill "[%s] %s".
    const std::pair<const char*, std::string> cases[] = {
        {"0", "[coin] Shell"}, {"3", "[other] Shell"}, {"999", "[event] Shell"}};
    for (const auto& [kind, text] : cases) {
        lines.Clear();
        // Something is typed before each message, so the empty input checked below shows that the
        // announcement cleared it.
        chat->SetLastMsg("typed", true);
        session->OnSysMsg(MESSAGE_TYPE(202), _UserId(), nullptr, (std::string("20002|Bob|900|x|y|") + kind).c_str());
        const testkit::ChatLine line = Only();
        EXPECT_EQ(text, line.body);
        EXPECT_EQ(202, line.type);
        EXPECT_EQ(8, line.channel);
        EXPECT_EQ("20002", line.LinkUser(0));
        EXPECT_EQ("", chat->GetLastMsg());
    }
    // an item without a text shows nothing
    lines.Clear();
    // No row was added for 901, unlike 900 above, so the name lookup fails.
    session->OnSysMsg(MESSAGE_TYPE(202), _UserId(), nullptr, "20002|Bob|901|x|y|0");
    EXPECT_TRUE(lines.empty());
}

TEST_F(ChatMessagesTest, AChatExpressionNamesReceiverAndSender)
{
    AddExpression(5, "", 0, 40);
    AddText<String_ChatExpression>(40, "[SENDER] hugs [RECEIVER] and [RECEIVER]");
    AddExpression(6, "", 0, 41);
    AddText<String_ChatExpression>(41, "\x12SENDER\x13 / [SENDER] \x12RECEIVER\x13");
    // The literals are split before the names because B and A are hex digits and would otherwise
    // be read as part of the \x13 escape.
    const std::string bob = "\x12player=20002\x13" "Bob\x12/player\x13";
    const std::string ann = "\x12player=30003\x13" "Ann\x12/player\x13";
    struct Case {
        const char* text;
        std::string line;
    };
    // The fields are the sender's id and name, the expression id, then the receiver's id and name.
    // Without a receiver the line says "everyone", and the current user's id 10001 gives "you".
    // Just the first marker of each sort is filled, so the second [RECEIVER] stays as written.
    const Case cases[] = {
        {"20002|Bob|5", bob + " hugs everyone and [RECEIVER]"},
        {"20002|Bob|5|10001", bob + " hugs you and [RECEIVER]"},
        {"20002|Bob|5|30003|Ann", bob + " hugs " + ann + " and [RECEIVER]"},
        // the own name is "you" whatever the id says
        {"20009|Me|5|30003|Ann", "you hugs " + ann + " and [RECEIVER]"},
        // the markup form of a marker comes first
        {"20002|Bob|6|30003|Ann", bob + " / [SENDER] " + ann},
        // names cannot carry markup into the link
        {"20002|B\x13ob|5|30003|\x12" "Ann", bob + " hugs " + ann + " and [RECEIVER]"},
    };
    for (const Case& c : cases) {
        lines.Clear();
        session->OnSysMsg(MESSAGE_TYPE(204), _UserId(), nullptr, c.text);
        const testkit::ChatLine line = Only();
        EXPECT_EQ(c.line, line.body) << c.text;
        // The message comes in as type 204, but its line is composed as type 200.
        EXPECT_EQ(200, line.type);
    }
}

TEST_F(ChatMessagesTest, AChatExpressionReceiverNameComesFromTheUserCache)
{
    AddExpression(5, "", 0, 40);
    AddText<String_ChatExpression>(40, "[RECEIVER]");
    // The message below stops at the receiver's id, so the name can come only from the cache.
    Cache("30003", "Ann");
    session->OnSysMsg(MESSAGE_TYPE(204), _UserId(), nullptr, "20002|Bob|5|30003");
    const testkit::ChatLine line = Only();
    EXPECT_EQ("\x12player=30003\x13" "Ann\x12/player\x13", line.body);
}

TEST_F(ChatMessagesTest, AnExpressionWithoutTextPlaysItsEffectOnly)
{
    // Row 5 has text id 0 and row 6 points to 77, which has no row. Both must compose no line.
    AddExpression(5, "Effects/wave.beff", 9, 0);
    AddExpression(6, "Effects/wave.beff", 9, 77);
    session->OnSysMsg(MESSAGE_TYPE(204), _UserId(), nullptr, "20002|Bob|5");
    EXPECT_TRUE(lines.empty());
    // The second message arrives with the panel hidden. The single recorded effect below is
    // therefore the first message's; a hidden panel is not asked to play one.
    panel->m_shown = false;
    session->OnSysMsg(MESSAGE_TYPE(204), _UserId(), nullptr, "20002|Bob|6");
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(std::vector<std::string>{"Effects/wave.beff 9"}, panel->m_effects);
}

TEST_F(ChatMessagesTest, AWeddingOfOthersDropsTheOwnProposalToAPartner)
{
    CMarriageMgr* marriage = CMarriageMgr::newInstance();
    MarriageRequest mine;
    // An open proposal from the current user, 10001, to 30003. It holds ids and no names.
    mine.id = 4;
    std::strcpy(mine.name1, "10001");
    std::strcpy(mine.name2, "30003");
    mine.value = 0;
    Cache("30003", "Ann");
    struct Case {
        const char* text;
        bool dropped;
    };
    // In the first case 30003 marries Bob, so the proposal is lost. In the second the current user
    // is the one marrying her, and in the third 30003 is not involved, so the proposal stays.
    for (const Case c : {Case{"20002|Bob|0|30003|Ann|1", true}, Case{"10001|Me|0|30003|Ann|1", false},
                         Case{"20002|Bob|0|40004|Cy|1", false}}) {
        // The request and the state are set again each round because a dropping case removes both.
        marriage->m_requests = {mine};
        marriage->m_state = CMarriageMgr::kProposing;
        tip->ClearMsg(1);
        session->OnSysMsg(MESSAGE_TYPE(209), _UserId(), nullptr, c.text);
        EXPECT_EQ(c.dropped, marriage->m_requests.empty()) << c.text;
        EXPECT_EQ(c.dropped ? 1 : 0, tip->GetTopTipMsgNum()) << c.text;
        if (c.dropped) {
            // The request has no name, so "Ann" comes from the user cache filled above.
            EXPECT_EQ("lost Ann", tip->GetMsgs()[0].text);
            EXPECT_FALSE(marriage->m_state & CMarriageMgr::kProposing);
        }
    }
}

TEST_F(ChatMessagesTest, AWeddingNamesEachPartnerWithTheOthersRing)
{
    session->OnSysMsg(MESSAGE_TYPE(209), _UserId(), nullptr, "20002|Bob|0|30003|Ann|4");
    const testkit::ChatLine line = Only();
    EXPECT_EQ(209, line.type);
    // A system line's label opens no player card.
    EXPECT_EQ("", line.LinkUser(11));
    const std::string text = line.body;
    const size_t annAt = text.find("\x12player=30003 \x13" "Ann\x12/player\x13");
    const size_t bobAt = text.find("\x12player=20002 \x13" "Bob\x12/player\x13");
    ASSERT_NE(std::string::npos, annAt);
    ASSERT_NE(std::string::npos, bobAt);
    // The ring number is the field plus one: Bob's 0 gives diamond_001 and Ann's 4 gives
    // diamond_005. Ann comes first in the line with Bob's ring, and Bob follows with hers.
    EXPECT_LT(annAt, bobAt);
    EXPECT_LT(text.find("diamond_001"), bobAt);
    EXPECT_GT(text.find("diamond_005"), bobAt);
    // the language text is filled, never used as a format
    EXPECT_EQ(" %n%s%s", text.substr(text.size() - 7));
    EXPECT_EQ(std::vector<std::string>{"Effects/didiver/scene/marry_01.beff 88"}, panel->m_effects);

    // A ring code at the top of the range names no ring below zero.
    lines.Clear();
    // The field is the largest 32-bit signed value, so adding one in that type would overflow and
    // could give a negative ring number.
    session->OnSysMsg(MESSAGE_TYPE(209), _UserId(), nullptr, "20002|Bob|2147483647|30003|Ann|4");
    EXPECT_EQ(std::string::npos, Only().body.find("diamond_-"));
}

TEST_F(ChatMessagesTest, AnEnhancementNamesTheFishLevelQualityAndAttribute)
{
    // The fish is named in two steps: race 12 points to name id 55, which is "Shark" in the
    // creature texts.
    CharacterRace race;
    race.id = 12;
    race.nameId = 55;
    DatabaseMgr::GetTable<CharacterRace>(false)->AddEntry(&race);
    AddText<String_Creature>(55, "Shark");
    // After the sender come the race, level, quality, attribute kind and value. The level is shown
    // one up, so 2 reads lv3; quality 4 reads S and 0 reads D; kind 0 is speed. Race 99 has no
    // row, so its name is empty and the line starts with a space.
    const std::pair<const char*, std::string> cases[] = {
        {"20002|Bob|12|2|4|0|15", "Shark lv3 S speed +15"},
        // a quality outside the five names reads empty; an unknown kind has no attribute text
        {"20002|Bob|12|0|7|9|15", "Shark lv1  "},
        {"20002|Bob|99|0|0|0|1", " lv1 D speed +1"},
        // the largest level a field can name is shown one up, never wrapped round
        {"20002|Bob|12|2147483647|4|0|15", "Shark lv2147483648 S speed +15"},
    };
    for (const auto& [text, shown] : cases) {
        lines.Clear();
        session->OnSysMsg(MESSAGE_TYPE(210), _UserId(), nullptr, text);
        const testkit::ChatLine line = Only();
        EXPECT_EQ(shown, line.body) << text;
        EXPECT_EQ(210, line.type);
        EXPECT_EQ("Bob", line.LinkText(0));
    }
}

TEST_F(ChatMessagesTest, AnyOtherSystemTextArrivesUnchangedFromAndToTheCurrentUser)
{
    // The sender given here, 99 named X, is not used: the answer links checked below carry the
    // current user's id instead. The bars in the text do not split it, as type 207 is not one of
    // the rebuilt announcements.
    session->OnSysMsg(MESSAGE_TYPE(207), _UserId("99"), "X", "server text|with bars");
    const testkit::ChatLine line = Only();
    EXPECT_EQ(207, line.type);
    EXPECT_EQ(8, line.channel);
    // Its answers are the current user's own.
    EXPECT_EQ("10001", line.LinkUser(16));
    EXPECT_EQ("10001", line.LinkUser(17));
    EXPECT_EQ("server text|with bars", line.body);
}

} // namespace chatmessages
