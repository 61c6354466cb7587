// The chat panel's emoticons without a movie: the table read into names and codes, the emoticons
// each palette tab lists on each channel, the palette's column count, and the conversions between
// typed names and codes.
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/MenuCGM.h"
#include "eng/video/ITexture.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "support/DropSingleton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace test_ChatExpression {

// Fills the emoticon tables with a few rows, lets the panel parse them, and checks the names,
// codes, lists and text edits that follow from them. ParseExpressionInfo turns rows into the
// panel's info list, GetChannelExpression picks from that list by tab and channel, and the replace
// and delete calls look names up in it. Some tests put their own entries straight into the info
// list to try flags the tables do not hold. The tables are global, so they are emptied before and
// after each test.
const std::string kSmileCode = "\x12" "expression=1 /\x13";
// The literal is split after \x12 because the next letter, e, is a hex digit and would be read as
// part of the escape.
const std::string kWaveCode = "\x12" "expression=2 /\x13";
const std::string kNamelessCode = "\x12" "expression=4 /\x13";

class ChatExpressionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Drop();
        Add(1, 1, 0x80, 0, 0);  // a free smile
        Add(2, 2, 0x20, 5, 0);  // a wave sold in the first currency, an effect for whispers
        Add(3, 3, 0, 0, 0);     // never listed: neither free nor priced
        Add(4, 99, 0x80, 0, 0); // free, but its name has no text
        Text(1, "Smile");
        Text(2, "Wave");
        cgm = CGM::newInstance();
        panel = std::make_unique<DlgChatControl>(cgm, "panel");
        // Parsing takes a snapshot of the tables, so the rows must be in place before it, and a
        // later table change needs another parse.
        panel->ParseExpressionInfo();
    }
    void TearDown() override
    {
        panel.reset();
        testkit::DropSingleton<CGM>();
        Drop();
    }
    // Passing true as the second argument is how the tests empty a table; rows left by an earlier
    // test would otherwise be parsed here too.
    static void Drop()
    {
        DatabaseMgr::GetTable<ChatExpression>(false, true);
        DatabaseMgr::GetTable<String_ChatExpression>(false, true);
    }
    static void Add(uint32_t id, uint32_t nameId, uint32_t flags, uint32_t price1, uint32_t price2)
    {
        ChatExpression row;
        row.id = id;
        row.nameId = nameId;
        row.flags = flags;
        row.price1 = price1;
        row.price2 = price2;
        DatabaseMgr::GetTable<ChatExpression>(false)->AddEntry(&row);
    }
    static void Text(uint32_t id, const char* text)
    {
        String_ChatExpression row;
        row.id = id;
        row.text = text;
        DatabaseMgr::GetTable<String_ChatExpression>(false)->AddEntry(&row);
    }
    // Makes an entry without going through the tables. Its name is made up from the id, as "[e7]"
    // for 7.
    static DlgChatControl::_st_expression_info Info(uint32_t id, uint32_t flags, int index)
    {
        auto row = std::make_shared<ChatExpression>();
        row->id = id;
        row->flags = flags;
        DlgChatControl::_st_expression_info info;
        info.row = row;
        info.index = index;
        info.name = "[e" + std::to_string(id) + "]";
        return info;
    }
    std::vector<uint32_t> Listed(int tab, int channel)
    {
        // The tab must be set before the call, because the list depends on both the current tab
        // and the channel.
        panel->m_expressionTab = tab;
        panel->GetChannelExpression(channel);
        std::vector<uint32_t> ids;
        for (const auto& info : panel->GetChannelExpressions())
            ids.push_back(info.row->id);
        return ids;
    }

    CGM* cgm = nullptr;
    std::unique_ptr<DlgChatControl> panel;
};

TEST_F(ChatExpressionTest, TheTableGivesTheFreeAndPricedEmoticonsTheirNamesAndCodes)
{
    const auto& infos = panel->m_expressionInfos;
    ASSERT_EQ(3u, infos.size()) << "the unpriced, unfree one is not listed";
    EXPECT_EQ("[Smile]", infos[0].name);
    EXPECT_EQ(kSmileCode, infos[0].code);
    EXPECT_EQ("[Wave]", infos[1].name);
    EXPECT_EQ(kWaveCode, infos[1].code);
    EXPECT_EQ("", infos[2].name) << "a name without a text stays empty";
    EXPECT_EQ(kNamelessCode, infos[2].code);
    // The index is the row's place in the table, not in this list: the skipped third row leaves a
    // gap, so the last entry has 3.
    EXPECT_EQ((std::vector<int>{0, 1, 3}), (std::vector<int>{infos[0].index, infos[1].index, infos[2].index}));
}

