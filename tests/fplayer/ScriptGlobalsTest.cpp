/*
 * Checks the built-in globals from C++: each test fetches or constructs one through GlobalsRig,
 * calls its methods and looks at results, members and log entries. The time zone, the clock hook
 * and the sound handler belong to the whole process, so a test that changes one has to put it
 * back. ScopedTz and ScopedClock do that for the Date tests and must exist before the Date is
 * made. The Sound test sets and clears its handler by hand, around a block that limits the life of
 * the rig.
 */
#include "ScriptCalls.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/sound_handler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {
namespace test_ScriptGlobalsTest {

using namespace scripttest;

namespace {

typedef std::vector<std::string> Lines;

typedef CallRig GlobalsRig;

// Sets TZ for the test and puts the old value back. Without `announce` the C library is not told,
// as when the zone changes under a running program.
class ScopedTz {
public:
    explicit ScopedTz(const char* tz, bool announce = true)
    {
        const char* old = std::getenv("TZ");
        // Whether TZ existed is kept apart from its text, because an unset variable has to be
        // unset again, not set to an empty one.
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        // The old text was copied above because setenv may invalidate the pointer that getenv
        // returned.
        setenv("TZ", tz, 1);
        if (announce)
            tzset();
    }
    ~ScopedTz()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        // The C library is told here even if the constructor did not announce the change, so later
        // tests do not run with a stale zone. Nested scopes work, since each restores what it
        // found.
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

// The hook is a plain function and can carry no state, so the time sits in a global. A test can
// also move it while the hook is installed.
int64_t s_now = 0;
int64_t fixedClock() { return s_now; }

struct ScopedClock {
    explicit ScopedClock(int64_t t)
    {
        s_now = t;
        ut_timer::set_systime_hook(fixedClock);
    }
    // Removes the hook rather than restoring an earlier one, so these scopes must not be nested.
    ~ScopedClock() { ut_timer::set_systime_hook(nullptr); }
};

} // namespace

TEST(ScriptGlobals, EveryGlobalIsPresentAndHiddenFromEnumeration)
{
    GlobalsRig g;
    for (const char* name : {"trace", "Object", "Sound", "Array", "MovieClip", "TextField", "TextFormat",
                             "MovieClipLoader", "String", "Number", "Boolean", "Color", "Date", "Selection",
                             "ASSetPropFlags", "NetStream", "NetConnection", "Math", "Key", "AsBroadcaster", "flash",
                             "setInterval", "clearInterval", "getVersion", "parseFloat", "parseInt", "isNaN",
                             "$version", "getActiveController"}) {
        EXPECT_FALSE(g.get(name).is_undefined()) << name;
    }
    // enumerate pushes the names on top of what is already there, so only the entries from this
    // depth up belong to it.
    const int depth = g.rig.env()->get_stack_size();
    g.rig.p->get_global()->enumerate(g.rig.env());
    for (int i = depth; i < g.rig.env()->get_stack_size(); i++)
        for (const char* name : {"Sound", "TextFormat", "MovieClipLoader", "Color", "Date", "Selection",
                                 "NetStream", "NetConnection", "Key"})
            EXPECT_STRNE(name, g.rig.env()->bottom(i).to_string()) << "built-in members are not enumerated";
}

TEST(DateClass, GettersReadLocalTimeOfTheConstructionSecond)
{
    struct Case {
        const char* tz;
        // Seconds since 1970 in UTC. The fields after it are the expected local values, with
        // months counted from 0 and weekdays from Sunday as 0.
        int64_t time;
        int fullYear, month, date, day, hours, minutes, seconds;
    };
    // In the second row New York is 5 hours behind, so 00:00:05 on Wednesday, day 3, becomes
    // 19:00:05 on Tuesday, day 2, in the previous month and year.
    const Case cases[] = {
        // 2014-01-01 00:00:05 UTC is still New Year's Eve in New York.
        {"UTC0", 1388534405, 2014, 0, 1, 3, 0, 0, 5},
        {"EST5", 1388534405, 2013, 11, 31, 2, 19, 0, 5},
        // Past the 32-bit limit of 2038-01-19 03:14:07 UTC.
        {"UTC0", 2147483648LL, 2038, 0, 19, 2, 3, 14, 8},
        {"UTC0", 4102444800LL, 2100, 0, 1, 5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Both scopes last for the whole row: the zone is needed again when the getters run, not
        // just at construction.
        ScopedTz tz(c.tz);
        ScopedClock clock(c.time);
        GlobalsRig g;
        const as_value d = g.global("Date");
        const std::string where = std::string(c.tz) + " " + std::to_string(c.time);
        EXPECT_EQ(c.fullYear, g.call(d, "getFullYear").to_number()) << where;
        // getYear counts from 1900, so 2014 reads as 114.
        EXPECT_EQ(c.fullYear - 1900, g.call(d, "getYear").to_number()) << where;
        EXPECT_EQ(c.month, g.call(d, "getMonth").to_number()) << where;
        EXPECT_EQ(c.date, g.call(d, "getDate").to_number()) << where;
        EXPECT_EQ(c.day, g.call(d, "getDay").to_number()) << where;
        EXPECT_EQ(c.hours, g.call(d, "getHours").to_number()) << where;
        EXPECT_EQ(c.minutes, g.call(d, "getMinutes").to_number()) << where;
        EXPECT_EQ(c.seconds, g.call(d, "getSeconds").to_number()) << where;
        // The clock supplies whole seconds, so there is no fraction, and getTime is the second
        // times 1000.
        EXPECT_EQ(0, g.call(d, "getMilliseconds").to_number()) << where;
        EXPECT_EQ((double)c.time * 1000.0, g.call(d, "getTime").to_number()) << where;
    }
}

TEST(DateClass, KeepsItsSecondAndFollowsTheZoneAtEachCall)
{
    ScopedTz utc("UTC0");
    ScopedClock clock(1388534399); // 2013-12-31 23:59:59 UTC
    GlobalsRig g;
    // The arguments are logged as unsupported and ignored; the date comes from the clock.
    const as_value d = g.global("Date", {as_value(2014), as_value(0), as_value(1)});
    EXPECT_EQ(1, g.rig.log.count("Additional parameters are not supported yet"));
    // The clock is now at midnight on 1 January, yet the object must still answer 31 from the
    // second it stored.
    s_now += 1;
    EXPECT_EQ(31, g.call(d, "getDate").to_number()) << "the old second";
    {
        // In Tokyo, 9 hours ahead, the stored second is 08:59:59 on 1 January. Without the
        // announcement the getter itself has to notice the new zone.
        ScopedTz tokyo("JST-9", false);
        EXPECT_EQ(1, g.call(d, "getDate").to_number()) << "the zone of the call";
    }
    // A getter copied onto another object does nothing.
    as_value other(new as_object(g.rig.p.get_ptr()));
    // The getter now runs with a plain object as this and must answer undefined.
    other.to_object()->set_member(ut_stringi("getTime"), GlobalsRig::member(d, "getTime"));
    EXPECT_TRUE(g.call(other, "getTime").is_undefined());
}

TEST(KeyObject, ConstantsAreOrdinaryMembersAndTheStateIsInert)
{
    GlobalsRig g;
    const as_value key = g.get("Key");
    const std::pair<const char*, int> constants[] = {
        {"BACKSPACE", 8}, {"CAPSLOCK", 20}, {"CONTROL", 17}, {"DELETEKEY", 46}, {"DOWN", 40}, {"END", 35},
        {"ENTER", 13},    {"ESCAPE", 27},   {"HOME", 36},    {"INSERT", 45},    {"LEFT", 37}, {"PGDN", 34},
        {"PGUP", 33},     {"RIGHT", 39},    {"SHIFT", 16},   {"SPACE", 32},     {"TAB", 9},   {"UP", 38}};
    for (const auto& c : constants)
        EXPECT_EQ(c.second, GlobalsRig::member(key, c.first).to_number()) << c.first;
    // The delete key is available only as DELETEKEY.
    EXPECT_TRUE(GlobalsRig::member(key, "DELETE").is_undefined());

    // No key has been pressed, so each query is false, including one for the negative code -1.
    EXPECT_EQ(false, g.call(key, "isDown", {as_value(37)}).to_bool());
    EXPECT_EQ(false, g.call(key, "isDown", {as_value(223)}).to_bool());
    EXPECT_EQ(false, g.call(key, "isDown", {as_value(-1)}).to_bool());
    EXPECT_EQ(false, g.call(key, "isToggled", {as_value(20)}).to_bool());
    EXPECT_EQ(0, g.call(key, "getCode").to_number());
    EXPECT_TRUE(g.call(key, "getAscii").is_undefined());

    // The constants enumerate and can be replaced; the methods stay hidden.
    key.to_object()->set_member(ut_stringi("ENTER"), as_value(99));
    EXPECT_EQ(99, GlobalsRig::member(key, "ENTER").to_number());
    const int depth = g.rig.env()->get_stack_size();
    key.to_object()->enumerate(g.rig.env());
    // There are 18 constants; replacing ENTER added no entry, and the methods are not listed.
    EXPECT_EQ(18, g.rig.env()->get_stack_size() - depth);
    g.rig.env()->drop(18);
}

TEST(KeyObject, MisusedMethodsLogTheirMessages)
{
    struct Case {
        const char* method;
        std::vector<as_value> args;
        const char* message;
    };
    const Case cases[] = {
        {"isDown", {}, "key_is_down needs one argument (the key code)\n"},
        {"addListener", {}, "key_add_listener needs one argument (the listener object)\n"},
        {"addListener", {as_value((as_object*)nullptr)}, "key_add_listener passed a NULL object; ignored\n"},
        {"removeListener", {}, "key_remove_listener needs one argument (the listener object)\n"},
    };
    for (const Case& c : cases) {
        // A new rig for each case, as the whole log is compared with a single line.
        GlobalsRig g;
        const as_value result = g.call(g.get("Key"), c.method, c.args);
        EXPECT_EQ(Lines{std::string("E:") + c.message}, testkit::PlayerLog::lines()) << c.method;
        EXPECT_TRUE(result.is_undefined());
    }
}

TEST(SelectionObject, SetFocusRunsTheClipsHandler)
{
    GlobalsRig g;
    smart_ptr<sprite_instance> mc(g.rig.movie()->add_empty_movieclip("mc", 1));
    // mc.onSetFocus = function () { trace("focus"); }
    A body;
    body.push({A::str("focus")}).op(0x26);
    A s;
    setMethod(s, "mc", "onSetFocus", {}, body).end();
    g.rig.run(s);
    const as_value selection = g.get("Selection");
    // The text "mc" is resolved to the clip, whose onSetFocus runs before the call returns true.
    // An unknown name or a missing argument gives false.
    EXPECT_EQ(true, g.call(selection, "setFocus", {as_value("mc")}).to_bool());
    EXPECT_EQ(Lines{"focus"}, g.rig.traces());
    EXPECT_EQ(false, g.call(selection, "setFocus", {as_value("nowhere")}).to_bool());
    EXPECT_EQ(false, g.call(selection, "setFocus", {}).to_bool());
    EXPECT_TRUE(GlobalsRig::member(selection, "getFocus").is_undefined());
}

TEST(TextFormatClass, PositionalArgumentsBecomeMembersUnconverted)
{
    GlobalsRig g;
    // In the order of the constructor's arguments: the name at index i belongs to args[i].
    const char* const names[] = {"font", "size", "color", "bold", "italic", "underline", "url", "target",
                                 "align", "leftMargin", "rightMargin", "indent", "leading"};
    struct Case {
        std::vector<as_value> args;
        int members;
    };
    // One argument more than there are names, to show that the last is dropped.
    std::vector<as_value> fourteen;
    for (int i = 0; i < 14; i++)
        fourteen.push_back(as_value(i));
    // An undefined argument still makes its member, so the third row has 2. In the fourth, size
    // keeps the text "b" instead of becoming a number.
    const Case cases[] = {
        {{}, 0},
        {{as_value("Arial"), as_value(12)}, 2},
        {{as_value(), as_value(14)}, 2},
        {{as_value("a"), as_value("b")}, 2},
        {fourteen, 13},
    };
    for (const Case& c : cases) {
        const as_value tf = g.global("TextFormat", c.args);
        ASSERT_TRUE(tf.to_object() && tf.to_object()->is(35));
        for (int i = 0; i < 13; i++) {
            EXPECT_EQ(i < c.members, tf.to_object()->has_own_member(ut_string(names[i])))
                << names[i] << " with " << c.args.size() << " arguments";
            if (i < c.members) {
                EXPECT_EQ(c.args[i], GlobalsRig::member(tf, names[i])) << names[i];
            }
        }
        EXPECT_EQ(c.members, tf.to_object()->m_members.size()) << "extra arguments are ignored";
    }
}

TEST(NetClasses, ConnectAcceptsOnlyNullAndNetStreamMakesNothing)
{
    GlobalsRig g;
    const as_value nc = g.global("NetConnection");
    struct Case {
        std::vector<as_value> args;
        bool expected;
    };
    // Only a single null is accepted: undefined does not count as null, and a second argument
    // spoils the call.
    const Case cases[] = {
        {{as_value((as_object*)nullptr)}, true},
        {{as_value("rtmp://server/app")}, false},
        {{}, false},
        {{as_value((as_object*)nullptr), as_value(1)}, false},
        {{as_value()}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, g.call(nc, "connect", c.args).to_bool()) << c.args.size() << " arguments";
    // connect must be the only member listed, unlike the hidden methods of Key.
    const int depth = g.rig.env()->get_stack_size();
    nc.to_object()->enumerate(g.rig.env());
    ASSERT_EQ(1, g.rig.env()->get_stack_size() - depth) << "connect is an ordinary member";
    EXPECT_EQ("connect", text(g.rig.env()->top(0)));
    g.rig.env()->drop(1);

    // Each attempt gives undefined and logs again, hence the count of 2.
    EXPECT_TRUE(g.global("NetStream", {nc}).is_undefined());
    EXPECT_TRUE(g.global("NetStream", {nc}).is_undefined());
    EXPECT_EQ(2, g.rig.log.count("video requires FFMPEG library"));
}

namespace {

// Records the handler calls the Sound object forwards.
class RecordingSoundHandler : public sound_handler {
public:
    std::vector<std::string> calls;
    // The first successful load gets 7 and the next 8, so the ids in the recorded calls tell the
    // sounds apart.
    int nextId = 7;

    int sound_create(const void*, int, int, int, int, bool) override { return -1; }
    int sound_load(const char* url) override
    {
        calls.push_back(std::string("load ") + url);
        // A URL containing "missing" simulates a failed load: it returns -1 and uses up no id.
        return std::string(url).find("missing") != std::string::npos ? -1 : nextId++;
    }
    void sound_append(int, const void*, int) override {}
    void sound_play(int id, int loops) override { add("play", id, loops); }
    void sound_volume(int id, int volume) override { add("volume", id, volume); }
    void sound_stop(int id) override { add("stop", id); }
    void sound_stop_all() override {}
    void sound_delete(int id) override { add("delete", id); }
    bool is_ready() override { return true; }
    void sound_pause(int, bool) override {}
    // Derived from the id, so a position of 700 proves that sound 7 was asked.
    int sound_position(int id) override { return id * 100; }

private:
    void add(const char* what, int id, int n = -1)
    {
        // A negative n is left out, so the text is "stop 7" but "play 7 3".
        calls.push_back(std::string(what) + " " + std::to_string(id) + (n >= 0 ? " " + std::to_string(n) : ""));
    }
};

} // namespace

TEST(SoundClass, WithoutAHandlerOnlyBookkeepingAndMessages)
{
    GlobalsRig g;
    const as_value s = g.global("Sound");
    g.call(s, "setVolume", {});
    EXPECT_EQ(1, g.rig.log.count("set volume of sound needs one argument"));
    g.call(s, "attachSound", {});
    EXPECT_EQ(1, g.rig.log.count("attach sound needs one argument"));
    // An unknown export name adds no error; the total of 2 at the end covers just the two missing
    // arguments above.
    g.call(s, "attachSound", {as_value("notExported")});
    for (const char* m : {"start", "stop", "loadSound"})
        EXPECT_TRUE(g.call(s, m, {as_value("a.mp3"), as_value(true)}).is_undefined()) << m;
    EXPECT_EQ("undefined", text(GlobalsRig::member(s, "position")));
    // The write must have no effect: position still reads undefined.
    s.to_object()->set_member(ut_stringi("position"), as_value(5));
    EXPECT_EQ("undefined", text(GlobalsRig::member(s, "position"))) << "position has no setter";
    EXPECT_EQ(2, g.rig.log.errors());
}

TEST(SoundClass, AttachingAnExportedSymbolThatIsNotASoundLogs)
{
    // Exports a sprite under a name, so attachSound finds the symbol but gets no sound from it.
    ScriptRig rig(tags::cat({tags::defineSprite(5, 1, tags::showFrame()), tags::exportAssets({{5, "clipSymbol"}}),
                             tags::showFrame()}));
    const as_value s = callMember(rig.env(), as_value(rig.p->get_global()), "Sound", {});
    callMember(rig.env(), s, "attachSound", {as_value("clipSymbol")});
    EXPECT_EQ(1, rig.log.count("sound sample is NULL"));
}

TEST(SoundClass, WithAHandlerPlayingIsForwardedAndOwnedSoundsAreDeleted)
{
    RecordingSoundHandler handler;
    set_sound_handler(&handler);
    {
        // The rig and the Sound value end with this block, while the handler is still installed,
        // so the deletes they cause are recorded.
        GlobalsRig g;
        as_value s = g.global("Sound");
        g.call(s, "loadSound", {as_value("a.mp3"), as_value(false)});
        // The second argument, 3, arrives at the handler as the loop count.
        g.call(s, "start", {as_value(0), as_value(3)});
        // Neither 150 nor -1 is forwarded; only 40 reaches the handler.
        g.call(s, "setVolume", {as_value(150)});
        g.call(s, "setVolume", {as_value(-1)});
        g.call(s, "setVolume", {as_value(40)});
        EXPECT_EQ(700, GlobalsRig::member(s, "position").to_number());
        g.call(s, "loadSound", {as_value("missing.mp3"), as_value(false)});
        // The failed load left sound 7 in place, so that is the one to stop.
        g.call(s, "stop");
        g.call(s, "loadSound", {as_value("b.mp3"), as_value(false)});
        // A method copied onto another object is ignored.
        as_value other(new as_object(g.rig.p.get_ptr()));
        other.to_object()->set_member(ut_stringi("start"), GlobalsRig::member(s, "start"));
        // The object is not a Sound, so no further "play" may appear in the list.
        g.call(other, "start");
    }
    // The handler is a local variable, so the global pointer to it must be cleared before the test
    // returns, but not before the rig is gone.
    set_sound_handler(nullptr);
    EXPECT_EQ((Lines{"load a.mp3", "play 7 3", "volume 7 40", "load missing.mp3", "stop 7", "load b.mp3",
                     "delete 7", "delete 8"}),
              handler.calls);
}

}  // namespace test_ScriptGlobalsTest
}  // namespace
