// DefineEditText over arbitrary tag bytes, after a font of its own: every text-field definition
// found is placed under the root, laid out as plain text and as HTML, edited and drawn.
#include "driver/MovieInput.h"
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/action_buffer.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "driver/Seeds.h"
#include "support/RecordingRenderHandler.h"
#include "authoring/SwfFonts.h"
#include "authoring/SwfTags.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Splices the input, as complete tags with their own headers, between a font definition and the
// end of a single frame. After loading, character ids 0 to 7 are looked up, and an instance is
// made of each one that is a text field. exercise() then runs on that instance, replacing its text
// twice before the key presses edit it.
void exercise(fplayer::edit_text_character* f)
{
    f->set_text_value("one two\r\nthree", false);
    // The bytes 0x12 and 0x13 stand where angle brackets would. The first literal is split because
    // a hex escape takes every hex digit after it, and the "f" of "font" would become part of the
    // number.
    f->set_text_value("\x12" "font color='#FF0000' size='+2'\x13red\x12/font\x13 plain", true);
    f->on_event(fplayer::event_id(20));
    fplayer::event_id key(fplayer::event_id::KEY_PRESS);
    // The presses reach the same field one after another, so each works on the text and cursor the
    // last one left.
    for (int code : {8, 37, 120, 46, 39}) {
        key.m_key_code = (uint8_t)code;
        f->on_event(key);
    }
    f->display();
    f->follow_variable();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fplayer::register_log_callback(fuzzmovie::quiet);
    fplayer::register_file_opener_callback(fuzzmovie::open_movie);
    const authoring::swffonts::Font2 font = authoring::swffonts::asciiFont();
    authoring::SwfWriter::MovieHeader h;
    h.frameCount = 1;
    const authoring::SwfWriter::Bytes tags = authoring::swftags::cat(
        {authoring::swffonts::defineFont2(font), authoring::SwfWriter::Bytes(data, data + size), authoring::swftags::showFrame()});
    fuzzmovie::movie() = authoring::SwfWriter::movie(h, tags, false);
    // Declared before the player and the root, so it is destroyed after them.
    testkit::RecordingRenderHandler handler;
    fplayer::smart_ptr<fplayer::player> p(new fplayer::player(nullptr));
    fplayer::smart_ptr<fplayer::root> r = p->load_file("movie.swf");
    if (!r)
        return 0;
    // A field with id 8 or more is still parsed but never exercised, so seeds need ids below 8.
    for (int id = 0; id < 8; id++) {
        fplayer::character_def* def = r->get_movie_definition()->get_character_def(id);
        // The cast yields null both for an id without a definition and for a character of another
        // kind, so one test skips both.
        if (dynamic_cast<fplayer::edit_text_character_def*>(def) == nullptr)
            continue;
        fplayer::smart_ptr<fplayer::character> ch(def->create_character_instance(r->get_root_movie(), 90 + id));
        exercise(static_cast<fplayer::edit_text_character*>(ch.get_ptr()));
    }
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace authoring::swffonts;
    EditText plain;
    plain.fontId = 1;
    plain.text = "<p><font>Hi there</font></p>";
    // Copied after the font id and text are set, so both seeds share them.
    EditText full = plain;
    full.id = 4;
    full.multiline = full.border = full.html = full.wordWrap = true;
    full.colour = std::vector<uint8_t>{10, 20, 30, 255};
    full.maxLength = 9;
    full.layout = EditText::Layout{1, 100, 50, -300, 40};
    full.variable = "_root:v";
    for (const auto& e : {plain, full}) {
        const authoring::SwfWriter::Bytes tag = defineEditText(e);
        // The tag header stays in the seed, because the input is placed among whole tags.
        seeds.emplace_back(tag.begin(), tag.end());
    }
}
