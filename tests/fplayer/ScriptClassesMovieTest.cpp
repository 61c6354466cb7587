#include "ScriptCalls.h"

#include <gtest/gtest.h>

using namespace scripttest;

namespace {

typedef std::vector<std::string> Lines;

// new flash.geom.<cls>(...) with the arguments and their count already pushed.
A& newGeom(A& a, const std::string& cls)
{
    return getVar(a, "flash").push({A::str("geom")}).op(0x4E).push({A::str(cls)}).op(0x53);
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

    testkit::SwfWriter::MovieHeader h;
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
