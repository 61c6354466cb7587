/*
 * Exercises the script object: a member table that ignores case, member flags, prototype lookup,
 * watches, constructor values, path lookup, dumping and the cutting of references. Tests write
 * through set_member and mostly read back through num, which joins lookup and number conversion.
 * Objects are reference counted and their links hold references, so a test that builds a ring of
 * objects has to break it by hand before its local pointers go. A few checks look into m_members
 * directly, where get_member would hide what is stored.
 */
#include "fplayer/src/fplayer/as_object.h"

#include <gtest/gtest.h>

#include <string>

namespace {
namespace test_AsObjectTest {

using namespace fplayer;

namespace {

// An object that answers a function's class code, as the function layer's classes do.
struct fake_function : as_object {
    // Code 4 is what makes is_function() accept this object. Code 0 is answered by a plain
    // as_object too, so it tells nothing about functions.
    bool is(int id) const override { return id == 4 || id == 0; }
    const char* _typeof() override { return "function"; }
};

// The counter belongs to the test and must outlive the object, because the destructor writes
// through the pointer. It is raised once per destruction, so a total of 3 stands for three
// separate objects.
struct counted_object : as_object {
    int* deaths;
    explicit counted_object(int* d) : deaths(d) {}
    ~counted_object() override { ++*deaths; }
};

// A missing member gives -12345, a number no test here stores, so a failed lookup can't pass for a
// stored value. A member that exists but is undefined converts to NaN, which fails an EXPECT_EQ as
// well.
double num(as_object* o, const char* name)
{
    as_value v;
    if (!o->get_member(ut_stringi(name), &v))
        return -12345;
    return v.to_number();
}

} // namespace

TEST(AsObjectTest, MembersMatchWithoutRegardToCase)
{
    smart_ptr<as_object> o(new as_object());
    o->set_member(ut_stringi("Score"), as_value(3.0));
    EXPECT_EQ(num(o.get_ptr(), "score"), 3);
    EXPECT_EQ(num(o.get_ptr(), "SCORE"), 3);
    o->set_member(ut_stringi("SCORE"), as_value(4.0));
    // Still one entry: the second spelling found the first one's slot and replaced its value
    // instead of adding a key.
    EXPECT_EQ(o->m_members.size(), 1);
    EXPECT_EQ(num(o.get_ptr(), "Score"), 4);
    // The result pointer may be null when the caller just wants to know whether the member exists.
    EXPECT_FALSE(o->get_member(ut_stringi("missing"), nullptr));
    EXPECT_TRUE(o->get_member(ut_stringi("score"), nullptr));
    // Keys are interned: the member table never points at the caller's string.
    auto it = o->m_members.begin();
    EXPECT_TRUE(it->first.m_string->is_permanent());
}

TEST(AsObjectTest, DeleteOverwritesWithUndefined)
{
    smart_ptr<as_object> o(new as_object());
    o->set_member(ut_stringi("x"), as_value("v"));
    // Storing undefined keeps the key in the table, so the lookup below still succeeds. The result
    // variable starts at 1 to prove that the lookup really wrote undefined into it.
    o->set_member(ut_stringi("x"), as_value());
    as_value v(1.0);
    EXPECT_TRUE(o->get_member(ut_stringi("x"), &v));
    EXPECT_TRUE(v.is_undefined());
}

TEST(AsObjectTest, ReadOnlyKeepsValueAndAssignmentReplacesFlags)
{
    smart_ptr<as_object> o(new as_object());
    as_value ro(1.0);
    ro.m_flags = as_value::READ_ONLY;
    EXPECT_TRUE(o->set_member(ut_stringi("k"), ro));
    // The call reports true although the read-only member keeps 1, so the return value can't be
    // used to tell whether a write took effect.
    EXPECT_TRUE(o->set_member(ut_stringi("k"), as_value(2.0)));
    EXPECT_EQ(num(o.get_ptr(), "k"), 1);

    as_value hidden(5.0);
    hidden.m_flags = as_value::DONT_ENUM;
    o->set_member(ut_stringi("f"), hidden);
    // The new value brings its own flags, here 0, and they replace DONT_ENUM along with the 5. A
    // caller that wants to keep a flag has to set it on the value it assigns.
    o->set_member(ut_stringi("f"), as_value(6.0));
    as_value got;
    o->get_member(ut_stringi("f"), &got);
    EXPECT_EQ(got.m_flags, 0);
    EXPECT_EQ(got.to_number(), 6);

    // The value goes in with no flags and comes out with DONT_ENUM, so builtin_member adds that
    // flag itself.
    o->builtin_member(ut_stringi("b"), as_value(7.0));
    o->get_member(ut_stringi("b"), &got);
    EXPECT_EQ(got.m_flags, as_value::DONT_ENUM);
}

TEST(AsObjectTest, PrototypeChainLookup)
{
    smart_ptr<as_object> base(new as_object());
    smart_ptr<as_object> mid(new as_object());
    smart_ptr<as_object> leaf(new as_object());
    base->set_member(ut_stringi("a"), as_value(1.0));
    mid->set_member(ut_stringi("b"), as_value(2.0));
    leaf->set_member(ut_stringi("a"), as_value(10.0));
    // The chain runs leaf, mid, base. Lookup takes the first match on the way up: leaf finds its
    // own a (10) before base's 1, and gets b from mid.
    mid->set_proto(base.get_ptr());
    leaf->set_proto(mid.get_ptr());
    EXPECT_EQ(num(leaf.get_ptr(), "a"), 10); // own member wins
    EXPECT_EQ(num(mid.get_ptr(), "a"), 1);
    EXPECT_EQ(num(leaf.get_ptr(), "b"), 2);
    EXPECT_FALSE(leaf->get_member(ut_stringi("c"), nullptr));
    // has_own_member stops at the object itself, so the inherited b doesn't count, though
    // get_member would find it. It ignores case like the other lookups.
    EXPECT_FALSE(leaf->has_own_member(ut_stringi("b")));
    EXPECT_TRUE(leaf->has_own_member(ut_stringi("A")));
}

TEST(AsObjectTest, CyclicPrototypeChainEndsLookup)
{
    as_object* a = new as_object();
    as_object* b = new as_object();
    // This is the test's one reference of its own. b has none besides a's prototype link, so b
    // lives as long as that link does.
    a->add_ref();
    a->set_proto(b);
    b->set_proto(a);
    // The name exists nowhere, so the lookup walks the whole ring and has to notice that it came
    // round, or it would not return.
    EXPECT_FALSE(a->get_member(ut_stringi("nowhere"), nullptr));
    b->set_member(ut_stringi("x"), as_value(1.0));
    EXPECT_EQ(num(a, "x"), 1);
    // A prototype of itself.
    smart_ptr<as_object> self(new as_object());
    self->set_proto(self.get_ptr());
    EXPECT_FALSE(self->get_member(ut_stringi("y"), nullptr));
    // The object holds a reference to itself through its prototype. Without this cut the count
    // would stay at 1 after the smart pointer goes, and the object would leak.
    self->set_proto(nullptr);
    // Cut b's link first: a then has just the test's reference, and dropping it frees a, which
    // releases b. With the link in place the two would keep each other alive.
    b->set_proto(nullptr);
    a->drop_ref();
}

TEST(AsObjectTest, PropertyFromPrototypeIsBoundToAskedObject)
{
    smart_ptr<as_object> proto(new as_object());
    smart_ptr<as_object> obj(new as_object());
    obj->set_proto(proto.get_ptr());
    as_property* prop = new as_property(as_value(), as_value());
    proto->set_member(ut_stringi("p"), as_value(prop));
    as_value got;
    ASSERT_TRUE(obj->get_member(ut_stringi("p"), &got));
    EXPECT_EQ(got.get_type(), as_value::PROPERTY);
    EXPECT_EQ(got.to_property(), prop);
    // The property was found on proto, yet its target is the object the lookup started from, so an
    // inherited property works on the asking object and not on the one that stores it.
    EXPECT_EQ(got.get_property_target(), obj.get_ptr());

    // Assigning through an own property stores nothing in place of it; only own members are
    // checked, so the same assignment on the inheriting object makes a plain member of its own.
    proto->set_member(ut_stringi("p"), as_value(5.0));
    proto->get_member(ut_stringi("p"), &got);
    EXPECT_EQ(got.get_type(), as_value::PROPERTY);
    obj->set_member(ut_stringi("p"), as_value(5.0));
    EXPECT_EQ(num(obj.get_ptr(), "p"), 5);
}

TEST(AsObjectTest, WatchAndUnwatch)
{
    smart_ptr<as_object> o(new as_object());
    fake_function* fn = new fake_function();
    // A new object starts with no references, so this pointer keeps it alive whatever references
    // the watch entry takes or drops.
    smart_ptr<as_object> hold(fn);
    as_function* f = reinterpret_cast<as_function*>(fn); // stored, never called here
    // A watch without a function is refused, and removing from an object that has no watches
    // reports false.
    EXPECT_FALSE(o->watch(ut_string("x"), nullptr, as_value()));
    EXPECT_FALSE(o->unwatch(ut_string("x")));
    EXPECT_TRUE(o->watch(ut_string("x"), f, as_value("u")));
    EXPECT_TRUE(o->watch(ut_string("X"), f, as_value("v"))); // same entry, replaced
    EXPECT_EQ(o->m_watch->size(), 1);
    EXPECT_TRUE(o->has_watch(ut_string("x")));
    // unwatch tells whether it removed an entry. y was not watched, X removes the entry first made
    // as x, and a second removal of x finds nothing.
    EXPECT_FALSE(o->unwatch(ut_string("y")));
    EXPECT_TRUE(o->unwatch(ut_string("X")));
    EXPECT_FALSE(o->has_watch(ut_string("x")));
    EXPECT_FALSE(o->unwatch(ut_string("x")));
}

TEST(AsObjectTest, ClassCodes)
{
    smart_ptr<as_object> o(new as_object());
    smart_ptr<as_object> f(new fake_function());
    EXPECT_TRUE(o->is(0));
    // A plain object answers to 0 and to none of the codes 1 to 40, so a type test by code can't
    // mistake it for one of those classes.
    for (int id = 1; id <= 40; ++id)
        EXPECT_FALSE(o->is(id)) << id;
    EXPECT_TRUE(as_value(f.get_ptr()).is_function());
    EXPECT_FALSE(as_value(o.get_ptr()).is_function());
    // This value has the object type but holds no object, so is_function() must check the pointer
    // before asking for a class code.
    EXPECT_FALSE(as_value((as_object*)nullptr).is_function());
}

TEST(AsObjectTest, CtorValueOnlyWhenFunction)
{
    smart_ptr<as_object> o(new as_object());
    as_value out(1.0);
    EXPECT_FALSE(o->get_ctor(&out));
    // A plain object is accepted as the constructor value, but get_ctor keeps reporting false
    // until the stored value is a function.
    o->set_ctor(as_value(o.get_ptr()));
    EXPECT_FALSE(o->get_ctor(&out));
    smart_ptr<as_object> f(new fake_function());
    o->set_ctor(as_value(f.get_ptr()));
    EXPECT_TRUE(o->get_ctor(&out));
    EXPECT_EQ(out.to_object(), f.get_ptr());
    o->set_ctor(as_value());
}

TEST(AsObjectTest, CreateProtoCopiesPrototypeMembersAndKeepsOwn)
{
    smart_ptr<as_object> ctor(new fake_function());
    smart_ptr<as_object> p(new as_object());
    p->set_member(ut_stringi("shared"), as_value(1.0));
    p->set_member(ut_stringi("mine"), as_value(2.0));
    ctor->set_member(ut_stringi("prototype"), as_value(p.get_ptr()));

    smart_ptr<as_object> inst(new as_object());
    inst->set_member(ut_stringi("mine"), as_value(9.0));
    // create_proto makes a new prototype object, links it to inst, returns it and records the
    // constructor. The members of the constructor's "prototype" object become readable through
    // inst, so shared gives 1, while mine stays 9 because the instance's own value wins over the
    // 2.
    as_object* proto = inst->create_proto(as_value(ctor.get_ptr()));
    EXPECT_EQ(inst->get_proto(), proto);
    EXPECT_EQ(num(inst.get_ptr(), "shared"), 1);
    EXPECT_EQ(num(inst.get_ptr(), "mine"), 9);
    as_value c;
    EXPECT_TRUE(inst->get_ctor(&c));
    EXPECT_EQ(c.to_object(), ctor.get_ptr());

    // A constructor without an object prototype copies nothing.
    smart_ptr<as_object> bare(new fake_function());
    smart_ptr<as_object> inst2(new as_object());
    // The prototype object is still created when the constructor has no "prototype" member; there
    // is just nothing to copy into the instance.
    EXPECT_NE(inst2->create_proto(as_value(bare.get_ptr())), nullptr);
    EXPECT_EQ(inst2->m_members.size(), 0);

    ctor->set_member(ut_stringi("prototype"), as_value());
    inst->set_ctor(as_value());
    inst2->set_ctor(as_value());
}

TEST(AsObjectTest, CopyToPassesEveryMember)
{
    smart_ptr<as_object> src(new as_object());
    smart_ptr<as_object> dst(new as_object());
    for (int i = 0; i < 12; ++i)
        src->set_member(ut_stringi(("m" + std::to_string(i)).c_str()), as_value((double)i));
    src->copy_to(dst.get_ptr());
    // A null destination is accepted and does nothing.
    src->copy_to(nullptr);
    EXPECT_EQ(dst->m_members.size(), 12);
    // Reading back with a capital M checks that the copied keys still match without regard to
    // case.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(num(dst.get_ptr(), ("M" + std::to_string(i)).c_str()), i);
}

TEST(AsObjectTest, FindTargetPaths)
{
    smart_ptr<as_object> root(new as_object());
    smart_ptr<as_object> a(new as_object());
    smart_ptr<as_object> b(new as_object());
    smart_ptr<as_object> ab(new as_object());
    smart_ptr<as_object> c(new as_object());
    smart_ptr<as_object> dotted(new as_object());
    root->set_member(ut_stringi("a"), as_value(a.get_ptr()));
    a->set_member(ut_stringi("b"), as_value(b.get_ptr()));
    root->set_member(ut_stringi("a.b"), as_value(ab.get_ptr()));
    ab->set_member(ut_stringi("c"), as_value(c.get_ptr()));
    root->set_member(ut_stringi("a..b"), as_value(dotted.get_ptr()));
    root->set_member(ut_stringi("n"), as_value(3.0));

    // A path with a slash is split at slashes, so "a.b/c" takes the root member named "a.b" and
    // then c. Without a slash, dots split: "A.B" goes through a to b, although a root member "a.b"
    // also exists. A double dot isn't split, so "a..b" is looked up as one name. An empty path
    // gives the start object and a trailing slash is ignored. A step that is missing or isn't an
    // object gives null, as with "zz/a" and "n.x".
    const struct {
        const char* path;
        as_object* expected;
    } cases[] = {
        {"", root.get_ptr()},
        {"a", a.get_ptr()},
        {"A.B", b.get_ptr()},
        {"a/b", b.get_ptr()},
        {"a.b/c", c.get_ptr()},
        {"a..b", dotted.get_ptr()},
        {"a/", a.get_ptr()},
        {"n", nullptr},
        {"n.x", nullptr},
        {"zz/a", nullptr},
    };
    for (const auto& cs : cases)
        EXPECT_EQ(root->find_target(cs.path), cs.expected) << cs.path;
    // Given a value, find_target treats text as a path and returns an object as it is. A number
    // names no target.
    EXPECT_EQ(root->find_target(as_value("a/b")), b.get_ptr());
    EXPECT_EQ(root->find_target(as_value(a.get_ptr())), a.get_ptr());
    EXPECT_EQ(root->find_target(as_value(1.0)), nullptr);
    a->set_member(ut_stringi("b"), as_value());
    root->m_members.clear();
    ab->m_members.clear();
}

TEST(AsObjectTest, MembersReleaseObjectsOnDeath)
{
    int deaths = 0;
    {
        smart_ptr<as_object> o(new as_object());
        // The new objects are handed straight to the links, which hold the sole references. When o
        // dies, its member, constructor and prototype must each release one object, which gives
        // the count of 3.
        o->set_member(ut_stringi("child"), as_value(new counted_object(&deaths)));
        o->set_ctor(as_value(new counted_object(&deaths)));
        o->set_proto(new counted_object(&deaths));
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 3);
}

TEST(AsObjectTest, DumpListsMembersAndPrototypeAndStopsOnCycles)
{
    smart_ptr<as_object> o(new as_object());
    smart_ptr<as_object> proto(new as_object());
    o->set_member(ut_stringi("name"), as_value("text"));
    o->set_member(ut_stringi("child"), as_value(proto.get_ptr()));
    o->set_proto(proto.get_ptr());
    proto->set_proto(o.get_ptr()); // cycle
    testing::internal::CaptureStdout();
    o->dump();
    std::string out = testing::internal::GetCapturedStdout();
    // rfind with position 0 can match just at the start, so this tests that the output begins with
    // the object line.
    EXPECT_EQ(out.rfind("  *** object 0x", 0), 0u);
    EXPECT_NE(out.find("  name: text\n"), std::string::npos);
    EXPECT_NE(out.find("  child: <as_object 0x"), std::string::npos);
    EXPECT_NE(out.find("\n    *** object 0x"), std::string::npos); // prototype, indented further
    // Breaks the ring, since o and proto would otherwise hold each other after the smart pointers
    // are gone.
    proto->set_proto(nullptr);
    o->m_members.clear();
}

TEST(AsObjectTest, ClearRefsCutsEveryLinkToTheDyingObject)
{
    int deaths = 0;
    counted_object* dying = new counted_object(&deaths);
    smart_ptr<as_object> hold(dying);
    smart_ptr<as_object> a(new as_object());
    smart_ptr<as_object> b(new as_object());
    // a -> b -> a cycle, with links to the dying object from both.
    a->set_member(ut_stringi("b"), as_value(b.get_ptr()));
    b->set_member(ut_stringi("a"), as_value(a.get_ptr()));
    a->set_member(ut_stringi("d"), as_value(dying));
    b->set_proto(dying);
    b->set_ctor(as_value(dying));
    as_value bound(new as_property(as_value(), as_value()));
    bound.set_property_target(dying);
    // Goes straight into the table so that the bound target is stored as it is. This bypasses
    // set_member, so the key has to be an interned string supplied here.
    a->m_members.add(stringi_pointer(get_static_string("p")), bound);
    dying->set_member(ut_stringi("back"), as_value(a.get_ptr()));
    // The local copy can't be reached from a, so clear_refs could not cut its link. It has to let
    // go before the count is checked.
    bound.set_undefined();

    // Remembers which objects were already walked. Without it the a -> b -> a ring would keep the
    // walk going.
    hash<as_object*, bool, fixed_size_hash<as_object*>> visited;
    a->clear_refs(&visited, dying);
    EXPECT_EQ(dying->get_ref_count(), 1); // only our hold is left
    as_value v;
    a->get_member(ut_stringi("d"), &v);
    EXPECT_TRUE(v.is_undefined());
    EXPECT_EQ(b->get_proto(), nullptr);
    EXPECT_TRUE(b->m_ctor.is_undefined());
    // Reads the table itself, because get_member binds a property to the object asked and would
    // hide the cleared target.
    auto it = a->m_members.find(stringi_pointer(get_static_string("p")));
    ASSERT_NE(it, a->m_members.end());
    EXPECT_EQ(it->second.get_property_target(), nullptr);

    dying->m_members.clear();
    // Drops the last reference. The object dies at once, which shows that no counted link to it
    // was left behind.
    hold = nullptr;
    EXPECT_EQ(deaths, 1);
    // clear_refs cut just the links to the dying object, so a and b still hold each other until
    // this member goes.
    b->m_members.clear();
}

}  // namespace test_AsObjectTest
}  // namespace
