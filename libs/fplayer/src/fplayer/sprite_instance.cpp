/*
 * Plays a movie clip: it steps through the frames of its definition, keeps the display list of
 * placed children and runs the scripts that frames leave behind. advance() drives the work: load
 * once, run the actions of pending jumps, step one frame, run that frame's actions, then advance
 * the children. Executing a frame's tags and running script are separate steps, joined by the
 * queues m_action_list and m_goto_action_list. Methods that execute tags or scripts first take a
 * counted reference to the clip, because a script may drop the last other one. Drag state,
 * background colour, mouse state and frame rate belong to the root, so clips under one root share
 * them.
 */
#include "fplayer/src/fplayer/sprite_instance.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/action_buffer.h"
#include "fplayer/src/fplayer/as_color.h"
#include "fplayer/src/fplayer/as_environment.h"
#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/display_tags.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/render_handler.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/sound_handler.h"
#include "fplayer/src/fplayer/sprite_methods.h"
#include "fplayer/src/fplayer/standard_members.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace fplayer {

sprite_instance::sprite_instance(player* p, movie_definition_sub* def, root* r, character* parent, int id)
    : character(p, parent, id, 2), m_def(def), m_root(r)
{
    fplayer_assert(m_def != nullptr);
    fplayer_assert(m_root != nullptr);
    // The bookkeeping for init actions exists only when the definition has some, so a null
    // m_init_actions elsewhere means there is nothing to track. The m_done flags are sized to the
    // frame count at this moment.
    if (def->has_init_actions()) {
        m_init_actions = new init_actions();
        m_init_actions->m_done.resize(def->get_frame_count());
    }
    if (p)
        m_alive_stamp = p->get_alive_mark();
}

sprite_instance::~sprite_instance()
{
    delete m_init_actions;
    delete m_as_environment;
    delete m_frame_scripts;
}

// Made on first use, since many paths never run script. Without a player the result is null, so
// callers must be ready for that.
as_environment* sprite_instance::get_environment()
{
    if (m_as_environment == nullptr && get_player()) {
        m_as_environment = new as_environment(get_player());
        m_as_environment->set_target(this);
    }
    return m_as_environment;
}

// Puts a used clip back to the start of a new life: playing, at frame 0, not yet constructed or
// loaded. A field that carries state from one life to the next needs its reset here as well as its
// initial value.
void sprite_instance::recycle(character* parent, int id)
{
    character::recycle(parent, id);
    m_play_state = PLAY;
    m_current_frame = 0;
    delete m_init_actions;
    m_init_actions = nullptr;
    m_has_enter_frame = false;
    m_constructed = false;
    m_loaded = false;
    m_enabled = true;
    m_action_list.resize(0);
    m_goto_action_list.resize(0);
    m_canvas = nullptr;
    // The old life's registers and Transform object must not reach the new clip: a script still
    // holding that Transform would otherwise move it.
    delete m_as_environment;
    m_as_environment = nullptr;
    m_transform = nullptr;
    delete m_frame_scripts;
    m_frame_scripts = nullptr;
    m_frame_script = nullptr;
    // A target frame from the previous life would stop the new one early.
    m_target_frame = -1;
}

character* sprite_instance::get_root_movie()
{
    return m_root->get_root_movie();
}

void sprite_instance::get_mouse_state(int* x, int* y, int* buttons)
{
    m_root->get_mouse_state(x, y, buttons);
}

// The clip's own definition is asked first, then each enclosing clip in turn, so the nearest
// definition that knows the name wins. The is(2) test guards the cast and ends the climb at a
// parent of another kind.
character_def* sprite_instance::find_exported_resource(const ut_string& name)
{
    if (character_def* found = m_def->get_exported_resource(name))
        return found;
    character* parent = get_parent();
    return parent && parent->is(2) ? static_cast<sprite_instance*>(parent)->find_exported_resource(name) : nullptr;
}

bool sprite_instance::can_handle_mouse_event()
{
    return is_enabled() && (m_has_mouse_handler || sprite_can_handle_mouse_event_callback(this));
}

// One disabled ancestor disables everything below it, whatever the inner clips' own flags say.
bool sprite_instance::is_enabled() const
{
    if (!m_enabled)
        return false;
    character* p = get_parent();
    return p ? p->is_enabled() : true;
}

