/*
 * Checks the script class MovieClipLoader: which events a load sends, when the target clip is
 * replaced and what the methods return. LoaderRig puts a three-frame child.swf into the in-memory
 * files, creates a loader through script calls and gives a listener object one recording handler
 * per event. loadClip only queues a load; a later advance() of the player replaces the clip and
 * sends the remaining events. Tests therefore compare events() and totalFrames() before and after
 * an advance.
 */
#include "ScriptCalls.h"

#include <gtest/gtest.h>

namespace {
namespace test_MovieClipLoaderTest {

using namespace scripttest;

namespace {

typedef std::vector<std::string> Lines;

// The handlers are plain functions that carry no object of their own, so they reach the test
// through this one list. LoaderRig empties it, or events of an earlier test would be counted
// again.
std::vector<std::string>& events()
{
    static std::vector<std::string> s_events;
    return s_events;
}

// The order is shared with the handlers array in LoaderRig: index i here names the event that
// recordEvent<i> writes.
const char* const kEventNames[] = {"onLoadStart", "onLoadError", "onLoadInit", "onLoadProgress", "onLoadComplete"};

// Records "<event>(<args>)"; a clip argument is written as "clip".
template <int Event>
void recordEvent(const fn_call& fn)
{
    std::string line = std::string(kEventNames[Event]) + "(";
    for (int i = 0; i < fn.nargs; i++) {
        as_object* obj = fn.arg(i).to_object();
        line += (i ? "," : "") + (obj ? std::string("clip") : text(fn.arg(i)));
    }
    events().push_back(line + ")");
}

struct LoaderRig {
    // Declared first because mc and listener are built from it.
    ScriptRig rig;
    smart_ptr<sprite_instance> mc{rig.movie()->add_empty_movieclip("mc", 1)};
    as_value loader;
    as_value listener{new as_object(rig.p.get_ptr())};

