/*
 * Turns a text field's marked-up string into appended text runs and images. parse walks the
 * string: plain stretches go to the field in the format on top of m_stack, a closing tag pops that
 * stack, and other tags go to open_tag, which splits them with parse_tag and may push a changed
 * copy of the top format. The field's base format is pushed first and stays at the bottom, so
 * open_tag can count on a non-empty stack.
 */
#include "fplayer/src/fplayer/html_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fplayer {

namespace {

const char TAG_OPEN = 0x12;
const char TAG_CLOSE = 0x13;

// Sizes from markup stay within a sane range before they become twips.
int clamp_twips(double v)
{
    // The negated test also catches NaN, which becomes 0; casting NaN or an out-of-range double to
    // int would be undefined.
    if (!(v > -1e6))
        return v != v ? 0 : -1000000;
    return v > 1e6 ? 1000000 : (int)v;
}

ut_string between(const char* from, const char* to)
{
    return std::string(from, (size_t)(to - from)).c_str();
}

ut_string attribute(stringi_hash<ut_string>& attributes, const char* name)
{
    ut_string v;
    attributes.get(ut_stringi(name), &v);
    return v;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // A character that is no hex digit counts as 0, so the digits around it keep their places.
    return 0;
}

// "#RRGGBB" read from the last digit back, or a decimal number.
uint32_t parse_color(const ut_string& v)
{
    const char* s = v.c_str();
    if (s[0] != '#')
        return (uint32_t)std::strtoll(s, nullptr, 10); // saturates, never overflows
    uint32_t n = 0;
    int shift = 0;
    // Four bits a digit, for at most eight digits: "#FF8000" gives 0xFF8000 and "#F00" gives
    // 0x000F00.
    for (int i = v.length() - 1; i >= 1 && shift < 32; i--, shift += 4)
        n |= (uint32_t)hex_digit(s[i]) << shift;
    return n;
}

// Here size is the enclosing run's, in twips, 20 to a point. With size 240, "150%" gives 360, "+2"
// gives 280, "-2" gives 200 and "10" gives 200; a plain number that is zero or unreadable keeps
// 240. The sums run in double so that they cannot overflow an int before the clamp.
int parse_size(const ut_string& v, int size)
{
    const char* s = v.c_str();
    if (std::strchr(s, '%')) {
        const std::string number(s, (size_t)std::max(0, v.length() - 1));
        return clamp_twips((double)size * std::atoi(number.c_str()) / 100);
    }
    if (s[0] == '+')
        return clamp_twips(size + (double)clamp_twips(std::atof(s + 1) * 20));
    if (s[0] == '-')
        return clamp_twips(size - (double)clamp_twips(std::atof(s + 1) * 20));
    const double number = std::atof(s);
    return number > 0 ? clamp_twips(number * 20) : size;
}

// A free-standing copy of a font, so that a run can change its face or style alone.
font* copy_of(const font* f, player* p)
{
    font* copy = new font(p);
    copy->copy_from(f);
    return copy;
}

} // namespace

bool html_reader::parse_tag(stringi_hash<ut_string>& attributes, const char* tag)
{
    if (tag[0] == '/')
        return false;
    // The name ends at the first space, else at the first slash, else with the text: "br/" gives
    // "br". It is stored before the attributes are read, so it is there even when they turn out
    // unreadable.
    const char* end = std::strchr(tag, ' ');
    if (end == nullptr)
        end = std::strchr(tag, '/');
    if (end == nullptr)
        end = tag + std::strlen(tag);
    attributes.set(ut_stringi("name"), between(tag, end));
    const char* p = tag;
    // Each step finds an '=', walks back for the name and forward for the quoted value. Going on
    // after the closing quote keeps an '=' inside a value from being taken for another attribute.
    while (const char* eq = std::strchr(p, '=')) {
        const char* name_end = eq;
        while (name_end > p && name_end[-1] == ' ')
            name_end--;
        if (name_end == p)
            return false;
        const char* name_start = name_end;
        while (name_start > p && name_start[-1] != ' ')
            name_start--;
        const char* dq = std::strchr(eq, '"');
        const char* sq = std::strchr(eq, '\'');
        // Whichever quote comes first opens the value and the same kind must close it, so the
        // other kind may stand inside.
        const char* open = dq && (!sq || dq < sq) ? dq : sq;
        if (open == nullptr)
            return false;
        const char* close = std::strchr(open + 1, *open);
        if (close == nullptr)
            return false;
        attributes.set(ut_stringi(between(name_start, name_end)), between(open + 1, close));
        p = close + 1;
    }
    return true;
}

