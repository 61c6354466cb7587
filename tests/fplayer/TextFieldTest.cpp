/*
 * Loads small movies built in memory and checks how their text fields parse, lay out, draw and
 * answer to scripts. FieldRig writes one font and one field definition into a SWF, loads it with a
 * player and makes field instances under its root. Most tests then set text and read the glyph
 * records that the layout produced, where a record's y offset is the baseline of its line. Display
 * tests add a recorder that keeps each draw call, and picture tests install a fake icon loader.
 * Loader callbacks and the text scale are global, so the helpers that set them put them back.
 */
#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/as_textformat.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/fplayer/html_reader.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/tag_loader.h"
#include "support/GlyphRecorder.h"
#include "support/PlayerTestKit.h"
#include "authoring/SwfFonts.h"
#include "authoring/SwfTags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {
namespace test_TextFieldTest {

using namespace fplayer;
using namespace authoring::swffonts;

namespace {

// Text given to set_text_value marks its tags with these bytes. Angle brackets are used only in a
// movie's initial text and in the removeHTML cases.
const char OPEN = 0x12, CLOSE = 0x13;

// "‹tag›" with the field's tag bytes.
std::string tag(const std::string& text)
{
    return std::string(1, OPEN) + text + std::string(1, CLOSE);
}

// A font whose every glyph advances 512 units: 120 twips at the default 240-twip height.
Font2 evenFont(int16_t leading = 0)
{
    Font2 f;
    // Needed because some of the codes below do not fit in one byte.
    f.wideCodes = true;
    for (uint16_t c = 32; c < 127; c++)
        f.codes.push_back(c);
    // The layout tests use these for line-start rules and multi-byte text. 0x4E01 must stay out of
    // the list: DisplayRig needs a character that the font lacks.
    for (uint16_t c : {0x2026, 0x3002, 0x4E00, 0xE9, 0x3042})
        f.codes.push_back(c);
    Layout l;
    l.leading = leading;
    l.advances.assign(f.codes.size(), 512);
    f.layout = l;
    return f;
}

// A movie with the font and one text field definition; fields are made under its root.
struct FieldRig {
    // Declared first so that it is destroyed last, after the player and root that load from it.
    testkit::MemoryMovies files;
    smart_ptr<player> p{new player(nullptr)};
    smart_ptr<root> r;

    explicit FieldRig(const EditText& e, const Font2& f = evenFont())
    {
        authoring::SwfWriter::MovieHeader h;
        h.frameCount = 1;
        // The font comes before the field that refers to it by id, and the single showFrame
        // matches the frame count of 1.
        files.add("f.swf", authoring::SwfWriter::movie(
                               h, authoring::swftags::cat({defineFont2(f), defineEditText(e), authoring::swftags::showFrame()}),
                               false));
        r = p->load_file("f.swf");
    }
    ~FieldRig()
    {
        // This runs before the members are destroyed, so the references to the root and then the
        // player are dropped first, and the characters in kept after them.
        r = nullptr;
        p = nullptr;
    }
    // Makes a new instance at each call and returns a plain pointer. It is null if the movie has
    // no definition with that id; the cast is unchecked, so the id must be that of a text field.
    edit_text_character* field(int id = 3)
    {
        character_def* def = r->get_movie_definition()->get_character_def(id);
        smart_ptr<character> ch(def ? def->create_character_instance(r->get_root_movie(), 50) : nullptr);
        // Holds a reference so that the returned pointer stays valid as long as the rig.
        kept.push_back(ch);
        return static_cast<edit_text_character*>(ch.get_ptr());
    }
    std::vector<smart_ptr<character>> kept;
};

EditText plainField(int32_t width = 4000)
{
    EditText e;
    e.xmin = 0;
    e.xmax = width;
    e.ymin = 0;
    e.fontId = 1;
    e.multiline = true; // no single-line centring
    return e;
}

// Baselines of the records, in order, without repeats.
std::vector<float> lines(edit_text_character* f)
{
    // Only neighbouring repeats are dropped, so a baseline that came back after another one would
    // be listed twice. An empty line counts if it has a record.
    std::vector<float> out;
    array<text_glyph_record>& recs = f->get_records();
    for (int i = 0; i < recs.size(); i++)
        if (out.empty() || out.back() != recs[i].m_style.m_y_offset)
            out.push_back(recs[i].m_style.m_y_offset);
    return out;
}

// Compares floats exactly, so y should be a value taken from lines() and not one computed
// separately.
int glyphs_on_line(edit_text_character* f, float y)
{
    int n = 0;
    array<text_glyph_record>& recs = f->get_records();
    for (int i = 0; i < recs.size(); i++)
        if (recs[i].m_style.m_y_offset == y)
            n += recs[i].m_glyphs.size();
    return n;
}

// The x offset of the first record holding a glyph on the line.
float line_start(edit_text_character* f, float y)
{
    // Records without glyphs are passed over, as they say nothing about where visible text begins.
    // The result is -1 when the line has no glyphs.
    array<text_glyph_record>& recs = f->get_records();
    for (int i = 0; i < recs.size(); i++)
        if (recs[i].m_style.m_y_offset == y && recs[i].m_glyphs.size() > 0)
            return recs[i].m_style.m_x_offset;
    return -1;
}

std::string utf8(std::initializer_list<uint32_t> codes)
{
    ut_string s;
    for (uint32_t c : codes)
        s.append_wide_char(c);
    return s.c_str();
}

std::string repeat(uint32_t code, int n)
{
    ut_string s;
    for (int i = 0; i < n; i++)
        s.append_wide_char(code);
    return s.c_str();
}

} // namespace

TEST(TextFieldDef, DefineEditTextReadsEveryPart)
{
    EditText e;
    e.wordWrap = e.multiline = e.readOnly = e.border = e.html = true;
    e.fontId = 1;
    e.height = 300;
    e.colour = std::vector<uint8_t>{1, 2, 3, 4};
    e.maxLength = 12;
    // The values are alignment, left margin, right margin, indent and leading. The negative indent
    // checks that the field is read as signed.
    e.layout = EditText::Layout{2, 100, 200, -300, 40};
    e.variable = "score";
    // The markup is stripped when the definition is read, so the default text below is only "Hi
    // there".
    e.text = "<p><font color='#FF0000'>Hi there</font></p>";
    FieldRig rig(e);
    auto* def = static_cast<edit_text_character_def*>(rig.r->get_movie_definition()->get_character_def(3));
    ASSERT_NE(nullptr, def);
    EXPECT_TRUE(def->m_multiline && def->m_readonly && def->m_border && def->m_html && def->m_word_wrap);
    EXPECT_FALSE(def->m_password);
    EXPECT_FLOAT_EQ(300, def->m_text_height);
    EXPECT_EQ(rgba(1, 2, 3, 4), def->m_color);
    EXPECT_EQ(12, def->m_max_length);
    EXPECT_EQ(2, def->m_alignment);
    EXPECT_FLOAT_EQ(200, def->m_right_margin);
    EXPECT_FLOAT_EQ(-300, def->m_indent);
    EXPECT_FLOAT_EQ(40, def->m_leading);
    EXPECT_STREQ("score", def->m_variable_name.c_str());
    EXPECT_STREQ("Hi there", def->m_default_text.c_str());
}

TEST(TextFieldDef, RemoveHtmlKeepsTheFirstClosedContent)
{
    // The result is what stands between the first closing tag and the nearest '>' before it. In
    // "one <b>two</b> three" that is "two"; the text around it is dropped. Without both marks the
    // string stays as it is. The last case shows the limit: 600 characters are cut to 511.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"<p><font>Hi there</font></p>", "Hi there"},
        {"one <b>two</b> three", "two"},
        {"no tags at all", "no tags at all"},
        {"<p>never closed", "<p>never closed"},
        {"x</b>", "x</b>"}, // no '>' before the first closing tag
        {"<b></b>", ""},
        {"<b>" + std::string(600, 'a') + "</b>", std::string(511, 'a')},
    };
    for (const Case& c : cases) {
        ut_string s(c.in.c_str());
        removeHTML(s);
        EXPECT_EQ(c.out, s.c_str()) << c.in;
    }
}

