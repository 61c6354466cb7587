/*
 * Feeds markup strings to TextParserImpl and checks both results of a parse: the rewritten text
 * and the list of link and teleport records handed to the caller. The fixture's Parse helper
 * converts readable signs, runs the parser and keeps the records in m_segments, which Describe
 * then flattens into a string to compare. That list and the parser live for a whole test, so
 * consecutive Parse calls see what earlier ones left behind. A second fixture adds rows to the
 * shared data tables, for tags whose text comes from a table and may itself need another parse.
 */
#include "Game/game/entities/Entity.h"
#include "support/ActorPackets.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/data/ItemRows.h"
#include "Game/data/SpellRows.h"
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/menu/TextParserImpl.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "support/RichText.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One line per handed-over record: links as L<kind>(value)[text] with scripts and prefix,
// teleports with their fields.
std::string Describe(const TextParserImpl::SegmentList& segments)
{
    // An item link with value 1234, text sword, prefix 7 and scripts 10 and 11 comes out as
    // "L1(1234)[sword] p7 s10 s11;". The closing semicolon separates records, so an empty list
    // gives an empty string.
    std::ostringstream out;
    for (const CSegment* s : segments) {
        // The downcasts rest on m_type alone, so a record must carry the type that matches its
        // real class.
        if (s->m_type == CSegment::SEGMENT_LINK) {
            auto* link = static_cast<const CSegmentLink*>(s);
            out << "L" << link->m_linkType << "(" << link->m_value.str() << ")[" << link->m_text.str() << "]";
            // A prefix of 0 prints nothing, so the expected strings can't tell a missing prefix
            // from an explicit 0.
            if (link->m_prefix)
                out << " p" << link->m_prefix;
            // Script ids are printed even when 0. That is how the empty script list in the golden
            // table shows up as s0.
            for (int id : link->m_scripts)
                out << " s" << id;
        } else if (s->m_type == CSegment::SEGMENT_TELEPORT) {
            auto* t = static_cast<const CSegmentTeleport*>(s);
            out << "T" << t->m_target << " z" << t->m_topZone << " " << t->m_x << "," << t->m_y << "," << t->m_z
                << "," << t->m_o << " m" << t->m_moneyType << "x" << t->m_moneyCount;
        } else {
            // A record of another kind still leaves a mark, so an unexpected one breaks the
            // comparison instead of vanishing.
            out << "?" << s->m_type;
        }
        out << ";";
    }
    return out.str();
}

class TextParserTest : public ::testing::Test {
protected:
    // Builds a fresh parser for each test, so mail numbers kept by one test's parser can't reach
    // the next. Dropping the actor registries means a test starts without a hero, which the
    // empty-name and sex cases in the golden table depend on.
    void SetUp() override
    {
        m_parser = Singleton<TextParserImpl>::newInstance();
        m_parser->Init();
        testkit::DropActorRegistries();
    }
    void TearDown() override
    {
        // The test owns the records the parser handed over, so they have to be released here.
        TextParserImpl::ClearSegments(m_segments);
        // The parser is deleted by hand, so the singleton pointer is reset first and doesn't go on
        // pointing at freed memory.
        TextParserImpl::s_instance = nullptr;
        delete m_parser;
        testkit::DropActorRegistries();
    }
    // Parses the markup (signs as in RichText) and returns the output with signs again.
    std::string Parse(const std::string& source, bool* reparse = nullptr)
    {
        // The 128 is not a length limit: other tests send thousands of characters through these
        // same strings.
        kqv::string_t<128> in(RichText(source));
        kqv::string_t<128> out;
        // The same m_segments goes into each call. A parse that leaves the list alone therefore
        // shows the records of the call before, which EmptySourceLeavesTheCallersRecords relies
        // on.
        const bool again = m_parser->Parse(in, out, m_segments);
        // The flag is true when table text was inserted that still has to go through another
        // parse; callers that don't care pass nothing.
        if (reparse)
            *reparse = again;
        return out.str();
    }
    // Puts a hero in place for the parses that follow. In the tests below sex 2 satisfies the
    // condition sex=f and sex 1 satisfies sex=m.
    void SetHero(const char* name, uint32_t sex)
    {
        Hero* hero = testkit::PlaceTestHero({0, 0, 0});
        hero->m_name = name;
        hero->SetU32Value(4, sex);
    }

