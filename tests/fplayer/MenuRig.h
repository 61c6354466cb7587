#pragma once
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/sprite_instance.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "authoring/MenuMovie.h"
#include "support/MenuRecorders.h"
#include "support/PlayerTestKit.h"

#include <string>
#include <vector>

namespace menutest {

// The menu layer set up for the rig; the in-memory opener registered after it, as the game does.
// A rig that set the layer up takes it down again: left behind without a video driver, it would
// keep a later client in the same process from drawing any menu.
struct Initialized {
    Initialized() : owner(RoradeVO::GetDefaultContext() == nullptr)
    {
        RoradeVO::Initialize(RoradeVO::InitializationParameters());
    }
    ~Initialized()
    {
        if (owner)
            RoradeVO::Finalize();
    }
    Initialized(const Initialized&) = delete;
    Initialized& operator=(const Initialized&) = delete;
    bool owner;
};

// A menu movie loaded into a RoradeVO (a RezoVE by default), driven as the menu manager does.
template <class MENU = RezoVE>
struct MenuRig : Initialized {
    testkit::PlayerLog log;
    testkit::MemoryMovies files;
    MENU menu;

    explicit MenuRig(const authoring::SwfWriter::Bytes& movie)
    {
        files.add("menus/m.swf", movie);
        loaded = menu.Load("menus/m.swf", nullptr);
    }
    bool loaded = false;

    void update(int ms = 34) { menu.Update(ms, false); }
    // One queued touch in screen pixels.
    void touch(float x, float y, int state, int controller = 0)
    {
        RoradeVO::Cursor c;
        c.x = x;
        c.y = y;
        c.state = state;
        c.controller = controller;
        menu.UpdateCursor(c, controller);
    }
    void tap(float x, float y)
    {
        touch(x, y, 1);
        touch(x, y, 0);
    }
    fplayer::sprite_instance* clip(const char* path)
    {
        fplayer::character* ch = menu.Find(path);
        return ch && ch->is(2) ? static_cast<fplayer::sprite_instance*>(ch) : nullptr;
    }
    // Trace lines since the last call, without their line breaks.
    std::vector<std::string> traces()
    {
        std::vector<std::string> out;
        std::vector<std::string>& lines = testkit::PlayerLog::lines();
        for (const std::string& l : lines)
            if (l.rfind("M:", 0) == 0)
                out.push_back(l.substr(2, l.size() - 3));
        lines.clear();
        return out;
    }
};

} // namespace menutest