TEST(TextFieldDef, AMissingFontIsLoggedAndLaysNothingOut)
{
    // Made before the rig so that it also catches what is logged while the movie loads.
    testkit::PlayerLog log;
    EditText e = plainField();
    // The movie's only font has id 1, so 9 refers to nothing. The text must still be readable
    // although no glyph is laid out.
    e.fontId = 9;
    e.text = "abc";
    FieldRig rig(e);
    edit_text_character* f = rig.field();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(1, log.count("error: text style with undefined font; font_id = 9"));
    EXPECT_EQ(0, f->get_records().size());
    EXPECT_STREQ("abc", f->get_text_value().c_str());
}

TEST(TextFieldLayout, LineBreaks)
{
    FieldRig rig(plainField());
    edit_text_character* f = rig.field();
    // A carriage return followed by a newline is one break; the other order is two. In "a\n\rb"
    // the empty middle line must still leave a record, or 480 would not be listed.
    struct Case {
        std::string text;
        std::vector<float> baselines;
    } cases[] = {
        {"a\r\nb", {240, 480}},
        {"a\n\rb", {240, 480, 720}},
        {"a\rb\nc", {240, 480, 720}},
    };
    for (const Case& c : cases) {
        f->set_text_value(c.text.c_str(), false);
        EXPECT_EQ(c.baselines, lines(f)) << c.text;
    }
}

TEST(TextFieldLayout, WrapLimitAndLineStartRules)
{
    FieldRig rig(plainField(4000)); // 120-twip glyphs; the limit is 4000 - 80 = 3920
    edit_text_character* f = rig.field();
    // 32 glyphs take 3840 twips and a 33rd would reach 3960, past the limit. A full stop may not
    // begin a line, so it takes the glyph before it along: 31 and 2. Two ellipses after 31 glyphs
    // move together, although the first would fit. With a space, 20 + 1 + 15 glyphs are too wide,
    // the second word moves down, and the space is counted on neither line.
    struct Case {
        const char* what;
        std::string text;
        int first_line;
        int second_line;
    } cases[] = {
        {"a long word breaks where it passes the limit", repeat('x', 40), 32, 8},
        {"a full stop carries the character before it", repeat(0x4E00, 32) + utf8({0x3002}), 31, 2},
        {"a doubled ellipsis stays together", repeat('x', 31) + utf8({0x2026, 0x2026}), 31, 2},
        {"a single ellipsis moves alone", repeat('x', 32) + utf8({0x2026}), 32, 1},
        {"a space breaks the line", repeat('x', 20) + " " + repeat('y', 15), 20, 15},
    };
    for (const Case& c : cases) {
        f->set_text_value(c.text.c_str(), false);
        const std::vector<float> ys = lines(f);
        // An ASSERT, since the checks below index both lines.
        ASSERT_EQ(2u, ys.size()) << c.what;
        EXPECT_EQ(c.first_line, glyphs_on_line(f, ys[0])) << c.what;
        EXPECT_EQ(c.second_line, glyphs_on_line(f, ys[1])) << c.what;
        EXPECT_FLOAT_EQ(480, ys[1]) << c.what;
    }
}