    LoaderRig()
    {
        events().clear();
        // The loaded child has three frames, so a replaced clip shows _totalframes 3.
        authoring::SwfWriter::MovieHeader h;
        h.frameCount = 3;
        rig.files.add("child.swf", authoring::SwfWriter::movie(
                                       h, tags::cat({tags::showFrame(), tags::showFrame(), tags::showFrame()}), false));
        loader = callMember(rig.env(), as_value(rig.p->get_global()), "MovieClipLoader", {});
        const as_c_function_ptr handlers[] = {recordEvent<0>, recordEvent<1>, recordEvent<2>, recordEvent<3>,
                                              recordEvent<4>};
        for (int i = 0; i < 5; i++)
            listener.to_object()->set_member(ut_stringi(kEventNames[i]),
                                             as_value((as_object*)new as_c_function(rig.p.get_ptr(), handlers[i])));
        // The handlers live as long as the test keeps them; the collector must not empty them.
        rig.movie()->set_member(ut_stringi("listenerObject"), listener);
        rig.movie()->set_member(ut_stringi("loaderObject"), loader);
    }
    as_value call(const char* method, std::vector<as_value> args)
    {
        return callMember(rig.env(), loader, method, args);
    }
    // Looks the clip up by name at each call, since a finished load puts another clip in its
    // place. The empty clip reports 1 and the loaded child 3.
    int totalFrames(const char* clip)
    {
        as_value c, frames;
        as_value((as_object*)rig.movie()).get_member(clip, &c);
        c.get_member("_totalframes", &frames);
        return (int)frames.to_number();
    }
};

} // namespace

TEST(MovieClipLoader, LoadWithListenerReplacesTheTargetOnTheNextFrame)
{
    LoaderRig l;
    EXPECT_EQ(true, l.call("addListener", {l.listener}).to_bool());
    EXPECT_EQ(true, l.call("loadClip", {as_value("child.swf"), as_value("mc")}).to_bool());
    // The start is reported from inside loadClip, while the target is swapped by the advance
    // below.
    EXPECT_EQ((Lines{"onLoadStart(undefined)"}), events());
    EXPECT_EQ(1, l.totalFrames("mc")) << "nothing replaced during the call";
    l.rig.r->advance(0.04f);
    ASSERT_EQ(4u, events().size());
    EXPECT_EQ("onLoadInit(null)", events()[1]);
    // The 20 characters are the 14 of the event name, the bracket and "null,".
    EXPECT_EQ(events()[2].substr(0, 20), "onLoadProgress(null,");
    // Everything after the event name: onLoadComplete must repeat the arguments of onLoadProgress.
    const std::string sizes = events()[2].substr(14);
    EXPECT_EQ("onLoadComplete" + sizes, events()[3]) << "loaded equals total";
    EXPECT_EQ(3, l.totalFrames("mc"));

    as_value clip;
    as_value((as_object*)l.rig.movie()).get_member("mc", &clip);
    as_value progress = l.call("getProgress", {clip});
    as_value loaded, total;
    progress.get_member("bytesLoaded", &loaded);
    progress.get_member("bytesTotal", &total);
    EXPECT_GT(loaded.to_number(), 0);
    EXPECT_EQ(loaded.to_number(), total.to_number());
    EXPECT_TRUE(l.call("getProgress", {as_value(5)}).is_null());

    l.rig.r->advance(0.04f);
    EXPECT_EQ(4u, events().size()) << "a finished load is forgotten";
}

TEST(MovieClipLoader, WithoutAddListenerTheLoaderNeverAdvances)
{
    LoaderRig l;
    // The call still returns true because the load is accepted, but nothing works through the
    // queue until addListener has been called.
    EXPECT_EQ(true, l.call("loadClip", {as_value("child.swf"), as_value("mc")}).to_bool());
    for (int i = 0; i < 3; i++)
        l.rig.r->advance(0.04f);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(1, l.totalFrames("mc"));
}

TEST(MovieClipLoader, MissingFileFailsAtOnceAndWrongCallsReturnFalse)
{
    LoaderRig l;
    l.call("addListener", {l.listener});
    // A missing file is reported during the call itself, and no onLoadStart comes before the
    // error.
    EXPECT_EQ(false, l.call("loadClip", {as_value("nothing.swf"), as_value("mc")}).to_bool());
    EXPECT_EQ((Lines{"onLoadError(undefined,URLNotFound)"}), events());
    events().clear();
    EXPECT_EQ(false, l.call("loadClip", {as_value("child.swf")}).to_bool());
    EXPECT_EQ(false, l.call("addListener", {}).to_bool());
    EXPECT_EQ(false, l.call("unloadClip", {}).to_bool());
    // None of the calls above left work behind: a further frame brings no events.
    l.rig.r->advance(0.04f);
    EXPECT_TRUE(events().empty());

    // A loader method copied onto another object does nothing.
    as_value load;
    // The method works on the object it is called on, so taking it from a real loader does not
    // make a plain object into one.
    l.loader.get_member("loadClip", &load);
    as_value other(new as_object(l.rig.p.get_ptr()));
    other.to_object()->set_member(ut_stringi("loadClip"), load);
    EXPECT_EQ(false, callMember(l.rig.env(), other, "loadClip", {as_value("child.swf"), as_value("mc")}).to_bool());
}

TEST(MovieClipLoader, UnknownTargetAndTwoLoadsInOneFrame)
{
    LoaderRig l;
    smart_ptr<sprite_instance> second(l.rig.movie()->add_empty_movieclip("second", 2));
    l.call("addListener", {l.listener});
    // An unknown target is not refused: it gets its start event and the same three later events as
    // the others.
    l.call("loadClip", {as_value("child.swf"), as_value("nowhere")});
    l.call("loadClip", {as_value("child.swf"), as_value("mc")});
    l.call("loadClip", {as_value("child.swf"), as_value("second")});
    l.rig.r->advance(0.04f);
    std::vector<std::string> kinds;
    for (const std::string& e : events())
        kinds.push_back(e.substr(0, e.find('(')));
    const Lines pass = {"onLoadInit", "onLoadProgress", "onLoadComplete"};
    // The starts come first, one from each call. The frame then adds three events per load, which
    // makes twelve in all.
    Lines expected = {"onLoadStart", "onLoadStart", "onLoadStart"};
    for (int i = 0; i < 3; i++)
        expected.insert(expected.end(), pass.begin(), pass.end());
    EXPECT_EQ(expected, kinds) << "every queued load is applied in the same pass, in call order";
    EXPECT_EQ(3, l.totalFrames("mc"));
    EXPECT_EQ(3, l.totalFrames("second"));
}

TEST(MovieClipLoader, RemovedListenerHearsNothing)
{
    LoaderRig l;
    l.call("addListener", {l.listener});
    // Removing the listener stops the events but does not stop the loader from advancing, so the
    // clip is still replaced.
    EXPECT_EQ(true, l.call("removeListener", {l.listener}).to_bool());
    l.call("loadClip", {as_value("child.swf"), as_value("mc")});
    l.rig.r->advance(0.04f);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(3, l.totalFrames("mc")) << "the loader still advances once it has been added";
}

}  // namespace test_MovieClipLoaderTest
}  // namespace
