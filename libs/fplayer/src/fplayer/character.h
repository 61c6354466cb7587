/*
 * Declares the base of everything that can stand on a display list, with neutral answers for the
 * abilities a plain character lacks: no timeline, no children, no mouse target. Local transforms
 * are pointers, normally to values shared with a placing tag or to the identities, and point into
 * the character's own block once it has its own values. World transforms are cached beside dirty
 * flags that start set. A display list owns its children and drives them through advance(),
 * construct() and display(), while a child refers back to its parent only weakly.
 */
#pragma once
#include "fplayer/src/fplayer/as_object.h"
#include "fplayer/src/fplayer/effect.h"
#include "fplayer/src/fplayer/geometry.h"

#include <cstdint>

namespace fplayer {

class character_def;
class action_buffer;
struct event_id;
struct swf_event;
class execute_tag;
class movie_definition;
class root;
struct render_state;

typedef void (*display_callback)(render_state& state, void* user);

// One live display object: a script object with a place in its parent's display list,
// local transforms shared with its placing tag until a script changes them, and cached
// world transforms repaired lazily from the topmost dirty ancestor.
class character : public as_object {
public:
    enum play_state { PLAY = 0, STOP = 1 };

    // Holds its character by plain pointer, so it does not keep it alive. That is why
    // display_list::remove() stops the root's drag when the dragged child leaves the list.
    struct drag_state {
        character* m_character = nullptr;
        bool m_offset_known = false;
        bool m_lock_center = false;
        bool m_constrained = false;
        float m_left = 0, m_top = 0, m_right = 1, m_bottom = 1;
        float m_offset_x = 0, m_offset_y = 0;
    };

    // Storage for values that belong to one character instead of being shared. Code that carries a
    // transform to another character must copy a value held here, because a pointer to it would
    // dangle once this block goes; display_list::replace_display_object() asks owns() for that
    // reason.
    struct custom_data {
        cxform own_cxform;
        matrix own_matrix;
        effect own_effect;
        display_callback m_display_callback = nullptr;
        void* m_display_callback_user = nullptr;
        void* m_scene_node = nullptr;
    };

    character(player* p, character* parent, int id, int class_code);
    ~character() override;

    bool is(int class_id) const override { return class_id == 0 || class_id == 1; }
    bool set_member(const ut_stringi& name, const as_value& value) override;
    bool get_member(const ut_stringi& name, as_value* out) override;
    using as_object::get_member;
    using as_object::set_member;

    // Clearing the flag makes display_list::advance() pass over this character until something
    // sets it again. An override that has work left for the next tick must leave the flag set.
    void advance(float) override { m_need_advance = false; }
    virtual void recycle(character* parent, int id);
    virtual character* get_topmost_mouse_entity(float, float) { return nullptr; }
    virtual bool hit_test(float, float) { return false; }
    virtual void get_mouse_state(int* x, int* y, int* buttons);
    virtual movie_definition* get_movie_definition();
    virtual character_def* find_exported_resource(const ut_string& name);
    virtual void set_play_state(play_state) {}
    virtual play_state get_play_state() const { return STOP; }
    virtual bool goto_labeled_frame(const char*) { return false; }
    virtual execute_tag* find_previous_replace_or_add_tag(int, int, int) { return nullptr; }
    virtual void clear_display_objects() {}
    virtual void remove_display_object(character*) {}
    virtual character* add_display_object(int, const ut_string&, const array<swf_event*>*, int, bool, const cxform*, const matrix*,
                                          const effect*, float, int)
    {
        return nullptr;
    }
    virtual void move_display_object(int, const cxform*, const matrix*, const effect*, float, int) {}
    virtual void replace_display_object(int, const ut_string&, int, const cxform*, const matrix*, const effect*,
                                        float, int)
    {
    }
    virtual void remove_display_object(int, int) {}
    virtual void execute_frame_tags(int, bool) {}
    // Queues a frame's action buffer; only clips run scripts.
    virtual void add_action_buffer(action_buffer*) {}
    virtual void get_drag_state(drag_state* st);
    virtual void set_drag_state(const drag_state&) {}
    virtual void stop_drag() {}
    virtual void set_background_color(const rgba&) {}
    virtual float get_background_alpha() const { return 1.0f; }
    virtual void update_world_matrix();
    virtual void update_world_cxform();
    virtual void display() {}
    virtual void get_bound(rect* bound);
    virtual character_def* get_character_def() { return nullptr; }
    virtual character* get_root_movie();
    virtual root* get_root();
    virtual int get_current_frame() const { return -1; }
    virtual int get_frame_count() const { return -1; }
    virtual int get_loading_frame() const { return -1; }
    virtual void construct() {}
    virtual bool goto_frame(int) { return false; }
    // When this is false, display_list::move_display_object() drops the whole move, including the
    // ratio, so a timeline cannot overwrite the placement.
    virtual bool get_accept_anim_moves() const { return true; }
    // Asked when the child is added to a list, after its frame 0 tags have run; true enters it in
    // the root's keypress listener.
    virtual bool has_keypress_event() { return false; }
    virtual bool can_handle_mouse_event() { return false; }
    virtual bool is_enabled() const { return true; }

