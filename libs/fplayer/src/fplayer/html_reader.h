#pragma once
#include "fplayer/src/base/container.h"
#include "fplayer/src/base/ut_string.h"
#include "fplayer/src/fplayer/edit_text_character.h"

namespace fplayer {

// Lays out a text field's marked-up text: tags between the bytes 0x12 and 0x13 (p, font, b, i, u,
// img; any other name is neutral), a stack of run formats, any closing tag popping one.
class html_reader {
public:
    void parse(edit_text_character* field);
    // One tag's text into name and attributes; false for a closing tag or unreadable attributes.
    static bool parse_tag(stringi_hash<ut_string>& attributes, const char* tag);

private:
    void open_tag(edit_text_character* field, const char* tag, int length, int& paragraphs);
    void apply_font(edit_text_character* field, stringi_hash<ut_string>& attributes,
                    edit_text_character::text_attributes& top);

    array<edit_text_character::text_attributes> m_stack;
};

} // namespace fplayer
