/*
 * Runs assembled SWF actions inside a player whose movie lives in memory. The constructor writes a
 * movie around the given tag body, registers it under a name and has the player load it, so the
 * root clip's environment exists before a script runs. A test then passes actions to run and reads
 * what they printed through traces, which picks the message lines out of the player's log.
 */
#pragma once
#include "fplayer/src/fplayer/action_buffer.h"
#include "fplayer/src/fplayer/as_environment.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/sprite_instance.h"
#include "authoring/ActionAssembler.h"
#include "support/PlayerTestKit.h"
#include "authoring/SwfTags.h"

#include <string>
#include <vector>

namespace scripttest {

using namespace fplayer;
typedef authoring::ActionAssembler A;
namespace tags = authoring::swftags;

// A player with an in-memory movie; scripts run on its root clip's environment.
struct ScriptRig {
    testkit::PlayerLog log;
    testkit::MemoryMovies files;
    smart_ptr<player> p{new player(nullptr)};
    smart_ptr<root> r;

    explicit ScriptRig(const tags::Bytes& body = tags::showFrame(), uint16_t frames = 1,
                       authoring::SwfWriter::MovieHeader h = authoring::SwfWriter::MovieHeader())
    {
        h.frameCount = frames;
        files.add("m.swf", authoring::SwfWriter::movie(h, body, false));
        r = p->load_file("m.swf");
    }
    ~ScriptRig()
    {
        // The root is let go before the player that loaded it, while the log and the movie store
        // still stand.
        r = nullptr;
        p = nullptr;
    }
    sprite_instance* movie() { return static_cast<sprite_instance*>(r->get_root_movie()); }
    as_environment* env() { return movie()->get_environment(); }
    void run(action_buffer& buf) { buf.execute(env()); }
    void run(const A& a)
    {
        action_buffer buf = bufferOf(a);
        run(buf);
    }
    static action_buffer bufferOf(const A& a)
    {
        action_buffer buf;
        const A::Bytes b = a.bytes();
        buf.append(b.data(), (int)b.size());
        return buf;
    }
    // The trace lines so far, without their line breaks.
    std::vector<std::string> traces() const
    {
        std::vector<std::string> out;
        // A message line is "M:", the text and a line break: "M:hi" plus its break has 5
        // characters, so substr(2, 2) leaves "hi".
        for (const std::string& l : testkit::PlayerLog::lines())
            if (l.rfind("M:", 0) == 0)
                out.push_back(l.substr(2, l.size() - 3));
        return out;
    }
};

} // namespace scripttest
