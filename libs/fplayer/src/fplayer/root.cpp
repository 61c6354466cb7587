/*
 * Runs one movie for a player: it turns elapsed time into movie frames, fits the stage into a
 * viewport and brackets each draw with the render handler's begin and end calls. A viewport change
 * goes through the fitting step, and the fitted display rectangle it stores is what drawing and
 * the point conversions work from. The root movie has to be set before time is advanced, anything
 * is displayed or a variable is touched, because those paths use it without a fallback for null.
 */
#include "fplayer/src/fplayer/root.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/render_handler.h"
#include "fplayer/src/fplayer/sprite_instance.h"

#include <cmath>
#include <cstring>

namespace fplayer {

// The first viewport is the stage at one screen pixel per stage pixel. A definition with no
// positive frame rate leaves m_frame_time at its default, which avoids a division by zero.
root::root(player* p, movie_def_impl* def) : m_def(def), m_player(p)
{
    fplayer_assert(m_def != nullptr);
    if (def->get_frame_rate() > 0)
        m_frame_time = 1.0f / def->get_frame_rate();
    float w = 0, h = 0;
    stage_size(&w, &h);
    set_display_viewport(0, 0, (int)w, (int)h);
    if (p)
        p->set_root(this);
}

root::~root() {}

void root::stage_size(float* w, float* h) const
{
    // Frame rectangles are in twentieths of a pixel, so a width of 11000 gives 550.
    const rect& frame = m_def->get_frame_size();
    *w = frame.width() / 20.0f;
    *h = frame.height() / 20.0f;
    // An odd orientation is a quarter turn, so width and height trade places for all the fitting
    // done from them.
    if (s_render_handler && (s_render_handler->get_orientation() & 1)) {
        const float t = *w;
        *w = *h;
        *h = t;
    }
}

void root::set_display_viewport(int x, int y, int width, int height)
{
    // Repeating the same viewport returns before the fit, so bounds given directly to
    // set_display_bounds in the meantime survive.
    if (x == m_viewport_x && y == m_viewport_y && width == m_viewport_width && height == m_viewport_height)
        return;
    m_viewport_x = x;
    m_viewport_y = y;
    m_viewport_width = width;
    m_viewport_height = height;
    set_display_bounds(x, y, width, height, SHOW_ALL);
}

// Fits the stage into the given rectangle and centres it. With a 550x400 stage and 1100x1000 at
// the origin, sx is 2, sy is 2.5 and ratio is 1.25. SHOW_ALL cuts the height to 800 and moves y to
// 100, leaving bands; NO_BORDER widens to 1375 and moves x to -137, cropping the sides. Other
// modes keep the rectangle and stretch.
void root::set_display_bounds(int x, int y, int width, int height, int mode)
{
    float W = 0, H = 0;
    stage_size(&W, &H);
    // An empty stage, or an empty viewport, has nothing to fit.
    if (!(W > 0 && H > 0) || width <= 0 || height <= 0)
        return;
    const float sx = width / W, sy = height / H;
    const float ratio = sy / sx;
    const bool shrink_height = mode == SHOW_ALL ? ratio >= 1 : ratio < 1;
    if (mode == SHOW_ALL || mode == NO_BORDER) {
        if (shrink_height) {
            const int h = (int)(height / ratio);
            y -= (h - height) / 2;
            height = h;
        } else {
            const int w = (int)(width * ratio);
            x -= (w - width) / 2;
            width = w;
        }
    }
    if (x == m_display_x && y == m_display_y && width == m_display_width && height == m_display_height)
        return;
    m_display_x = x;
    m_display_y = y;
    m_display_width = width;
    m_display_height = height;
    m_pixel_scale = std::fmax(width / W, height / H);

    // The bounds are already stored here, so without a player the fit still applies and just the
    // script object is skipped.
    player* p = m_player.get_ptr();
    if (p == nullptr || p->get_global() == nullptr)
        return;
    const float fsx = width / W, fsy = height / H;
    // Tells scripts which part of the stage plane shows, in stage pixels. The SHOW_ALL example
    // above gives yMin -50 and yMax 450 around a stage 400 high.
    as_object* viewport = new as_object(p);
    viewport->set_member(ut_stringi("xMin"), as_value((double)(-x / fsx)));
    viewport->set_member(ut_stringi("yMin"), as_value((double)(-y / fsy)));
    viewport->set_member(ut_stringi("xMax"), as_value((double)((m_viewport_x + m_viewport_width - x) / fsx)));
    viewport->set_member(ut_stringi("yMax"), as_value((double)((m_viewport_y + m_viewport_height - y) / fsy)));
    p->get_global()->set_member(ut_stringi("Viewport"), as_value(viewport));
}

void root::get_viewport(int* x, int* y, int* w, int* h) const
{
    *x = m_viewport_x;
    *y = m_viewport_y;
    *w = m_viewport_width;
    *h = m_viewport_height;
}

void root::get_display_bounds(int* x, int* y, int* w, int* h) const
{
    *x = m_display_x;
    *y = m_display_y;
    *w = m_display_width;
    *h = m_display_height;
}

// The result is in stage pixels, not twentieths. An empty stage or display makes the scale zero or
// infinite, hence finite_or_zero on both coordinates.
void root::screen_to_logical(point& pt) const
{
    float W = 0, H = 0;
    stage_size(&W, &H);
    const float sx = m_display_width / W, sy = m_display_height / H;
    pt = point(finite_or_zero((pt.m_x - m_display_x) / sx), finite_or_zero((pt.m_y - m_display_y) / sy));
}

void root::logical_to_screen(point& pt) const
{
    float W = 0, H = 0;
    stage_size(&W, &H);
    const float sx = m_display_width / W, sy = m_display_height / H;
    pt = point(finite_or_zero(pt.m_x * sx + m_display_x), finite_or_zero(pt.m_y * sy + m_display_y));
}

void root::notify_mouse_state(int x, int y, int buttons)
{
    m_mouse_x = x;
    m_mouse_y = y;
    m_mouse_buttons = buttons;
}

void root::get_mouse_state(int* x, int* y, int* buttons) const
{
    fplayer_assert(x);
    fplayer_assert(y);
    fplayer_assert(buttons);
    *x = m_mouse_x;
    *y = m_mouse_y;
    *buttons = m_mouse_buttons;
}

void root::start_drag(character* ch, bool lock_center, bool constrain, const rect* bounds)
{
    fplayer_assert(ch);
    // Starting from a fresh state keeps the limits of an earlier drag from leaking into one that
    // passes no bounds.
    m_drag_state = character::drag_state();
    m_drag_state.m_character = ch;
    m_drag_state.m_lock_center = lock_center;
    m_drag_state.m_constrained = constrain;
    if (bounds) {
        m_drag_state.m_left = bounds->m_x_min;
        m_drag_state.m_top = bounds->m_y_min;
        m_drag_state.m_right = bounds->m_x_max;
        m_drag_state.m_bottom = bounds->m_y_max;
    }
    ch->set_need_advance_up();
}

void root::set_frame_rate(float fps)
{
    // Written as a negated range so that NaN is refused too; a refused rate changes nothing.
    if (!(fps >= 1 && fps <= 120))
        return;
    m_frame_time = 1.0f / fps;
    m_def->set_frame_rate(fps);
}

int root::get_movie_version() const
{
    return m_def->get_version();
}

int root::get_movie_width() const
{
    return (int)m_def->get_width_pixels();
}

int root::get_movie_height() const
{
    return (int)m_def->get_height_pixels();
}

float root::get_movie_fps() const
{
    return m_def->get_frame_rate();
}

// Reads pairs such as "a=1,b=x=2" into string members of the movie: a becomes "1" and b becomes
// "x=2", since a value runs to the next comma. Parsing stops at the first remainder without an
// equals sign.
void root::set_flash_vars(const ut_string& vars)
{
    const char* at = vars.c_str();
    while (*at) {
        const char* eq = std::strchr(at, '=');
        if (eq == nullptr)
            break;
        const char* end = std::strchr(eq + 1, ',');
        const bool last = end == nullptr;
        if (last)
            end = eq + std::strlen(eq);
        ut_string name, value;
        for (const char* c = at; c < eq; c++)
            name += *c;
        for (const char* c = eq + 1; c < end; c++)
            value += *c;
        m_movie->set_member(ut_stringi(name), as_value(value));
        if (last)
            break;
        at = end + 1;
    }
}

// With full set, the movie steps once per frame time owed: a delta of 0.1 at 0.04 per frame gives
// two steps and carries 0.02 over. Otherwise it takes a single step of delta, however many frames
// that spans.
void root::advance(float delta, bool full)
{
    m_listener.advance(delta);
    m_time_remainder += delta;
    m_gc_timer -= delta;
    if (m_time_remainder < m_frame_time)
        return;
    ut_random::next_random();
    player* p = m_player.get_ptr();
    sprite_instance* movie = m_movie->is(2) ? static_cast<sprite_instance*>(m_movie.get_ptr()) : nullptr;
    // The variables go in before the init actions and construct, so the movie's first scripts can
    // already read them.
    if (!m_on_event_load_called && p)
        set_flash_vars(p->get_flash_vars());
    do {
        if (!m_on_event_load_called) {
            if (movie)
                movie->do_init_actions();
            m_movie->construct();
        }
        m_movie->advance(full ? m_frame_time : delta);
        m_on_event_load_called = true;
        m_time_remainder -= m_frame_time;
    } while (full && m_time_remainder >= m_frame_time);

    // Order matters: everything is marked as garbage, the listeners and the movie then claim what
    // they still reach, and the rest is cleared. Clearing before both have claimed would drop
    // objects in use.
    if (m_gc_timer <= 0 && p) {
        p->set_as_garbage();
        m_listener.alive();
        m_movie->this_alive();
        p->clear_garbage();
        m_gc_timer = 2.0f;
    }
    // Drops the whole frames that a single step left owed, keeping the fraction.
    m_time_remainder = std::fmod(m_time_remainder, m_frame_time);
}

// Widens the frame to what the entire viewport shows, in twentieths. For the SHOW_ALL example, ky
// is 1.25 and the offset 1000, so a frame from 0 to 8000 becomes -1000 to 9000.
void root::begin_display()
{
    const rect& frame = m_def->get_frame_size();
    float W = 0, H = 0;
    stage_size(&W, &H);
    const float sx = m_display_width / W, sy = m_display_height / H;
    const float kx = (float)m_viewport_width / m_display_width, ky = (float)m_viewport_height / m_display_height;
    const float x0 = frame.m_x_min * kx - 20.0f * m_display_x / sx;
    const float x1 = frame.m_x_max * kx - 20.0f * m_display_x / sx;
    const float y0 = frame.m_y_min * ky - 20.0f * m_display_y / sy;
    const float y1 = frame.m_y_max * ky - 20.0f * m_display_y / sy;
    if (s_render_handler == nullptr)
        return;
    s_render_handler->set_blend_mode(blend_mode::BLEND_NORMAL);
    if (player* p = m_player.get_ptr())
        s_render_handler->set_context(p->get_context());
    s_render_handler->begin_display(m_background_color, m_viewport_x, m_viewport_y, m_viewport_width,
                                    m_viewport_height, x0, x1, y0, y1);
}

void root::display(character* ch)
{
    if (!m_movie->m_visible)
        return;
    // A movie shown before its first step would not be constructed yet. One second covers a frame
    // at any rate set_frame_rate accepts.
    if (!m_on_event_load_called)
        advance(1.0f, false);
    begin_display();
    (ch ? ch : m_movie.get_ptr())->display();
    if (s_render_handler) {
        s_render_handler->end_display();
        s_render_handler->set_context(nullptr);
    }
}

bool root::goto_labeled_frame(const char* label)
{
    int frame = 0;
    if (!m_def->get_labeled_frame(ut_stringi(label), &frame))
        return false;
    m_movie->goto_frame(frame);
    return true;
}

void root::set_play_state(character::play_state state)
{
    m_movie->set_play_state(state);
}

character::play_state root::get_play_state() const
{
    return m_movie->get_play_state();
}

namespace {
// Checks the type before the cast; for another kind of character the callers do nothing or return
// an empty string.
sprite_instance* movie_clip(character* movie)
{
    fplayer_assert(movie != NULL);
    return movie->is(2) ? static_cast<sprite_instance*>(movie) : nullptr;
}
} // namespace

void root::set_variable(const char* path, const char* value)
{
    if (sprite_instance* m = movie_clip(m_movie.get_ptr()))
        m->set_variable(path, value);
}

void root::set_variable(const char* path, const uint16_t* value)
{
    if (sprite_instance* m = movie_clip(m_movie.get_ptr()))
        m->set_variable(path, value);
}

const char* root::get_variable(const char* path)
{
    sprite_instance* m = movie_clip(m_movie.get_ptr());
    return m ? m->get_variable(path) : "";
}

const char* root::call_method(const char* name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* result = call_method_args(name, format, args);
    va_end(args);
    return result;
}

const char* root::call_method_args(const char* name, const char* format, va_list args)
{
    sprite_instance* m = movie_clip(m_movie.get_ptr());
    return m ? m->call_method_args(name, format, args) : "";
}

ut_string root::call_method(const char* name, const as_value* values, int count)
{
    sprite_instance* m = movie_clip(m_movie.get_ptr());
    return m ? m->call_method(name, values, count) : ut_string();
}

void root::attach_display_callback(const char* path, display_callback callback, void* user)
{
    if (sprite_instance* m = movie_clip(m_movie.get_ptr()))
        m->attach_display_callback(path, callback, user);
}

// Hiding stops drawing alone: advance does not look at this flag, so a hidden movie keeps running.
void root::set_visible(bool visible)
{
    m_movie->m_visible = visible;
}

bool root::get_visible() const
{
    return m_movie->m_visible;
}

void root::set_root_movie(character* movie)
{
    fplayer_assert(movie != nullptr);
    m_movie = movie;
}

} // namespace fplayer
