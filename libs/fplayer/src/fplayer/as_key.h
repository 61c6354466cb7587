#pragma once
#include "fplayer/src/fplayer/as_object.h"
#include "fplayer/src/fplayer/listener.h"

#include <cstdint>

namespace fplayer {

struct fn_call;

// The "Key" object: key-code constants and queries over a key state that no input feeds.
class as_key : public as_object {
public:
    static constexpr int MAX_KEY_CODE = 222;

    explicit as_key(player* p);
    ~as_key() override;
    bool is(int class_id) const override { return class_id == 15 || as_object::is(class_id); }

    bool is_key_down(int code) const;

    uint8_t m_keymap[MAX_KEY_CODE / 8 + 1] = {};
    int m_last_key_pressed = 0;
    listener m_listeners;
};

// The "Selection" object: only setFocus, which sends the focus event to a clip.
class as_selection : public as_object {
public:
    explicit as_selection(player* p);
    ~as_selection() override;
    bool is(int class_id) const override { return class_id == 24 || as_object::is(class_id); }
};

as_key* key_init(player* p);
as_selection* selection_init(player* p);

void key_add_listener(const fn_call& fn);
void key_get_ascii(const fn_call& fn);
void key_get_code(const fn_call& fn);
void key_is_down(const fn_call& fn);
void key_is_toggled(const fn_call& fn);
void key_remove_listener(const fn_call& fn);
void as_selection_setfocus(const fn_call& fn);

} // namespace fplayer
