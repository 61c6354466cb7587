#pragma once
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/display_list.h"
#include "fplayer/src/fplayer/movie_definition.h"

#include <cstdarg>

namespace fplayer {

class action_buffer;
class as_environment;
class canvas;
class as_function;
class as_transform;

// A playing movie clip: plays its definition's frames into its display list.
class sprite_instance : public character {
public:
    struct init_actions {
        array<action_buffer*> m_buffers;
        array<bool> m_done;
    };

    sprite_instance(player* p, movie_definition_sub* def, root* r, character* parent, int id);
    ~sprite_instance() override;

    bool is(int class_id) const override { return class_id == 2 || character::is(class_id); }
    const char* _typeof() override { return "movieclip"; }
    bool get_member(const ut_stringi& name, as_value* out) override;
    bool set_member(const ut_stringi& name, const as_value& value) override;
    using character::get_member;
    using character::set_member;
    bool on_event(const event_id& ev) override;
    void clear_own_refs(as_object* dying, gc_pending& pending) override;
    void mark_refs(gc_pending& pending) override;
    // The member names, then the name of every named child.
    void enumerate(as_environment* env) override;
    as_c_function_ptr native_class() const override;
    bool has_keypress_event() override;
    void dump(ut_string& indent) override;
    using as_object::dump;
    void advance(float delta) override;
    void recycle(character* parent, int id) override;
    character* get_topmost_mouse_entity(float x, float y) override;
    bool hit_test(float x, float y) override;
    void get_mouse_state(int* x, int* y, int* buttons) override;
    movie_definition* get_movie_definition() override { return m_def.get_ptr(); }
    character_def* find_exported_resource(const ut_string& name) override;
    void set_play_state(play_state state) override;
    play_state get_play_state() const override { return m_play_state; }
    bool goto_labeled_frame(const char* label) override;
    execute_tag* find_previous_replace_or_add_tag(int frame, int depth, int id) override;
    void clear_display_objects() override { m_display_list.clear(); }
    void remove_display_object(character* ch) override { m_display_list.remove_display_object(ch); }
    character* add_display_object(int id, const ut_string& name, const array<swf_event*>* handlers, int depth, bool replace, const cxform* cx,
                                  const matrix* mx, const effect* fx, float ratio, int clip_depth) override;
    void move_display_object(int depth, const cxform* cx, const matrix* mx, const effect* fx, float ratio,
                             int clip_depth) override
    {
        m_display_list.move_display_object(depth, cx, mx, fx, ratio, clip_depth);
    }
    void replace_display_object(int id, const ut_string& name, int depth, const cxform* cx, const matrix* mx,
                                const effect* fx, float ratio, int clip_depth) override;
    void remove_display_object(int depth, int id) override { m_display_list.remove_display_object(depth, id); }
    void execute_frame_tags(int frame, bool state_only) override;
    void get_drag_state(drag_state* st) override;
    void set_drag_state(const drag_state& st) override;
    void stop_drag() override;
    void set_background_color(const rgba& color) override;
    float get_background_alpha() const override;
    void update_world_matrix() override;
    void update_world_cxform() override;
    void display() override;
    void get_bound(rect* bound) override;
    character_def* get_character_def() override { return m_def.get_ptr(); }
    character* get_root_movie() override;
    root* get_root() override { return m_root; }
    int get_current_frame() const override { return m_current_frame; }
    int get_frame_count() const override { return m_def->get_frame_count(); }
    int get_loading_frame() const override { return m_def->get_loading_frame(); }
    void construct() override;
    bool goto_frame(int target) override;
    bool can_handle_mouse_event() override;
    bool is_enabled() const override;
    void notify_set_member(const ut_stringi& name, const as_value& value) override;
    void on_child_renamed(character* child, const ut_string& old_name) override { m_display_list.rename(child, old_name); }

