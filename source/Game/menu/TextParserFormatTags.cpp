// Tags that shape text: bold, underline, line break, the font family, the popularity and sex
// conditions, the random choice, and the tags that are accepted and do nothing.
#include "Game/game/entities/Entity.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/menu/TextParserImpl.h"
#include "Game/menu/TextParserValues.h"
#include "base/thread/System.h"

#include <cstring>

using namespace TextParserValues;

namespace {

// Tells FontHandler which property the tag's own value fills; the other two are then looked up as
// named attributes.
enum { FIELD_FACE, FIELD_SIZE, FIELD_COLOR };

struct NamedColor {
    const char* name;
    uint32_t argb;
};

} // namespace

namespace TextParser {
const NamedColor g_listFontColorPair[] = {
    {"red", 0xFFFF0000u},   {"green", 0xFF00FF00u}, {"blue", 0xFF0000FFu}, {"black", 0xFF000000u},
    {"white", 0xFFFFFFFFu}, {"yellow", 0xFFFFFF00u}, {"gray", 0xFF808080u},
};
} // namespace TextParser

namespace {

// Names are compared exactly: "red" gives 0xFFFF0000, while "Red" matches no entry and goes on to
// ReadHex.
uint32_t ReadColor(const char* value)
{
    for (const NamedColor& named : TextParser::g_listFontColorPair)
        if (std::strcmp(named.name, value) == 0)
            return named.argb;
    return ReadHex(value);
}

} // namespace

void TextParserImpl::HandlerTag_b(bool isEnd)
{
    AppendSegment(new CSegment(CSegment::SEGMENT_BOLD, isEnd));
}

void TextParserImpl::HandlerTag_u(bool isEnd)
{
    AppendSegment(new CSegment(CSegment::SEGMENT_UNDERLINE, isEnd));
}

// The closing call adds nothing, so a self-closed tag, for which Parse calls the handler twice,
// still gives one line feed. The feed joins an open text record right before it, if there is one.
void TextParserImpl::HandlerTag_br(bool isEnd)
{
    if (!isEnd)
        AppendTextSegment("\n");
}

// For "size=14 color=red" mainField is FIELD_SIZE: the main value gives m_size 14, the "color"
// attribute gives 0xFFFF0000, and without a "font" attribute m_face stays as constructed.
void TextParserImpl::FontHandler(bool isEnd, int mainField)
{
    if (isEnd) {
        AppendEnd(CSegment::SEGMENT_FONT);
        return;
    }
    CSegmentFont* font = new CSegmentFont();
    const kqv::string_t<32>* face = mainField == FIELD_FACE ? MainValue() : Attr("font");
    const kqv::string_t<32>* size = mainField == FIELD_SIZE ? MainValue() : Attr("size");
    const kqv::string_t<32>* color = mainField == FIELD_COLOR ? MainValue() : Attr("color");
    if (face)
        font->m_face = *face;
    if (size)
        font->m_size = ReadInt(size->c_str());
    if (color)
        font->m_color = ReadColor(color->c_str());
    // "color" always sets a colour (0 without a value); the others only with the attribute.
    if (color || mainField == FIELD_COLOR)
        font->m_noColor = false;
    AppendSegment(font);
}

void TextParserImpl::HandlerTag_font(bool isEnd) { FontHandler(isEnd, FIELD_FACE); }

void TextParserImpl::HandlerTag_size(bool isEnd) { FontHandler(isEnd, FIELD_SIZE); }

void TextParserImpl::HandlerTag_color(bool isEnd) { FontHandler(isEnd, FIELD_COLOR); }

// A style containing spaces has to stand between the quote bytes, because Parse_tag ends an
// unquoted value at the first space. The record type is the one font, size and color use, so
// FindClose counts all four tags as one kind.
void TextParserImpl::HandlerTag_span(bool isEnd)
{
    if (isEnd) {
        AppendEnd(CSegment::SEGMENT_FONT);
        return;
    }
    CSegmentFont* font = new CSegmentFont();
    if (const kqv::string_t<32>* style = MainValue()) {
        const char* text = style->c_str();
        if (std::strstr(text, "font-weight:bold"))
            font->m_bold = true;
        if (const char* color = std::strstr(text, "color:#")) {
            // "color:#" is seven characters long, so color + 7 points at the first digit.
            font->m_color = ReadHex(color + 7);
            font->m_noColor = false;
        }
    }
    AppendSegment(font);
}

// Being registered is what makes these tags disappear: Parse prints an opening tag it has no
// handler for. As no record is appended, the text between the tags stays ordinary text.
void TextParserImpl::HandlerTag_has_quest(bool) {}

void TextParserImpl::HandlerTag_not_has_quest(bool) {}

void TextParserImpl::HandlerTag_page(bool) {}

void TextParserImpl::HandlerTag_hide(bool) {}

void TextParserImpl::HandlerTag_popularity(bool isEnd)
{
    if (isEnd) {
        AppendEnd(CSegment::SEGMENT_POPULARITY);
        return;
    }
    CSegmentCondition* condition = new CSegmentCondition(CSegment::SEGMENT_POPULARITY);
    if (const kqv::string_t<32>* value = MainValue())
        condition->m_value = ReadInt(value->c_str());
    AppendSegment(condition);
}

void TextParserImpl::HandlerTag_sex(bool isEnd)
{
    if (isEnd) {
        AppendEnd(CSegment::SEGMENT_SEX);
        return;
    }
    CSegmentCondition* condition = new CSegmentCondition(CSegment::SEGMENT_SEX);
    if (const kqv::string_t<32>* value = MainValue()) {
        const char* text = value->c_str();
        // "female" or "F" gives 2 and "male" gives 1, the values compared with the hero's field 4.
        // Without a hero m_met keeps its constructed value.
        condition->m_value = (std::strchr(text, 'f') || std::strchr(text, 'F')) ? 2 : 1;
        if (SubstanceObject* hero = ObjectMgr::FindHero())
            condition->m_met = hero->GetUInt32Value(4) == (uint32_t)condition->m_value;
    }
    AppendSegment(condition);
}

// Randoms can nest, so opening pushes onto m_openRandoms and closing pops the innermost. The draw
// waits for the closing tag because the number of options is not known earlier; Render brings a
// choice outside the list back into range.
void TextParserImpl::HandlerTag_random(bool isEnd)
{
    if (!isEnd) {
        CSegmentRandom* random = new CSegmentRandom();
        m_openRandoms.push_back(random);
        AppendSegment(random);
        return;
    }
    if (CSegmentRandom* random = OpenRandom()) {
        m_openRandoms.pop_back();
        const unsigned count = (unsigned)random->m_items.size();
        if (count >= 2)
            random->m_choice = (int)System::Rand(0, count);
    }
    AppendEnd(CSegment::SEGMENT_RANDOM);
}

// m_items merely refers to the option, which m_segments owns. Outside a random the record is still
// appended, and Render steps over it and shows the text behind it.
void TextParserImpl::HandlerTag_randomtext(bool isEnd)
{
    CSegmentRandom* random = OpenRandom();
    CSegment* option = new CSegment(CSegment::SEGMENT_RANDOM_ITEM, isEnd);
    AppendSegment(option);
    if (!isEnd && random)
        random->m_items.push_back(option);
}