void sprite_instance::set_play_state(play_state state)
{
    sound_handler* h = get_sound_handler();
    // m_play_state still holds the old state here, so the pause flag tells whether the clip was
    // playing until now: PLAY to STOP passes true, STOP to PLAY passes false. Assigning the new
    // state first would turn that around.
    if (h && m_def->m_ss_id >= 0)
        h->sound_pause(m_def->m_ss_id, m_play_state == PLAY);
    m_play_state = state;
    set_need_advance_up();
}

void sprite_instance::set_target_frame(int frame)
{
    // -1 stands for no target. In a clip of 10 frames, 9 is kept while 10 and -3 both become -1,
    // so advance() can use a stored target as a frame index without checking it again.
    m_target_frame = (frame >= get_frame_count() || frame < 0 ? -1 : frame);
}

void sprite_instance::set_background_color(const rgba& color)
{
    m_root->set_background_color(color);
}

float sprite_instance::get_background_alpha() const
{
    return m_root->get_background_alpha();
}

void sprite_instance::get_drag_state(drag_state* st)
{
    *st = m_root->m_drag_state;
}

void sprite_instance::set_drag_state(const drag_state& st)
{
    m_root->m_drag_state = st;
    // The dragged character is not necessarily this clip, so it is the one flagged for advancing.
    if (st.m_character)
        st.m_character->set_need_advance_up();
}

void sprite_instance::stop_drag()
{
    // Only a clip without a parent may end the drag this way.
    fplayer_assert(get_parent() == nullptr);
    m_root->stop_drag();
}

void sprite_instance::construct()
{
    if (m_constructed)
        return;
    // Set before any class code runs, so a constructor that leads back here returns at once. The
    // clip's own class is set up before its children are constructed.
    m_constructed = true;
    if (m_def)
        m_def->instanciate_registered_class(this);
    m_display_list.construct();
}

void sprite_instance::run_goto_actions()
{
    // Running these actions may jump again and refill the list, so it is drained in rounds. Rounds
    // 0 to 11 run; a list still not empty at round 12 is left queued, which keeps two frames that
    // jump to each other from hanging the player.
    for (int round = 0; m_goto_action_list.size() > 0; round++) {
        if (round >= 12) {
            log_msg("stop recursive loop gotoAndPlay/gotoAndStop (more than 10)");
            break;
        }
        // The list is copied and emptied before it runs, so a jump made by a script can refill it
        // without disturbing this loop.
        array<action_buffer*> local = m_goto_action_list;
        m_goto_action_list.resize(0);
        execute_actions(get_environment(), local);
    }
}

// Prepares the display list for looping back to the first frame. Depths that frame 0 places are
// collected so that the list can tell its characters from those of later frames; if frame 0 has no
// tags, the whole list goes.
void sprite_instance::rebuild_frame_0()
{
    const frame_tags tags = m_def->get_playlist(0);
    if (tags.size() == 0) {
        m_display_list.clear();
        return;
    }
    array<int> depths;
    // The tag's value packs the depth in the upper 16 bits and the character id in the lower 16:
    // 0x00030007 is depth 3, id 7. The unsigned cast keeps depths from 0x8000 up from turning
    // negative in the shift.
    for (int i = 0; i < tags.size(); i++)
        depths.push_back((int)((unsigned)tags[i]->get_depth_id_of_replace_or_add_tag() >> 16));
    m_display_list.clear_unaffected(depths);
}