    TextParserImpl* m_parser = nullptr;
    TextParserImpl::SegmentList m_segments;
};

// One row of a table test: source, expected text and expected records in Describe's format. The
// strings use the readable signs and are converted when compared, records included, because a
// link's text can hold tags.
struct GoldenCase {
    const char* in;
    const char* out;
    const char* segments;
};

// A link leaves one placeholder in the text and moves its content to its record. Colour names
// match only in lower case; other values are read as hex digits up to the first bad character and
// printed without leading zeros, so 0000ff gives #ff while Red and #ff8800 both give #0.
TEST_F(TextParserTest, GoldenTable)
{
    // The rows share one parser and one record list, so a row expecting no records after one that
    // made some also checks that the old records went away.
    const std::vector<GoldenCase> cases = {
        // Plain text and ASCII brackets.
        {"a<b>c", "a<b>c", ""},
        {"‹b›bold‹/b›", "‹b›bold‹/b›", ""},
        {"‹u›x‹/u›", "‹u›x‹/u›", ""},
        {"‹b›x", "‹b›x‹/b›", ""},
        {"‹/b›x", "x", ""},
        // Unknown tags pass through; their closing tags are dropped.
        {"‹p›x‹/p›", "‹p›x", ""},
        {"‹›", "‹›", ""},
        {"a‹br/›b", "a‹br/›b", ""},
        {"a‹br /›b", "a\nb", ""},
        {"a‹br›b", "a\nb", ""},
        {"x‹ unclosed", "x‹ unclosed", ""},
        {"‹font size=12›x‹/font›", "‹font size=12›x", ""},
        // Whitespace trims.
        {"‹b›‹br›x‹/b›", "‹b›x‹/b›", ""},
        {"‹b›x‹br›‹/b›", "‹b›x‹/b›", ""},
        {"a‹b›\r\nx‹/b›", "a‹b›x‹/b›", ""},
        {"‹b›\nx\n‹/b›y", "‹b›x‹/b›y", ""},
        {"‹teleport=1›\nx‹/teleport›", "\nx", "T1 z0 0,0,0,0 m0x0;"},
        // Replacements.
        {"&nbsp;", " ;", ""},
        {"a‹class›‹race›‹sex›b", "ab", ""},
        {"‹name›!", "!", ""},
        // The font family.
        {"‹font=Arial size=12›x‹/font›", "‹font face='Arial' size='12'›x‹/font›", ""},
        {"‹color=red›x‹/color›", "‹font  color='#ffff0000'›x‹/font›", ""},
        {"‹color=blue›x‹/color›", "‹font  color='#ff0000ff'›x‹/font›", ""},
        {"‹color=gray›x‹/color›", "‹font  color='#ff808080'›x‹/font›", ""},
        {"‹color=0000ff›x‹/color›", "‹font  color='#ff'›x‹/font›", ""},
        {"‹color=#ff8800›x‹/color›", "‹font  color='#0'›x‹/font›", ""},
        {"‹color›x‹/color›", "‹font  color='#0'›x‹/font›", ""},
        {"‹color=Red›x‹/color›", "‹font  color='#0'›x‹/font›", ""},
        {"‹font=Arial color=red›x‹/font›", "‹font face='Arial' color='#ffff0000'›x‹/font›", ""},
        {"‹size=14›x‹/size›", "‹font  size='14'›x‹/font›", ""},
        {"‹size=0›x‹/size›", "‹font ›x‹/font›", ""},
        {"‹size=14 color=green font=F›x‹/span›", "‹font face='F' color='#ff00ff00' size='14'›x‹/font›", ""},
        {"‹span style=«font-weight:bold;color:#00ff00»›x‹/span›", "‹b›‹font  color='#ff00'›x‹/font›‹/b›", ""},
        {"‹span›x‹/span›", "‹font ›x‹/font›", ""},
        {"‹color=red›a‹b›b‹/color›c", "‹font  color='#ffff0000'›a‹b›b‹/b›‹/font›c", ""},
        {"‹color=red›‹size=9›a‹/font›b‹/size›c", "‹font  color='#ffff0000'›‹font  size='9'›a‹/font›b‹/font›c", ""},
        // Conditions and tags that do nothing.
        {"‹popularity=10›x‹/popularity›y", "y", ""},
        {"‹hide›x‹/hide›", "x", ""},
        {"‹page=3›x‹/page›‹has_quest=1›y‹/has_quest›‹not_has_quest›z‹/not_has_quest›", "xyz", ""},
        {"‹sex=f›a‹/sex›‹sex=m›b‹/sex›", "", ""},
        // Random choice with one option or none.
        {"‹random›a‹randomtext›b‹/randomtext›‹/random›", "b", ""},
        {"‹random›x‹/random›y", "y", ""},
        {"‹randomtext›x‹/randomtext›", "x", ""},
        // Links.
        {"‹player=Ann›Ann‹/player›", "‹link›", "L0(Ann)[Ann];"},
        {"‹player=Ann›‹b›Ann‹/b›‹/player›", "‹link›", "L0(Ann)[‹b›Ann‹/b›];"},
        {"‹player=A›x ‹item=5›y‹/item›‹/player›", "‹link›", "L0(A)[x ];"},
        {"‹player=A›x‹/item›!", "‹link›!", "L0(A)[x];"},
        {"‹item=1234 prefix=7 script=10;11›sword‹/item›", "‹link›", "L1(1234)[sword] p7 s10 s11;"},
        {"‹item=1 script=3;›s‹/item›", "‹link›", "L1(1)[s] s3;"},
        {"‹item=1 script=›s‹/item›", "‹link›", "L1(1)[s] s0;"},
        {"‹quest=8›‹script=3;4›go‹/script›‹/quest›", "‹link›", "L3(8)[go] s3 s4;"},
        {"‹script=3;4›go", "‹link›", "L8(3;4)[go];"},
        {"‹script=3›go‹/script›!‹/item›?", "‹link›?", "L8(3)[go!];"},
        {"‹leaderboard=2›top‹/leaderboard›", "‹link›", "L14(2)[top];"},
        {"‹npc_track=1›a‹/npc_track›‹trade=2›b‹/trade›‹skill=3›c‹/skill›‹talent=4›d‹/talent›‹link_menu=5›e‹/link_menu›",
         "‹link›‹link›‹link›‹link›‹link›", "L2(1)[a];L4(2)[b];L5(3)[c];L6(4)[d];L7(5)[e];"},
        {"‹player=A›‹/player›", "‹link›", "L0(A)[];"},
        {"‹player›x‹/player›", "‹link›", "L0()[x];"},
        {"a‹player=B /›b", "a‹link›b", "L0(B)[];"},
        // Teleports: their content shows in place, in text order among the links.
        {"‹teleport=5 topzone=2 x=10.5 y=0 z=-3 o=1.57 moneytype=1 moneycount=200›here‹/teleport›", "here",
         "T5 z2 10.5,0,-3,1.57 m1x200;"},
        {"‹teleport›x‹/teleport›", "x", "T-1 z0 0,0,0,0 m0x0;"},
        {"‹player=A›a‹/player›‹teleport=2›t‹/teleport›‹item=3›i‹/item›", "‹link›t‹link›",
         "L0(A)[a];T2 z0 0,0,0,0 m0x0;L1(3)[i];"},
        {"‹player=A›‹teleport=2›t‹/teleport›‹/player›", "‹link›", "L0(A)[t];"},
        {"‹teleport=1 x=nan y=inf z=1e999 o=0x10›.‹/teleport›", ".", "T1 z0 0,0,0,0 m0x0;"},
        // Quoted values.
        {"‹player=«A B» prefix=«3»›x‹/player›", "‹link›", "L0(A B)[x] p3;"},
        {"‹player=«A B»,prefix=«4»›x‹/player›", "‹link›", "L0(A B)[x] p4;"},
        {"‹player=«a»«b»›x‹/player›", "‹link›", "L0(««)[x];"},
        {"‹player=«A B›x‹/player›", "‹link›", "L0(A B)[x];"},
        {"‹player=«x›y‹/player›", "‹link›", "L0(x)[y];"},
        // Integers read from their leading characters.
        {"‹item=1 prefix=-12abc›x‹/item›", "‹link›", "L1(1)[x] p-12;"},
        {"‹item=1 prefix=99999999999›x‹/item›", "‹link›", "L1(1)[x] p2147483647;"},
    };
    for (const GoldenCase& c : cases) {
        // This line has to come before the Describe check, since the Parse call is what refills
        // m_segments for the row.
        EXPECT_EQ(RichText(c.out), Parse(c.in)) << c.in;
        EXPECT_EQ(RichText(c.segments), Describe(m_segments)) << c.in;
    }
}

