#pragma once
// Tags wrapped in a one-frame movie and read into a definition, with or without font outlines.
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/tag_loader.h"
#include "authoring/SwfTags.h"

#include <cstring>
#include <memory>

namespace testkit {
using namespace authoring;

inline fplayer::smart_ptr<fplayer::movie_def_impl> readMovie(fplayer::player* p, const SwfWriter::Bytes& tags,
                                                             bool loadFontShapes = false)
{
    SwfWriter::MovieHeader h;
    h.frameCount = 1;
    const SwfWriter::Bytes bytes = SwfWriter::movie(h, swftags::cat({tags, swftags::showFrame()}), false);
    // A heap block of exactly the movie's size, so ASan sees any overrun.
    std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size()]);
    std::memcpy(block.get(), bytes.data(), bytes.size());
    fplayer::ensure_loaders_registered();
    using fplayer::movie_def_impl;
    fplayer::smart_ptr<movie_def_impl> m = new movie_def_impl(
        p, movie_def_impl::DO_LOAD_BITMAPS,
        loadFontShapes ? movie_def_impl::DO_LOAD_FONT_SHAPES : movie_def_impl::DO_NOT_LOAD_FONT_SHAPES);
    m->read(new fplayer::ut_file(fplayer::ut_file::memory_buffer, (int)bytes.size(), block.get()));
    return m;
}

inline fplayer::smart_ptr<fplayer::movie_def_impl> readMovie(const fplayer::smart_ptr<fplayer::player>& p,
                                                             const SwfWriter::Bytes& tags, bool loadFontShapes = false)
{
    return readMovie(p.get_ptr(), tags, loadFontShapes);
}

} // namespace testkit