void sprite_instance::advance(float delta)
{
    smart_ptr<sprite_instance> hold(this);
    if (!m_loaded) {
        construct();
        on_event(event_id(event_id::LOAD));
    }
    // A hidden clip does nothing more once loaded, and neither do its children. Its first advance
    // still goes through, so that construction and loading are completed.
    if (!m_visible && m_loaded)
        return;
    // The flag is worked out afresh on each pass: it starts from pending jump actions, and any
    // later step that needs another pass raises it again.
    m_need_advance = m_goto_action_list.size() > 0;
    do_mouse_drag();
    run_goto_actions();

    if (m_play_state == PLAY) {
        if (get_frame_count() > 1)
            m_need_advance = true;
        // The first pass does not step, so the clip gets to show the frame it starts on; m_loaded
        // goes up only at the end of this method.
        if (m_loaded) {
            const int old = m_current_frame;
            int frame = m_current_frame + 1;
            if (m_target_frame >= 0) {
                // With target 6 and current frame 4, this pass moves to 5 and the next reaches 6,
                // clears the target and stops. The wrap test below is not needed on this path, as
                // a target is a valid frame.
                if (frame >= m_target_frame) {
                    frame = m_target_frame;
                    m_target_frame = -1;
                    m_current_frame = frame;
                    set_play_state(STOP);
                }
            } else if (frame >= get_frame_count()) {
                // In a clip of 3 frames, frame 2 is followed by 3, which wraps to 0. A clip of one
                // frame wraps to the frame it is on, so its tags are not executed again.
                frame = 0;
            }
            m_current_frame = frame;
            if (frame != old) {
                if (frame == 0 && get_frame_count() >= 2)
                    rebuild_frame_0();
                execute_frame_tags(frame, false);
                m_need_advance = true;
            }
        }
    }
    if (m_has_enter_frame) {
        // No enter-frame event comes on the pass that loads the clip, but the flag below asks for
        // the pass that will send it.
        if (m_loaded)
            on_event(event_id(event_id::ENTER_FRAME));
        m_need_advance = true;
    }
    // The clip's own actions run before its children advance, so children see what this frame's
    // script has changed.
    do_actions();
    if (m_display_list.advance(delta))
        m_need_advance = true;
    m_loaded = true;
}

// Executes one frame. With state_only the tags take their execute_state() path, which goto_frame()
// uses for frames it only passes over; such frames start no stream sound either. m_current_frame
// is left to the caller.
void sprite_instance::execute_frame_tags(int frame, bool state_only)
{
    smart_ptr<sprite_instance> hold(this);
    fplayer_assert(frame >= 0);
    fplayer_assert(frame < m_def->get_frame_count());
    // Init actions run once per frame index. The size test matters because a definition can gain
    // frames after m_done was sized.
    if (m_init_actions && frame < m_init_actions->m_done.size() && !m_init_actions->m_done[frame]) {
        if (array<execute_tag*>* init = m_def->get_init_actions(frame)) {
            for (int i = 0; i < init->size(); i++)
                (*init)[i]->execute(this);
            if (init->size() > 0)
                m_init_actions->m_done[frame] = true;
        }
        // What is queued so far moves to the init buffers, which do_init_actions() runs. The
        // frame's own tags then start with an empty m_action_list, and the two kinds stay apart.
        for (int i = 0; i < m_action_list.size(); i++)
            m_init_actions->m_buffers.push_back(m_action_list[i]);
        m_action_list.resize(0);
    }
    const frame_tags tags = m_def->get_playlist(frame);
    for (int i = 0; i < tags.size(); i++) {
        if (state_only)
            tags[i]->execute_state(this);
        else
            tags[i]->execute(this);
    }
    sound_handler* h = get_sound_handler();
    // The sound starts over whenever its start frame is executed in full. Stopping it first keeps
    // a looping clip from layering a second copy over the first.
    if (!state_only && h && frame == m_def->m_ss_start && m_def->m_ss_id >= 0) {
        h->sound_stop(m_def->m_ss_id);
        h->sound_play(m_def->m_ss_id, 0);
    }
    set_frame_script(frame);
}

void sprite_instance::set_frame_script(int frame)
{
    // Cleared first, so a frame without a script does not inherit the one set for the frame
    // before.
    m_frame_script = nullptr;
    if (m_frame_scripts)
        m_frame_scripts->get(frame, &m_frame_script);
}

void sprite_instance::add_script(int frame, as_function* fn)
{
    if (frame < 0 || frame >= get_frame_count())
        return;
    if (m_frame_scripts == nullptr)
        m_frame_scripts = new hash<int, smart_ptr<as_function>>();
    m_frame_scripts->set(frame, fn);
    // The current frame has already been entered, so its script is set now; otherwise it would
    // wait until the clip came round to this frame again.
    if (frame == m_current_frame)
        set_frame_script(frame);
}