TEST(TextFieldLayout, MarginIndentAndAlignment)
{
    EditText e = plainField(4000);
    e.layout = EditText::Layout{0, 100, 0, -300, 0};
    {
        FieldRig rig(e);
        edit_text_character* f = rig.field();
        // The 40 glyphs wrap once and the newline adds a third line, so one text shows a first
        // line, a wrapped line and a line after a hard break. For the first, 100 - 300 = -200,
        // which clamps to 0.
        f->set_text_value((repeat('x', 40) + "\n" + "z").c_str(), false);
        const std::vector<float> ys = lines(f);
        ASSERT_EQ(3u, ys.size());
        EXPECT_FLOAT_EQ(0, line_start(f, ys[0])) << "margin + indent clamps at 0";
        EXPECT_FLOAT_EQ(100, line_start(f, ys[1])) << "a wrapped line starts at the margin";
        EXPECT_FLOAT_EQ(0, line_start(f, ys[2])) << "after a hard break the indent applies again";
    }
    // Right alignment: the last line is aligned with the pen measured without the margin.
    e.layout = EditText::Layout{1, 100, 0, 0, 0};
    {
        FieldRig rig(e);
        edit_text_character* f = rig.field();
        f->set_text_value("ab\ncd", false);
        const std::vector<float> ys = lines(f);
        ASSERT_EQ(2u, ys.size());
        // Two glyphs are 240 wide and the margin brings the pen to 340. The line moves by 3920 -
        // 340 = 3580 from its start at 100.
        EXPECT_FLOAT_EQ(3680, line_start(f, ys[0]));
        // Here the pen counts as 240, without the margin, so the shift is 3680 and the line starts
        // at 3780.
        EXPECT_FLOAT_EQ(3780, line_start(f, ys[1]));
    }
    // Justify lays out as left.
    std::vector<float> starts[2];
    // Alignment 0 is left and 3 is justify. The text is long enough to wrap, so lines that
    // justification could stretch are compared too.
    for (uint8_t align : {0, 3}) {
        e.layout = EditText::Layout{align, 0, 0, 0, 0};
        FieldRig rig(e);
        edit_text_character* f = rig.field();
        f->set_text_value((repeat('x', 40) + " y").c_str(), false);
        for (float y : lines(f))
            starts[align ? 1 : 0].push_back(line_start(f, y));
    }
    EXPECT_EQ(starts[0], starts[1]);
}

TEST(TextFieldLayout, SingleLineFieldsCentreTheirBaseline)
{
    for (bool multiline : {false, true}) {
        EditText e = plainField();
        e.multiline = multiline;
        e.html = true;
        FieldRig rig(e, evenFont(1024)); // a font leading of one EM: 240 twips at this size
        edit_text_character* f = rig.field();
        // The colour change splits the line into two records, and the centring has to move both or
        // the run would sit on another baseline. The shift is (480 - 240) / 2 = 120, giving 600.
        f->set_text_value(("a" + tag("font color='#FF0000'") + "b" + tag("/font")).c_str(), true);
        ASSERT_EQ(2, f->get_records().size());
        // Baseline 480 and text height 240: the line moves by half their difference.
        EXPECT_FLOAT_EQ(multiline ? 480 : 600, f->get_records()[0].m_style.m_y_offset) << multiline;
        EXPECT_FLOAT_EQ(multiline ? 480 : 600, f->get_records()[1].m_style.m_y_offset) << multiline;
    }
}

TEST(TextFieldLayout, MaximumLengthCutsWholeCharacters)
{
    EditText e = plainField();
    // The limit counts bytes, not characters. "ab" and the 2-byte character take 4; the 3-byte one
    // would reach 7, so it is dropped whole and the text ends at 4 bytes.
    e.maxLength = 5;
    FieldRig rig(e);
    edit_text_character* f = rig.field();
    f->set_text_value("abcdefg", false);
    EXPECT_STREQ("abcde", f->get_text_value().c_str());
    // "ab", a 2-byte and a 3-byte character: the cut at 5 bytes would split the last one.
    f->set_text_value(("ab" + utf8({0xE9, 0x3042})).c_str(), false);
    EXPECT_EQ("ab" + utf8({0xE9}), f->get_text_value().c_str());
}

TEST(TextFieldLayout, TheSameTextIsNotLaidOutAgain)
{
    FieldRig rig(plainField());
    edit_text_character* f = rig.field();
    f->set_text_value("abc", false);
    ASSERT_EQ(1, f->get_records().size());
    // A new layout would fill the array again, so finding it still empty shows that the equal text
    // was skipped.
    f->get_records().resize(0); // marks the layout
    f->set_text_value("abc", false);
    EXPECT_EQ(0, f->get_records().size());
    f->set_text_value("abd", false);
    EXPECT_EQ(1, f->get_records().size());
    // Three glyphs of 120 twips.
    EXPECT_FLOAT_EQ(360, f->get_pen_x());
}

