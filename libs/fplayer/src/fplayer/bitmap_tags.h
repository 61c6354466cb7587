#pragma once
#include <climits>

namespace fplayer {

class stream;
class ut_file;
class movie_definition_sub;

// Loaders of the bitmap tags: lossless 20 and 36, the JPEG tags (empty bitmaps: no decoder is
// linked) and the program's own tag 200, which carries a device texture file.
void define_native_image_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_bits_lossless_2_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_bits_jpeg_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_bits_jpeg2_loader(stream* in, int tag_type, movie_definition_sub* m);
void define_bits_jpeg3_loader(stream* in, int tag_type, movie_definition_sub* m);
void jpeg_tables_loader(stream* in, int tag_type, movie_definition_sub* m);

// Inflates one zlib stream from `in` into the buffer, feeding zlib one byte at a time so that
// nothing past the stream's end is consumed; never reads at or beyond position input_end. Stops at
// the stream end, on any error or when no progress is possible (logged once); bytes not inflated are
// zero. Returns the bytes inflated.
int inflate_wrapper(ut_file* in, void* buffer, int buffer_bytes, int input_end = INT_MAX);

} // namespace fplayer