// Calls Parse_tag directly on a tag's body. The tag name is stored under linktype and its own
// value under linktype_value. The name is whatever stands before the first equals sign, so "font
// size=12" yields the name "font size". A repeated attribute keeps its last value, and a trailing
// word without an equals sign is dropped.
TEST_F(TextParserTest, TagAttributesSplitAsTheMarkupSays)
{
    const struct {
        const char* body;
        std::vector<std::pair<std::string, std::string>> attrs;
    } cases[] = {
        {"br /", {{"linktype", "br"}}},
        {"font size=12", {{"linktype", "font size"}, {"linktype_value", "12"}}},
        {"k=«a b» n=«c»", {{"linktype", "k"}, {"linktype_value", "a b"}, {"n", "c"}}},
        {"x=«a b»,k=«c d»", {{"linktype", "x"}, {"linktype_value", "a b"}, {"k", "c d"}}},
        {"k=v   a=1  a=2", {{"linktype", "k"}, {"linktype_value", "v"}, {"a", "2"}}},
        {"k=v trailing", {{"linktype", "k"}, {"linktype_value", "v"}}},
        {"k=«», n=«»", {{"linktype", "k"}, {"linktype_value", ""}, {"n", ""}}},
    };
    for (const auto& c : cases) {
        kqv::string_t<32> body(RichText(c.body));
        // A new map per case, so attributes of an earlier body can't appear in a later one.
        TextParserImpl::AttrMap attrs;
        m_parser->Parse_tag(body, attrs);
        std::vector<std::pair<std::string, std::string>> got;
        for (const auto& kv : attrs)
            got.emplace_back(kv.first.str(), kv.second.str());
        std::vector<std::pair<std::string, std::string>> want;
        for (const auto& kv : c.attrs)
            want.emplace_back(RichText(kv.first), RichText(kv.second));
        // The parser's map hands out its pairs in key order, while the rows list them in reading
        // order. For the body with x and k the sorted order is k, linktype, linktype_value.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(want, got) << c.body;
    }
}

