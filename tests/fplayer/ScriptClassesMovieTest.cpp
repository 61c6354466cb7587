#include "ScriptCalls.h"

#include <gtest/gtest.h>

namespace {
namespace test_ScriptClassesMovieTest {

using namespace scripttest;

namespace {

typedef std::vector<std::string> Lines;

// new flash.geom.<cls>(...) with the arguments and their count already pushed.
A& newGeom(A& a, const std::string& cls)
{
    return getVar(a, "flash").push({A::str("geom")}).op(0x4E).push({A::str(cls)}).op(0x53);
}

// var = new <ctor>(args) for a global constructor.
A& newGlobal(A& a, const std::string& var, const std::string& ctor, std::vector<A::Item> args)
{
    a.push({A::str(var)});
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        a.push({*it});
    return a.push({A::i32((int)args.size()), A::str(ctor)}).op(0x40).op(0x1D);
}

} // namespace

TEST(ScriptClassesMovie, FrameScriptUsesBroadcasterTimerStageStringsMathAndGeometry)
{
    // function (w) { trace(w + "x" + Stage.height); }
    A onSize;
    getVar(onSize, "w").push({A::str("x")}).op(0x47);
    getVar(onSize, "Stage").push({A::str("height")}).op(0x4E).op(0x47).op(0x26);
    // function () { o.broadcastMessage("onSize", Stage.width); clearInterval(id); }
    A tick;
    getVar(tick, "Stage").push({A::str("width")}).op(0x4E).push({A::str("onSize")});
    callMethod(tick, "o", "broadcastMessage", 2).op(0x17);
    getVar(tick, "id").push({A::i32(1), A::str("clearInterval")}).op(0x3D).op(0x17);

    A s;
    // o = new Object(); AsBroadcaster.initialize(o); l = new Object(); l.onSize = ...; o.addListener(l);
    newObject(s, "o");
    getVar(getVar(s, "o").push({A::i32(1)}), "AsBroadcaster").push({A::str("initialize")}).op(0x52).op(0x17);
    newObject(s, "l");
    setMethod(s, "l", "onSize", {"w"}, onSize);
    callMethod(getVar(s, "l"), "o", "addListener", 1).op(0x17);
    // id = setInterval(function () {...}, 0);
    s.push({A::str("id"), A::i32(0)}).defineFunction("", {}, tick);
    s.push({A::i32(2), A::str("setInterval")}).op(0x3D).op(0x1D);
    // p = new flash.geom.Point(3, 4); trace(Math.max(p.length, 2));
    newGeom(s.push({A::str("p"), A::i32(4), A::i32(3), A::i32(2)}), "Point").op(0x1D);
    getVar(s.push({A::i32(2)}), "p").push({A::str("length")}).op(0x4E);
    callMethod(s, "Math", "max", 2).op(0x26);
    // trace("a,b".split(",").length); trace("hello".toUpperCase().substr(1, 3));
    s.push({A::str(","), A::i32(1), A::str("a,b"), A::str("split")}).op(0x52);
    s.push({A::str("length")}).op(0x4E).op(0x26);
    s.push({A::i32(3), A::i32(1), A::i32(2), A::i32(0), A::str("hello"), A::str("toUpperCase")}).op(0x52);
    s.push({A::str("substr")}).op(0x52).op(0x26);
    // m = new flash.geom.Matrix(); m.translate(5, 0); m.scale(2, 2); trace(m.transformPoint(p).x); stop();
    newGeom(s.push({A::str("m"), A::i32(0)}), "Matrix").op(0x1D);
    callMethod(s.push({A::i32(0), A::i32(5)}), "m", "translate", 2).op(0x17);
    callMethod(s.push({A::i32(2), A::i32(2)}), "m", "scale", 2).op(0x17);
    callMethod(getVar(s, "p"), "m", "transformPoint", 1).push({A::str("x")}).op(0x4E).op(0x26);
    s.op(0x07).end();

    authoring::SwfWriter::MovieHeader h;
    h.width = 550 * 20;
    h.height = 400 * 20;
    ScriptRig rig(tags::cat({tags::doAction(s.bytes()), tags::showFrame()}), 1, h);
    rig.r->advance(0.04f);
    EXPECT_EQ((Lines{"5", "2", "ELL", "16"}), rig.traces());
    // The timer was made during the first frame; it fires on the next one, once.
    rig.r->advance(0.04f);
    rig.r->advance(0.04f);
    EXPECT_EQ((Lines{"5", "2", "ELL", "16", "550x400"}), rig.traces());
    EXPECT_EQ(0, rig.log.errors());
}

TEST(ScriptClassesMovie, FrameScriptUsesColorTextFormatKeyNetConnectionDateAndALoader)
{
    // function () { trace("init " + mc._totalframes); }
    A onInit;
    onInit.push({A::str("init ")});
    getVar(onInit, "mc").push({A::str("_totalframes")}).op(0x4E).op(0x47).op(0x26);

    A s;
    // _root.createEmptyMovieClip("mc", 1);
    getVar(s.push({A::i32(1), A::str("mc"), A::i32(2)}), "_root").push({A::str("createEmptyMovieClip")});
    s.op(0x52).op(0x17);
    // c = new Color(mc); c.setRGB(0x336699); trace(c.getRGB());
    s.push({A::str("c")});
    getVar(s, "mc").push({A::i32(1), A::str("Color")}).op(0x40).op(0x1D);
    callMethod(s.push({A::i32(0x336699)}), "c", "setRGB", 1).op(0x17);
    callMethod(s, "c", "getRGB", 0).op(0x26);
    // t = new flash.geom.ColorTransform(0.5); trace(t.redMultiplier);
    newGeom(s.push({A::str("t"), A::f64(0.5), A::i32(1)}), "ColorTransform").op(0x1D);
    traceMember(s, "t", "redMultiplier");
    // tf = new TextFormat("Arial", 12); trace(tf.size); trace(Key.ENTER);
    newGlobal(s, "tf", "TextFormat", {A::str("Arial"), A::i32(12)});
    traceMember(s, "tf", "size");
    traceMember(s, "Key", "ENTER");
    // nc = new NetConnection(); trace(nc.connect(null));
    newGlobal(s, "nc", "NetConnection", {});
    callMethod(s.push({A::null()}), "nc", "connect", 1).op(0x26);
    // d = new Date(); trace(d.getYear() + 1900 == d.getFullYear());
    newGlobal(s, "d", "Date", {});
    callMethod(s, "d", "getYear", 0).push({A::i32(1900)}).op(0x47);
    callMethod(s, "d", "getFullYear", 0).op(0x49).op(0x26);
    // l = new Object(); l.onLoadInit = function () {...}; m = new MovieClipLoader(); m.addListener(l);
    newObject(s, "l");
    setMethod(s, "l", "onLoadInit", {}, onInit);
    newGlobal(s, "m", "MovieClipLoader", {});
    callMethod(getVar(s, "l"), "m", "addListener", 1).op(0x17);
    // trace(m.loadClip("child.swf", "mc")); stop();
    callMethod(s.push({A::str("mc"), A::str("child.swf")}), "m", "loadClip", 2).op(0x26);
    s.op(0x07).end();

    ScriptRig rig(tags::cat({tags::doAction(s.bytes()), tags::showFrame()}), 1);
    authoring::SwfWriter::MovieHeader child;
    child.frameCount = 2;
    rig.files.add("child.swf", authoring::SwfWriter::movie(child, tags::cat({tags::showFrame(), tags::showFrame()}),
                                                         false));
    rig.r->advance(0.04f);
    rig.r->advance(0.04f);
    EXPECT_EQ((Lines{"3368601", "0.5", "12", "13", "true", "true", "true", "init 2"}), rig.traces());
    EXPECT_EQ(0, rig.log.errors());
}

}  // namespace test_ScriptClassesMovieTest
}  // namespace