    float get_width();
    float get_height();
    const matrix& get_world_matrix();
    const cxform& get_world_cxform();
    void do_mouse_drag();
    void do_display_callback();
    void set_display_callback(display_callback cb, void* user);
    void store_cxform(const cxform& cx);
    void store_matrix(const matrix& m);
    void store_effect(const effect& fx);

    // Shares a transform (the placing tag's, or an identity) and marks the world value stale.
    void set_cxform_ptr(const cxform* cx);
    void set_matrix_ptr(const matrix* m);
    // No dirty flag is touched here because effects, unlike the matrix and colour transform, have
    // no cached world value.
    void set_effect_ptr(const effect* fx) { m_effect = fx; }
    const cxform* get_cxform() const { return m_cxform; }
    const matrix* get_matrix() const { return m_matrix; }
    const effect* get_effect() const { return m_effect; }
    // A point of the parent's twips in this character's own twips.
    point to_local(float x, float y) const;
    // True when the transform lives in this character's own block.
    bool owns(const void* part) const;

    character* get_parent() const { return m_parent.get_ptr(); }
    void set_parent(character* parent) { m_parent = parent; }
    const ut_string& get_name() const { return m_name; }
    // Changes the string only. A display list's name index uses this very string as its key, so a
    // listed child also needs display_list::rename() with the old name afterwards.
    void set_name(const ut_string& name) { m_name = name; }
    // Sets m_need_advance here and on every live ancestor.
    void set_need_advance_up();

    int m_id;
    // Weak because the parent's display list already holds counted references to its children;
    // get_parent() can therefore be null on a child that outlives its parent.
    weak_ptr<character> m_parent;
    ut_string m_name;
    // Borrowed pointers that the display list dereferences without a check: they must not be null,
    // and what they point to must outlive its use here.
    const cxform* m_cxform = &cxform::identity;
    const matrix* m_matrix = &matrix::identity;
    const effect* m_effect = &effect::identity;
    custom_data* m_custom = nullptr;
    cxform m_world_cxform;
    matrix m_world_matrix;
    float m_ratio = 0;
    // The sort key of the parent's display list, which searches by halves. Change it on a listed
    // child through change_character_depth(), or lookups by depth will miss.
    uint16_t m_depth = 0;
    // Zero for ordinary children. Any other value makes this child a mask for the siblings above
    // it up to and including that depth.
    uint16_t m_clip_depth = 0;
    uint8_t m_class_code;
    bool m_world_matrix_dirty = true;
    bool m_world_cxform_dirty = true;
    bool m_visible = true;
    bool m_has_mouse_handler = false;
    // Starts set so that a newly placed child gets at least one advance() call.
    bool m_need_advance = true;

    // Notified after a child's "_name" changes, so a display list can re-index it.
    virtual void on_child_renamed(character*, const ut_string&) {}

private:
    custom_data* custom();
    bool get_standard_member(int code, as_value* out);
    bool set_standard_member(int code, const as_value& value);
    void get_target(ut_string* out);
    // Pointer position in this character's twips: world-inverse of the movie-pixel position.
    void get_local_mouse(float* x, float* y);
};

struct render_state {
    character* m_character = nullptr;
    matrix m_matrix;
    cxform m_cxform;
};

} // namespace fplayer
