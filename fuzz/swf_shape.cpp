// Reads arbitrary bytes as one DefineShape 1-4 or DefineMorphShape 1-2 tag (the first byte picks
// the type, the rest is the body), then tesselates and draws it at a few scales and ratios,
// hit-tests it, and runs the path-combining tesselator over it.
#include "driver/MovieInput.h"
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/fplayer_morph2.h"
#include "fplayer/src/fplayer/fplayer_shape.h"
#include "fplayer/src/fplayer/fplayer_tesselate_new.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "fplayer/src/fplayer/stream.h"
#include "driver/Seeds.h"
#include "authoring/SwfShapes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Turns the input into one shape or morph tag, parses it from memory and puts the result through
// exercise(). The first byte indexes this table, and seedOf() writes the same index in front of
// each seed, so the order here and the selector numbers in the seed code must change together. A
// plain shape is exercised once, a morph once per ratio. Mesh output goes to an accepter that
// drops it, so only the tesselator's own work is tested.
const int kTypes[] = {2, 22, 32, 83, 46, 84};

// Every callback has an empty body, so the tesselator can run to its end without a renderer or any
// stored triangles.
struct null_mesh_accepter : fplayer::tesselate_new::mesh_accepter {
    void begin_triangles(int, int) override {}
    void accept_triangles(const fplayer::point[], int) override {}
    void end_triangles() override {}
    void accept_line_strip(int, const fplayer::point[], int) override {}
    void end_shape() override {}
};

// Serves morphs as well as plain shapes, and relies on read() having filled the style lists that
// it fetches here.
void exercise(fplayer::shape_character_def* sh)
{
    const fplayer::array<fplayer::fill_style>& fills = sh->get_fill_styles();
    const fplayer::array<fplayer::line_style>& lines = sh->get_line_styles();
    for (float scale : {0.05f, 1.0f, 30.0f}) {
        fplayer::matrix m;
        // Only the two diagonal entries are set, for an equal scale on both axes; the rest keep
        // what the constructor gave them.
        m.m_[0][0] = m.m_[1][1] = scale;
        sh->display(m, fplayer::cxform::identity, 1.0f, fills, lines);
    }
    sh->point_test_local(10, 10);
    null_mesh_accepter accepter;
    sh->tesselate_new(20.0f, &accepter);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fplayer::register_log_callback(fuzzmovie::quiet);
    if (size < 1)
        return 0;
    // The divisor must equal the number of entries in kTypes. A first byte of 8 picks index 2,
    // which is type 32.
    const int type = kTypes[data[0] % 6];
    // A long tag header, then the body.
    std::vector<uint8_t> tag = {(uint8_t)(type << 6 | 0x3F), (uint8_t)(type >> 2)};
    // The selector byte is not part of the body, so it is not counted.
    const uint32_t length = (uint32_t)(size - 1);
    // Lowest byte first: a length of 300 is written as 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        tag.push_back((uint8_t)(length >> (8 * i)));
    tag.insert(tag.end(), data + 1, data + size);
    fplayer::ut_file file(fplayer::ut_file::memory_buffer, (int)tag.size(), tag.data());
    fplayer::stream in(&file, false);
    in.open_tag();
    fplayer::smart_ptr<fplayer::movie_def_impl> movie(new fplayer::movie_def_impl(
        nullptr, fplayer::movie_def_impl::DO_NOT_LOAD_BITMAPS, fplayer::movie_def_impl::DO_NOT_LOAD_FONT_SHAPES));
    // Takes the character id off the stream, because read() is called with the stream already past
    // it. The value is ignored.
    in.read_u16();
    if (type == 46 || type == 84) {
        fplayer::smart_ptr<fplayer::morph2_character_def> morph(new fplayer::morph2_character_def(nullptr));
        morph->read(&in, type, true, movie.get_ptr());
        // Both ends of the morph and its midpoint; the ratio has to be set before each round,
        // since the drawing depends on it.
        for (float ratio : {0.0f, 0.5f, 1.0f}) {
            morph->set_ratio(ratio);
            exercise(morph.get_ptr());
        }
    } else {
        fplayer::smart_ptr<fplayer::shape_character_def> shape(new fplayer::shape_character_def(nullptr));
        shape->read(&in, type, true, movie.get_ptr());
        exercise(shape.get_ptr());
    }
    in.close_tag();
    return 0;
}

namespace {

// The type selector byte, then the tag body without its short or long header.
std::string seedOf(int selector, const authoring::SwfWriter::Bytes& tag)
{
    // Six set low bits mark a long header, which adds a four-byte length to the two-byte start;
    // that makes 6 bytes to skip instead of 2.
    const bool longForm = (tag[0] & 0x3F) == 0x3F;
    std::string seed(1, (char)selector);
    seed.append(tag.begin() + (longForm ? 6 : 2), tag.end());
    return seed;
}

} // namespace

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using namespace authoring::swfshapes;
    Fill linear;
    linear.type = 0x10;
    linear.gradient = {{0, Colour{255, 0, 0, 255}}, {255, Colour{0, 0, 255, 255}}};
    Line line;
    line.join = 2;
    // The limit is 8.8 fixed point, so 3 << 8 = 768 means 3.0.
    line.miterLimit = 3 << 8;
    // Has straight and curved edges. Both ends of the morph seeds use it too, so their edges match
    // one to one.
    const Drawing star = [](Outline& o) {
        o.styles(1, 0, 1).polygon({{0, -1000}, {300, -300}, {1000, 0}, {300, 300}, {0, 1000}, {-300, 300}});
        o.curveBy(500, 500, 500, -500);
    };
    for (int type : {2, 22, 32, 83}) {
        const Bytes tag = defineShape(type, 1, Bounds{-1000, 1000, -1000, 1000}, {solid(1, 2, 3), linear}, {line}, star);
        // The numbers 0 to 3 are the positions of these types in kTypes; the morph types below are
        // 4 and 5.
        seeds.push_back(seedOf(type == 2 ? 0 : type == 22 ? 1 : type == 32 ? 2 : 3, tag));
    }
    for (int type : {46, 84}) {
        const Bytes tag = defineMorphShape(type, 1, Bounds{0, 1000, 0, 1000}, Bounds{0, 2000, 0, 2000},
                                           {MorphFill{solid(255, 0, 0), solid(0, 0, 255)}},
                                           {MorphLine{Line{}, Line{}}}, star, star);
        seeds.push_back(seedOf(type == 46 ? 4 : 5, tag));
    }
}