    bool goto_frame(const ut_string& target);
    bool hit_test(float x, float y, bool shape_flag);
    bool hit_test(character* other);
    // The script "call" action: runs a frame's action tags at once.
    void call_frame_actions(const as_value& frame);
    int get_file_bytes() const;
    int get_loaded_bytes() const;
    void set_fps(float fps);
    void remove_display_object(const ut_string& name);
    void set_target_frame(int frame);
    // addFrameScript: the function runs after the frame's actions whenever the frame is entered.
    void add_script(int frame, as_function* fn);
    void set_frame_script(int frame);
    int get_target_frame() const { return m_target_frame; }
    void execute_frame_tags_reverse(int frame);
    void do_actions();
    // Runs the given buffers now in this clip's environment (button actions).
    void do_actions(const array<action_buffer*>& buffers);
    void do_init_actions();
    void add_action_buffer(action_buffer* a) override { m_action_list.push_back(a); }
    // Created on first use with the clip as its target; null once the player is gone.
    as_environment* get_environment() override;
    int get_highest_depth() const { return m_display_list.get_highest_depth(); }
    display_list& get_display_list() { return m_display_list; }
    void set_movie_definition(movie_definition_sub* def) { m_def = def; }
    bool is_loaded() const { return m_loaded; }
    // The clip's own "enabled" flag, not its ancestors'.
    bool get_enabled() const { return m_enabled; }
    // The clip's Transform object, made on first use; the "transform" read refreshes it.
    as_transform* get_transform();
    // A Transform assigned to "transform": its members are copied into the clip's own one.
    void set_transform(const as_value& value);

    // Children made by script and by the host (duplicate, attach, empty clips, text fields).
    character* clone_display_object(const ut_string& name, int depth);
    sprite_instance* add_empty_movieclip(const char* name, int depth);
    character* create_text_field(const char* name, int depth, int x, int y, int width, int height);
    character* attach_movie(const char* export_name, const char* name, int depth);
    character* replace_me(character_def* def);
    character* replace_me(movie_definition* md);
    character* replace_root(movie_definition* md);
    // The scripted drawing's canvas, made and placed on the highest depth on first use.
    canvas* get_canvas();
    bool has_canvas() const { return m_canvas != nullptr; }
    void clear_canvas();
    character* get_canvas_character() const { return m_canvas.get_ptr(); }

    // Host access on a root movie.
    void set_variable(const char* path, const char* value);
    void set_variable(const char* path, const uint16_t* value);
    const char* get_variable(const char* path);
    const char* call_method_args(const char* name, const char* format, va_list args);
    ut_string call_method(const char* name, const as_value* values, int count);
    void attach_display_callback(const char* path, display_callback callback, void* user);

    static constexpr int MAX_NESTING = 64;

private:
    // The host's variable store: checks the path and the value, then sets the text.
    bool store_variable(const char* path, const void* value, const ut_string& text);
    // Stores this clip's current transforms into another character as its own.
    void copy_transforms_to(character* ch) const;
    // Logs and refuses a new child once this clip is nested MAX_NESTING levels deep.
    bool too_deep(const char* refused) const;
    // Bound in world twips: own bound through the live parent's world matrix.
    rect world_bound();
    void run_goto_actions();
    void rebuild_frame_0();

    smart_ptr<movie_definition_sub> m_def;
    root* m_root;
    display_list m_display_list;
    // Empty between frames in almost every clip: no inline room.
    array<action_buffer*, 0> m_action_list;
    array<action_buffer*, 0> m_goto_action_list;
    init_actions* m_init_actions = nullptr;
    as_environment* m_as_environment = nullptr;
    smart_ptr<character> m_canvas;
    smart_ptr<as_transform> m_transform;
    hash<int, smart_ptr<as_function>>* m_frame_scripts = nullptr;
    smart_ptr<as_function> m_frame_script;
    int m_current_frame = 0; // frame counts reach 65535: wider than 16 bits
    int m_target_frame = -1;
    play_state m_play_state = PLAY;
    bool m_has_enter_frame = false;
    bool m_enabled = true;
    bool m_constructed = false;
    bool m_loaded = false;
};

} // namespace fplayer