TEST_F(TextParserTest, DispatchTableHoldsTheThirtySevenNames)
{
    // The count is taken after Init, so adding or removing a tag name means changing this number
    // too.
    EXPECT_EQ(37u, m_parser->GetTagCount());
}

TEST_F(TextParserTest, NameComesFromTheHeroOfEachParse)
{
    // Without a hero the name token is replaced by nothing, and the text around it stays as it is.
    EXPECT_EQ("Hi !", Parse("Hi ‹name›!"));
    SetHero("Ann", 2);
    EXPECT_EQ("Hi Ann!", Parse("Hi ‹name›!"));
    // The hero changes while the parser stays the same, so a name cached from the previous parse
    // would fail here.
    SetHero("Bob", 1);
    EXPECT_EQ("Hi Bob!", Parse("Hi ‹name›!"));
    // A name holding its own token is inserted once, not again and again.
    SetHero(RichText("‹name›").c_str(), 1);
    EXPECT_EQ(RichText("‹name›‹name›"), Parse("‹name›‹name›"));
}

TEST_F(TextParserTest, SexConditionFollowsTheHero)
{
    SetHero("Ann", 2);
    EXPECT_EQ("a", Parse("‹sex=f›a‹/sex›‹sex=m›b‹/sex›"));
    // The full word works like the single letter, and line breaks right after the opening tag are
    // trimmed.
    EXPECT_EQ("a", Parse("‹sex=Female›\n\na‹/sex›"));
    SetHero("Bob", 1);
    EXPECT_EQ("b", Parse("‹sex=f›a‹/sex›‹sex=m›b‹/sex›"));
    // ‹sex› is a replacement token: it goes before tags are read.
    EXPECT_EQ("b", Parse("‹sex›b‹/sex›"));
}

