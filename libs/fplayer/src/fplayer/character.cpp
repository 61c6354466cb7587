/*
 * Base behaviour of everything placed on the stage: transforms, script properties, dragging and
 * display callbacks. Local transforms are reached through pointers, which may lead to shared data
 * or to a copy in the character's own custom_data, allocated on first need. Changing one sets a
 * dirty flag, and the world transforms are recomputed from the parent chain when asked for.
 * Queries the character cannot answer itself go up to its parent. Matrices work in twentieths of a
 * pixel, while scripts and the mouse use pixels.
 */
#include "fplayer/src/fplayer/character.h"

#include "Common/screen/ScreenMetrics.h"
#include "fplayer/src/fplayer/character_def.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/render_handler.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/standard_members.h"

#include <cfloat>
#include <cmath>

namespace fplayer {

character::character(player* p, character* parent, int id, int class_code)
    : as_object(p), m_id(id), m_parent(parent), m_class_code((uint8_t)class_code)
{
}

character::~character()
{
    delete m_custom;
}

// Allocates the block on first use, so characters that only use shared transforms never pay for
// it.
character::custom_data* character::custom()
{
    if (m_custom == nullptr)
        m_custom = new custom_data();
    return m_custom;
}

// Compares addresses, not values: it tells whether a pointer leads into this character's own
// block.
bool character::owns(const void* part) const
{
    return m_custom && (part == &m_custom->own_cxform || part == &m_custom->own_matrix || part == &m_custom->own_effect);
}

// Undoes only the local matrix, so the point must be given in the parent's space, not in stage
// coordinates.
point character::to_local(float x, float y) const
{
    matrix inv;
    inv.set_inverse(*m_matrix);
    point local;
    inv.transform(&local, point(x, y));
    return local;
}

void character::set_need_advance_up()
{
    for (character* c = this; c; c = c->get_parent())
        c->m_need_advance = true;
}

// Keeps the pointer without copying, so the target must outlive its use here. Only the address is
// compared: a value changed in place behind the same pointer does not mark the world transform
// dirty.
void character::set_cxform_ptr(const cxform* cx)
{
    if (cx != m_cxform) {
        m_cxform = cx;
        m_world_cxform_dirty = true;
    }
}

void character::set_matrix_ptr(const matrix* m)
{
    if (m != m_matrix) {
        m_matrix = m;
        m_world_matrix_dirty = true;
    }
}

void character::store_cxform(const cxform& cx)
{
    custom()->own_cxform = cx;
    m_cxform = &m_custom->own_cxform;
    m_world_cxform_dirty = true;
}

// Copies the value, so the argument may be a temporary. The dirty flag is set unconditionally,
// because a second store leaves m_matrix at the same address and set_matrix_ptr would see no
// change.
void character::store_matrix(const matrix& m)
{
    custom()->own_matrix = m;
    m_matrix = &m_custom->own_matrix;
    m_world_matrix_dirty = true;
}

void character::store_effect(const effect& fx)
{
    custom_data* c = custom();
    c->own_effect.m_blend_mode = fx.m_blend_mode;
    c->own_effect.m_filters = fx.m_filters;
    m_effect = &c->own_effect;
}

void character::set_display_callback(display_callback cb, void* user)
{
    custom()->m_display_callback = cb;
    m_custom->m_display_callback_user = user;
}

// Resets the placement so the object can be used again under another parent. The transform
// pointers go back to the shared identities, while the custom block stays allocated for later
// stores.
void character::recycle(character* parent, int id)
{
    m_id = id;
    m_depth = 0;
    m_clip_depth = 0;
    m_ratio = 0;
    m_parent = parent;
    if (m_matrix != &matrix::identity)
        m_matrix = &matrix::identity;
    if (m_cxform != &cxform::identity)
        m_cxform = &cxform::identity;
    m_effect = &effect::identity;
    m_world_matrix_dirty = true;
    m_world_cxform_dirty = true;
    m_visible = true;
    m_need_advance = true;
    m_has_mouse_handler = false;
}

// Without a parent the outputs are left untouched, so callers set them to 0 beforehand.
void character::get_mouse_state(int* x, int* y, int* buttons)
{
    if (character* p = get_parent())
        p->get_mouse_state(x, y, buttons);
}

movie_definition* character::get_movie_definition()
{
    character* p = get_parent();
    return p ? p->get_movie_definition() : nullptr;
}

character_def* character::find_exported_resource(const ut_string& name)
{
    character* p = get_parent();
    return p ? p->find_exported_resource(name) : nullptr;
}

void character::get_drag_state(drag_state* st)
{
    if (character* p = get_parent())
        p->get_drag_state(st);
}

character* character::get_root_movie()
{
    character* p = get_parent();
    return p ? p->get_root_movie() : nullptr;
}

// Unlike the other lookups, the top of the chain falls back on the player, which may itself be
// missing.
root* character::get_root()
{
    if (character* p = get_parent())
        return p->get_root();
    player* pl = get_player();
    return pl ? pl->get_root() : nullptr;
}

const matrix& character::get_world_matrix()
{
    character* topmost_dirty = nullptr;
    // The walk does not stop at the first dirty character, because one further up would make its
    // result stale. The update starts from the highest dirty one, whose ancestors are all clean.
    for (character* c = this; c; c = c->get_parent())
        if (c->m_world_matrix_dirty)
            topmost_dirty = c;
    if (topmost_dirty)
        topmost_dirty->update_world_matrix();
    return m_world_matrix;
}

const cxform& character::get_world_cxform()
{
    character* topmost_dirty = nullptr;
    for (character* c = this; c; c = c->get_parent())
        if (c->m_world_cxform_dirty)
            topmost_dirty = c;
    if (topmost_dirty)
        topmost_dirty->update_world_cxform();
    return m_world_cxform;
}

void character::update_world_matrix()
{
    character* p = get_parent();
    matrix world = p ? p->get_world_matrix() : matrix::identity;
    // The parent's world matrix comes first and the local one is concatenated to it; swapping them
    // would give another result, as matrix products do not commute.
    world.concatenate(*m_matrix);
    m_world_matrix = world;
    m_world_matrix_dirty = false;
}

void character::update_world_cxform()
{
    character* p = get_parent();
    cxform world = p ? p->get_world_cxform() : cxform::identity;
    // Concatenating the identity changes nothing, so the common case of no colour change skips the
    // work.
    if (m_cxform != &cxform::identity)
        world.concatenate(*m_cxform);
    m_world_cxform = world;
    m_world_cxform_dirty = false;
}

// The definition's box is in local space; the local matrix brings it into the parent's space, so
// width and height include this character's scale and rotation.
void character::get_bound(rect* bound)
{
    character_def* def = get_character_def();
    fplayer_assert(def);
    def->get_bound(bound);
    m_matrix->transform(bound);
}

namespace {
// Inverted boxes and NaN fail the comparison and give 0, as do values too small to be normal
// floats.
float positive_or_zero(float v)
{
    return v >= FLT_MIN ? v : 0.0f;
}
} // namespace

float character::get_width()
{
    rect r;
    get_bound(&r);
    return positive_or_zero(r.m_x_max - r.m_x_min);
}

float character::get_height()
{
    rect r;
    get_bound(&r);
    return positive_or_zero(r.m_y_max - r.m_y_min);
}

// Builds a slash path by asking the parent for its own _target, which climbs to the top. The top
// is "/", its child a is "/a", and a child b of that is "/a/b".
void character::get_target(ut_string* out)
{
    character* p = get_parent();
    if (p == nullptr) {
        *out = "/";
        return;
    }
    as_value v;
    p->get_member(ut_stringi("_target"), &v);
    *out = v.to_string();
    // The top's path already ends in a slash, so a second one must not be added.
    if (*out != "/")
        *out += "/";
    *out += m_name.length() ? m_name.c_str() : "noname";
}

void character::get_local_mouse(float* x, float* y)
{
    int mx = 0, my = 0, buttons = 0;
    get_mouse_state(&mx, &my, &buttons);
    matrix inv;
    inv.set_inverse(get_world_matrix());
    point p;
    // Mouse pixels are scaled by 20 to match the matrices, then taken through the inverse world
    // matrix and scaled back.
    inv.transform(&p, point((float)mx * 20.0f, (float)my * 20.0f));
    *x = p.m_x / 20.0f;
    *y = p.m_y / 20.0f;
}

// Returns false for a code it does not handle. Positions are divided by 20, so a translation of
// 400 reads as 20, and scale and alpha are given in percent.
bool character::get_standard_member(int code, as_value* out)
{
    const matrix& m = *m_matrix;
    switch (code) {
    case M_X: *out = as_value((double)m.m_[0][2] / 20.0); return true;
    case M_Y: *out = as_value((double)m.m_[1][2] / 20.0); return true;
    case M_XSCALE: *out = as_value((double)m.get_x_scale() * 100.0); return true;
    case M_YSCALE: *out = as_value((double)m.get_y_scale() * 100.0); return true;
    case M_ALPHA: *out = as_value((double)m_cxform->m_[3][0] * 100.0); return true;
    case M_VISIBLE: *out = as_value(m_visible); return true;
    // The cast drops the fraction: 250 units are 12.5 pixels and read as 12.
    case M_WIDTH: *out = as_value((double)(int)(get_width() / 20.0f)); return true;
    case M_HEIGHT: *out = as_value((double)(int)(get_height() / 20.0f)); return true;
    case M_ROTATION: *out = as_value((double)m.get_rotation() * 57.2957763671875); return true;
    case M_TARGET: {
        ut_string t;
        get_target(&t);
        *out = as_value(t);
        return true;
    }
    case M_NAME: *out = as_value(m_name); return true;
    case M_DROPTARGET: *out = as_value("/_root"); return true;
    case M_URL: *out = as_value("fplayer"); return true;
    case M_HIGHQUALITY: *out = as_value(true); return true;
    case M_FOCUSRECT: *out = as_value(false); return true;
    case M_SOUNDBUFTIME: *out = as_value(0.0); return true;
    case M_XMOUSE:
    case M_YMOUSE: {
        float x = 0, y = 0;
        get_local_mouse(&x, &y);
        *out = as_value((double)(code == M_XMOUSE ? x : y));
        return true;
    }
    case M_PARENT:
    case MDOT2: out->set_as_object(get_parent()); return true;
    case M_THIS:
    case MDOT: out->set_as_object(this); return true;
    case M_ROOT:
    case M_LEVEL0: out->set_as_object(get_root_movie()); return true;
    case M_GLOBAL: {
        player* p = get_player();
        out->set_as_object(p ? p->get_global() : nullptr);
        return true;
    }
    case M_STAGE: {
        player* p = get_player();
        out->set_as_object(p ? p->get_stage() : nullptr);
        return true;
    }
    default: return false;
    }
}

// Plain object members win over the built-in ones.
bool character::get_member(const ut_stringi& name, as_value* out)
{
    if (as_object::get_member(name, out))
        return true;
    // A caller may pass null just to learn whether the member exists; the value then goes here.
    as_value scratch;
    return get_standard_member(fplayer::get_standard_member(name), out ? out : &scratch);
}

namespace {
float number_of(const as_value& v)
{
    return finite_or_zero(v.to_number());
}
} // namespace

bool character::set_standard_member(int code, const as_value& value)
{
    // Works on a copy, because m_matrix may point at data shared with others; store_matrix then
    // makes the result this character's own.
    matrix m = *m_matrix;
    switch (code) {
    case M_X:
    case M_Y:
        m.m_[code == M_X ? 0 : 1][2] = finite_or_zero((double)number_of(value) * 20.0);
        store_matrix(m);
        return true;
    case M_XSCALE:
        m.set_scale_rotation(number_of(value) / 100.0f, m.get_y_scale(), m.get_rotation());
        store_matrix(m);
        return true;
    case M_YSCALE:
        m.set_scale_rotation(m.get_x_scale(), number_of(value) / 100.0f, m.get_rotation());
        store_matrix(m);
        return true;
    case M_ALPHA: {
        cxform cx = *m_cxform;
        cx.m_[3][0] = number_of(value) / 100.0f;
        store_cxform(cx);
        return true;
    }
    case M_VISIBLE: m_visible = value.to_bool(); return true;
    case M_WIDTH:
    case M_HEIGHT: {
        // Nothing to scale from while the size is 0: the write is ignored.
        const float wanted = number_of(value);
        // The size is measured with the present scale applied, so the scale is multiplied by the
        // ratio: from 50 to 100 pixels doubles it.
        const float current = (code == M_WIDTH ? get_width() : get_height()) / 20.0f;
        if (wanted <= 0 || current <= 0)
            return true;
        float xs = m.get_x_scale(), ys = m.get_y_scale();
        (code == M_WIDTH ? xs : ys) *= wanted / current;
        m.set_scale_rotation(xs, ys, m.get_rotation());
        store_matrix(m);
        return true;
    }
    case M_ROTATION:
        m.set_scale_rotation(m.get_x_scale(), m.get_y_scale(), number_of(value) * 3.1415927f / 180.0f);
        store_matrix(m);
        return true;
    case M_NAME: {
        const ut_string old = m_name;
        m_name = value.is_string() ? ut_string(value.to_string()) : ut_string();
        // Called after the change, with the old name passed along, so the parent can find what it
        // kept under that name.
        if (character* p = get_parent())
            p->on_child_renamed(this, old);
        return true;
    }
    // Accepted without effect. Returning true keeps set_member from storing them as plain members.
    case M_HIGHQUALITY:
    case M_FOCUSRECT:
    case M_SOUNDBUFTIME: return true;
    default: return false;
    }
}

// The built-in members are tried first here, so writing a position moves the character and creates
// no plain member.
bool character::set_member(const ut_stringi& name, const as_value& value)
{
    if (set_standard_member(fplayer::get_standard_member(name), value))
        return true;
    return as_object::set_member(name, value);
}

void character::do_mouse_drag()
{
    drag_state st;
    get_drag_state(&st);
    if (st.m_character != this)
        return;
    // Keeps the character being advanced, since the drag is applied from there and must follow the
    // mouse.
    m_need_advance = true;
    character* rm = get_root_movie();
    int mx = 0, my = 0, buttons = 0;
    if (rm)
        rm->get_mouse_state(&mx, &my, &buttons);
    const float X = (float)mx * 20.0f, Y = (float)my * 20.0f;
    point at;
    if (st.m_lock_center) {
        matrix inv;
        character* p = get_parent();
        // The translation to be written is in the parent's space, so the mouse point is converted
        // to that space and not to the character's own.
        inv.set_inverse(p ? p->get_world_matrix() : matrix::identity);
        inv.transform(&at, point(X, Y));
        at = point(finite_or_zero(at.m_x), finite_or_zero(at.m_y));
    } else {
        if (!st.m_offset_known) {
            // Remembers how far the mouse was from the character when the drag began. With the
            // mouse at 400 and the character at 100 the offset is 300, so moving the mouse to 460
            // gives 160.
            st.m_offset_x = X - m_matrix->m_[0][2];
            st.m_offset_y = Y - m_matrix->m_[1][2];
            st.m_offset_known = true;
            // st is a local copy, so the offset has to be written back or it would be taken afresh
            // on each call.
            set_drag_state(st);
        }
        at = point(finite_or_zero((double)X - st.m_offset_x), finite_or_zero((double)Y - st.m_offset_y));
    }
    if (st.m_constrained) {
        // The limits are in pixels and are scaled to match. As fmax is applied last, the left
        // limit wins if the two are crossed.
        at.m_x = finite_or_zero(std::fmax(st.m_left * 20.0, std::fmin((double)at.m_x, st.m_right * 20.0)));
        at.m_y = finite_or_zero(std::fmax(st.m_top * 20.0, std::fmin((double)at.m_y, st.m_bottom * 20.0)));
    }
    matrix m = *m_matrix;
    m.m_[0][2] = at.m_x;
    m.m_[1][2] = at.m_y;
    store_matrix(m);
}

void character::do_display_callback()
{
    fplayer_assert(m_custom && m_custom->m_display_callback);
    render_state st;
    st.m_character = this;
    st.m_matrix = get_world_matrix();
    // Rounds to the nearest pixel for positive values: 395 / 20 + 0.5 is 20.25, which becomes 20.
    const int x = (int)(st.m_matrix.m_[0][2] / 20.0f + 0.5f);
    const int y = (int)(st.m_matrix.m_[1][2] / 20.0f + 0.5f);
    // Skips characters whose origin lies beyond the right or bottom edge. Testing the scales first
    // avoids dividing by 0, and returning before begin_display_callback keeps begin and end
    // paired.
    if (scaling_X_swf > 0 && scaling_Y_swf > 0 &&
        (x > SCREEN_WIDTH / scaling_X_swf || y > SCREEN_HEIGHT / scaling_Y_swf))
        return;
    st.m_cxform = get_world_cxform();
    if (s_render_handler)
        s_render_handler->begin_display_callback();
    // The callback runs even without a render handler; only the calls around it depend on one.
    m_custom->m_display_callback(st, m_custom->m_display_callback_user);
    if (s_render_handler)
        s_render_handler->end_display_callback();
}

} // namespace fplayer