// Undoes one frame for a backward jump. The tags go last to first, so a later change is taken back
// before the earlier one it was built on.
void sprite_instance::execute_frame_tags_reverse(int frame)
{
    smart_ptr<sprite_instance> hold(this);
    fplayer_assert(frame >= 0);
    fplayer_assert(frame < m_def->get_frame_count());
    const frame_tags tags = m_def->get_playlist(frame);
    for (int i = tags.size() - 1; i >= 0; i--)
        tags[i]->execute_state_reverse(this, frame);
}

// Walks back from the frame before the given one, last tag first, so the nearest earlier placement
// is found. For frame 0 there is nothing to search and the result is null.
execute_tag* sprite_instance::find_previous_replace_or_add_tag(int frame, int depth, int id)
{
    // This must match the packing the tags use: depth 3 and id 7 give 196608 + 7 = 196615. The
    // mask keeps a negative or oversized id from spilling into the depth bits.
    const int wanted = (depth << 16) | (id & 0xFFFF);
    for (int f = frame - 1; f >= 0; f--) {
        const frame_tags tags = m_def->get_playlist(f);
        for (int i = tags.size() - 1; i >= 0; i--)
            if (tags[i]->get_depth_id_of_replace_or_add_tag() == wanted)
                return tags[i];
    }
    return nullptr;
}

// Jumps to a frame counted from 0 and stops there; a caller that wants the clip to play on must
// set that afterwards. From 2 to 5, frames 3 and 4 are applied for state only and 5 in full; from
// 5 to 2, frames 5, 4 and 3 are undone and 2 is executed in full. An invalid target or the current
// frame returns false, yet still stops the clip.
bool sprite_instance::goto_frame(int target)
{
    if (target >= get_frame_count() || target < 0 || target == m_current_frame) {
        m_play_state = STOP;
        return false;
    }
    smart_ptr<sprite_instance> hold(this);
    // Actions already waiting are saved before the frames are walked, so they run ahead of those
    // of the target frame.
    m_goto_action_list = m_action_list;
    m_action_list.resize(0);
    if (target < m_current_frame) {
        for (int f = m_current_frame; f > target; f--)
            execute_frame_tags_reverse(f);
    } else {
        for (int f = m_current_frame + 1; f < target; f++)
            execute_frame_tags(f, true);
    }
    // Drops whatever the passed frames queued; only the target's actions are to follow the saved
    // ones.
    m_action_list.resize(0);
    execute_frame_tags(target, false);
    m_current_frame = target;
    m_play_state = STOP;
    for (int i = 0; i < m_action_list.size(); i++)
        m_goto_action_list.push_back(m_action_list[i]);
    m_action_list.resize(0);
    set_need_advance_up();
    return true;
}

bool sprite_instance::goto_frame(const ut_string& target)
{
    char* end = nullptr;
    const double n = std::strtod(target.c_str(), &end);
    // The whole text has to be a number to count as one: "5" goes to index 4, while "5a" and the
    // empty string are looked up as labels.
    if (target.length() > 0 && end && *end == 0) {
        // Frame numbers outside the int range (or NaN) name no frame of any movie.
        return goto_frame(n >= -2147483647.0 && n <= 2147483647.0 ? (int)n - 1 : -1);
    }
    return goto_labeled_frame(target.c_str());
}

// The result says whether the label exists, not whether the clip moved: a label on the current
// frame also gives true.
bool sprite_instance::goto_labeled_frame(const char* label)
{
    int frame = 0;
    if (!m_def->get_labeled_frame(ut_stringi(label), &frame))
        return false;
    goto_frame(frame);
    return true;
}

void sprite_instance::do_actions()
{
    smart_ptr<sprite_instance> hold(this);
    if (m_action_list.size() > 0) {
        m_need_advance = true;
        // Taken out of the member before running, so buffers that the scripts queue wait for a
        // later call instead of changing the list being run.
        array<action_buffer*> local = m_action_list;
        m_action_list.resize(0);
        execute_actions(get_environment(), local);
    }
    // Looked at after the queued buffers have run, because a jump made by one of them sets the
    // script of the frame it lands on.
    if (m_frame_script) {
        smart_ptr<as_function> script = m_frame_script;
        // Cleared before the call, so the script runs once per entry into the frame, and a jump
        // inside it can set the next one without being overwritten.
        m_frame_script = nullptr;
        as_environment* env = get_environment();
        if (env)
            fplayer::call_method(as_value(static_cast<as_object*>(script.get_ptr())), env, as_value(this), 0,
                                 env->get_top_index(), "???");
    }
}