TEST(TextFieldLayout, ABoundFieldFollowsItsString)
{
    EditText e = plainField();
    e.variable = "greeting";
    FieldRig rig(e);
    edit_text_character* f = rig.field();
    character* parent = rig.r->get_root_movie();
    // Setting the text also writes it to the variable on the parent, which is read back below.
    f->set_text_value("typed", false);
    as_value v;
    ASSERT_TRUE(parent->get_member(ut_stringi("greeting"), &v));
    EXPECT_STREQ("typed", v.to_string());
    // Changing the variable does not touch the field at once; the field picks the new value up in
    // advance.
    parent->set_member(ut_stringi("greeting"), as_value("hello"));
    f->advance(0);
    EXPECT_STREQ("hello", f->get_text_value().c_str());
    parent->set_member(ut_stringi("greeting"), as_value(5.0));
    f->advance(0);
    EXPECT_STREQ("", f->get_text_value().c_str()) << "a number empties the field";
}

TEST(TextFieldHtml, ParseTag)
{
    // The tag's name is stored in the same table under the key "name", and it goes in before the
    // attributes are read: an unquoted value makes the parse fail but leaves "font" behind. A
    // closing tag fails without storing a name.
    struct Case {
        const char* tag;
        bool ok;
        const char* name;
        const char* key;
        const char* value;
    } cases[] = {
        {"font color='#FF0000'", true, "font", "color", "#FF0000"},
        {"font COLOR=\"#00FF00\" size='3'", true, "font", "color", "#00FF00"},
        {"font face='a=b c'", true, "font", "face", "a=b c"},
        {"br/", true, "br", "", ""},
        {"font color=red", false, "font", "", ""},
        {"/font", false, "", "", ""},
    };
    for (const Case& c : cases) {
        stringi_hash<ut_string> attributes;
        EXPECT_EQ(c.ok, html_reader::parse_tag(attributes, c.tag)) << c.tag;
        // Starts empty, so a tag that stored no name compares equal to "".
        ut_string v;
        attributes.get(ut_stringi("name"), &v);
        EXPECT_STREQ(c.name, v.c_str()) << c.tag;
        if (*c.key) {
            ASSERT_TRUE(attributes.get(ut_stringi(c.key), &v)) << c.tag;
            EXPECT_STREQ(c.value, v.c_str()) << c.tag;
        }
    }
}

TEST(TextFieldHtml, RunsTakeColoursSizesAndStyles)
{
    FieldRig rig(plainField());
    edit_text_character* f = rig.field();
    // A colour is hex after '#', else decimal: 16711680 is 0xFF0000. A character that is no hex
    // digit counts as 0, so "#f0g" is 0xF00, which is green 15. Sizes are in points of 20 twips:
    // "+2" gives 240 + 40 = 280, "-2" gives 200 and "14" gives 280. A percentage scales the
    // field's 240, and 0 falls back to it.
    struct Case {
        std::string text;
        rgba colour;
        float height;
    } cases[] = {
        {tag("font color='#FF0000'") + "r" + tag("/font"), rgba(255, 0, 0, 255), 240},
        {tag("font color='16711680'") + "r" + tag("/font"), rgba(255, 0, 0, 255), 240},
        {tag("font color='#f0g'") + "r" + tag("/font"), rgba(0, 15, 0, 255), 240},
        {tag("font color='#'") + "r" + tag("/font"), rgba(0, 0, 0, 255), 240},
        {tag("font COLOR='#00FF00'") + "r" + tag("/font"), rgba(0, 255, 0, 255), 240},
        {tag("font size='150%'") + "r" + tag("/font"), rgba(0, 0, 0, 255), 360},
        {tag("font size='+2'") + "r" + tag("/font"), rgba(0, 0, 0, 255), 280},
        {tag("font size='-2'") + "r" + tag("/font"), rgba(0, 0, 0, 255), 200},
        {tag("font size='14'") + "r" + tag("/font"), rgba(0, 0, 0, 255), 280},
        {tag("font size='0'") + "r" + tag("/font"), rgba(0, 0, 0, 255), 240},
    };
    for (const Case& c : cases) {
        f->set_text_value(c.text.c_str(), true);
        ASSERT_GE(f->get_records().size(), 1) << c.text;
        const text_glyph_record::style& st = f->get_records()[0].m_style;
        EXPECT_EQ(c.colour, st.m_color) << c.text;
        EXPECT_FLOAT_EQ(c.height, st.m_text_height) << c.text;
    }
    // The u tag is left without its closing tag and still applies to the text after it.
    f->set_text_value((tag("B") + "x" + tag("/B") + tag("b") + "y" + tag("/b") + tag("u") + "z").c_str(), true);
    ASSERT_EQ(3, f->get_records().size());
    EXPECT_FALSE(f->get_records()[0].m_style.m_font->is_bold()) << "tag names are case-sensitive";
    EXPECT_TRUE(f->get_records()[1].m_style.m_font->is_bold());
    EXPECT_TRUE(f->get_records()[2].m_style.m_underline);
    // The quoted name contains both '=' and a space, and neither may end the value.
    f->set_text_value((tag("font face='a=b c'") + "x").c_str(), true);
    EXPECT_STREQ("a=b c", f->get_records()[0].m_style.m_font->get_name().c_str());
}