void html_reader::apply_font(edit_text_character* field, stringi_hash<ut_string>& attributes,
                             edit_text_character::text_attributes& top)
{
    ut_string face;
    if (attributes.get(ut_stringi("face"), &face)) {
        const font* f = top.m_font.get_ptr();
        const bool same = f && f->get_name() == face && !f->is_bold() && !f->is_italic();
        // The font object is shared with formats further down the stack, so a new face goes on a
        // copy; renaming it in place would change the outer runs too.
        if (!same) {
            top.m_font = copy_of(f, field->get_player());
            top.m_font->m_name = face;
        }
    }
    const ut_string color = attribute(attributes, "color");
    if (color.length() > 0) {
        const uint32_t n = parse_color(color);
        top.m_color = rgba((uint8_t)(n >> 16), (uint8_t)(n >> 8), (uint8_t)n, 255);
    }
    ut_string size;
    // Relative sizes build on the enclosing run, so nested "+2" tags add up: 240, 280, 320.
    if (attributes.get(ut_stringi("size"), &size))
        top.m_size = parse_size(size, top.m_size);
}

void html_reader::open_tag(edit_text_character* field, const char* tag, int length, int& paragraphs)
{
    // Tag texts pass through a 512-byte buffer: longer ones are cut.
    char buffer[512];
    const int n = std::min(length, (int)sizeof buffer - 1);
    std::memcpy(buffer, tag, (size_t)n);
    buffer[n] = 0;
    stringi_hash<ut_string> attributes;
    // The result is ignored on purpose of the flow below: attributes read before a malformed one
    // still apply.
    parse_tag(attributes, buffer);
    edit_text_character::text_attributes top = m_stack[m_stack.size() - 1];
    const ut_string name = attribute(attributes, "name");
    // Paragraphs and images return before the push at the end, so they leave the format stack as
    // it was.
    if (name == "p") {
        if (paragraphs > 0)
            field->append_text("\n", top, true);
        paragraphs++;
        return;
    }
    if (name == "img") {
        const ut_string src = attribute(attributes, "src");
        int w = clamp_twips(std::atoi(attribute(attributes, "width").c_str()) * 20.0);
        int h = clamp_twips(std::atoi(attribute(attributes, "height").c_str()) * 20.0);
        // Without a height, and unless src starts with the http scheme, the image is sized from
        // the text: a width of 100 (2000 twips) gives exactly the text size, a width of 50 half of
        // it.
        if ((w == 0 || h == 0) && std::strncmp(src.c_str(), "http://", 7) != 0 && h == 0) {
            h = top.m_size;
            w = w == 0 ? top.m_size : clamp_twips((double)w * top.m_size / 2000);
        }
        field->append_image(src, w, h, top);
        return;
    }
    if (name == "font") {
        apply_font(field, attributes, top);
    } else if (name == "b" || name == "i") {
        top.m_font = copy_of(top.m_font.get_ptr(), field->get_player());
        (name == "b" ? top.m_font->m_is_bold : top.m_font->m_is_italic) = true;
    } else if (name == "u") {
        top.m_underline = true;
    } else if (length > 0 && tag[length - 1] == '/') {
        return; // a self-closing neutral tag
    }
    // Neutral tags push an unchanged copy, so that their closing tag has an entry of its own to
    // pop.
    m_stack.push_back(top);
}

void html_reader::parse(edit_text_character* field)
{
    const ut_string text = field->get_text_value();
    if (text.length() == 0)
        return;
    m_stack.push_back(field->base_attributes());
    int paragraphs = 0;
    const char* s = text.c_str();
    const int n = text.length();
    int i = 0;
    while (i < n) {
        if (s[i] != TAG_OPEN) {
            const char* next = static_cast<const char*>(std::memchr(s + i, TAG_OPEN, (size_t)(n - i)));
            const int end = next ? (int)(next - s) : n;
            field->append_text(between(s + i, s + end), m_stack[m_stack.size() - 1], true);
            i = end;
            continue;
        }
        const char* close = static_cast<const char*>(std::memchr(s + i, TAG_CLOSE, (size_t)(n - i)));
        // A tag that is never closed ends the parse, and the rest of the text is not shown.
        if (close == nullptr || ++i >= n)
            break;
        if (s[i] == '/') {
            // The base format is kept however many closing tags come.
            if (m_stack.size() > 1)
                m_stack.resize(m_stack.size() - 1);
        } else {
            open_tag(field, s + i, (int)(close - (s + i)), paragraphs);
        }
        i = (int)(close - s) + 1;
    }
    m_stack.resize(0);
}

} // namespace fplayer