void sprite_instance::do_actions(const array<action_buffer*>& buffers)
{
    as_environment* env = get_environment();
    if (env == nullptr)
        return;
    for (int i = 0; i < buffers.size(); i++)
        buffers[i]->execute(env);
}

void sprite_instance::do_init_actions()
{
    if (m_init_actions == nullptr)
        return;
    smart_ptr<sprite_instance> hold(this);
    // The buffers leave the list before they run, so a repeated or nested call does not run them
    // twice.
    array<action_buffer*> local = m_init_actions->m_buffers;
    m_init_actions->m_buffers.resize(0);
    execute_actions(get_environment(), local);
}

// Places a character and returns it, or null when nothing new was placed, which includes the case
// where an existing one was merely moved. A null result is therefore not a sign of failure.
character* sprite_instance::add_display_object(int id, const ut_string& name, const array<swf_event*>* handlers,
                                               int depth, bool replace,
                                               const cxform* cx, const matrix* mx, const effect* fx, float ratio,
                                               int clip_depth)
{
    character_def* def = m_def->get_character_def(id);
    if (def == nullptr) {
        log_error("sprite::add_display_object(): unknown cid = %d\n", id);
        return nullptr;
    }
    if (too_deep("placement dropped"))
        return nullptr;
    // The same character under the same name at that depth is only moved.
    character* existing = m_display_list.get_character_at_depth(depth);
    if (existing && existing->m_id == id && existing->get_name() == name) {
        move_display_object(depth, cx, mx, fx, ratio, clip_depth);
        return nullptr;
    }
    smart_ptr<character> ch(def->create_character_instance(this, id));
    if (!ch)
        return nullptr;
    ch->set_name(name);
    // Handlers become members before the CONSTRUCT event below, which looks them up by name. A
    // null handler list is allowed and skips the loop.
    for (int i = 0; handlers && i < handlers->size(); i++)
        ch->set_member((*handlers)[i]->m_event.get_function_name(), (*handlers)[i]->m_method);
    // In the list before the event is sent, so a handler already finds the character in its place
    // in the tree.
    m_display_list.add_display_object(ch.get_ptr(), depth, replace, cx, mx, fx, ratio, clip_depth);
    ch->on_event(event_id(event_id::CONSTRUCT));
    // A handler may have taken the new character out of the list again; without a player's heap
    // only this function holds it then, and the pointer would dangle once it returns.
    return ch->get_ref_count() > 1 ? ch.get_ptr() : nullptr;
}

bool sprite_instance::too_deep(const char* refused) const
{
    // A clip that places itself (or a ring of clips placing each other), or a script making each
    // new clip inside the last, would nest until the recursive walks of the tree overflow the stack.
    int depth = 0;
    // Counts the ancestors of this clip, so a clip without a parent has depth 0. The test concerns
    // the clip that would receive the child, and exactly MAX_NESTING ancestors is already refused.
    for (character* c = get_parent(); c; c = c->get_parent())
        depth++;
    if (depth < MAX_NESTING)
        return false;
    log_error("sprite: clips too deeply nested (%d levels); %s\n", depth, refused);
    return true;
}

// Swaps in a new character at a depth. Unlike add_display_object() it attaches no handlers, sends
// no CONSTRUCT event and does not check whether the same character is there already.
void sprite_instance::replace_display_object(int id, const ut_string& name, int depth, const cxform* cx,
                                             const matrix* mx, const effect* fx, float ratio, int clip_depth)
{
    character_def* def = m_def->get_character_def(id);
    if (def == nullptr) {
        log_error("sprite::replace_display_object(): unknown cid = %d\n", id);
        return;
    }
    if (too_deep("placement dropped"))
        return;
    smart_ptr<character> ch(def->create_character_instance(this, id));
    if (!ch)
        return;
    ch->set_name(name);
    m_display_list.replace_display_object(ch.get_ptr(), depth, cx, mx, fx, ratio, clip_depth);
}

void sprite_instance::remove_display_object(const ut_string& name)
{
    // The list removes by depth and id, so the name is resolved to those first; an unknown name
    // does nothing.
    if (character* ch = m_display_list.get_character_by_name(name))
        m_display_list.remove_display_object(ch->m_depth, ch->m_id);
}