TEST(TextFieldHtml, ParagraphsPopsAndEntities)
{
    FieldRig rig(plainField());
    edit_text_character* f = rig.field();
    f->set_text_value((tag("p") + "one" + tag("/p") + tag("p") + "two" + tag("/p")).c_str(), true);
    EXPECT_EQ((std::vector<float>{240, 480}), lines(f)) << "a break between paragraphs, none before the first";
    // The closing p pops the font entry: b is in the field's colour, and the closing font pops nothing.
    f->set_text_value((tag("font color='#FF0000'") + tag("p") + "a" + tag("/p") + "b" + tag("/font") + "c").c_str(),
                      true);
    array<text_glyph_record>& recs = f->get_records();
    ASSERT_EQ(3, recs.size());
    EXPECT_EQ(rgba(255, 0, 0, 255), recs[0].m_style.m_color);
    EXPECT_EQ(rgba(0, 0, 0, 255), recs[1].m_style.m_color);
    // br/ pushes nothing; br pushes a neutral copy that the next closing tag takes off.
    f->set_text_value((tag("font color='#FF0000'") + tag("br/") + "a" + tag("/font") + "b").c_str(), true);
    EXPECT_EQ(rgba(0, 0, 0, 255), f->get_records()[1].m_style.m_color);
    // Now the copy pushed by br lies on top, and the closing font removes that instead of red, so
    // b stays red.
    f->set_text_value((tag("font color='#FF0000'") + tag("br") + "a" + tag("/font") + "b").c_str(), true);
    EXPECT_EQ(rgba(255, 0, 0, 255), f->get_records()[1].m_style.m_color);
    // &nbsp; is a space; other entities stay as written. An unclosed tag ends the layout.
    f->set_text_value("a&nbsp;b", true);
    ASSERT_EQ(3, f->get_records()[0].m_glyphs.size());
    EXPECT_EQ(32, f->get_records()[0].m_glyphs[1].m_code);
    f->set_text_value("a&amp;b", true);
    // The entity is laid out as its five characters: 1 + 5 + 1 = 7.
    EXPECT_EQ(7, f->get_records()[0].m_glyphs.size());
    // The tag has no closing byte, so "font" produces no glyphs and only a and b remain.
    f->set_text_value(("ab" + std::string(1, OPEN) + "font").c_str(), true);
    EXPECT_EQ(2, f->get_records()[0].m_glyphs.size());
}

namespace {

// Shared by fake_icons, which as a plain callback has no object to keep state in. IconLoader
// resets both values for each test.
int s_icon_asks = 0;
bool s_icon_ready = false;

eng::video::ITexture* fake_icons(const char*, rect& uv, int& w, int& h)
{
    s_icon_asks++;
    // While not ready it leaves uv, w and h alone, as a loader would for a picture still being
    // fetched.
    if (!s_icon_ready)
        return nullptr;
    uv = rect(0, 1, 0, 1);
    w = 32;
    h = 16;
    // Only its being non-null matters in these tests. Nothing may read through this pointer.
    return reinterpret_cast<eng::video::ITexture*>(0x10);
}

struct IconLoader {
    // Initialised before the constructor's body installs the fake, so it holds the earlier
    // callback that the destructor puts back. Tests create this object before the rig so that the
    // fake is in place for every layout.
    icon_loader_callback saved = get_icon_loader_callback();
    IconLoader()
    {
        s_icon_asks = 0;
        s_icon_ready = false;
        register_icon_loader_callback(fake_icons);
    }
    ~IconLoader() { register_icon_loader_callback(saved); }
};

// Returns the first glyph of kind 3, the kind used for pictures, or null. The pointer goes into
// the field's own records, so it must be fetched again after each new layout.
const glyph* picture_of(edit_text_character* f)
{
    array<text_glyph_record>& recs = f->get_records();
    for (int i = 0; i < recs.size(); i++)
        for (int j = 0; j < recs[i].m_glyphs.size(); j++)
            if (recs[i].m_glyphs[j].m_kind == 3)
                return &recs[i].m_glyphs[j];
    return nullptr;
}

} // namespace

TEST(TextFieldPictures, ImageSizesFollowTheFont)
{
    IconLoader icons;
    FieldRig rig(plainField());
    edit_text_character* f = rig.field();
    // Sizes count only when both are given: 50 x 10 pixels become 1000 x 200 twips. A width alone
    // is ignored and the picture takes the font's 240 in both directions.
    struct Case {
        std::string img;
        float w, h;
    } cases[] = {
        {"img src='coin' width='100'", 240, 240},
        {"img src='coin' width='50' height='10'", 1000, 200},
        {"img src='coin'", 240, 240},
    };
    for (const Case& c : cases) {
        f->set_text_value(("a" + tag(c.img)).c_str(), true);
        const glyph* g = picture_of(f);
        ASSERT_NE(nullptr, g) << c.img;
        EXPECT_FLOAT_EQ(c.w, g->m_bounds.m_x_max) << c.img;
        EXPECT_FLOAT_EQ(c.h, g->m_bounds.m_y_max) << c.img;
        EXPECT_FLOAT_EQ(c.w, g->m_advance) << c.img;
    }
    EXPECT_EQ(0, s_icon_asks) << "only web pictures are asked during layout";
}

TEST(TextFieldPictures, ATallPicturePushesTheBaseline)
{
    IconLoader icons;
    FieldRig rig(plainField());
    edit_text_character* f = rig.field();
    // 24 pixels are 480 twips, twice the text height. The line therefore goes to baseline 480 and
    // the pen ends at the excess of 240.
    f->set_text_value(("a" + tag("img src='coin' width='24' height='24'") + "b").c_str(), true);
    array<text_glyph_record>& recs = f->get_records();
    ASSERT_EQ(3, recs.size());
    EXPECT_FLOAT_EQ(480, recs[0].m_style.m_y_offset) << "the line takes the picture's baseline";
    EXPECT_FLOAT_EQ(480, recs[1].m_style.m_y_offset);
    EXPECT_FLOAT_EQ(480, recs[2].m_style.m_y_offset) << "the text after it moves down by the excess";
    EXPECT_FLOAT_EQ(240, f->get_pen_y());
}

