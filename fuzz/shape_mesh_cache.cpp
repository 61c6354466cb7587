// Reads arbitrary bytes as a shape's record of the ".gsc" mesh cache, then draws the shape
// from whatever was accepted and writes the cache back.
#include "driver/MovieInput.h"
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/fplayer_canvas.h"
#include "driver/Seeds.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Both the target and the seeds build this same shape, so a seed's cached meshes belong to the
// outline the target draws. The curved edge gives the tessellation something that depends on
// scale.
fplayer::smart_ptr<fplayer::canvas> sample_shape()
{
    fplayer::smart_ptr<fplayer::canvas> c(new fplayer::canvas(nullptr));
    c->begin_fill(fplayer::rgba(255, 0, 0, 255));
    c->set_line_style(20, fplayer::rgba(0, 0, 0, 255));
    c->line_to(1000, 0);
    c->curve_to(1500, 500, 1000, 1000);
    c->line_to(0, 1000);
    c->end_fill();
    return c;
}

void draw(fplayer::shape_character_def* sh, float scale)
{
    fplayer::matrix m;
    m.m_[0][0] = m.m_[1][1] = scale;
    sh->display(m, fplayer::cxform::identity, 1.0f, sh->get_fill_styles(), sh->get_line_styles());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fplayer::register_log_callback(fuzzmovie::quiet);
    // An exact-size heap copy lets a memory checker catch a read past the input's end. Empty input
    // still gets one byte, so the pointer is not null.
    std::unique_ptr<uint8_t[]> block(new uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(block.get(), data, size);
    fplayer::ut_file in(fplayer::ut_file::memory_buffer, (int)size, block.get());
    fplayer::smart_ptr<fplayer::canvas> c = sample_shape();
    // Reading comes before any drawing, so that both draws meet whatever meshes were accepted.
    c->input_cached_data(&in);
    draw(c.get_ptr(), 1.0f);
    draw(c.get_ptr(), 7.0f);
    fplayer::ut_file out(fplayer::ut_file::memory_buffer);
    c->output_cached_data(&out);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    fplayer::smart_ptr<fplayer::canvas> c = sample_shape();
    draw(c.get_ptr(), 1.0f);
    draw(c.get_ptr(), 10.0f);
    fplayer::ut_file out(fplayer::ut_file::memory_buffer);
    c->output_cached_data(&out);
    // The position after writing is the byte count, so it is taken before the rewind; read later,
    // it would be 0 and the seed empty.
    const int n = out.get_position();
    std::string seed((size_t)n, '\0');
    out.set_position(0);
    out.read_bytes(&seed[0], n);
    seeds.push_back(seed);
    seeds.push_back(std::string(4, '\0'));
}