TEST_F(TextParserTest, RandomShowsOneOptionAndNestsByDepth)
{
    std::set<std::string> seen;
    // The choice is random, so it is repeated until both outcomes are practically certain: with
    // even odds, the chance of missing one in 200 draws is 2 in 2^200. The x between the options
    // belongs to neither and must not show.
    for (int i = 0; i < 200; ++i)
        seen.insert(Parse("‹random›‹randomtext›a‹/randomtext›x‹randomtext›b‹/randomtext›‹/random›"));
    EXPECT_EQ((std::set<std::string>{"a", "b"}), seen);

    // Emptied because a and b from the first loop would otherwise still be in the set and fail the
    // comparison.
    seen.clear();
    for (int i = 0; i < 200; ++i)
        seen.insert(Parse("‹random›‹randomtext›a‹random›‹randomtext›b‹/randomtext›‹randomtext›c‹/randomtext›‹/random›"
                          "‹/randomtext›‹/random›"));
    // The inner options belong to the inner choice. If they were counted with the outer one, b or
    // c could turn up without the leading a.
    EXPECT_EQ((std::set<std::string>{"ab", "ac"}), seen);
}

TEST_F(TextParserTest, EmptySourceLeavesTheCallersRecords)
{
    Parse("‹player=A›a‹/player›");
    // An assertion that stops the test, since the checks below mean nothing unless there is a
    // record to keep.
    ASSERT_EQ(1u, m_segments.size());
    EXPECT_EQ("", Parse(""));
    EXPECT_EQ(1u, m_segments.size());
    // A text that makes no record at all is left as it was, tags included.
    EXPECT_EQ(RichText("‹hide›"), Parse("‹hide›"));
    EXPECT_EQ(1u, m_segments.size());
    // The next text with records replaces (and deletes) the earlier ones; LSan sees a leak otherwise.
    Parse("‹item=1›i‹/item›‹item=2›j‹/item›");
    EXPECT_EQ("L1(1)[i];L1(2)[j];", Describe(m_segments));
    // Plain text has no links, yet it does count as content, so unlike the empty source it
    // replaces the list with an empty one.
    Parse("plain");
    EXPECT_TRUE(m_segments.empty());
}

TEST_F(TextParserTest, OutputMayBeTheSourceItself)
{
    kqv::string_t<128> text(RichText("‹b›x‹/b›‹player=A›a‹/player›"));
    // Calls the parser directly because the Parse helper uses separate strings for input and
    // output. The parser may not overwrite the output while it still needs the source.
    m_parser->Parse(text, text, m_segments);
    EXPECT_EQ(RichText("‹b›x‹/b›‹link›"), text.str());
    EXPECT_EQ("L0(A)[a];", Describe(m_segments));
}

TEST_F(TextParserTest, DeepNestingRendersFlatBeyondTheLimit)
{
    std::string in;
    for (int i = 0; i < 5000; ++i)
        in += "‹b›";
    in += "x";
    const std::string out = Parse(in);
    EXPECT_NE(std::string::npos, out.find('x'));
    // Each rendered level costs 3 characters to open and 4 to close, 7 together, plus 1 for the x.
    // A limit of 100 would give 701. Levels past the limit add nothing, although the source opens
    // 5000.
    EXPECT_EQ(out.size(), 7 * TextParserImpl::kMaxNesting + 1);
}