TEST(TextFieldPictures, WebPicturesWaitOnTheDownloadList)
{
    IconLoader icons;
    FieldRig rig(plainField());
    edit_text_character* f = rig.field();
    const std::string text = "a" + tag("img src='http://x/p.png'") + tag("img src='http://x/p.png'");
    // The loader returns nothing yet, so the address goes on the list and the picture takes up no
    // width.
    f->set_text_value(text.c_str(), true);
    ASSERT_EQ(1, f->get_download_list().size()) << "once, however often the text names it";
    EXPECT_FALSE(f->m_picture_arrived);
    const glyph* g = picture_of(f);
    ASSERT_NE(nullptr, g);
    EXPECT_FLOAT_EQ(0, g->m_advance);
    s_icon_ready = true;
    // Takes the address off the list and sets the flag, but the picture gets its size only from
    // the layout that the test asks for next.
    EXPECT_TRUE(f->clear_download_image("http://x/p.png"));
    EXPECT_TRUE(f->m_picture_arrived);
    EXPECT_EQ(0, f->get_download_list().size());
    f->format_text(true);
    // Fetched again, because the new layout replaces the records that the old pointer led into.
    g = picture_of(f);
    ASSERT_NE(nullptr, g);
    EXPECT_FLOAT_EQ(640, g->m_bounds.m_x_max) << "the loader's size x 20";
    EXPECT_FLOAT_EQ(320, g->m_bounds.m_y_max);
}

TEST(TextFieldPictures, NoLoaderNoPicture)
{
    icon_loader_callback saved_icons = get_icon_loader_callback();
    texture_loader_callback saved_textures = get_texture_loader_callback();
    // The callbacks are put back by hand at the end, so the checks in between must be EXPECTs: a
    // failing ASSERT would return early and leave them null for later tests.
    register_icon_loader_callback(nullptr);
    register_texture_loader_callback(nullptr);
    FieldRig rig(plainField());
    edit_text_character* f = rig.field();
    f->set_text_value(("a" + tag("img src='coin'")).c_str(), true);
    EXPECT_EQ(nullptr, picture_of(f));
    EXPECT_EQ(1, f->get_records().size());
    register_icon_loader_callback(saved_icons);
    register_texture_loader_callback(saved_textures);
}

namespace {

// A field whose text is one character the font lacks: every pass draws its box.
struct DisplayRig {
    // Declared before the rig so that it exists while the movie loads and is destroyed after it.
    testkit::GlyphRecorder handler;
    FieldRig rig;
    edit_text_character* f;
    explicit DisplayRig(const EditText& e) : rig(e), f(rig.field())
    {
        f->set_text_value(utf8({0x4E01}).c_str(), false);
        // Drops whatever was drawn during set-up, so the tests count only their own display call.
        handler.draws.clear();
    }
    void set_filters(const std::vector<filter>& filters)
    {
        effect fx;
        for (const filter& x : filters)
            fx.m_filters.push_back(x);
        f->store_effect(fx);
    }
};

// Sets what the tests have in common. Strength and distance keep the filter's defaults unless a
// test changes them.
filter make_filter(filter::kind_id kind, float blur_x, float blur_y, eng::video::SColor colour)
{
    filter x;
    x.m_kind = kind;
    x.m_blur_x = blur_x;
    x.m_blur_y = blur_y;
    x.m_colour = colour;
    return x;
}

// Sets the global text scale and returns it to 1 on every way out, including a failed ASSERT. It
// restores 1 and not the earlier value, so these objects must not be nested.
struct TextScale {
    explicit TextScale(float s) { set_text_scale(s); }
    ~TextScale() { set_text_scale(1.0f); }
};

} // namespace

TEST(TextFieldDisplay, TextMatrixFollowsBoundsAndTextScale)
{
    // The origin is the field's corner plus 40 on each axis, then one scaled text height down, so
    // bounds at -40 cancel out. At scale 0.8 the height is 192. A single-line field also moves
    // down by half of what it lost, (240 - 192) / 2 = 24, and a multiline one does not.
    struct Case {
        int32_t xmin, ymin;
        bool multiline;
        float scale;
        float tx, ty; // where the box's baseline origin lands
    } cases[] = {
        {-40, -40, false, 1.0f, 0, 240},
        {-40, -40, false, 0.8f, 0, 24 + 192},
        {-40, -40, true, 0.8f, 0, 192},
        {0, 0, false, 1.0f, 40, 40 + 240},
    };
    for (const Case& c : cases) {
        // In place before the field is made, so layout and drawing both see it.
        TextScale scale(c.scale);
        EditText e = plainField();
        e.xmin = c.xmin;
        e.ymin = c.ymin;
        e.multiline = c.multiline;
        DisplayRig d(e);
        d.f->display();
        ASSERT_EQ(1u, d.handler.draws.size());
        EXPECT_FLOAT_EQ(c.tx, d.handler.draws[0].m.m_[0][2]) << c.xmin << " " << c.scale;
        EXPECT_FLOAT_EQ(c.ty, d.handler.draws[0].m.m_[1][2]) << c.xmin << " " << c.scale << " " << c.multiline;
    }
}

