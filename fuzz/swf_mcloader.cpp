// A movie brought by MovieClipLoader.loadClip: the loader reports start, progress and completion
// to a listener and replaces the target clip with what the bytes hold, on the next frame.
#include "fplayer/ScriptCalls.h"
#include "driver/Seeds.h"
#include "authoring/SwfWriter.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace scripttest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScriptRig rig;
    if (!rig.r)
        return 0;
    rig.files.add("child.swf", std::vector<uint8_t>(data, data + size));
    smart_ptr<sprite_instance> target(rig.movie()->add_empty_movieclip("mc", 1));
    const as_value loader = callMember(rig.env(), as_value(rig.p->get_global()), "MovieClipLoader", {});
    const as_value listener(new as_object(rig.p.get_ptr()));
    rig.movie()->set_member(ut_stringi("loaderObject"), loader);
    callMember(rig.env(), loader, "addListener", {listener});
    callMember(rig.env(), loader, "loadClip", {as_value("child.swf"), as_value("mc")});
    for (int frame = 0; frame < 3; ++frame)
        rig.r->advance(0.04f);
    callMember(rig.env(), loader, "unloadClip", {as_value("mc")});
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    authoring::SwfWriter::MovieHeader h;
    h.frameCount = 3;
    for (bool compressed : {false, true}) {
        const auto movie = authoring::SwfWriter::movie(h, tags::cat({tags::showFrame(), tags::showFrame(), tags::showFrame()}),
                                                     compressed);
        seeds.emplace_back(movie.begin(), movie.end());
    }
}
