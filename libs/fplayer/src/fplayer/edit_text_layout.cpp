/*
 * Turns a field's text into glyph records with positions in twips. format_text clears the last
 * layout, then runs plain text through append_text or hands the field to html_reader. append_text
 * measures one character after another, starts a new record at a line break and calls word_wrap
 * when the line is full. Each finished line is pushed, aligned, and only then is the start of the
 * next one marked. The pens carry the position from one run to the next, and the line and space
 * marks are indexes into the record array, so they must change together with it.
 */
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/fplayer/html_reader.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace fplayer {

namespace {

// The field's gutter: two pixels on each side.
const float GUTTER = 80;

// Shared by the fields and never reset: after ten messages log_missing_glyph stays silent, so a
// long text in an unsuitable font cannot flood the log.
int s_missing_glyph_messages = 0;

std::atomic<edit_text_character::word_break_reporter> s_word_break_reporter{nullptr};

// ASCII only, so the usual breaks between CJK characters are not reported as broken words.
bool is_word_character(unsigned int code)
{
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

// Characters that may not begin a line (CJK punctuation, dashes, ellipses).
bool is_line_start_forbidden(unsigned int code)
{
    switch (code) {
    case 0x2014: case 0x201D: case 0x2026: case 0x3001: case 0x3002:
    case 0xFF01: case 0xFF0C: case 0xFF1B: case 0xFF1F:
        return true;
    default:
        return false;
    }
}

void log_missing_glyph(unsigned int code, const font* f)
{
    if (s_missing_glyph_messages >= 10)
        return;
    s_missing_glyph_messages++;
    log_error("edit_text_character::display() -- missing glyph for char %u -- make sure character shapes for font %s "
              "are being exported\n",
              code, f->get_name().c_str());
}

} // namespace

text_glyph_record edit_text_character::new_record(const text_attributes& attributes) const
{
    text_glyph_record r;
    // Style members not set below carry over from the last record, the offsets among them;
    // append_text sets both offsets itself afterwards.
    if (m_text_glyph_records.size() > 0)
        r.m_style = m_text_glyph_records[m_text_glyph_records.size() - 1].m_style;
    r.m_style.m_font = attributes.m_font;
    r.m_style.m_color = attributes.m_color;
    r.m_style.m_underline = attributes.m_underline;
    r.m_style.m_text_height = (float)attributes.m_size;
    r.m_style.m_has_x_offset = true;
    r.m_style.m_has_y_offset = true;
    r.m_style.m_font_by_id = true;
    return r;
}

void edit_text_character::grow_text_bounds(float x, float y)
{
    rect& b = m_text_bounding_box;
    b.m_x_min = std::min(b.m_x_min, x);
    b.m_x_max = std::max(b.m_x_max, x);
    b.m_y_min = std::min(b.m_y_min, y);
    b.m_y_max = std::max(b.m_y_max, y);
}

void edit_text_character::move_line_to_baseline(float y_from, float y_to)
{
    for (int i = m_text_glyph_records.size() - 1; i >= 0; i--) {
        text_glyph_record::style& st = m_text_glyph_records[i].m_style;
        // The exact comparison works because the records of a line were given the very same value;
        // the first different baseline ends the line.
        if (st.m_y_offset != y_from)
            break;
        st.m_y_offset = y_to;
    }
}

void edit_text_character::align_line(float x)
{
    // The room left after the text: width 2000, no right margin and a line ending at 1000 leave
    // 920, so right alignment shifts by 920 and centring by 460. Left and justified lines stay
    // where they are.
    const float extra = m_def->m_rect.width() - m_right_margin - x - GUTTER;
    float shift = 0;
    if (m_alignment == edit_text_character_def::ALIGN_RIGHT)
        shift = extra;
    else if (m_alignment == edit_text_character_def::ALIGN_CENTER)
        shift = extra / 2;
    if (shift == 0)
        return;
    // Moves only records already pushed, so a caller must push the last record of the line first
    // and move m_line_start afterwards.
    for (int i = m_line_start; i < m_text_glyph_records.size(); i++)
        if (m_text_glyph_records[i].m_style.m_has_x_offset)
            m_text_glyph_records[i].m_style.m_x_offset += shift;
    m_xcursor += shift;
}

void edit_text_character::format_text(bool html)
{
    m_text_glyph_records.resize(0);
    m_pen_x = m_pen_y = 0;
    m_line_start = 0;
    m_last_space_record = 0;
    m_last_space_glyph = -1;
    m_text_bounding_box = rect();
    // Without a font the field keeps an empty layout.
    if (!m_font)
        return;
    if (html) {
        html_reader reader;
        reader.parse(this);
    } else {
        text_attributes attributes = base_attributes();
        append_text(m_text, attributes, false);
    }
    // The last line ends with neither a break nor a wrap, so it has not been aligned yet.
    align_line(m_pen_x);
    if (!m_def->m_multiline && m_text_glyph_records.size() >= 2)
        center_single_line();
}

void edit_text_character::center_single_line()
{
    array<text_glyph_record>& recs = m_text_glyph_records;
    float y_max = 0;
    for (int i = 0; i < recs.size(); i++)
        if (recs[i].m_style.m_has_y_offset)
            y_max = std::max(y_max, recs[i].m_style.m_y_offset);
    float h = recs[0].m_style.m_y_offset;
    for (int i = 0; i < recs.size(); i++) {
        const array<glyph>& g = recs[i].m_glyphs;
        // Kinds 2 and 3 are pictures and give no text height. The first record not ending in one
        // supplies h; if there is none, the first baseline serves.
        if (g.size() == 0 || (g[g.size() - 1].m_kind != 2 && g[g.size() - 1].m_kind != 3)) {
            h = recs[i].m_style.m_text_height;
            break;
        }
    }
    // With a common baseline of 400 and a height of 240, the shift is 400 - 120 - 200 = 80.
    const float shift = recs[0].m_style.m_y_offset - h / 2 - y_max / 2;
    for (int i = 0; i < recs.size(); i++)
        if (recs[i].m_style.m_has_y_offset)
            recs[i].m_style.m_y_offset += shift;
}

void edit_text_character::append_text(const ut_string& text, text_attributes& attributes, bool html)
{
    font* f = attributes.m_font.get_ptr();
    if (f == nullptr || get_player() == nullptr)
        return;
    const float size = (float)attributes.m_size;
    // Twips per glyph unit. At size 240 and scale 1, an advance of 512 gives 120 twips; a
    // define_font3 font has units 20 times finer, so there 10240 gives the same.
    const float s = size / (1024 * glyph_scale()) / (f->is_define_font3() ? 20.0f : 1.0f);
    const float leading = s * f->get_leading();
    const float line_advance = size + m_leading + leading;
    const float wrap_at = m_def->m_rect.width() - m_right_margin - GUTTER;
    const int pixel_size = (int)(size / 20);

    text_glyph_record r = new_record(attributes);
    const float baseline = m_pen_y + size + leading;
    if (m_text_glyph_records.size() > 0) {
        const float last_y = m_text_glyph_records[m_text_glyph_records.size() - 1].m_style.m_y_offset;
        // Runs on a line share the lowest baseline. Without leading, a run of size 480 after one
        // of 240 pulls the earlier records down from 240 to 480; in the opposite order the smaller
        // run is placed at 480.
        if (baseline > last_y) {
            move_line_to_baseline(last_y, baseline);
            r.m_style.m_y_offset = baseline;
        } else {
            r.m_style.m_y_offset = last_y;
        }
    } else {
        r.m_style.m_y_offset = baseline;
    }
    // A negative indent cannot push the start out of the field: margin 100 and indent -300 give 0.
    const float first_x = std::max(0.0f, m_left_margin + m_indent);
    r.m_style.m_x_offset = m_pen_x + first_x;
    const float start_x = r.m_style.m_x_offset, start_y = r.m_style.m_y_offset;
    m_xcursor = start_x;
    m_ycursor = start_y;
    float x = start_x, y = start_y;
    int last_code = -1;
    int index = 0;
    const char* cursor = text.c_str();
    while (unsigned int code = decode_next_unicode_character(&cursor)) {
        x += s * f->get_kerning_adjustment(last_code, (int)code);
        if (code == 8) {
            // A backspace takes back the advance of the previous glyph but keeps the glyph, so the
            // next one is drawn over it. A second backspace finds an advance of 0 and changes
            // nothing.
            if (r.m_glyphs.size() > 0) {
                glyph& back = r.m_glyphs[r.m_glyphs.size() - 1];
                x -= back.m_advance;
                back.m_advance = 0;
            }
            last_code = 8;
            continue;
        }
        if (code == 10 || code == 13) {
            // A line feed right after a carriage return belongs to the same break. Since last_code
            // is updated first, a further line feed counts as a new one.
            const bool crlf = code == 10 && last_code == 13;
            last_code = (int)code;
            if (crlf)
                continue;
            m_text_glyph_records.push_back(r);
            align_line(x);
            x = first_x;
            y += line_advance;
            r = new_record(attributes);
            r.m_style.m_x_offset = x;
            r.m_style.m_y_offset = y;
            m_line_start = m_last_space_record = m_text_glyph_records.size();
            m_last_space_glyph = -1;
            continue;
        }
        float factor = 1;
        // Becomes a space without width. Converted before the test below, it can still mark a
        // place to break.
        if (code == 0x11) {
            code = 32;
            factor = 0;
        }
        if (code == 32 && r.m_glyphs.size() >= 2) {
            // The space is not yet in r, so the size is the index it will get; likewise the record
            // count is the index r will have once pushed.
            m_last_space_glyph = r.m_glyphs.size();
            m_last_space_record = m_text_glyph_records.size();
        }
        // Converted after the space test, so a no-break space looks like a space but never marks a
        // place to break.
        if (code == 0xA0) {
            code = 32;
        } else if (html && code == '&' && std::strncmp(cursor, "nbsp;", 5) == 0) {
            code = 32;
            cursor += 5;
        }
        glyph g;
        if (!f->get_glyph(&g, (unsigned short)code, pixel_size))
            log_missing_glyph(code, f);
        g.m_advance = s * factor * (g.m_advance + m_letter_spacing);
        g.m_pixel_size = (uint16_t)pixel_size;
        g.m_code = (uint16_t)code;
        r.m_glyphs.push_back(g);
        x += g.m_advance;
        // Tested after the push: word_wrap expects the overflowing glyph as the last one in r and
        // x behind it.
        if (x >= wrap_at)
            word_wrap(code, x, y, attributes, r, size, line_advance - size);
        if (m_cursor > index) {
            m_xcursor = x;
            m_ycursor = y;
        }
        index++;
        grow_text_bounds(x, y);
        last_code = (int)code;
    }
    m_xcursor += leading;
    m_ycursor -= size + leading;
    m_text_glyph_records.push_back(r);
    // Adds only the distance covered, because the next run adds first_x again. After a break x can
    // lie left of start_x, which moves the pen back.
    m_pen_x += x - start_x;
    m_pen_y += y - start_y;
}

void edit_text_character::move_glyphs(int first, text_glyph_record& r, float& x, float& x0)
{
    array<glyph>& from = m_text_glyph_records[m_text_glyph_records.size() - 1].m_glyphs;
    // x grows as the end of the new line while x0 shrinks as the end of the old one. The glyphs
    // are copied, so the caller must cut them off the source record.
    for (int i = std::max(0, first); i < from.size(); i++) {
        r.m_glyphs.push_back(from[i]);
        x += from[i].m_advance;
        x0 -= from[i].m_advance;
    }
}

// How many characters before the overflowing one go to the new line with it (0 to 2).
int edit_text_character::glyphs_carried(unsigned int code) const
{
    const array<glyph>& g = m_text_glyph_records[m_text_glyph_records.size() - 1].m_glyphs;
    const int n = g.size();
    int carried = 0;
    unsigned int c = code;
    // The overflowing glyph is already at n - 1, so its neighbour is at n - 2. If 0x3002 overflows
    // after an ordinary character, that character is carried along and the count is 1; the caller
    // adds the overflowing glyph itself.
    while (carried < 2 && n - 2 - carried >= 0 && is_line_start_forbidden(c)) {
        const unsigned int p = g[n - 2 - carried].m_code;
        // A doubled ellipsis or dash stays together; a single one does not pull its neighbour.
        if ((c == 0x2026 || c == 0x2014) && p != c)
            break;
        carried++;
        c = p;
    }
    return carried;
}

void edit_text_character::set_word_break_reporter(word_break_reporter reporter)
{
    s_word_break_reporter.store(reporter);
}

void edit_text_character::word_wrap(unsigned int code, float& x, float& y, text_attributes& attributes,
                                    text_glyph_record& r, float size, float extra)
{
    // Pushed before r is emptied for reuse: r becomes the start of the next line, and the caller
    // goes on filling it with the new x and y.
    m_text_glyph_records.push_back(r);
    float x0 = x;
    // A wrapped line starts at the left margin without the indent, unlike the line after a line
    // break.
    x = m_left_margin;
    y += size + extra;
    r.m_glyphs.resize(0);
    r.m_style.m_font = attributes.m_font;
    r.m_style.m_color = attributes.m_color;
    r.m_style.m_underline = attributes.m_underline;
    r.m_style.m_x_offset = x;
    r.m_style.m_y_offset = y;
    r.m_style.m_has_x_offset = true;
    r.m_style.m_has_y_offset = true;
    r.m_style.m_text_height = (float)attributes.m_size;

    const int last_index = m_text_glyph_records.size() - 1;
    array<glyph>& last = m_text_glyph_records[last_index].m_glyphs;
    if (m_last_space_glyph >= 0 && m_last_space_record >= 0 && m_last_space_record <= last_index &&
        m_last_space_glyph < m_text_glyph_records[m_last_space_record].m_glyphs.size()) {
        // The space itself goes to neither line. For "aa bb" with the last b overflowing, the mark
        // is 2: glyphs 3 and 4 move to the new line and the old record keeps two.
        x0 -= m_text_glyph_records[m_last_space_record].m_glyphs[m_last_space_glyph].m_advance;
        if (m_last_space_record == last_index) {
            move_glyphs(m_last_space_glyph + 1, r, x, x0);
            last.resize(m_last_space_glyph);
        } else {
            // The marked space lies in an earlier record, so the whole last record moves and stays
            // behind empty.
            move_glyphs(0, r, x, x0);
            last.resize(0);
        }
    } else if (last.size() > 0) {
        // No space to break at, so the line is cut before the overflowing glyph, or up to two
        // glyphs earlier. A lone glyph moves too, leaving keep at 0.
        const int moved = last.size() >= 3 ? glyphs_carried(code) + 1 : 1;
        const int keep = last.size() - moved;
        // Loaded once, so that the test and the call use the same pointer even if another reporter
        // is set in between.
        const word_break_reporter reporter = s_word_break_reporter.load();
        if (reporter && keep > 0 && is_word_character(last[keep - 1].m_code) && is_word_character(last[keep].m_code))
            reporter(m_text.c_str(), this);
        move_glyphs(keep, r, x, x0);
        last.resize(keep);
    }
    // x0 is now the end of the old line without the moved glyphs. r has not been pushed yet, so
    // the shift leaves the new line alone.
    align_line(x0);
    m_line_start = m_last_space_record = m_text_glyph_records.size();
    m_last_space_glyph = -1;
}

} // namespace fplayer
