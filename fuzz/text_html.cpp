// The text-field HTML reader over arbitrary marked-up text: a field with a font lays it out (tags
// between 0x12 and 0x13, pictures through a stand-in icon loader), then draws it.
#include "driver/MovieInput.h"
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/fplayer/html_reader.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/tag_loader.h"
#include "driver/Seeds.h"
#include "support/RecordingRenderHandler.h"
#include "authoring/SwfFonts.h"
#include "authoring/SwfTags.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Web pictures arrive on every second question.
eng::video::ITexture* icons(const char*, fplayer::rect& uv, int& w, int& h)
{
    // The count lasts for the whole process, so whether a picture is found depends on the requests
    // of earlier inputs too: the first gets null, the second a texture.
    static int asks = 0;
    if (++asks % 2)
        return nullptr;
    uv = fplayer::rect(0, 1, 0, 1);
    w = 16;
    h = 8;
    // A made-up address that only has to differ from null; nothing may read through it.
    return reinterpret_cast<eng::video::ITexture*>(0x10);
}

} // namespace

// Takes the input through two readers: first parse_tag alone, then the whole field, which is
// created from a fixed movie, filled, drawn and laid out again. The input is never part of the
// movie itself, so loading does not depend on it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fplayer::register_log_callback(fuzzmovie::quiet);
    fplayer::register_file_opener_callback(fuzzmovie::open_movie);
    // Set on each run, because a run that reaches the end clears it again.
    fplayer::register_icon_loader_callback(icons);
    // The movie is built for the first input only and stays in the shared buffer, so later runs
    // load the same bytes.
    if (fuzzmovie::movie().empty()) {
        const authoring::swffonts::Font2 font = authoring::swffonts::asciiFont();
        authoring::swffonts::EditText field;
        field.xmin = 0;
        field.xmax = 2000;
        field.fontId = 1;
        field.layout = authoring::swffonts::EditText::Layout{2, 100, 100, -50, 20};
        authoring::SwfWriter::MovieHeader h;
        h.frameCount = 1;
        fuzzmovie::movie() = authoring::SwfWriter::movie(
            h, authoring::swftags::cat({authoring::swffonts::defineFont2(font), authoring::swffonts::defineEditText(field),
                                      authoring::swftags::showFrame()}),
            false);
    }
    // The tag reader on its own, over the input as one tag's text.
    const std::string tag(reinterpret_cast<const char*>(data), size);
    fplayer::stringi_hash<fplayer::ut_string> attributes;
    // The function takes a C string, so the copy in tag supplies the closing zero that the raw
    // input lacks. Reading stops at the first zero byte: "a", zero, "b" is seen as "a".
    fplayer::html_reader::parse_tag(attributes, tag.c_str());
    testkit::RecordingRenderHandler handler;
    fplayer::smart_ptr<fplayer::player> p(new fplayer::player(nullptr));
    fplayer::smart_ptr<fplayer::root> r = p->load_file("movie.swf");
    if (!r)
        return 0;
    // No id is set on the field above, so 3 has to agree with the one that EditText carries by
    // default.
    fplayer::character_def* def = r->get_movie_definition()->get_character_def(3);
    if (def == nullptr)
        return 0;
    fplayer::smart_ptr<fplayer::character> ch(def->create_character_instance(r->get_root_movie(), 1));
    // The cast is unchecked and relies on character 3 being the edit field of the movie built
    // above. If that movie changes, this line must still get an edit field.
    auto* field = static_cast<fplayer::edit_text_character*>(ch.get_ptr());
    field->set_text_value(std::string(reinterpret_cast<const char*>(data), size).c_str(), true);
    field->display();
    // Lays the text out a second time, now on a field that has already been drawn.
    field->format_text(true);
    fplayer::register_icon_loader_callback(nullptr);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    // Kept as separate strings because a hex escape takes in every hex digit that follows: "\x12b"
    // would be one escape and not the mark followed by a "b".
    const std::string o = "\x12", c = "\x13";
    // Covers nested and empty tags, an entity, a quoted value that itself holds "=" and a space,
    // and two pictures.
    seeds.push_back(o + "p" + c + "one " + o + "font color='#FF0000' size='150%' face='a=b c'" + c + "red" + o +
                    "/font" + c + o + "/p" + c + o + "p" + c + o + "b" + c + "two" + o + "/b" + c + o + "i" + c + o +
                    "u" + c + "x&nbsp;y" + o + "br/" + c + o + "img src='coin' width='100'" + c + o +
                    "img src='http://x/p.png'" + c + " tail");
    // A word of 300 letters without a break, a tag of 600 characters, and a last tag that is never
    // closed.
    seeds.push_back(std::string(300, 'w') + " " + o + std::string(600, 'f') + c + "end" + o + "font");
}
