#pragma once
#include "fplayer/src/fplayer/as_object.h"

#include <cstdint>

namespace fplayer {

class character;
struct fn_call;

// Sound: refers to one sound at a time (an exported sample, or a loaded file it owns) and
// forwards playing to the sound handler when one is installed.
class as_sound : public as_object {
public:
    explicit as_sound(player* p);
    ~as_sound() override;
    bool is(int class_id) const override { return class_id == 18 || as_object::is(class_id); }

    // Refers to a new sound, deleting the owned one it replaces.
    void refer_to(int id, bool owned);

    int32_t m_id = -1;
    bool m_owned = false;
    weak_ptr<character> m_target;
};

void as_global_sound_ctor(const fn_call& fn);
void sound_attach(const fn_call& fn);
void sound_start(const fn_call& fn);
void sound_stop(const fn_call& fn);
void sound_volume(const fn_call& fn);
void sound_load(const fn_call& fn);
void get_position(const fn_call& fn);

} // namespace fplayer
