// The MovieClip methods scripts call: thin adapters from script arguments (pixels, script
// depths) to the clip's operations (twips, display-list depths).
#include "fplayer/src/fplayer/sprite_methods.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/action_run.h"
#include "fplayer/src/fplayer/as_array.h"
#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/as_number.h"
#include "fplayer/src/fplayer/as_object_methods.h"
#include "fplayer/src/fplayer/as_string.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/fplayer_canvas.h"
#include "fplayer/src/fplayer/sprite_definition.h"
#include "fplayer/src/fplayer/sprite_instance.h"
#include "fplayer/src/fplayer/standard_members.h"

#include <climits>
#include <cmath>

namespace fplayer {

namespace {

// Turns script calls on movie clips into operations on sprite_instance, its display list, its
// canvas or the root. A typical function takes one fn_call, finds the clip through clip_of or
// clip_if, converts the arguments and answers through set_result; when no clip is found it leaves
// everything as it was. register_sprite_methods enters the functions in the builtin table under
// their script names, so it has to run before a lookup there can find them. Depths cross between
// two scales that lie DEPTH_OFFSET apart: script depth 0 is display-list depth 16384.
constexpr int DEPTH_OFFSET = 16384;

// Class id 2 is the one sprite_instance::is answers to, which is what makes the static_cast valid.
// Null and objects of other kinds both give null, so callers need one test only.
sprite_instance* as_sprite(as_object* obj)
{
    return obj && obj->is(2) ? static_cast<sprite_instance*>(obj) : nullptr;
}

// The this-object when it is a clip, else the environment's target when that is one.
sprite_instance* clip_of(const fn_call& fn)
{
    // A method called as a plain function, or on an object that is not a clip, falls through to
    // the environment's target and acts on that clip instead.
    if (sprite_instance* s = as_sprite(fn.this_ptr))
        return s;
    return fn.env ? as_sprite(fn.env->get_target()) : nullptr;
}

// The clip of the call when the argument count suits it; otherwise the message is logged.
sprite_instance* clip_if(const fn_call& fn, bool count_ok, const char* message)
{
    // The count is checked before the clip is looked up, so a wrong count is logged even when
    // there is no clip. A missing clip gives null without a message.
    if (!count_ok) {
        log_error("%s", message);
        return nullptr;
    }
    return clip_of(fn);
}

// play, stop and getDepth also take a target of another kind.
character* character_of(const fn_call& fn)
{
    // A this-object that is not a clip is passed over; the fallback below is returned whatever
    // kind of character it is, so callers may use only what character itself offers.
    if (sprite_instance* s = as_sprite(fn.this_ptr))
        return s;
    return fn.env ? fn.env->get_target() : nullptr;
}

void set_result(const fn_call& fn, const as_value& v)
{
    if (fn.result)
        *fn.result = v;
}

int script_depth(const as_value& v)
{
    // The sum is made in 64 bits because a script depth near INT_MAX would overflow an int. Script
    // depth 5 gives 16389 and -16384 gives 0; INT_MAX stays at INT_MAX. No lower clamp is needed,
    // since adding a positive offset to an int cannot go below INT_MIN.
    const int64_t depth = (int64_t)to_int(v) + DEPTH_OFFSET;
    return depth > INT_MAX ? INT_MAX : (int)depth;
}

// A pixel is 20 twips, so 2.5 pixels become 50. The product is taken in double and narrowed to
// float once, at the end.
float pixels_to_twips(const as_value& v)
{
    return (float)(v.to_number() * 20.0);
}

// Tests the type as well as the value: a string such as "5" is not a number here, and neither is
// NaN.
bool is_number(const as_value& v)
{
    return v.get_type() == as_value::NUMBER && !std::isnan(v.to_number());
}

// Bounds of the four corners of r carried through m.
void transform_rect(const matrix& m, rect* r)
{
    m.transform(r);
}

// Moves a script point in place: x and y are read in pixels, carried through m in twips and
// written back to the same object. With a matrix that only shifts by 200 twips, x = 10 becomes
// 200, then 400, and is stored as 20.
void transform_point(as_object* pt, const matrix& m)
{
    if (pt == nullptr)
        return;
    as_value x, y;
    pt->get_member(ut_stringi("x"), &x);
    pt->get_member(ut_stringi("y"), &y);
    const float X = (float)(x.to_number() * 20.0), Y = (float)(y.to_number() * 20.0);
    // Both results are computed from the original X and Y before either member is written, because
    // each output coordinate can depend on both inputs.
    const float X2 = m.m_[0][0] * X + m.m_[0][1] * Y + m.m_[0][2];
    const float Y2 = m.m_[1][0] * X + m.m_[1][1] * Y + m.m_[1][2];
    pt->set_member(ut_stringi("x"), as_value(X2 / 20.0));
    pt->set_member(ut_stringi("y"), as_value(Y2 / 20.0));
}

// Red, green and blue from the integer part of a number 0xRRGGBB.
rgba color_of(double value, uint8_t alpha)
{
    // For 0xFF8000 the shifts and masks give red 255, green 128 and blue 0. Bits above the low 24
    // are masked away.
    const int c = to_int(value);
    return rgba((uint8_t)((c >> 16) & 0xFF), (uint8_t)((c >> 8) & 0xFF), (uint8_t)(c & 0xFF), alpha);
}

// Copies the members of a script's init object into a newly made child. Either side may be
// missing: a value that yields no object, or a child that could not be made, leaves nothing to
// copy.
void copy_init_object(const as_value& init, character* made)
{
    as_object* obj = init.to_object();
    if (obj && made)
        obj->copy_to(made);
}

// Shared body of gotoAndPlay and gotoAndStop. Frame numbers and labels both travel as text to the
// string form of goto_frame, which sorts them out.
void goto_and(const fn_call& fn, character::play_state state, const char* message)
{
    sprite_instance* s = clip_if(fn, fn.nargs >= 1, message);
    const as_value& target = fn.arg(0);
    if (s == nullptr || !(target.is_string() || is_number(target)))
        return;
    // The play state changes only after a successful jump, so an unknown target leaves a playing
    // clip playing and a stopped one stopped.
    if (s->goto_frame(string_of(target)))
        s->set_play_state(state);
}

} // namespace

void sprite_play(const fn_call& fn)
{
    if (character* c = character_of(fn))
        c->set_play_state(character::PLAY);
}

void sprite_stop(const fn_call& fn)
{
    if (character* c = character_of(fn))
        c->set_play_state(character::STOP);
}

void sprite_goto_and_play(const fn_call& fn)
{
    goto_and(fn, character::PLAY, "error: sprite_goto_and_play needs one arg\n");
}

void sprite_goto_and_stop(const fn_call& fn)
{
    goto_and(fn, character::STOP, "error: sprite_goto_and_stop needs one arg\n");
}

void sprite_next_frame(const fn_call& fn)
{
    sprite_instance* s = clip_of(fn);
    if (s == nullptr)
        return;
    if (s->get_current_frame() < s->get_frame_count())
        s->goto_frame(s->get_current_frame() + 1);
    // Runs even when no step was taken: calling nextFrame stops the clip in either case.
    s->set_play_state(character::STOP);
}

void sprite_prev_frame(const fn_call& fn)
{
    sprite_instance* s = clip_of(fn);
    if (s == nullptr)
        return;
    // Frames count from 0, so on frame 0 there is nothing to step back to; the clip is still
    // stopped below.
    if (s->get_current_frame() >= 1)
        s->goto_frame(s->get_current_frame() - 1);
    s->set_play_state(character::STOP);
}

void sprite_get_bytes_loaded(const fn_call& fn)
{
    // Without a clip the result slot is not written at all, so the caller keeps whatever it held
    // before.
    if (sprite_instance* s = clip_of(fn))
        set_result(fn, as_value(s->get_loaded_bytes()));
}

void sprite_get_bytes_total(const fn_call& fn)
{
    if (sprite_instance* s = clip_of(fn))
        set_result(fn, as_value(s->get_file_bytes()));
}

namespace {

// A clip made by script with a parent link but never placed is in no display list.
bool is_placed_in(sprite_instance* parent, character* ch)
{
    // A matching depth number is not enough, because an unplaced clip can carry the same m_depth
    // as a real child. Comparing the pointers tells the two apart.
    return parent->get_display_list().get_character_at_depth(ch->m_depth) == ch;
}

// Exchanges two sibling clips. Both must be clips, share one parent that is itself a clip, and
// actually sit in that parent's display list; otherwise nothing changes. The first two failures
// are logged, while an unplaced clip is ignored silently.
void swap_with(sprite_instance* s, as_object* other_obj)
{
    sprite_instance* other = as_sprite(other_obj);
    if (other == nullptr) {
        log_error("It is impossible to swap NULL character\n");
        return;
    }
    character* parent = s->get_parent();
    if (parent == nullptr || other->get_parent() != parent || !parent->is(2)) {
        log_error("MovieClips should have the same parent\n");
        return;
    }
    // The is(2) test above makes this cast valid.
    sprite_instance* list_owner = static_cast<sprite_instance*>(parent);
    if (!is_placed_in(list_owner, s) || !is_placed_in(list_owner, other))
        return;
    // Each clip's own m_depth is exchanged as well as its place in the list. The two must agree,
    // since is_placed_in finds a character by looking up its m_depth.
    const uint16_t depth = s->m_depth;
    s->m_depth = other->m_depth;
    other->m_depth = depth;
    list_owner->get_display_list().swap_characters(s, other);
}

} // namespace

// Accepts either a script depth or another clip. A depth that is free moves the clip there, while
// an occupied one turns into a swap with its occupant. For example, swapDepths(3) looks at
// display-list depth 16387.
void sprite_swap_depths(const fn_call& fn)
{
    sprite_instance* s = clip_if(fn, fn.nargs == 1, "swapDepths needs one arg\n");
    if (s == nullptr)
        return;
    const as_value& arg = fn.arg(0);
    if (is_number(arg)) {
        const int depth = script_depth(arg);
        // Being at the requested depth already ends the call before the parent is checked, so this
        // case logs no error even for a clip without a parent.
        if (s->m_depth == depth)
            return;
        sprite_instance* parent = as_sprite(s->get_parent());
        if (parent == nullptr) {
            log_error("can't do _root.swapDepths\n");
            return;
        }
        // change_character_depth below must not be asked to move a clip the parent's list does not
        // hold.
        if (!is_placed_in(parent, s))
            return;
        character* other = parent->get_display_list().get_character_at_depth(depth);
        if (other == nullptr)
            parent->get_display_list().change_character_depth(s, depth);
        else
            swap_with(s, other);
        return;
    }
    if (arg.get_type() == as_value::OBJECT) {
        swap_with(s, arg.to_object());
        return;
    }
    log_error("swapDepths has received invalid arg\n");
}

void sprite_duplicate_movieclip(const fn_call& fn)
{
    sprite_instance* s = clip_if(fn, fn.nargs >= 2, "duplicateMovieClip needs 2 or 3 args\n");
    if (s == nullptr)
        return;
    // A name that is not a string is replaced by an empty one rather than converted to text,
    // unlike createEmptyMovieClip and attachMovie, which use string_of.
    const ut_string name = fn.arg(0).is_string() ? *fn.arg(0).get_ut_string() : ut_string();
    character* clone = s->clone_display_object(name, script_depth(fn.arg(1)));
    if (fn.nargs == 3)
        copy_init_object(fn.arg(2), clone);
    // The result is set even when no clone was made; the script then receives a null object.
    set_result(fn, as_value(static_cast<as_object*>(clone)));
}

void sprite_get_depth(const fn_call& fn)
{
    // Reverses script_depth: display-list depth 16389 reads as 5. Children at list depths below
    // 16384 therefore report negative depths.
    if (character* c = character_of(fn))
        set_result(fn, as_value((int)c->m_depth - DEPTH_OFFSET));
}

void sprite_create_empty_movieclip(const fn_call& fn)
{
    sprite_instance* s = clip_if(fn, fn.nargs == 2, "createEmptyMovieClip needs 2 args\n");
    if (s == nullptr)
        return;
    const ut_string name = string_of(fn.arg(0));
    set_result(fn, as_value(static_cast<as_object*>(s->add_empty_movieclip(name.c_str(), script_depth(fn.arg(1))))));
}

void sprite_remove_movieclip(const fn_call& fn)
{
    sprite_instance* s = clip_of(fn);
    // Removal goes through the parent's display list, so a clip whose parent is missing or is not
    // a clip stays untouched.
    sprite_instance* parent = s ? as_sprite(s->get_parent()) : nullptr;
    if (parent)
        parent->remove_display_object(static_cast<character*>(s));
}

// One argument tests against another character, two or more test a point. The result is written on
// every path and stays false when the arguments, the target or the clip are missing.
void sprite_hit_test(const fn_call& fn)
{
    sprite_instance* s = clip_of(fn);
    bool result = false;
    if (fn.nargs == 0) {
        log_error("hitTest() wrong parameters\n");
    } else if (fn.nargs == 1) {
        as_object* target = fn.env ? fn.env->find_target(fn.arg(0)) : nullptr;
        // Class id 1 is required before the target is cast to character; find_target may return an
        // object of another kind.
        if (target == nullptr || !target->is(1))
            log_error("hitTest: can't find target\n");
        else if (s)
            result = s->hit_test(static_cast<character*>(target));
    } else if (s) {
        // A coordinate that is not a number counts as 0 and does not fail the test. Valid ones go
        // from pixels to twips, so 10 becomes 200.
        const float x = is_number(fn.arg(0)) ? pixels_to_twips(fn.arg(0)) : 0.0f;
        const float y = is_number(fn.arg(1)) ? pixels_to_twips(fn.arg(1)) : 0.0f;
        // The shape flag is read only when there are exactly three arguments.
        const bool shape = fn.nargs == 3 ? fn.arg(2).to_bool() : false;
        result = s->hit_test(x, y, shape);
    }
    set_result(fn, as_value(result));
}

// Returns an object holding the clip's bounds in pixels, measured in the coordinate space of the
// character passed in, or in the clip's own space when no usable character is given.
void sprite_get_bounds(const fn_call& fn)
{
    sprite_instance* s = clip_of(fn);
    if (s == nullptr)
        return;
    character* space = s;
    if (fn.nargs == 1) {
        as_object* obj = fn.arg(0).to_object();
        if (obj && obj->is(1))
            space = static_cast<character*>(obj);
    }
    rect r;
    s->get_bound(&r);
    // Nothing drawn: every edge reads the largest coordinate (2^27 - 1 twips), untransformed.
    const bool empty = r.m_x_min > r.m_x_max || r.m_y_min > r.m_y_max;
    // get_bound answers in the parent's space, so the rectangle goes to world space first and then
    // through the inverse of the target's world matrix. With shifts only: bounds 100 to 500 in a
    // parent at 200 become 300 to 700 in the world, and 0 to 400 for a target at 300, which reads
    // as 0 to 20 pixels.
    if (!empty) {
        if (character* parent = s->get_parent())
            transform_rect(parent->get_world_matrix(), &r);
        matrix inverse;
        inverse.set_inverse(space->get_world_matrix());
        transform_rect(inverse, &r);
    }
    // In pixels this is 6710886.35. It bypasses the matrices because an inverted rectangle has no
    // meaningful corners to transform.
    const double far_edge = 134217727.0 / 20.0;
    as_object* bounds = new as_object(s->get_player());
    bounds->set_member(ut_stringi("xMin"), as_value(empty ? far_edge : r.m_x_min / 20.0));
    bounds->set_member(ut_stringi("yMin"), as_value(empty ? far_edge : r.m_y_min / 20.0));
    bounds->set_member(ut_stringi("xMax"), as_value(empty ? far_edge : r.m_x_max / 20.0));
    bounds->set_member(ut_stringi("yMax"), as_value(empty ? far_edge : r.m_y_max / 20.0));
    set_result(fn, as_value(bounds));
}

void sprite_local_global(const fn_call& fn)
{
    sprite_instance* s = clip_of(fn);
    // A clip's world matrix leads from its own space to the stage, so it is used directly here and
    // inverted in sprite_global_local. The script's point object is changed in place and no result
    // is set.
    if (s && fn.nargs == 1)
        transform_point(fn.arg(0).to_object(), s->get_world_matrix());
}

void sprite_global_local(const fn_call& fn)
{
    sprite_instance* s = clip_of(fn);
    if (s == nullptr || fn.nargs != 1)
        return;
    matrix inverse;
    inverse.set_inverse(s->get_world_matrix());
    transform_point(fn.arg(0).to_object(), inverse);
}

void sprite_start_drag(const fn_call& fn)
{
    sprite_instance* s = clip_of(fn);
    // The root comes from the calling environment's player, not from the clip, so a call without
    // an environment cannot start a drag.
    root* r = fn.env && fn.env->get_player() ? fn.env->get_player()->get_root() : nullptr;
    if (s == nullptr || r == nullptr)
        return;
    const bool lock = fn.nargs >= 1 ? fn.arg(0).to_bool() : false;
    const bool constrained = fn.nargs >= 2;
    // The constructor takes both x edges and then both y edges, while the script passes left, top,
    // right, bottom. Edges the script leaves out keep these wide defaults, so giving only the left
    // edge constrains just that side in practice.
    rect bounds(-199980.0f, 199980.0f, -199980.0f, 199980.0f);
    if (constrained) {
        // The edges are handed on in the units the script gave, without the factor of 20 used
        // elsewhere in these functions.
        bounds.m_x_min = (float)fn.arg(1).to_number();
        if (fn.nargs >= 3)
            bounds.m_y_min = (float)fn.arg(2).to_number();
        if (fn.nargs >= 4)
            bounds.m_x_max = (float)fn.arg(3).to_number();
        if (fn.nargs >= 5)
            bounds.m_y_max = (float)fn.arg(4).to_number();
    }
    // bounds is a local, so the pointer is valid only during this call. Null goes along when the
    // script gave no edges.
    r->start_drag(s, lock, constrained, constrained ? &bounds : nullptr);
}

void sprite_stop_drag(const fn_call& fn)
{
    sprite_instance* s = clip_of(fn);
    root* r = s ? s->get_root() : nullptr;
    // Only the clip being dragged can end the drag; stopDrag on another clip leaves it running.
    if (r && r->m_drag_state.m_character == s)
        r->stop_drag();
}

void sprite_loadmovie(const fn_call& fn)
{
    // The load target is passed as this_value, the script value itself, so no clip is looked up
    // here and the environment does the resolving.
    if (fn.nargs >= 1 && fn.env)
        fn.env->load_file(string_of(fn.arg(0)).c_str(), fn.this_value);
}

void sprite_unloadmovie(const fn_call& fn)
{
    if (fn.env)
        fn.env->load_file("", fn.this_value);
}

void sprite_getnexthighestdepth(const fn_call& fn)
{
    if (sprite_instance* s = clip_of(fn))
        set_result(fn, as_value(s->get_highest_depth() - DEPTH_OFFSET));
}

void sprite_instance_at_depth(const fn_call& fn)
{
    sprite_instance* s = clip_of(fn);
    // No clip, no argument and an empty depth all end in the same null result.
    character* found = s && fn.nargs >= 1 ? s->get_display_list().get_character_at_depth(script_depth(fn.arg(0)))
                                          : nullptr;
    set_result(fn, as_value(static_cast<as_object*>(found)));
}

void sprite_create_text_field(const fn_call& fn)
{
    sprite_instance* s = clip_of(fn);
    character* field = nullptr;
    if (fn.nargs != 6)
        log_error("createTextField: the number of arguments must be 6\n");
    else if (s)
        field = s->create_text_field(string_of(fn.arg(0)).c_str(), script_depth(fn.arg(1)), to_int(fn.arg(2)),
                                     to_int(fn.arg(3)), to_int(fn.arg(4)), to_int(fn.arg(5)));
    set_result(fn, as_value(static_cast<as_object*>(field)));
}

void sprite_attach_movie(const fn_call& fn)
{
    sprite_instance* s = clip_if(fn, fn.nargs >= 3, "attachMovie needs 3 or 4 args\n");
    if (s == nullptr)
        return;
    character* made =
        s->attach_movie(string_of(fn.arg(0)).c_str(), string_of(fn.arg(1)).c_str(), script_depth(fn.arg(2)));
    // The init object is copied once the child exists, so its members override values of the same
    // name set while attaching.
    if (fn.nargs >= 4)
        copy_init_object(fn.arg(3), made);
    set_result(fn, as_value(static_cast<as_object*>(made)));
}

namespace {

// Every drawing method but clear fetches the canvas first, whatever its arguments.
canvas* canvas_of(const fn_call& fn)
{
    sprite_instance* s = clip_of(fn);
    return s ? s->get_canvas() : nullptr;
}

} // namespace

void sprite_begin_fill(const fn_call& fn)
{
    canvas* c = canvas_of(fn);
    if (c == nullptr)
        return;
    rgba color(0, 0, 0, 255);
    if (fn.nargs >= 1)
        color = color_of(fn.arg(0).to_number(), 255);
    if (fn.nargs >= 2) {
        // Script alpha runs from 0 to 100 and is clamped before scaling, because a larger value
        // would wrap in the 8-bit field. Integer division rounds down: 50 gives 127 and 100 gives
        // 255.
        int a = to_int(fn.arg(1));
        a = a < 0 ? 0 : (a > 100 ? 100 : a);
        color.m_a = (uint8_t)(a * 255 / 100);
    }
    c->begin_fill(color);
}

void sprite_end_fill(const fn_call& fn)
{
    if (canvas* c = canvas_of(fn))
        c->end_fill();
}

void sprite_line_to(const fn_call& fn)
{
    canvas* c = canvas_of(fn);
    // With too few arguments nothing is drawn, though the canvas has already been fetched and so
    // may have just been created.
    if (c && fn.nargs >= 2)
        c->line_to(pixels_to_twips(fn.arg(0)), pixels_to_twips(fn.arg(1)));
}

void sprite_move_to(const fn_call& fn)
{
    canvas* c = canvas_of(fn);
    if (c && fn.nargs >= 2)
        c->move_to(pixels_to_twips(fn.arg(0)), pixels_to_twips(fn.arg(1)));
}

void sprite_curve_to(const fn_call& fn)
{
    canvas* c = canvas_of(fn);
    // The arguments are two points in x, y order, passed through in the order the script gave
    // them.
    if (c && fn.nargs >= 4)
        c->curve_to(pixels_to_twips(fn.arg(0)), pixels_to_twips(fn.arg(1)), pixels_to_twips(fn.arg(2)),
                    pixels_to_twips(fn.arg(3)));
}

void sprite_clear(const fn_call& fn)
{
    // Goes to the clip and not through canvas_of, so this call does not itself request a canvas
    // just to empty it.
    if (sprite_instance* s = clip_of(fn))
        s->clear_canvas();
}

namespace {

// The clamp takes the upper bound when the value is not a number.
double clamp_nan_high(double v, double high)
{
    // Both comparisons are false for NaN, which is how it ends at high. Reordering them, or using
    // a standard clamp, could change that result.
    return v < 0 ? 0 : (v <= high ? v : high);
}

} // namespace

void sprite_line_style(const fn_call& fn)
{
    canvas* c = canvas_of(fn);
    if (c == nullptr)
        return;
    if (fn.nargs == 0) {
        // Without arguments no new style is set: the current line index returns to 0 and a path is
        // added for what is drawn next.
        c->m_current_line = 0;
        c->add_path(false);
        return;
    }
    // The limit of 255 pixels gives at most 5100 twips, which fits the 16-bit width. A thickness
    // of 1.5 becomes 30, and one that reads as NaN becomes the full 255 pixels.
    const float thickness = (float)clamp_nan_high(fn.arg(0).to_number(), 255.0);
    const uint16_t width = (uint16_t)(thickness * 20.0f);
    rgba color(0, 0, 0, 255);
    if (fn.nargs >= 2)
        color = color_of((float)fn.arg(1).to_number(), 255);
    if (fn.nargs >= 3) {
        const float a = (float)clamp_nan_high(fn.arg(2).to_number(), 100.0);
        color.m_a = (uint8_t)(int)(a / 100.0f * 255.0f);
    }
    c->set_line_style(width, color);
}

void sprite_set_fps(const fn_call& fn)
{
    sprite_instance* s = clip_of(fn);
    if (s && fn.nargs == 1)
        s->set_fps((float)fn.arg(0).to_number());
}

void sprite_add_script(const fn_call& fn)
{
    sprite_instance* s = clip_of(fn);
    // Takes exactly one frame and function pair; any other argument count is ignored without a
    // message.
    if (s && fn.nargs == 2)
        s->add_script(to_int(fn.arg(0)), fn.arg(1).to_function());
}

void as_global_movieclip_ctor(const fn_call& fn)
{
    player* p = fn.env ? fn.env->get_player() : nullptr;
    root* r = p ? p->get_root() : nullptr;
    if (r == nullptr)
        return;
    // The new clip gets a definition of its own. This local reference keeps it alive during
    // creation, and the clip's m_def is itself a smart pointer.
    smart_ptr<sprite_definition> def(new sprite_definition(p, nullptr));
    // The root movie becomes the parent, but nothing here puts the clip in a display list.
    // is_placed_in exists for such clips, so that depth swaps leave them alone.
    character* clip = player::create_sprite_instance(p, def.get_ptr(), r, r->get_root_movie(), 0);
    set_result(fn, as_value(static_cast<as_object*>(clip)));
}

void register_sprite_methods()
{
    static const struct {
        const char* name;
        as_c_function_ptr fn;
    } METHODS[] = {
        {"play", sprite_play},
        {"stop", sprite_stop},
        {"gotoAndStop", sprite_goto_and_stop},
        {"gotoAndPlay", sprite_goto_and_play},
        {"nextFrame", sprite_next_frame},
        {"prevFrame", sprite_prev_frame},
        {"getBytesLoaded", sprite_get_bytes_loaded},
        {"getBytesTotal", sprite_get_bytes_total},
        {"swapDepths", sprite_swap_depths},
        {"duplicateMovieClip", sprite_duplicate_movieclip},
        {"getDepth", sprite_get_depth},
        {"createEmptyMovieClip", sprite_create_empty_movieclip},
        {"removeMovieClip", sprite_remove_movieclip},
        {"hitTest", sprite_hit_test},
        {"getBounds", sprite_get_bounds},
        {"localToGlobal", sprite_local_global},
        {"globalToLocal", sprite_global_local},
        {"startDrag", sprite_start_drag},
        {"stopDrag", sprite_stop_drag},
        {"loadMovie", sprite_loadmovie},
        {"unloadMovie", sprite_unloadmovie},
        {"getNextHighestDepth", sprite_getnexthighestdepth},
        {"getInstanceAtDepth", sprite_instance_at_depth},
        {"createTextField", sprite_create_text_field},
        {"attachMovie", sprite_attach_movie},
        {"beginFill", sprite_begin_fill},
        {"endFill", sprite_end_fill},
        {"lineTo", sprite_line_to},
        {"moveTo", sprite_move_to},
        {"curveTo", sprite_curve_to},
        {"clear", sprite_clear},
        {"lineStyle", sprite_line_style},
        {"setFPS", sprite_set_fps},
        {"addFrameScript", sprite_add_script},
    };
    // One known entry stands for the whole table, so a repeated call adds nothing. Renaming or
    // removing "play" in METHODS would defeat this check.
    if (get_builtin(BUILTIN_SPRITE_METHOD, ut_stringi("play"), nullptr))
        return;
    for (const auto& m : METHODS)
        add_builtin(BUILTIN_SPRITE_METHOD, ut_stringi(m.name), as_value((as_object*)new as_c_function(nullptr, m.fn)));
}

// Fills the builtin method tables for objects, clips, arrays, numbers and strings in one go; a new
// group of builtin methods belongs here too.
void standard_method_map_init()
{
    register_object_methods();
    register_sprite_methods();
    register_array_methods(nullptr);
    register_number_methods();
    register_string_methods();
}

} // namespace fplayer