// Adds a small set of table rows on top of the base fixture. The ids are chosen so that found,
// missing and half-complete entries can each be asked for.
class TextParserTableTest : public TextParserTest {
protected:
    void SetUp() override
    {
        TextParserTest::SetUp();
        DatabaseMgr::instance();
        ItemPrototype shell;
        shell.id = 5;
        shell.nameId = 50;
        shell.c4_13[1] = 4;
        Table<ItemPrototype>()->AddEntry(&shell);
        ItemPrototype nameless;
        nameless.id = 6;
        // No String_Item row has id 999, so item 6 exists but has no name. Its tag must then
        // vanish just like that of an unknown item.
        nameless.nameId = 999;
        Table<ItemPrototype>()->AddEntry(&nameless);
        Prefix golden;
        golden.id = 2;
        // Points at the String_Item row that holds the prefix text. Row 60 has an N token where
        // the item's name goes, giving Golden Shell; row 61 has none, and with it the item keeps
        // its bare name.
        golden.c1_20[0] = 60;
        Table<Prefix>()->AddEntry(&golden);
        Prefix plain;
        plain.id = 3;
        plain.c1_20[0] = 61;
        Table<Prefix>()->AddEntry(&plain);
        AddText<String_Item>(50, "Shell");
        AddText<String_Item>(60, RichText("Golden ‹N›"));
        AddText<String_Item>(61, "Rusty");
        SpellPrototype spell;
        spell.id = 7;
        // This entry is the String_Spell id of the spell's name, so spell 7 shows as Bubble.
        spell.c4_9[1] = 70;
        Table<SpellPrototype>()->AddEntry(&spell);
        AddText<String_Spell>(70, "Bubble");
        AddText<String_Zones>(8, "Reef");
        AddText<String_SceneObject>(9, "Chest");
        AddText<String_Creature>(10, "Crab");
        ChatExpression smile;
        smile.id = 3;
        smile.icon = "smile.png";
        Table<ChatExpression>()->AddEntry(&smile);
        AddText<String_Mail>(12, RichText("You got ‹param=1› gems and ‹param=2› pearls"));
        AddText<String_Mail>(13, RichText("Mail two: ‹param=1›"));
        AddText<String_Script>(14, RichText("‹b›go‹/b›"));
        // The shout's text is itself a tag naming script 14, which in turn holds markup. This
        // gives a chain that takes several parses to resolve.
        AddText<String_ShoutContent>(15, RichText("‹string_script=14›"));
        // Far longer than the 128 given to the strings in Parse, to show that long table text
        // isn't cut.
        AddText<String_Script>(16, std::string(3000, 'L'));
    }
    void TearDown() override
    {
        // The tables are reached through static calls and outlive the test, so rows left here
        // could leak into later tests. A row type added in SetUp needs its own Drop here.
        Drop<ItemPrototype>();
        Drop<Prefix>();
        Drop<SpellPrototype>();
        Drop<ChatExpression>();
        Drop<String_Item>();
        Drop<String_Spell>();
        Drop<String_Zones>();
        Drop<String_SceneObject>();
        Drop<String_Creature>();
        Drop<String_Mail>();
        Drop<String_Script>();
        Drop<String_ShoutContent>();
        TextParserTest::TearDown();
    }
    template <class T>
    static CTableCache<T>* Table()
    {
        return DatabaseMgr::GetTable<T>(false);
    }
    template <class T>
    static void Drop()
    {
        DatabaseMgr::GetTable<T>(false, true);
    }
    // Works for any row type with an id and a text, which is why one helper serves the various
    // string tables.
    template <class T>
    static void AddText(uint32_t id, const std::string& text)
    {
        T row;
        row.id = id;
        row.text = text;
        Table<T>()->AddEntry(&row);
    }
};

