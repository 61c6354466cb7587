// Runs arbitrary bytes as an action buffer on the root clip of a one-frame movie, twice, so
// the second run sees the first one's Push rewrites and constant pool.
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/action_buffer.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void quiet(bool, const char*) {}

// "FWS" version 8, an empty frame rectangle, 12 fps, one frame: ShowFrame, End.
const std::vector<uint8_t> g_movie = {'F', 'W', 'S', 8, 20, 0, 0, 0, 0x00, 0, 12, 1, 0, 0x40, 0x00, 0x00, 0x00};

fplayer::ut_file* open_movie(const char*)
{
    return new fplayer::ut_file(fplayer::ut_file::memory_buffer, (int)g_movie.size(),
                                const_cast<uint8_t*>(g_movie.data()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    fplayer::register_log_callback(quiet);
    fplayer::register_file_opener_callback(open_movie);
    fplayer::smart_ptr<fplayer::player> p(new fplayer::player(nullptr));
    fplayer::smart_ptr<fplayer::root> r = p->load_file("movie.swf");
    if (!r)
        return 0;
    fplayer::action_buffer buf;
    buf.append(data, (int)size);
    for (int i = 0; i < 2; i++)
        buf.execute(r->get_root_movie()->get_environment());
    return 0;
}
