#pragma once
#include "fplayer/src/fplayer/as_object.h"
#include "fplayer/src/fplayer/listener.h"

namespace fplayer {

class character;
class movie_def_impl;
struct fn_call;

// MovieClipLoader: queues loaded movies and, on the frames after loadClip, puts them in
// place of their target clips and tells its listeners.
class as_mcloader : public as_object {
public:
    struct loadable_movie {
        smart_ptr<movie_def_impl> m_def;
        weak_ptr<character> m_target;
        // The clip that replaced the target; held weakly, it only feeds the event arguments.
        weak_ptr<character> m_clip;
    };

    explicit as_mcloader(player* p);
    ~as_mcloader() override;
    bool is(int class_id) const override { return class_id == 36 || as_object::is(class_id); }
    void advance(float delta) override;

    // Sends a loader event with its arguments to every live listener.
    void send(int code, array<as_value>& args);

    listener m_listeners;
    array<loadable_movie> m_lm;
};

void as_global_mcloader_ctor(const fn_call& fn);
void as_mcloader_addlistener(const fn_call& fn);
void as_mcloader_removelistener(const fn_call& fn);
void as_mcloader_loadclip(const fn_call& fn);
void as_mcloader_unloadclip(const fn_call& fn);
void as_mcloader_getprogress(const fn_call& fn);

} // namespace fplayer
