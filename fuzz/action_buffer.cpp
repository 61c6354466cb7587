// Runs arbitrary bytes as an action buffer on the root clip of a one-frame movie, twice, so
// the second run sees the first one's Push rewrites and constant pool.
#include "driver/MovieInput.h"
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/action_buffer.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "driver/Seeds.h"
#include "authoring/ActionAssembler.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// "FWS" version 8, an empty frame rectangle, 12 fps, one frame: ShowFrame, End.
const std::vector<uint8_t> kActionBufferMovie = {'F', 'W', 'S', 8, 20, 0, 0, 0, 0x00, 0, 12, 1, 0, 0x40, 0x00, 0x00, 0x00};

fplayer::ut_file* open_action_buffer_movie(const char*)
{
    return new fplayer::ut_file(fplayer::ut_file::memory_buffer, (int)kActionBufferMovie.size(),
                                const_cast<uint8_t*>(kActionBufferMovie.data()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    fplayer::register_log_callback(fuzzmovie::quiet);
    fplayer::register_file_opener_callback(open_action_buffer_movie);
    // An endless loop is stopped by the action limit; the default one takes seconds under the sanitizers.
    fplayer::set_script_action_limit(20000);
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

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using A = authoring::ActionAssembler;
    auto keep = [&](const A& a) {
        const A::Bytes b = a.bytes();
        seeds.emplace_back(b.begin(), b.end());
    };
    // Constant pool, registers, arithmetic and a loop with a branch back.
    A loop;
    loop.constantPool({"i", "total"})
        .setVariable("i", A::i32(0))
        .label("top")
        .push({A::c8(0)})
        .op(0x1C)  // GetVariable
        .push({A::i32(5)})
        .op(0x0F)  // Less
        .op(0x12)  // Not
        .ifTrue("out")
        .push({A::c8(0), A::c8(0)})
        .op(0x1C)
        .op(0x50)  // Increment
        .op(0x1D)  // SetVariable
        .jump("top")
        .label("out")
        .trace(A::str("done"))
        .end();
    keep(loop);
    // A function defined and called, an object built and read, a With block.
    A body;
    body.push({A::reg(1), A::i32(2)}).op(0x0C).op(0x3E);  // return r1 * 2
    A calls;
    calls.defineFunction2("twice", 2, 0, {{1, "x"}}, body)
        .push({A::i32(21), A::i32(1), A::str("twice")})
        .op(0x3D)  // CallFunction
        .op(0x26)  // Trace
        .push({A::str("k"), A::f64(1.5), A::i32(1)})
        .op(0x43)  // InitObject
        .storeRegister(0)
        .with("after")
        .trace(A::str("k"))
        .label("after")
        .gotoLabel("start")
        .setTarget("/clip")
        .setTarget("")
        .end();
    keep(calls);
}