TEST(TextFieldDisplay, FiltersDrawLastFirstThenTheText)
{
    DisplayRig d(plainField());
    filter shadow = make_filter(filter::DROP_SHADOW, 2, 2, eng::video::SColor(10, 20, 30, 100));
    shadow.m_distance = 4;
    filter glow = make_filter(filter::GLOW, 3, 3, eng::video::SColor(0, 255, 0, 200));
    glow.m_strength = 20;
    d.set_filters({shadow, glow});
    d.f->display();
    const auto& draws = d.handler.draws;
    ASSERT_EQ(3u, draws.size());
    // The text is drawn last, so its position is the reference for the two filter passes.
    const float x = draws[2].m.m_[0][2], y = draws[2].m.m_[1][2];
    EXPECT_EQ(rgba(0, 255, 0, 255), draws[0].colour) << "glow first, alpha min(255, 200 x 20 / 10)";
    // A pass starts its blur to the left and above: 3 x 20 = 60 twips.
    EXPECT_FLOAT_EQ(x - 60, draws[0].m.m_[0][2]);
    EXPECT_EQ(rgba(10, 20, 30, 100), draws[1].colour) << "then the shadow";
    // The distance of 4 moves the shadow 80 twips to the right and the blur of 2 takes 40 back.
    // Vertically only the blur counts, hence y - 40.
    EXPECT_FLOAT_EQ(x + 40, draws[1].m.m_[0][2]);
    EXPECT_FLOAT_EQ(y - 40, draws[1].m.m_[1][2]);
    EXPECT_EQ(rgba(0, 0, 0, 255), draws[2].colour) << "then the text";
}

TEST(TextFieldDisplay, BlurReplacesThePlainPassOnlyWhenItHasASize)
{
    struct Case {
        // All three cases end in one draw, so the count cannot tell a plain pass from a blur pass.
        // The comparison after the loop does: a blur of 4 puts the draw 80 twips left of where the
        // plain text goes.
        float blur_x, blur_y, strength;
        filter::kind_id kind;
        size_t draws;
    } cases[] = {
        {0, 0, 0, filter::BLUR, 1}, // the plain pass
        {4, 0, 0, filter::BLUR, 1}, // the blur pass alone
        {2, 2, 0, filter::GLOW, 1}, // a glow of strength 0 draws nothing
    };
    for (const Case& c : cases) {
        DisplayRig d(plainField());
        filter x = make_filter(c.kind, c.blur_x, c.blur_y, eng::video::SColor(0, 0, 0, 255));
        x.m_strength = c.strength;
        d.set_filters({x});
        d.f->display();
        ASSERT_EQ(c.draws, d.handler.draws.size()) << c.kind << " " << c.blur_x;
    }
    DisplayRig blurred(plainField());
    blurred.set_filters({make_filter(filter::BLUR, 4, 0, eng::video::SColor(0, 0, 0, 255))});
    blurred.f->display();
    DisplayRig plain(plainField());
    plain.f->display();
    EXPECT_FLOAT_EQ(plain.handler.draws[0].m.m_[0][2] - 80, blurred.handler.draws[0].m.m_[0][2]);
}

TEST(TextFieldDisplay, BorderBackgroundAndCaret)
{
    for (bool border : {false, true}) {
        EditText e = plainField();
        e.border = border;
        DisplayRig d(e);
        d.f->m_background_color = rgba(1, 2, 3, 255);
        // Set directly to get a caret without sending a focus event.
        d.f->m_has_focus = true;
        d.f->display();
        const auto& draws = d.handler.draws;
        // With a border the order is background, outline, text, caret. Without one the background
        // colour is not drawn either, which leaves text and caret.
        ASSERT_EQ(border ? 4u : 2u, draws.size()) << border;
        if (border) {
            EXPECT_EQ(testkit::GlyphRecorder::MESH, draws[0].kind);
            EXPECT_EQ(rgba(1, 2, 3, 255), draws[0].colour);
            EXPECT_EQ(10u, draws[1].points.size()) << "the outline's five points";
        }
        const testkit::GlyphRecorder::Draw& caret = draws.back();
        EXPECT_EQ(rgba(255, 0, 0, 255), caret.colour);
        EXPECT_FLOAT_EQ(40, caret.width);
        ASSERT_EQ(4u, caret.points.size());
        // The caret is a line of two points stored as x, y, x, y, so indices 1 and 3 are its two
        // heights.
        EXPECT_FLOAT_EQ(caret.points[1] + 240, caret.points[3]) << "one font size down";
    }
}

namespace {

// A static, since the handler is a plain function. The test resets it before use.
int s_focus_calls = 0;
void count_focus(const fn_call&)
{
    s_focus_calls++;
}

event_id key(uint8_t code)
{
    event_id ev(event_id::KEY_PRESS);
    ev.m_key_code = code;
    return ev;
}

// The result of get_member is ignored, so the name must be one that the field has.
double number(edit_text_character* f, const char* name)
{
    as_value v;
    f->get_member(ut_stringi(name), &v);
    return v.to_number();
}

} // namespace