// The order decides which meaning of a name wins: a child on the display list, then ordinary
// members, then built-in methods, then the standard properties. A child named like a property
// therefore hides it.
bool sprite_instance::get_member(const ut_stringi& name, as_value* out)
{
    if (character* child = m_display_list.get_character_by_name_i(name)) {
        if (out)
            out->set_as_object(child);
        return true;
    }
    if (character::get_member(name, out))
        return true;
    if (get_builtin(BUILTIN_SPRITE_METHOD, name, out))
        return true;
    as_value scratch;
    // out may be null when the caller only asks whether the member exists; the scratch value lets
    // the cases below write without testing for that.
    as_value* v = out ? out : &scratch;
    switch (fplayer::get_standard_member(name)) {
    case M_CURRENTFRAME:
        if (get_current_frame() >= 0)
            *v = as_value(get_current_frame() + 1);
        return true;
    case M_TOTALFRAMES:
        if (get_frame_count() >= 0)
            *v = as_value(get_frame_count());
        return true;
    case M_FRAMESLOADED:
        if (get_loading_frame() >= 0)
            *v = as_value(get_loading_frame());
        return true;
    case M_ENABLED: *v = as_value(m_enabled); return true;
    case M_TRANSFORM: v->set_as_object(get_transform()); return true;
    default: return false;
    }
}

bool sprite_instance::set_member(const ut_stringi& name, const as_value& value)
{
    if (fplayer::get_standard_member(name) == M_ENABLED) {
        m_enabled = value.to_bool();
        return true;
    }
    if (fplayer::get_standard_member(name) == M_TRANSFORM) {
        set_transform(value);
        return true;
    }
    return character::set_member(name, value);
}

bool sprite_instance::on_event(const event_id& ev)
{
    smart_ptr<sprite_instance> hold(this);
    const ut_stringi& name = ev.get_function_name();
    as_value method;
    // The base lookup is used on purpose of its narrower reach: get_member() of this class would
    // also match a child clip that happens to bear the handler's name.
    if (name.length() == 0 || !as_object::get_member(name, &method))
        return false;
    call_event_handler(method, get_environment(), ev, name.c_str());
    return true;
}

void sprite_instance::enumerate(as_environment* env)
{
    as_object::enumerate(env);
    for (int i = 0; i < m_display_list.size(); i++) {
        // Children are reachable from script by name, so those without one are left out.
        const ut_string& name = m_display_list.get_character(i)->get_name();
        if (name.length() > 0)
            env->push(as_value(name.c_str()));
    }
}

as_c_function_ptr sprite_instance::native_class() const { return as_global_movieclip_ctor; }

// Passing null as the result asks only whether the member exists.
bool sprite_instance::has_keypress_event() { return as_object::get_member(ut_stringi("onKeyPress"), nullptr); }

void sprite_instance::notify_set_member(const ut_stringi& name, const as_value& value)
{
    static const char* const FN_NAMES[] = {"onKeyPress", "onRelease", "onDragOver", "onDragOut",
                                           "onPress", "onReleaseOutside", "onRollout", "onRollover"};
    if (std::strcmp(name.c_str(), "onEnterFrame") == 0) { // exact case
        m_has_enter_frame = true;
        set_need_advance_up();
        return;
    }
    // Quick way out for the many names that cannot be handlers; it also guards the two character
    // reads against short names.
    if (ut_string::stricmp(name.c_str(), "on") == 0 || name.length() < 2 || name[0] != 'o' || name[1] != 'n')
        return;
    for (const char* fn : FN_NAMES)
        if (name == fn)
            m_has_mouse_handler = true;
    // Key presses are delivered through the root's listener, so the clip must join it. Setting the
    // member to undefined does not join.
    if (name == "onKeyPress" && !value.is_undefined())
        if (root* r = get_root())
            r->get_keypress_listener().add(this);
}

void sprite_instance::update_world_matrix()
{
    // The clip goes first, since its children's world matrices build on its own; the walk then
    // reaches the whole subtree.
    character::update_world_matrix();
    for (int i = 0; i < m_display_list.size(); i++)
        m_display_list.get_character(i)->update_world_matrix();
}