TEST_F(TextParserTableTest, NamesFromTheTables)
{
    // Item 5 with prefix 2 reads name 50, Shell, then puts it into prefix text 60 to give [Golden
    // Shell]. An unknown prefix falls back to the plain name, and an unknown id removes the tag
    // but keeps the text around it. Param tags with no mail before them show nothing.
    const std::vector<GoldenCase> cases = {
        {"‹itemid=5›", "‹font  color='#ff0068ff'›[Shell]‹/font›", ""},
        {"a ‹itemid=5 prefixid=2›!", "a ‹font  color='#ff0068ff'›[Golden Shell]‹/font›!", ""},
        {"‹itemid=5 prefixid=3›", "‹font  color='#ff0068ff'›[Shell]‹/font›", ""},
        {"‹itemid=5 prefixid=4›", "‹font  color='#ff0068ff'›[Shell]‹/font›", ""},
        {"x‹itemid=999999›y", "xy", ""},
        {"x‹itemid=6›y", "xy", ""},
        {"x‹/itemid›y", "xy", ""},
        {"‹spellid=7›/‹zoneid=8›/‹objid=9›/‹npcid=10›", "Bubble/Reef/Chest/Crab", ""},
        {"‹spellid=1›‹zoneid=1›‹objid=»›‹npcid›.", ".", ""},
        {"hi‹expression=3›", "hi‹img src='chat/smile.png'/›", ""},
        {"hi‹expression=4›", "hi", ""},
        {"‹param=0›‹param=›‹param=1›.", ".", ""},
    };
    for (const GoldenCase& c : cases) {
        EXPECT_EQ(RichText(c.out), Parse(c.in)) << c.in;
        EXPECT_EQ(RichText(c.segments), Describe(m_segments)) << c.in;
    }
}

TEST_F(TextParserTableTest, MailNumbersSurviveTheReparseOfTheirMailOnly)
{
    bool again = false;
    // The first parse only inserts the mail's raw text and remembers 100 and 250. The param tags
    // are still in the output, so the flag asks for a second parse.
    std::string out = Parse("‹string_mail=12 p=100;250›", &again);
    EXPECT_TRUE(again);
    EXPECT_EQ(RichText("You got ‹param=1› gems and ‹param=2› pearls"), out);
    // The second parse fills param 1 with 100 and param 2 with 250, counting from 1. It has to run
    // on the same parser, which holds the numbers.
    EXPECT_EQ("You got 100 gems and 250 pearls", Parse(RichText(out).c_str(), &again));
    EXPECT_FALSE(again);

    // A second mail counts its numbers from its own first, and a mail without numbers has none.
    out = Parse("‹string_mail=13 p=7;›", &again);
    EXPECT_EQ("Mail two: 7", Parse(out, &again));
    // The mail before this one left a 7 behind; a mail without a list must clear it instead of
    // showing it.
    out = Parse("‹string_mail=13›", &again);
    EXPECT_EQ("Mail two: ", Parse(out, &again));
    // A missing mail still takes the numbers; an empty list gives one 0. (A text that makes
    // no record at all comes back as it was.)
    EXPECT_EQ(RichText("‹string_mail=99 p=›"), Parse("‹string_mail=99 p=›", &again));
    // Mail 99 has no row, so no text was inserted and there is nothing to parse again.
    EXPECT_FALSE(again);
    EXPECT_EQ("0", Parse("‹param=1›"));
}

// A parse resolves one level of table text: shout 15 gives the tag for script 14, the next parse
// gives the bold text, and the third changes nothing and clears the flag. A caller therefore
// repeats until the flag is false.
TEST_F(TextParserTableTest, TableTextsAreMarkupForTheNextParse)
{
    bool again = false;
    std::string out = Parse("‹creature_shout_content=15›", &again);
    EXPECT_TRUE(again);
    out = Parse(out, &again);
    EXPECT_TRUE(again);
    EXPECT_EQ(RichText("‹b›go‹/b›"), out);
    EXPECT_EQ(RichText("‹b›go‹/b›"), Parse(out, &again));
    EXPECT_FALSE(again);
    // Long texts are taken whole.
    EXPECT_EQ(std::string(3000, 'L'), Parse("‹string_script=16›", &again));
}

} // namespace
