// Movies whose scripts nest clips inside clips without end: the tree stops growing at a fixed
// depth with a logged error, instead of the player recursing until the stack runs out.
#include "fplayer/src/fplayer/sprite_instance.h"
#include "ScriptRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_ClipNestingTest {

using namespace scripttest;
typedef std::vector<std::string> Lines;

// How many clips named `name` hang one inside the other below the root movie.
int chain_length(sprite_instance* top, const char* name)
{
    int n = 0;
    for (character* ch = top->get_display_list().get_character_by_name(ut_string(name)); ch && ch->is(2);
         ch = static_cast<sprite_instance*>(ch)->get_display_list().get_character_by_name(ut_string(name)))
        n++;
    return n;
}

Lines errors()
{
    Lines out;
    for (const std::string& l : testkit::PlayerLog::lines())
        if (l.rfind("E:", 0) == 0)
            out.push_back(l.substr(2));
    return out;
}

tags::Place named_clip()
{
    tags::Place c;
    c.hasCharacter = true;
    c.character = 2;
    c.name = "c";
    return c;
}

// The movie places clip c and loads itself into it.
tags::Bytes load_into_placed()
{
    return tags::cat({tags::defineSprite(2, 1, tags::showFrame()), tags::place(named_clip()),
                      tags::doAction(A().getUrl("m.swf", "c").end().bytes()), tags::showFrame()});
}

// createEmptyMovieClip("c", 1); loadMovie("m.swf", "c");
tags::Bytes load_into_empty()
{
    A a;
    a.push({A::i32(1), A::str("c"), A::i32(2), A::str("this")}).op(0x1C);
    a.push({A::str("createEmptyMovieClip")}).op(0x52).op(0x17);
    a.getUrl("m.swf", "c");
    return tags::cat({tags::doAction(a.end().bytes()), tags::showFrame()});
}

// c = this; for (i = 0; i < 100000; i++) c = c.<method>(args);
A clip_loop(const char* method, const std::vector<A::Item>& args)
{
    std::vector<A::Item> pushed{A::str("c")};
    pushed.insert(pushed.end(), args.rbegin(), args.rend());
    pushed.push_back(A::i32((int32_t)args.size()));
    pushed.push_back(A::str("c"));
    A a;
    a.push({A::str("c"), A::str("this")}).op(0x1C).op(0x1D);
    a.setVariable("i", A::i32(0));
    a.label("loop");
    a.push(pushed).op(0x1C).push({A::str(method)}).op(0x52).op(0x1D);
    a.push({A::str("i"), A::str("i")}).op(0x1C).op(0x50).op(0x1D);
    a.push({A::str("i")}).op(0x1C).push({A::i32(100000)}).op(0x48).ifTrue("loop");
    return a;
}

tags::Bytes empty_clip_loop()
{
    return tags::cat({tags::doAction(clip_loop("createEmptyMovieClip", {A::str("e"), A::i32(1)}).end().bytes()),
                      tags::showFrame()});
}

tags::Bytes attach_loop()
{
    return tags::cat({tags::defineSprite(2, 1, tags::showFrame()), tags::exportAssets({{2, "sym"}}),
                      tags::doAction(clip_loop("attachMovie", {A::str("sym"), A::str("a"), A::i32(1)}).end().bytes()),
                      tags::showFrame()});
}

struct Case {
    const char* what;
    tags::Bytes (*movie)();
    const char* chain;
    int length;
    const char* refusal;
};

const int deepest = sprite_instance::MAX_NESTING;

TEST(ClipNesting, ClipsNestedWithoutEndStopWithALoggedError)
{
    const Case cases[] = {
        {"a movie loading itself into the clip it places", load_into_placed, "c", deepest,
         "sprite: clips too deeply nested (64 levels); placement dropped\n"},
        {"a movie loading itself into the empty clip it makes", load_into_empty, "c", deepest,
         "sprite: clips too deeply nested (64 levels); empty clip refused\n"},
        {"empty clips made inside each other", empty_clip_loop, "e", deepest,
         "sprite: clips too deeply nested (64 levels); empty clip refused\n"},
        {"symbols attached inside each other", attach_loop, "a", deepest,
         "sprite: clips too deeply nested (64 levels); attached clip refused\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptRig rig(c.movie());
        ASSERT_TRUE(rig.r);
        for (int frame = 0; frame < 3; frame++)
            rig.r->advance(rig.r->get_frame_time());
        // The root movie is at nesting 0.
        EXPECT_EQ(c.length, chain_length(rig.movie(), c.chain));
        const Lines logged = errors();
        ASSERT_FALSE(logged.empty());
        EXPECT_EQ(c.refusal, logged.front());
        rig.r->display();
    }
}

// Nesting below the limit is untouched: a clip made inside the deepest allowed parent still comes.
TEST(ClipNesting, TheDeepestAllowedClipIsMadeWithoutError)
{
    ScriptRig rig;
    sprite_instance* clip = rig.movie();
    for (int level = 1; level <= sprite_instance::MAX_NESTING; level++) {
        clip = clip->add_empty_movieclip("e", 1);
        ASSERT_NE(nullptr, clip) << level;
    }
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(nullptr, clip->add_empty_movieclip("e", 1));
    EXPECT_EQ(Lines{"sprite: clips too deeply nested (64 levels); empty clip refused\n"}, errors());
}

} // namespace test_ClipNestingTest
} // namespace
