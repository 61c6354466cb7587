/*
 * Keeps a parent's children in an array ordered by depth, beside an index from name to child, and
 * places, moves, replaces, removes, advances and draws them. Removal sends events whose scripts
 * may change the same list, so the code holds counted references, records removals under way in
 * m_removing and looks positions up again afterwards. Advancing and constructing work on a
 * snapshot of the children, while drawing walks the array itself from the lowest depth up and
 * opens and closes masks on the way.
 */
#include "fplayer/src/fplayer/display_list.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/action_buffer.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/render_handler.h"
#include "fplayer/src/fplayer/root.h"

#include <cstdio>
#include <cstring>

namespace fplayer {

// Sends no events by itself, unlike clear(), which gives each child it removes its KILL_FOCUS and
// UNLOAD.
display_list::~display_list() {}

int display_list::find_display_index(int depth) const
{
    // Binary search for the first entry whose depth is not below the wanted one.
    int lo = 0, hi = m_display_object_array.size();
    // With depths 1, 3, 3, 7, a search for 3 gives index 1, for 5 gives 3 and for 9 gives 4, the
    // size. Callers must therefore check both the bound and the depth found.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (get_character(mid)->m_depth < depth)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

character* display_list::get_character_at_depth(int depth) const
{
    // Several children may share a depth; this finds the first of them, and since insertion goes
    // in front of equals, that is normally the latest one placed there.
    const int i = find_display_index(depth);
    if (i < size() && get_character(i)->m_depth == depth)
        return get_character(i);
    return nullptr;
}

character* display_list::get_character_by_name(const ut_string& name) const
{
    // Walks upwards, so the lowest of several children with the same name wins. The index used by
    // get_character_by_name_i() instead keeps the holder it already has.
    for (int i = 0; i < size(); i++)
        if (get_character(i)->get_name() == name)
            return get_character(i);
    return nullptr;
}

character* display_list::get_character_by_name_i(const ut_stringi& name) const
{
    character* ch = nullptr;
    m_name_index.get(stringi_pointer(&name), &ch);
    return ch;
}

// Compares identity, not depth, because remove() zeroes m_depth while the child is still in the
// array, and a search by depth would then miss it. Returns -1 for a child that is not listed.
int display_list::index_of(const character* ch) const
{
    for (int i = 0; i < size(); i++)
        if (get_character(i) == ch)
            return i;
    return -1;
}

void display_list::index_name(character* ch)
{
    // The key points at the child's own name string, so the entry must be erased before the child
    // is released. An empty name gets no entry, and a name already taken stays with its present
    // holder.
    const stringi_pointer key(&ch->get_name());
    if (ch->get_name().length() > 0 && m_name_index.find_index(key) < 0)
        m_name_index.set(key, ch);
}

void display_list::unindex_name(character* ch, const ut_string& name)
{
    if (name.length() == 0)
        return;
    // The key is the child's own name: after a rename it reads the new name already, and the
    // entry is found by its character.
    auto it = m_name_index.find(stringi_pointer(&ch->get_name()));
    if (it == m_name_index.end() || it->second != ch)
        for (it = m_name_index.begin(); it != m_name_index.end() && it->second != ch;)
            ++it;
    // A child whose name was already taken by a sibling has no entry of its own, and the sibling's
    // entry must stay.
    if (it == m_name_index.end())
        return;
    m_name_index.erase(it);
    // A sibling of the same name takes the entry over.
    for (int i = 0; i < size(); i++) {
        character* other = get_character(i);
        if (other != ch && stringi_pointer(&other->get_name()) == stringi_pointer(&name)) {
            m_name_index.set(stringi_pointer(&other->get_name()), other);
            return;
        }
    }
}

// Call it after the child's name has changed. If one of two children called "a" becomes "b" and
// held the entry, the other takes over "a", and the renamed child is entered under "b" unless that
// name is taken.
void display_list::rename(character* ch, const ut_string& old_name)
{
    if (index_of(ch) < 0)
        return;
    unindex_name(ch, old_name);
    index_name(ch);
}

namespace {
// A child keeps its depth in 16 bits; outside that the list would lose its order.
int storable_depth(int depth)
{
    // For example, -5 becomes 0 and 70000 becomes 65535, each with a log line.
    const int stored = depth < 0 ? 0 : depth > 0xFFFF ? 0xFFFF : depth;
    if (stored != depth)
        log_error("display list: depth %d is out of range, %d used\n", depth, stored);
    return stored;
}

void apply_placement(character* ch, const cxform* cx, const matrix* mx, const effect* fx)
{
    // A null part falls back to the shared identity, so a newly added child does not keep a
    // transform from an earlier use. In move_display_object() a null part means "leave as it is"
    // instead.
    ch->set_cxform_ptr(cx ? cx : &cxform::identity);
    ch->set_matrix_ptr(mx ? mx : &matrix::identity);
    ch->set_effect_ptr(fx ? fx : &effect::identity);
}
} // namespace

void display_list::add_display_object(character* ch, int depth, bool replace, const cxform* cx, const matrix* mx,
                                      const effect* fx, float ratio, int clip_depth)
{
    // The caller may hold no counted reference, and the removal below can run scripts before the
    // array takes its own.
    smart_ptr<character> hold(ch);
    depth = storable_depth(depth);
    int index = find_display_index(depth);
    if (replace && index < size() && get_character(index)->m_depth == depth) {
        remove(index);
        // The removed child's unload scripts may have changed the list.
        index = find_display_index(depth);
    }
    // Searches read the depth from the child itself, so it must be set before the child enters the
    // array.
    ch->m_depth = (uint16_t)depth;
    apply_placement(ch, cx, mx, fx);
    ch->m_ratio = ratio;
    ch->m_clip_depth = (uint16_t)clip_depth;
    display_object_info info;
    info.m_character = ch;
    m_display_object_array.insert(index, info);
    index_name(ch);
    // Comes after the insertion and the indexing, so anything frame 0 runs can already find this
    // child in its parent's list.
    ch->execute_frame_tags(0, false);
    root* r = ch->has_keypress_event() ? ch->get_root() : nullptr;
    if (r)
        r->get_keypress_listener().add(ch);
}

void display_list::move_display_object(int depth, const cxform* cx, const matrix* mx, const effect* fx, float ratio,
                                       int)
{
    if (size() == 0) {
        log_error("error: move_display_object() -- no objects on display list\n");
        return;
    }
    // The search may stop at a child above the wanted depth, so the depth is compared below. Past
    // the last child the move is dropped silently; the unnamed last argument is not used, and
    // m_clip_depth keeps its value.
    const int index = find_display_index(depth);
    if (index >= size())
        return;
    character* ch = get_character(index);
    if (ch->m_depth != depth) {
        log_error("error: move_display_object() -- no object at depth %d\n", depth);
        return;
    }
    if (!ch->get_accept_anim_moves())
        return;
    // Each null part leaves the present one alone: a move that brings only a matrix keeps the
    // colour transform and the effect. The ratio has no such marker and is always overwritten.
    if (cx)
        ch->set_cxform_ptr(cx);
    if (mx)
        ch->set_matrix_ptr(mx);
    if (fx)
        ch->set_effect_ptr(fx);
    ch->m_ratio = ratio;
}

void display_list::replace_display_object(character* ch, int depth, const cxform* cx, const matrix* mx,
                                          const effect* fx, float ratio, int clip_depth)
{
    // Null transforms are inherited from the child being replaced. With nobody at that depth there
    // is nothing to inherit, and a plain add gives identities for them.
    character* old = get_character_at_depth(depth);
    if (old == nullptr) {
        add_display_object(ch, depth, true, cx, mx, fx, ratio, clip_depth);
        return;
    }
    // The old child's transforms, by value when they are its own, by pointer otherwise.
    const bool own_cx = old->owns(old->get_cxform()), own_mx = old->owns(old->get_matrix());
    const bool own_fx = old->owns(old->get_effect());
    const cxform old_cx = *old->get_cxform();
    const matrix old_mx = *old->get_matrix();
    effect old_fx;
    old_fx.m_blend_mode = old->get_effect()->m_blend_mode;
    old_fx.m_filters = old->get_effect()->m_filters;
    const cxform* old_cx_ptr = old->get_cxform();
    const matrix* old_mx_ptr = old->get_matrix();
    const effect* old_fx_ptr = old->get_effect();
    smart_ptr<character> hold_old(old); // the remembered pointers may point into its block

    add_display_object(ch, depth, true, cx, mx, fx, ratio, clip_depth);
    // Must follow the add, which has just set identities for the null parts. A value the old child
    // owned is stored as the new child's own copy, and a shared one stays shared by pointer.
    if (cx == nullptr)
        own_cx ? ch->store_cxform(old_cx) : ch->set_cxform_ptr(old_cx_ptr);
    if (mx == nullptr)
        own_mx ? ch->store_matrix(old_mx) : ch->set_matrix_ptr(old_mx_ptr);
    if (fx == nullptr)
        own_fx ? ch->store_effect(old_fx) : ch->set_effect_ptr(old_fx_ptr);
}

void display_list::remove_display_object(int depth, int id)
{
    int index = find_display_index(depth);
    if (index >= size() || get_character(index)->m_depth != depth)
        return;
    // An id of -1 takes the first child at the depth. Otherwise children of equal depth are
    // stepped through: with ids 8 and 9 both at depth 5, asking for 9 passes over 8. Without a
    // match the list stays as it was.
    if (id != -1) {
        while (index < size() && get_character(index)->m_depth == depth && get_character(index)->m_id != id)
            index++;
        if (index >= size() || get_character(index)->m_depth != depth) {
            log_error("remove_display_object: no character at depth %d with id %d\n", depth, id);
            return;
        }
    }
    remove(index);
}

void display_list::remove_display_object(character* ch)
{
    const int index = index_of(ch);
    if (index >= 0)
        remove(index);
}

bool display_list::is_being_removed(const character* ch) const
{
    // The recorded pointers stay valid because each remove() holds a counted reference until it
    // has taken its entry off again.
    for (int i = 0; i < m_removing.size(); i++)
        if (m_removing[i] == ch)
            return true;
    return false;
}

void display_list::remove(int index)
{
    // Erasing the array entry drops the list's reference, so this one keeps the child alive up to
    // the last line.
    smart_ptr<character> ch = m_display_object_array[index].m_character;
    // Asked again from its own unload scripts: the removal under way finishes it.
    if (is_being_removed(ch.get_ptr()))
        return;
    m_removing.push_back(ch.get_ptr());
    // The child's own children go first, then it gets its events. It is still in the array and the
    // name index meanwhile, so its unload scripts can find it.
    ch->clear_display_objects();
    ch->on_event(event_id(event_id::KILL_FOCUS));
    ch->on_event(event_id(event_id::UNLOAD));
    ch->m_depth = 0;
    if (root* r = ch->get_root()) {
        r->get_keypress_listener().remove(ch.get_ptr());
        // Parked, the child keeps its address; a drag of it must not pass to its next use.
        if (r->m_drag_state.m_character == ch.get_ptr())
            r->stop_drag();
    }
    // Must come before the child can be released, since the index key points into it.
    unindex_name(ch.get_ptr(), ch->get_name());
    // Children's own removals may have run scripts; find the entry again.
    const int at = index_of(ch.get_ptr());
    if (at >= 0)
        m_display_object_array.remove(at);
    // Removals nest, and an inner one takes its entry off before it returns, so the last entry is
    // the one pushed above.
    m_removing.remove(m_removing.size() - 1);
    player* p = ch->get_player();
    // The local reference is one of those counted, so at most one other holder is left when the
    // player is told.
    if (p && ch->get_ref_count() <= 2)
        p->notify_unused_instance(ch.get_ptr());
}

void display_list::clear()
{
    // Children whose removal is under way stay until that removal ends.
    int i = 0;
    // Removing a child closes the gap, so the next one slides into position i and the index must
    // not advance.
    while (i < size()) {
        if (is_being_removed(get_character(i)))
            i++;
        else
            remove(i);
    }
}

void display_list::clear_unaffected(const array<int>& depths)
{
    int i = 0;
    while (i < size()) {
        // The depths given are those to keep: with children at 1, 2 and 5 and a list holding only
        // 2, the children at 1 and 5 are removed.
        bool keep = false;
        for (int j = 0; j < depths.size() && !keep; j++)
            keep = depths[j] == get_character(i)->m_depth;
        if (keep || is_being_removed(get_character(i)))
            i++;
        else
            remove(i);
    }
}

void display_list::swap_characters(character* a, character* b)
{
    const int ia = index_of(a), ib = index_of(b);
    if (a == b || ia < 0 || ib < 0)
        return;
    // Exchanges the slots only and leaves each m_depth alone, so the array stays in order only if
    // the depths are exchanged as well.
    m_display_object_array[ia].m_character = b;
    m_display_object_array[ib].m_character = a;
}

void display_list::change_character_depth(character* ch, int depth)
{
    // The array may hold the last reference, which would be dropped between taking the child out
    // and putting it back.
    smart_ptr<character> hold(ch);
    const int at = index_of(ch);
    // A script can ask this of a clip that already left its parent's list.
    if (at < 0)
        return;
    depth = storable_depth(depth);
    ch->m_depth = (uint16_t)depth;
    // Taken out before the search, so that the search runs over an ordered array. Moving the child
    // at 1 to 5 among 1, 4, 9 leaves 4, 9, finds index 1 and gives 4, 5, 9. The name index needs
    // no change.
    m_display_object_array.remove(at);
    display_object_info info;
    info.m_character = ch;
    m_display_object_array.insert(find_display_index(depth), info);
}

int display_list::get_highest_depth() const
{
    if (size() == 0)
        return 16384;
    // The result is one above the highest child but at least 16384: a top depth of 20 gives 16384,
    // and 20000 gives 20001.
    int highest = 16383;
    for (int i = 0; i < size(); i++)
        if (get_character(i)->m_depth > highest)
            highest = get_character(i)->m_depth;
    return highest + 1;
}

// Calls f on the children present at the start, lowest depth first. Counted copies keep them alive
// if f changes the list: a child removed meanwhile is still visited, and one added is not.
template <class F>
void display_list::for_each_snapshot(F f)
{
    if (size() == 0)
        return;
    player* p = get_character(0)->get_player();
    array<smart_ptr<character>> local;
    // The player's stack is shared by nested calls: a call made from inside f pushes above the
    // entries waiting here and drains back to its own bottom. Without a player a local array
    // serves.
    array<smart_ptr<character>>& stack = p ? p->get_character_stack() : local;
    const int bottom = stack.size();
    // Pushed from the top depth down, because the stack hands entries back in reverse.
    for (int i = size() - 1; i >= 0; i--)
        stack.push_back(m_display_object_array[i].m_character);
    while (stack.size() > bottom) {
        // Copied out and popped before f runs, since a nested call may grow the stack and move its
        // storage.
        smart_ptr<character> ch = stack.back();
        stack.resize(stack.size() - 1);
        if (ch)
            f(ch.get_ptr());
    }
}

bool display_list::advance(float delta)
{
    bool more = false;
    for_each_snapshot([&](character* ch) {
        if (!ch->m_need_advance)
            return;
        ch->advance(delta);
        // Read after the call, because advance() itself decides whether the child has more to do.
        // Children skipped above have a clear flag and add nothing to the result.
        more = more || ch->m_need_advance;
    });
    return more;
}

void display_list::construct()
{
    // Children added during this pass are not in the snapshot and so are not constructed by it.
    for_each_snapshot([](character* ch) { ch->construct(); });
}

namespace {
// Gives 0 when there is no player or the stack is empty, which display() takes as nothing to
// restore.
int blend_stack_top(character* ch)
{
    player* p = ch->get_player();
    if (p == nullptr || p->get_blend_mode_stack().size() == 0)
        return 0;
    return p->get_blend_mode_stack().back();
}

void begin_scissor(character* mask)
{
    // Needs a render handler, which the caller has checked. The bound goes through the parent's
    // world matrix and from twips to pixels at 20 to one: x from 200 to 2000 becomes 10 to 100
    // before the root maps it to the screen. The casts drop fractions.
    rect bound;
    mask->get_bound(&bound);
    if (character* parent = mask->get_parent())
        parent->get_world_matrix().transform(&bound);
    point a(bound.m_x_min / 20.0f, bound.m_y_min / 20.0f), b(bound.m_x_max / 20.0f, bound.m_y_max / 20.0f);
    if (root* r = mask->get_root()) {
        r->logical_to_screen(a);
        r->logical_to_screen(b);
    }
    s_render_handler->begin_scissor_mask((int)a.m_x, (int)a.m_y, (int)b.m_x, (int)b.m_y);
}
} // namespace

void display_list::display()
{
    // Without a handler the walk still calls display() on the children and leaves out only the
    // mask calls.
    render_handler* rh = s_render_handler;
    bool masked = false, scissor = false;
    int mask_depth = 0, scissor_depth = 0;
    for (int i = 0; i < size(); i++) {
        character* ch = get_character(i);
        const cxform& cx = *ch->get_cxform();
        // A child skipped here neither opens nor closes a mask, so an open one ends at the next
        // child drawn beyond its depth or at the end of the list.
        if (!ch->m_visible || (cx.m_[3][0] == 0 && cx.m_[3][1] == 0))
            continue;
        // A scissor whose clips were all hidden clips nothing past its depth.
        if (scissor && ch->m_depth > scissor_depth) {
            if (rh)
                rh->end_scissor_mask();
            scissor = false;
        }
        // The clip depth is inclusive: a mask with clip depth 6 still covers a child at 6, and the
        // first visible one at 7 or above ends it.
        if (masked && ch->m_depth > mask_depth) {
            if (rh)
                rh->disable_mask();
            masked = false;
        }
        if (ch->m_clip_depth == 0) {
            ch->display();
            // A scissor serves a single drawn child and is closed straight after it, whereas a
            // submitted mask stays on up to its depth.
            if (scissor) {
                if (rh)
                    rh->end_scissor_mask();
                scissor = false;
            }
            continue;
        }
        // A mask with "scissor" in its name clips by its bounding rectangle and is not drawn
        // itself; the match depends on case.
        if (std::strstr(ch->get_name().c_str(), "scissor")) {
            if (rh) {
                begin_scissor(ch);
                if (scissor)
                    rh->end_scissor_mask();
            }
            scissor = true;
            scissor_depth = ch->m_clip_depth;
            continue;
        }
        // Read before the mask is drawn, so that the blend mode in force can be set again once the
        // mask has been submitted.
        const int saved_blend = blend_stack_top(ch);
        if (rh)
            rh->begin_submit_mask();
        // Drawn between the begin and end calls, so its shape goes into the mask instead of the
        // picture.
        ch->display();
        if (rh) {
            if (scissor)
                rh->end_scissor_mask();
            rh->end_submit_mask();
            if (saved_blend != 0)
                rh->set_blend_mode((blend_mode::id)saved_blend);
        }
        scissor = false;
        masked = true;
        mask_depth = ch->m_clip_depth;
    }
    // A mask whose range reaches past the last child is still open here and would go on clipping
    // whatever is drawn after this list.
    if (scissor && rh)
        rh->end_scissor_mask();
    if (masked && rh)
        rh->disable_mask();
}

void display_list::push_refs(gc_pending& pending)
{
    // Hands the collector the children still listed; a removed one must be reached some other way.
    for (int i = 0; i < size(); i++)
        pending.push_back(get_character(i));
}

void display_list::dump(ut_string& indent) const
{
    // The caller's indent is lengthened in place for the printing and put back at the end.
    const ut_string saved = indent;
    indent += "  ";
    std::printf("%s*** displaylist ***\n", indent.c_str());
    for (int i = 0; i < size(); i++) {
        const ut_string& name = get_character(i)->get_name();
        if (name.length())
            std::printf("%s%s\n", indent.c_str(), name.c_str());
        else
            std::printf("%s<noname>\n", indent.c_str());
    }
    indent = saved;
}

} // namespace fplayer