TEST(TextFieldScript, ColoursTypeAndTextFormat)
{
    FieldRig rig(plainField());
    edit_text_character* f = rig.field();
    f->set_member(ut_stringi("textColor"), as_value(0x123456));
    EXPECT_EQ(0x123456, number(f, "textColor"));
    smart_ptr<as_textformat> format(new as_textformat(rig.p.get_ptr()));
    f->fill_format(format.get_ptr());
    as_value v;
    ASSERT_TRUE(format->get_member(ut_stringi("color"), &v));
    // The format's colour includes alpha, unlike textColor. 0xFF123456 as a signed 32-bit number
    // is -15584170.
    EXPECT_EQ((double)(int32_t)0xFF123456u, v.to_number()) << "an opaque colour reads negative";
    f->set_member(ut_stringi("backgroundColor"), as_value(std::nan("")));
    EXPECT_EQ(0, number(f, "backgroundColor")) << "NaN converts as the engine converts it";

    // The order of the cases matters. Known words match in any letter case, and an unknown word
    // leaves the flag as it was: "dynamicx" keeps the false set by "INPUT", and "inputs" keeps the
    // true set by "Dynamic".
    struct Case {
        const char* type;
        bool readonly;
    } cases[] = {{"dynamic", true}, {"INPUT", false}, {"dynamicx", false}, {"Dynamic", true}, {"inputs", true}};
    for (const Case& c : cases) {
        f->set_member(ut_stringi("type"), as_value(c.type));
        // The flag belongs to the definition, so it applies to every field made from it.
        EXPECT_EQ(c.readonly, f->get_def()->m_readonly) << c.type;
    }

    smart_ptr<as_textformat> size_only(new as_textformat(rig.p.get_ptr()));
    size_only->set_member(ut_stringi("size"), as_value(14));
    size_only->set_member(ut_stringi("align"), as_value("CENTER"));
    font* before = f->m_font.get_ptr();
    // Only properties set on the format may change the field. The size of 14 becomes 280 twips,
    // while the upper-case "CENTER" is not recognised and leaves the alignment at 0.
    f->reset_format(size_only.get_ptr());
    EXPECT_FLOAT_EQ(280, f->m_font_size);
    EXPECT_EQ(0, f->m_alignment) << "align names are exact";
    EXPECT_EQ(before, f->m_font.get_ptr()) << "the same font stays";
    smart_ptr<as_textformat> bold(new as_textformat(rig.p.get_ptr()));
    bold->set_member(ut_stringi("bold"), as_value(true));
    f->reset_format(bold.get_ptr());
    EXPECT_TRUE(f->m_font->is_bold());
    EXPECT_NE(before, f->m_font.get_ptr());
}

TEST(TextFieldScript, FocusAndKeyEditing)
{
    FieldRig rig(plainField());
    edit_text_character* f = rig.field();
    s_focus_calls = 0;
    // Installed before the first focus event so that the event can find it.
    f->set_member(ut_stringi("onSetFocus"), as_value((as_object*)new as_c_function(rig.p.get_ptr(), count_focus)));
    f->set_text_value(("ab" + utf8({0x3042})).c_str(), false);
    EXPECT_TRUE(f->on_event(event_id(20)));
    EXPECT_TRUE(f->on_event(event_id(20)));
    EXPECT_EQ(1, s_focus_calls) << "focus set twice calls the handler once";
    EXPECT_TRUE(f->m_has_focus);
    // The caret counts bytes: 2 for "ab" and 3 for the last character.
    EXPECT_EQ(5, f->m_cursor) << "the caret goes to the end";
    EXPECT_FALSE(f->on_event(key(46))) << "delete at the end changes nothing";
    EXPECT_EQ("ab" + utf8({0x3042}), f->get_text_value().c_str());
    // Key 8 is backspace. It has to remove all three bytes, or the text would end in a broken
    // character.
    f->on_event(key(8));
    EXPECT_STREQ("ab", f->get_text_value().c_str()) << "backspace takes the whole character";
    f->on_event(key(36)); // home
    f->on_event(key(8));
    EXPECT_STREQ("ab", f->get_text_value().c_str()) << "backspace at the start changes nothing";
    // Home left the caret at 0, so x goes in front and the caret moves behind it. Delete, key 46,
    // then removes the a and leaves "xb".
    f->on_event(key('x'));
    EXPECT_STREQ("xab", f->get_text_value().c_str());
    f->on_event(key(46));
    EXPECT_STREQ("xb", f->get_text_value().c_str());
    EXPECT_TRUE(f->on_event(event_id(event_id::KILL_FOCUS)));
    EXPECT_FALSE(f->m_has_focus);
    // Changed on the definition, where the field looks it up when asked for focus or mouse events.
    f->get_def()->m_readonly = true;
    EXPECT_FALSE(f->on_event(event_id(20))) << "a read-only field takes no focus";
    EXPECT_FALSE(f->can_handle_mouse_event());
}

TEST(TextFieldScript, AFieldMadeByScriptWrapsEveryGlyph)
{
    FieldRig rig(plainField());
    // Built without reading a tag, so its bounds have no width; that is where the negative limit
    // below comes from.
    smart_ptr<edit_text_character_def> def(new edit_text_character_def(rig.p.get_ptr(), 0, 0));
    // The script field's default font has no glyphs here; give it the movie's.
    def->m_font = rig.r->get_movie_definition()->get_font(1);
    // This reference keeps the field alive for the rest of the test, since it does not come from
    // the rig's field() and is not in kept.
    smart_ptr<character> ch(def->create_character_instance(rig.r->get_root_movie(), 0));
    edit_text_character* f = static_cast<edit_text_character*>(ch.get_ptr());
    f->set_text_value("abc", false);
    // A wrap limit of -80 twips: every glyph on a line of its own.
    std::vector<float> glyph_lines;
    // Records without glyphs are skipped here, so only lines that show a character are counted.
    for (int i = 0; i < f->get_records().size(); i++)
        if (f->get_records()[i].m_glyphs.size() > 0) {
            EXPECT_EQ(1, f->get_records()[i].m_glyphs.size());
            glyph_lines.push_back(f->get_records()[i].m_style.m_y_offset);
        }
    ASSERT_EQ(3u, glyph_lines.size());
    // Only the spacing is checked, one text height per line; where the first line starts is left
    // open.
    EXPECT_FLOAT_EQ(240, glyph_lines[1] - glyph_lines[0]);
    EXPECT_FLOAT_EQ(240, glyph_lines[2] - glyph_lines[1]);
}

}  // namespace test_TextFieldTest
}  // namespace
