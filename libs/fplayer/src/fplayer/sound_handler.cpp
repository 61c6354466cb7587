/*
 * Keeps one borrowed, process-wide sound handler, hands it out only while it is ready, and lets a
 * dying sample delete its sound there.
 */
#include "fplayer/src/fplayer/sound_handler.h"

namespace fplayer {

namespace {
sound_handler* s_sound_handler = nullptr;
}

sound_handler* get_sound_handler() { return s_sound_handler && s_sound_handler->is_ready() ? s_sound_handler : nullptr; }

void set_sound_handler(sound_handler* handler) { s_sound_handler = handler; }

sound_sample::~sound_sample()
{
    if (sound_handler* h = get_sound_handler())
        h->sound_delete(m_sound_handler_id);
}

} // namespace fplayer
