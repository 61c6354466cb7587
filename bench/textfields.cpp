// Text-field layout costs.
// Plain timed driver: microseconds to lay out a 2 KB HTML mail (colour and size spans, paragraphs,
// word wrap) with DejaVu Sans through the device glyph provider, and milliseconds to lay out again a
// screen of 30 single-line fields, against the 33 ms of one frame.
//   cmake -S . -B build-textfields-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-textfields-bench bench_textfields && build-textfields-bench/bench/bench_textfields
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/fplayer/glyph_provider.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "support/DejaVuFont.h"
#include "support/MemoryRenderHandler.h"
#include "support/PlayerTestKit.h"
#include "authoring/SwfFonts.h"
#include "authoring/SwfTags.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace fplayer;

namespace {

// Swallows the player's log messages, so they neither mix with the printed figures nor add output
// time to the measured loops.
void quiet(bool, const char*) {}

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Bytes 0x12 and 0x13 take the places of the angle brackets around tags. They are separate strings
// because a hex escape runs on through following hex digits: "\x12b" in one literal would be a
// single escape. Whole paragraphs of 138 bytes are appended until 2048 is reached, so the result
// is 15 of them, 2070 bytes, with no tag cut short.
std::string mail()
{
    const std::string o = "\x12", c = "\x13";
    std::string text;
    while (text.size() < 2048)
        text += o + "p" + c + "Dear captain, the " + o + "font color='#FF8800' size='+2'" + c + "reef hall" + o +
                "/font" + c + " opens at dawn; bring your " + o + "b" + c + "best fish" + o + "/b" + c +
                " and the guild banner." + o + "/p" + c;
    return text;
}

} // namespace

int main()
{
    register_log_callback(quiet);
    testkit::MemoryRenderHandler handler;
    register_fontfile_callback(testkit::dejaVuForEveryName);
    smart_ptr<player_context> context(new player_context());
    context->set_glyph_provider(new glyph_provider(1024, 1024, false, 1.0f, false, nullptr));
    testkit::MemoryMovies files;
    authoring::swffonts::Font2 font;
    authoring::swffonts::EditText field;
    // The fixed width makes the mail wrap; SWF measures in twentieths of a pixel, so 6000 is 300
    // pixels.
    field.xmin = 0;
    field.xmax = 6000;
    field.fontId = 1;
    field.multiline = true;
    authoring::SwfWriter::MovieHeader h;
    h.frameCount = 1;
    // The font is defined before the field that refers to it, and the single showFrame matches the
    // frame count of 1 in the header.
    files.add("b.swf", authoring::SwfWriter::movie(h,
                                                 authoring::swftags::cat({authoring::swffonts::defineFont2(font),
                                                                        authoring::swffonts::defineEditText(field),
                                                                        authoring::swftags::showFrame()}),
                                                 false));
    {
        smart_ptr<player> p(new player(context.get_ptr()));
        smart_ptr<root> r = p->load_file("b.swf");
        // The field's id is not set above, so this 3 has to agree with the default in EditText.
        // The unchecked casts below depend on it too.
        character_def* def = r->get_movie_definition()->get_character_def(3);
        std::vector<smart_ptr<character>> fields;
        for (int i = 0; i < 30; i++)
            fields.push_back(def->create_character_instance(r->get_root_movie(), i));
        auto* first = static_cast<edit_text_character*>(fields[0].get_ptr());
        const std::string text = mail();
        // Set before the clock starts, so the loop times repeated layout and not the first
        // measuring of the glyphs.
        first->set_text_value(text.c_str(), true); // glyphs measured once
        int n = 0;
        auto t0 = std::chrono::steady_clock::now();
        // Runs for at least 20 passes and at least half a second, whichever takes longer, so both
        // fast and slow layouts give a steady average. At 100 us a pass that is about 5000 passes.
        while (n < 20 || seconds_since(t0) < 0.5) {
            first->format_text(true);
            n++;
        }
        std::printf("2 KB HTML mail layout:            %8.1f us (%zu bytes, %d records)\n",
                    seconds_since(t0) / n * 1e6, text.size(), first->get_records().size());
        // Replaces the mail in field 0 as well, so the second loop lays out thirty short plain
        // texts, from "Reef score 0" to "Reef score 35786".
        for (int i = 0; i < 30; i++)
            static_cast<edit_text_character*>(fields[i].get_ptr())
                ->set_text_value(("Reef score " + std::to_string(i * 1234)).c_str(), false);
        n = 0;
        t0 = std::chrono::steady_clock::now();
        while (n < 20 || seconds_since(t0) < 0.5) {
            for (smart_ptr<character>& f : fields)
                static_cast<edit_text_character*>(f.get_ptr())->format_text(false);
            n++;
        }
        // n counts whole screens, so this is the time for all 30 fields; 1.65 ms would print as
        // 5.0% of a frame.
        const double ms = seconds_since(t0) / n * 1e3;
        std::printf("30-field screen relayout:          %8.3f ms (%.1f%% of a 33 ms frame)\n", ms, ms / 33 * 100);
    }
    // Cleared after the block above has released the movie, its fields and the player.
    register_fontfile_callback(nullptr);
    return 0;
}