void sprite_instance::update_world_cxform()
{
    character::update_world_cxform();
    for (int i = 0; i < m_display_list.size(); i++)
        m_display_list.get_character(i)->update_world_cxform();
}

void sprite_instance::display()
{
    if (!m_visible)
        return;
    // A clip can be drawn before its first advance, for instance when it was just placed.
    // Advancing it here constructs and loads it first.
    if (!m_loaded)
        advance(1.0f);
    if (m_display_list.size() > 0) {
        player* p = get_player();
        const int mode = m_effect->m_blend_mode;
        // Only the outermost clip with a blend mode sets one. Inside it the stack is not empty, so
        // nested clips draw under the mode already in force, and it returns to normal when the
        // outer clip is done.
        if (mode != 0 && p && p->get_blend_mode_stack().size() == 0) {
            p->get_blend_mode_stack().push_back((blend_mode::id)mode);
            if (s_render_handler)
                s_render_handler->set_blend_mode((blend_mode::id)mode);
            m_display_list.display();
            p->get_blend_mode_stack().resize(0);
            if (s_render_handler)
                s_render_handler->set_blend_mode(blend_mode::BLEND_NORMAL);
        } else {
            m_display_list.display();
        }
    }
    if (m_custom && m_custom->m_display_callback)
        do_display_callback();
}

character* sprite_instance::get_topmost_mouse_entity(float x, float y)
{
    if (!m_visible)
        return nullptr;
    const point p = to_local(x, y);
    character* found = nullptr;
    character* last_answer = nullptr;
    bool hit = false;
    // The list is drawn from the front, so going backwards asks the topmost child first. The first
    // child whose answer can handle the mouse ends the search.
    for (int i = m_display_list.size() - 1; i >= 0; i--) {
        character* ch = m_display_list.get_character(i);
        if (ch == nullptr || !ch->m_visible)
            continue;
        character* te = ch->get_topmost_mouse_entity(p.m_x, p.m_y);
        last_answer = te;
        if (te && te->can_handle_mouse_event()) {
            found = te;
            break;
        }
        if (te)
            hit = true;
        // A child with this name closes the search: children beneath it are not asked.
        if (ch->get_name() == "hitzone")
            break;
    }
    // A clip that handles the mouse itself takes the event in place of whatever was found inside
    // it, so it acts as one button.
    if (found)
        return can_handle_mouse_event() ? this : found;
    if (hit)
        return can_handle_mouse_event() ? this : last_answer;
    return nullptr;
}

bool sprite_instance::hit_test(float x, float y)
{
    if (!m_visible)
        return false;
    const point p = to_local(x, y);
    for (int i = 0; i < m_display_list.size(); i++) {
        character* ch = m_display_list.get_character(i);
        if (ch->m_visible && ch->hit_test(p.m_x, p.m_y))
            return true;
    }
    return false;
}

rect sprite_instance::world_bound()
{
    rect r;
    get_bound(&r);
    // get_bound() has already applied this clip's own matrix, which leaves the box in the parent's
    // space. Only the parent's world matrix remains; using the clip's own would apply its matrix
    // twice.
    if (character* p = get_parent())
        p->get_world_matrix().transform(&r);
    return r;
}

bool sprite_instance::hit_test(float x, float y, bool shape_flag)
{
    if (shape_flag)
        return hit_test(x, y);
    return world_bound().point_test(x, y);
}

bool sprite_instance::hit_test(character* other)
{
    const rect a = world_bound();
    rect b;
    other->get_bound(&b);
    if (character* p = other->get_parent())
        p->get_world_matrix().transform(&b);
    // Compares upright boxes, not shapes, and touching edges count: x ranges 0 to 10 and 10 to 20
    // overlap.
    return a.m_x_min <= b.m_x_max && b.m_x_min <= a.m_x_max && a.m_y_min <= b.m_y_max && b.m_y_min <= a.m_y_max;
}

