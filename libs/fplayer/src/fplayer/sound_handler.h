#pragma once
#include "fplayer/src/fplayer/character_def.h"

#include <cstdint>

namespace fplayer {

// What the player asks of a sound handler. The client installs none: the game plays its own
// sounds, so every caller skips its sound work while get_sound_handler() is null.
class sound_handler {
public:
    virtual ~sound_handler() {}
    virtual int sound_create(const void* data, int byte_count, int sample_count, int format, int sample_rate,
                             bool stereo) = 0;
    virtual int sound_load(const char* url) = 0;
    virtual void sound_append(int id, const void* data, int byte_count) = 0;
    virtual void sound_play(int id, int loop_count) = 0;
    virtual void sound_volume(int id, int volume) = 0;
    virtual void sound_stop(int id) = 0;
    virtual void sound_stop_all() = 0;
    virtual void sound_delete(int id) = 0;
    virtual bool is_ready() = 0;
    virtual void sound_pause(int id, bool paused) = 0;
    virtual int sound_position(int id) = 0;
};

// Null when none is installed or the installed one is not ready.
sound_handler* get_sound_handler();
// Installs (or, with null, removes) the process-wide handler; tests install recorders.
void set_sound_handler(sound_handler* handler);

// A sound of the movie's dictionary, known to the handler by its id.
class sound_sample : public character_def {
public:
    explicit sound_sample(int handler_id) : m_sound_handler_id(handler_id) {}
    ~sound_sample() override;
    bool is(int class_id) const override { return class_id == 13 || character_def::is(class_id); }

    int32_t m_sound_handler_id;
};

} // namespace fplayer
