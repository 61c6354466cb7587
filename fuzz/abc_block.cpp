// Reads arbitrary bytes as the ABC block of a DoABC tag in a movie whose root is bound to a
// class, so the first class's constructor runs on the root clip; then calls every method of the
// block on the clip.
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/abc_def.h"
#include "fplayer/src/fplayer/as_3_function.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "driver/MovieInput.h"
#include "driver/Seeds.h"
#include "authoring/AbcWriter.h"
#include "authoring/SwfMedia.h"
#include "authoring/SwfTags.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Wraps the input in a small movie, loads it through the player and runs it in two ways: advancing
// the root lets the movie's own start-up code run, then the methods of the parsed block are called
// directly, including those nothing in the movie calls. The movie is stored in fuzzmovie before
// load_file asks for it. ReefFuzzSeeds supplies a small working block and an empty one as starting
// points.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace authoring;
    using namespace authoring::swftags;
    fuzzmovie::serve();
    // The root, character 0, is bound to the name Main, so a block must define a class of that
    // name for its constructor to run; the seed does.
    const Bytes tags = cat({symbolClass({{0, "Main"}}), doAbc(1, "main", Bytes(data, data + size)), showFrame()});
    fuzzmovie::movie() = SwfWriter::movie(SwfWriter::MovieHeader(), tags, false);
    fplayer::smart_ptr<fplayer::player> p(new fplayer::player(nullptr));
    fplayer::smart_ptr<fplayer::root> r = p->load_file("movie.swf");
    if (!r)
        return 0;
    r->advance(r->get_frame_time());
    fplayer::abc_def* abc = r->get_movie_definition()->get_abc();
    fplayer::character* clip = r->get_root_movie();
    // A movie may end up without a block, hence the null test. The limit of 64 keeps an input with
    // a huge method table from taking too long.
    for (int i = 0; abc && i < abc->m_methods.size() && i < 64; i++) {
        // A new environment for each call keeps values left on the stack by one method from
        // reaching the next.
        fplayer::as_environment env(p.get_ptr());
        fplayer::call_method(fplayer::as_value(abc->m_methods[i].get_ptr()), &env, fplayer::as_value(clip), 0,
                             env.get_top_index(), "???");
    }
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using authoring::AbcWriter;
    AbcWriter w;
    const int main = w.qname("Main");
    const int trace = w.qname("trace");
    const int title = w.qname("title");
    const int text = w.string("text");
    const int minus = w.integer(-1);
    const int half = w.number(0.5);
    const int ctor = w.method();
    AbcWriter::Method named;
    named.paramTypes = {main};
    named.paramNames = {text};
    // An optional value is a pool index and a kind: kind 3 is an integer, and index 1 is the first
    // pool entry, the -1 added above.
    named.options = {{1, 3}};
    const int other = w.method(named);
    w.metadata(text, {{text, text}});
    AbcWriter::Trait method_trait;
    method_trait.name = title;
    method_trait.kind = 1;
    method_trait.index = other;
    AbcWriter::Trait slot_trait;
    slot_trait.name = trace;
    // Refers to the first metadata entry, added above.
    slot_trait.metadata = {0};
    AbcWriter::Instance i;
    i.name = main;
    i.iinit = ctor;
    i.traits = {method_trait, slot_trait};
    w.instance(i);
    // The same method serves as the script's initializer and the instance's constructor.
    w.script(ctor);
    const auto& code = AbcWriter::cat;
    const auto op = [](uint8_t code, std::initializer_list<uint32_t> operands = {}) {
        return AbcWriter::op(code, operands);
    };
    // The {7} is the raw one-byte operand of 0x24, appended directly rather than through op.
    w.body(ctor, 1,
           code({op(0xD0), op(0x30), op(0xD0), op(0x49, {0}), op(0x5D, {(uint32_t)trace}), op(0x2C, {(uint32_t)text}),
                 op(0x4F, {(uint32_t)trace, 1}), op(0xD0), op(0x2D, {(uint32_t)minus}), op(0x68, {(uint32_t)title}),
                 op(0x60, {(uint32_t)title}), op(0x2F, {(uint32_t)half}), op(0x24), {7}, op(0xD1), op(0x47)}));
    w.body(other, 2, code({op(0xD0), op(0x66, {(uint32_t)title}), op(0x5E, {(uint32_t)main}), op(0x48)}));
    const AbcWriter::Bytes block = w.bytes();
    seeds.emplace_back(block.begin(), block.end());
    // A block with no methods, so the call loop has nothing to run.
    AbcWriter empty;
    const AbcWriter::Bytes none = empty.bytes();
    seeds.emplace_back(none.begin(), none.end());
}
