/*
 * Keeps the state of one playing movie for its host: the definition and root character, the
 * viewport and display rectangles, the mouse and controller positions, the clock values and the
 * focused text field. The inline methods read or write that state directly, while variable and
 * method access goes on to the root movie. The definition, the movie and the focused field are
 * held by counted references, the player by a weak one, and the host's user data as a plain
 * pointer.
 */
#pragma once
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/geometry.h"

#include <cstdarg>
#include <cstdint>
#include "fplayer/src/fplayer/listener.h"

namespace fplayer {

class movie_def_impl;
class player;

// A loaded movie in play: stage fitting, movie clock, collection timer, drawing.
class root : public ref_counted {
public:
    enum scale_mode { EXACT_FIT = 0, NO_BORDER = 1, SHOW_ALL = 2 };

    root(player* p, movie_def_impl* def);
    ~root() override;

    void set_display_viewport(int x, int y, int width, int height);
    void set_display_bounds(int x, int y, int width, int height, int mode);
    void screen_to_logical(point& p) const;
    void logical_to_screen(point& p) const;
    void notify_mouse_state(int x, int y, int buttons);
    void get_mouse_state(int* x, int* y, int* buttons) const;
    void start_drag(character* ch, bool lock_center, bool constrain, const rect* bounds);
    // Clears the character alone; the other drag settings keep their old values, so a null
    // character is what marks that nothing is being dragged.
    void stop_drag() { m_drag_state.m_character = nullptr; }
    void set_frame_rate(float fps);
    float get_frame_time() const { return m_frame_time; }
    float get_time_remainder() const { return m_time_remainder; }
    float get_pixel_scale() const { return m_pixel_scale; }
    void set_background_color(const rgba& color) { m_background_color = color; }
    // Scales the 0 to 255 alpha to 0 to 1: the initial 255 gives 1.0, and 51 gives 0.2.
    float get_background_alpha() const { return m_background_color.m_a / 255.0f; }
    const rgba& get_background_color() const { return m_background_color; }
    int get_movie_version() const;
    int get_movie_width() const;
    int get_movie_height() const;
    float get_movie_fps() const;
    void advance(float delta_seconds, bool full = false);
    void display(character* ch = nullptr);
    void begin_display();
    void set_flash_vars(const ut_string& vars);
    bool goto_labeled_frame(const char* label);
    void set_play_state(character::play_state state);
    character::play_state get_play_state() const;
    // Host access, forwarded to the root movie.
    void set_variable(const char* path, const char* value);
    void set_variable(const char* path, const uint16_t* value);
    const char* get_variable(const char* path);
    const char* call_method(const char* name, const char* format, ...);
    const char* call_method_args(const char* name, const char* format, va_list args);
    ut_string call_method(const char* name, const as_value* values, int count);
    void attach_display_callback(const char* path, display_callback callback, void* user);

    void set_visible(bool visible);
    bool get_visible() const;
    // The pointer is borrowed. A caller that keeps it across a call that may replace the movie
    // needs its own smart_ptr.
    character* get_root_movie() const { return m_movie.get_ptr(); }
    void set_root_movie(character* movie);
    movie_def_impl* get_movie_definition() const { return m_def.get_ptr(); }

    void* get_userdata() const { return m_userdata; }
    // Stored as given and not owned: the host must keep the data alive as long as it may be read
    // back.
    void set_userdata(void* data) { m_userdata = data; }
    // The text field with keyboard focus; null clears it.
    void set_active_entity(character* ch) { m_active_entity = ch; }
    character* get_active_entity() const { return m_active_entity.get_ptr(); }

    // The controller whose cursor the menu layer handled last, and that cursor's screen position.
    void set_active_controller(int controller, float x, float y)
    {
        m_active_controller = controller;
        m_raw_x = x;
        m_raw_y = y;
    }
    int get_active_controller() const { return m_active_controller; }

    void get_viewport(int* x, int* y, int* w, int* h) const;
    void get_display_bounds(int* x, int* y, int* w, int* h) const;

    // Characters with key-press actions, and the objects advanced once per frame (timers).
    listener& get_keypress_listener() { return m_keypress_listener; }
    listener& get_listener() { return m_listener; }

    character::drag_state m_drag_state;

private:
    void stage_size(float* w, float* h) const;

    smart_ptr<movie_def_impl> m_def;
    smart_ptr<character> m_movie;
    // The size starts at 1 by 1, not zero, so a ratio over it is defined even before a viewport
    // has been set.
    int m_viewport_x = 0, m_viewport_y = 0, m_viewport_width = 1, m_viewport_height = 1;
    int m_display_x = 0, m_display_y = 0, m_display_width = 0, m_display_height = 0;
    float m_pixel_scale = 1.0f;
    rgba m_background_color = rgba(0, 0, 0, 255);
    int m_mouse_x = 0, m_mouse_y = 0, m_mouse_buttons = 0;
    float m_raw_x = 0, m_raw_y = 0;
    int m_active_controller = 0;
    void* m_userdata = nullptr;
    // A counted reference, so the focused field stays alive until the focus is cleared or moved,
    // even if its clip has dropped it.
    smart_ptr<character> m_active_entity;
    bool m_on_event_load_called = false;
    float m_time_remainder = 0;
    // Seconds per frame; the initial value means 30 frames a second, about 0.033 s each.
    float m_frame_time = 1.0f / 30.0f;
    float m_gc_timer = 0;
    // Does not keep the player alive, so code using it must allow for the player being gone.
    weak_ptr<player> m_player;
    listener m_keypress_listener;
    listener m_listener;
};

} // namespace fplayer