TEST_F(ChatExpressionTest, EachTabListsItsEmoticonsByChannel)
{
    // Tab 0 takes the flags 0x80 and 0x01. On tab 1, 0x20 lists an emoticon for whispers and 0x40
    // for the other channels, so 0x60 shows on both. Entry 7 has 0xA0, which is 0x80 with 0x20:
    // the whisper bit keeps it off tab 0. Entry 6 has no flag and is not listed anywhere.
    panel->m_expressionInfos = {Info(1, 0x80, 0), Info(2, 0x20, 1), Info(3, 0x40, 2), Info(4, 0x60, 3),
                                Info(5, 0x01, 4), Info(6, 0, 5),    Info(7, 0xA0, 6)};
    const struct {
        int tab, channel;
        std::vector<uint32_t> ids;
    } cases[] = {
        {0, CHAT_CHANNEL_WHISPER, {1, 5}},
        {0, CHAT_CHANNEL_WORLD, {1, 5}},
        {1, CHAT_CHANNEL_WHISPER, {2, 4, 7}},
        {1, CHAT_CHANNEL_WORLD, {3, 4}},
        {1, CHAT_CHANNEL_GUILD, {3, 4}},
        {2, CHAT_CHANNEL_WORLD, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.ids, Listed(c.tab, c.channel)) << "tab " << c.tab << " channel " << c.channel;
}

// The input moving to another channel lists that channel's emoticons: the whisper effects on
// the private channel, the open ones elsewhere.
TEST_F(ChatExpressionTest, ANewInputChannelListsItsOwnEmoticons)
{
    panel->m_expressionInfos = {Info(2, 0x20, 0), Info(3, 0x40, 1)};
    panel->m_expressionTab = 1;
    // Reads the list without asking for a new one, so a change can come only from
    // _UpdateChannelName.
    const auto listed = [this] {
        std::vector<uint32_t> ids;
        for (const auto& info : panel->GetChannelExpressions())
            ids.push_back(info.row->id);
        return ids;
    };
    panel->_UpdateChannelName(CHAT_CHANNEL_WORLD, "");
    EXPECT_EQ((std::vector<uint32_t>{3}), listed());
    panel->_UpdateChannelName(CHAT_CHANNEL_WHISPER, "Bob");
    EXPECT_EQ((std::vector<uint32_t>{2}), listed());
    EXPECT_EQ(CHAT_CHANNEL_WHISPER, panel->GetCurChannel());
}

TEST_F(ChatExpressionTest, TenEmoticonsFillFourColumns)
{
    // A column holds three emoticons and the count rounds up: ten need four columns, nine fill
    // exactly three.
    panel->m_expressionInfos.clear();
    for (int i = 0; i < 10; ++i)
        panel->m_expressionInfos.push_back(Info(uint32_t(i + 1), 0x80, i));
    EXPECT_EQ(10u, Listed(0, CHAT_CHANNEL_WORLD).size());
    EXPECT_EQ(4, panel->m_expressionBook.m_itemCount) << "the tenth emoticon gets a column of its own";
    panel->m_expressionInfos.resize(9);
    Listed(0, CHAT_CHANNEL_WORLD);
    EXPECT_EQ(3, panel->m_expressionBook.m_itemCount);
}

TEST_F(ChatExpressionTest, TypedNamesBecomeCodesAndCodesNamesAgain)
{
    // A name counts only when its brackets hold a known emoticon. In "[[Smile]" the inner bracket
    // starts the name and the outer one stays as text, a stray closing bracket does not stop the
    // search, and an unknown or overlong name is left alone.
    const struct {
        std::string typed, sent;
    } cases[] = {
        {"[Smile][Wave]", kSmileCode + kWaveCode},
        {"hi [[Smile] you", "hi [" + kSmileCode + " you"},
        {"oops] [Smile]", "oops] " + kSmileCode},
        {"[Frown] [Smile]", "[Frown] " + kSmileCode},
        {"no brackets", "no brackets"},
        {"[" + std::string(40, 'x') + "]", "[" + std::string(40, 'x') + "]"},
    };
    for (const auto& c : cases) {
        std::string text = c.typed;
        panel->ReplaceExpressionToCode(text);
        EXPECT_EQ(c.sent, text) << c.typed;
        // Works on the text just converted, so each case also has to survive the way back
        // unchanged.
        panel->ReplaceExpressionToName(text);
        EXPECT_EQ(c.typed, text) << "back to names: " << c.typed;
    }
    // Replacing this code with its empty name would make the emoticon vanish from the text.
    std::string nameless = "a" + kNamelessCode + "b";
    panel->ReplaceExpressionToName(nameless);
    EXPECT_EQ("a" + kNamelessCode + "b", nameless) << "an emoticon without a name keeps its code";
}

TEST_F(ChatExpressionTest, DeletingTheLastCharacterTakesAWholeName)
{
    // Here start is the index of the first character to delete and n the count. In "hi[Smile]"
    // index 8 is the closing bracket, so the range widens to 2 through 8 and "hi" is left. An
    // index inside a name, such as 4 in "a[Smile]b", widens it too. Ranges past either end are cut
    // to the text: -3 deletes from 0, and nine characters from 2 delete just the last.
    const struct {
        std::string text;
        int start, n;
        std::string left;
        bool widened;
    } cases[] = {
        {"hi[Smile]", 8, 1, "hi", true},
        {"hi[Smile]x", 9, 1, "hi[Smile]", false},
        {"hi[Frown]", 8, 1, "hi[Frown", false},
        {"[Smile][Wave]", 12, 1, "[Smile]", true},
        {"a[Smile]b", 4, 1, "ab", true},
        {"abc", 1, 0, "abc", false},
        {"abc", -3, 1, "bc", false},
        {"abc", 2, 9, "ab", false},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(c.widened, panel->DeleteStringRangeExpression(text, c.start, c.n)) << c.text;
        EXPECT_EQ(c.left, text) << c.text;
    }
}

TEST_F(ChatExpressionTest, ANewLanguageRenamesTheEmoticons)
{
    // Empties just the texts. The emoticon rows stay, so the second parse finds the same codes
    // under new names, and Wave loses its name.
    DatabaseMgr::GetTable<String_ChatExpression>(false, true);
    Text(1, "Weixiao");
    panel->ParseExpressionInfo();
    std::string typed = "[Smile][Weixiao]";
    panel->ReplaceExpressionToCode(typed);
    EXPECT_EQ("[Smile]" + kSmileCode, typed) << "the old language's name is text now";
}

} // namespace test_ChatExpression
} // namespace