void sprite_instance::call_frame_actions(const as_value& value)
{
    int frame = -1;
    if (value.is_string()) {
        // Text is tried as a label first and as a number only when no label matches, so a label
        // "3" wins over the third frame.
        if (!m_def->get_labeled_frame(ut_stringi(value.to_string()), &frame)) {
            const double n = as_value_string_to_number(value.to_string());
            frame = n >= 1 && n <= get_frame_count() ? (int)n - 1 : -1;
        }
    } else {
        const double n = value.to_number();
        // Numbers count from 1: with 10 frames, 3 gives index 2, while 0 and 11 give -1. NaN fails
        // both comparisons and also ends as -1, before any cast to int.
        frame = n >= 1 && n <= get_frame_count() ? (int)n - 1 : -1;
    }
    if (frame < 0 || frame >= get_frame_count()) {
        ut_string text;
        log_error("error: call_frame('%s') -- unknown frame\n", value.to_string(text).c_str());
        return;
    }
    smart_ptr<sprite_instance> hold(this);
    const int top = m_action_list.size();
    const frame_tags tags = m_def->get_playlist(frame);
    for (int i = 0; i < tags.size(); i++)
        if (tags[i]->is_action_tag())
            tags[i]->execute(this);
    // The buffers these tags queued run now; they leave the list before running, so
    // whatever they queue in turn stays for the frame.
    array<action_buffer*> local;
    // With 2 buffers waiting and 3 added by the tags, entries 2 to 4 run now and the first 2 stay
    // queued.
    for (int i = top; i < m_action_list.size(); i++)
        local.push_back(m_action_list[i]);
    m_action_list.resize(top);
    execute_actions(get_environment(), local);
}

int sprite_instance::get_file_bytes() const
{
    // The is(8) test guards the cast; a clip with another kind of definition reports 0 bytes.
    return m_def->is(8) ? static_cast<movie_def_impl*>(m_def.get_ptr())->get_file_bytes() : 0;
}

int sprite_instance::get_loaded_bytes() const
{
    return m_def->is(8) ? static_cast<movie_def_impl*>(m_def.get_ptr())->get_loaded_bytes() : 0;
}

void sprite_instance::set_fps(float fps)
{
    m_root->set_frame_rate(fps);
}

void sprite_instance::get_bound(rect* bound)
{
    *bound = rect(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    // The box starts inside out, so the first child with an area replaces all four sides. If no
    // child has one, it stays that way, and callers receive a box whose minimum exceeds its
    // maximum.
    for (int i = 0; i < m_display_list.size(); i++) {
        rect r;
        m_display_list.get_character(i)->get_bound(&r);
        if (!(r.width() > 0 && r.height() > 0))
            continue;
        // The child's box is in this clip's space; the clip's matrix takes it to the parent's
        // space, which world_bound() relies on.
        m_matrix->transform(&r);
        bound->m_x_min = r.m_x_min < bound->m_x_min ? r.m_x_min : bound->m_x_min;
        bound->m_x_max = r.m_x_max > bound->m_x_max ? r.m_x_max : bound->m_x_max;
        bound->m_y_min = r.m_y_min < bound->m_y_min ? r.m_y_min : bound->m_y_min;
        bound->m_y_max = r.m_y_max > bound->m_y_max ? r.m_y_max : bound->m_y_max;
    }
}

void sprite_instance::clear_own_refs(as_object* dying, gc_pending& pending)
{
    character::clear_own_refs(dying, pending);
    // Children and the Transform object are queued in pending, while the environment, which this
    // clip owns outright, is asked directly.
    m_display_list.push_refs(pending);
    if (m_transform)
        pending.push_back(m_transform.get_ptr());
    if (m_as_environment)
        m_as_environment->clear_refs(dying, pending);
}

void sprite_instance::dump(ut_string& indent)
{
    const ut_string saved = indent;
    indent += "  ";
    std::printf("%s*** movieclip 0x%p ***\n", indent.c_str(), (void*)this);
    as_object::dump(indent);
    m_display_list.dump(indent);
    // The caller's string is used for the nested output, so it must be put back for the siblings
    // that follow.
    indent = saved;
}

// Reports what the clip keeps alive to the collector. It names the same holders as
// clear_own_refs(), and the two have to stay in step when a reference is added or removed.
void sprite_instance::mark_refs(gc_pending& pending)
{
    character::mark_refs(pending);
    if (m_as_environment)
        m_as_environment->mark_refs(pending);
    if (m_transform)
        pending.push_back(m_transform.get_ptr());
    m_display_list.push_refs(pending);
}

} // namespace fplayer
