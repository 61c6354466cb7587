/*
 * Runs the script Array on a dense element list: its native methods, sorting, joining to text,
 * member access by name or index, and the hooks through which the collector reaches the elements.
 * A script call finds its native in the built-in table that register_array_methods fills, because
 * get_member looks there first. Apart from array_to_string, the natives get their array from
 * this_array and do nothing when the object is of another class. Both sort overloads end in
 * sort_copy. Joining is recursive, so it keeps a depth shared by all arrays besides a flag in each
 * one.
 */
#include "fplayer/src/fplayer/as_array.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/standard_members.h"
#include "fplayer/src/fplayer/as_native.h"
#include "fplayer/src/fplayer/action_run.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace fplayer {

namespace {

// Arrays inside arrays join one level per call; those nested deeper than this join to nothing.
const int MAX_JOIN_DEPTH = 256;
int s_join_depth = 0;
bool s_join_cut = false; // one message per outermost join

// Decimal digits only (the empty name counts); -1 otherwise or when too large.
int digits_index(const char* name)
{
    long long n = 0;
    for (const char* p = name; *p; p++) {
        if (*p < '0' || *p > '9')
            return -1;
        // The range test follows each digit, so n is at most 2147483647 before the next
        // multiplication and cannot overflow a long long. Leading zeros are accepted: "007" gives
        // 7.
        n = n * 10 + (*p - '0');
        if (n > 2147483647)
            return -1;
    }
    return (int)n;
}

const char* text_of(const as_value& v) { return v.is_string() ? v.to_string() : ""; }

// The class test has to come before the cast; callers take null to mean that there is no array to
// work on.
as_array* this_array(const fn_call& fn)
{
    return fn.this_ptr && fn.this_ptr->is(16) ? static_cast<as_array*>(fn.this_ptr) : nullptr;
}


// Orders a before b; merges into a copy so a comparator that is not a strict order cannot
// corrupt the elements.
template <class Less>
void sort_copy(array<as_value>& elements, Less less)
{
    std::vector<as_value> copy;
    for (int i = 0; i < elements.size(); i++)
        copy.push_back(elements[i]);
    std::vector<as_value> tmp(copy.size());
    // Bottom-up merge sort: runs of width 1, 2, 4 and so on are merged in pairs. With five
    // elements the first pass merges 0 with 1 and 2 with 3, while the clamped mid and hi leave
    // element 4 as a run without a partner, which is just copied.
    for (size_t width = 1; width < copy.size(); width *= 2) {
        for (size_t lo = 0; lo < copy.size(); lo += 2 * width) {
            const size_t mid = std::min(lo + width, copy.size());
            const size_t hi = std::min(lo + 2 * width, copy.size());
            size_t a = lo, b = mid, o = lo;
            // The right run gives its element first only when that one is strictly less, so equal
            // elements keep their order.
            while (a < mid && b < hi)
                tmp[o++] = less(copy[b], copy[a]) ? copy[b++] : copy[a++];
            while (a < mid)
                tmp[o++] = copy[a++];
            while (b < hi)
                tmp[o++] = copy[b++];
        }
        copy.swap(tmp);
    }
    // A comparator script may have changed the array's length meanwhile, so only positions present
    // in both lists are written back.
    for (int i = 0; i < elements.size() && i < (int)copy.size(); i++)
        elements[i] = copy[i];
}

void array_to_string(const fn_call& fn)
{
    set_value_result(fn, fn.this_ptr ? as_value(fn.this_ptr->to_string()) : as_value(""));
}

void array_push(const fn_call& fn)
{
    if (as_array* a = this_array(fn)) {
        for (int i = 0; i < fn.nargs; i++)
            a->push(fn.arg(i));
        set_value_result(fn, as_value(a->size()));
    }
}

// An empty array sets no result. Otherwise the last element goes into the result before the resize
// discards it.
void array_pop(const fn_call& fn)
{
    as_array* a = this_array(fn);
    if (a && a->size() > 0) {
        set_value_result(fn, a->m_elements.back());
        a->m_elements.resize(a->size() - 1);
    }
}

void array_shift(const fn_call& fn)
{
    as_array* a = this_array(fn);
    if (a && a->size() > 0) {
        set_value_result(fn, a->m_elements[0]);
        for (int i = 1; i < a->size(); i++)
            a->m_elements[i - 1] = a->m_elements[i];
        a->m_elements.resize(a->size() - 1);
    }
}

// Builds a new list with the arguments in front, in their given order: unshift(1, 2) on [3] leaves
// [1, 2, 3] and returns 3.
void array_unshift(const fn_call& fn)
{
    if (as_array* a = this_array(fn)) {
        array<as_value> next;
        for (int i = 0; i < fn.nargs; i++)
            next.push_back(fn.arg(i));
        for (int i = 0; i < a->size(); i++)
            next.push_back(a->m_elements[i]);
        a->m_elements = next;
        set_value_result(fn, as_value(a->size()));
    }
}

// Swaps in place from both ends, so the middle element of an odd length stays put; the result is
// the same array, not a copy.
void array_reverse(const fn_call& fn)
{
    as_array* a = this_array(fn);
    if (a == nullptr)
        return;
    for (int i = 0, j = a->size() - 1; i < j; i++, j--) {
        as_value t = a->m_elements[i];
        a->m_elements[i] = a->m_elements[j];
        a->m_elements[j] = t;
    }
    set_value_result(fn, as_value((as_object*)a));
}

// Array arguments are flattened by one level only: [1].concat([2, [3]]) gives [1, 2, [3]]. The
// called array stays unchanged, as the work is done on a copy of its elements.
void array_concat(const fn_call& fn)
{
    as_array* a = this_array(fn);
    if (a == nullptr)
        return;
    smart_ptr<as_array> out(new as_array(fn.env->get_player()));
    out->m_elements = a->m_elements;
    for (int i = 0; i < fn.nargs; i++) {
        as_object* o = fn.arg(i).to_object();
        if (o && o->is(16)) {
            for (int k = 0; k < static_cast<as_array*>(o)->size(); k++)
                out->push(static_cast<as_array*>(o)->m_elements[k]);
        } else {
            out->push(fn.arg(i));
        }
    }
    set_value_result(fn, as_value(out.get_ptr()));
}

void array_join(const fn_call& fn)
{
    // The temporary string behind c_str() lives until the end of the full expression, so the
    // separator stays valid during the join. Splitting this into a stored pointer and a later call
    // would leave the pointer dangling.
    if (as_array* a = this_array(fn))
        set_value_result(fn, as_value(a->join(fn.nargs > 0 && !fn.arg(0).is_undefined() ? string_of(fn.arg(0)).c_str() : ",")));
}

// Negative positions count from the end, then the result is limited to 0..length. For length 5, -2
// becomes 3, -9 becomes 0 and 8 becomes 5.
int clamp_bound(int v, int length)
{
    if (v < 0)
        v += length;
    return v < 0 ? 0 : (v > length ? length : v);
}

// The end is exclusive: slice(1, -1) on four elements runs from 1 to 3 and copies elements 1 and
// 2. A begin at or past the end gives an empty array.
void array_slice(const fn_call& fn)
{
    as_array* a = this_array(fn);
    if (a == nullptr)
        return;
    const int begin = clamp_bound(fn.nargs > 0 ? to_int(fn.arg(0)) : 0, a->size());
    const int end = clamp_bound(fn.nargs > 1 ? to_int(fn.arg(1)) : a->size(), a->size());
    smart_ptr<as_array> out(new as_array(fn.env->get_player()));
    for (int i = begin; i < end; i++)
        out->push(a->m_elements[i]);
    set_value_result(fn, as_value(out.get_ptr()));
}

// The second argument is a count, not an end position. On [a, b, c, d], splice(1, 2, x) has begin
// 1 and end 3, so it returns [b, c] and leaves [a, x, d]; without a count the removal runs to the
// end.
void array_splice(const fn_call& fn)
{
    as_array* a = this_array(fn);
    if (a == nullptr)
        return;
    const int length = a->size();
    const int begin = clamp_bound(fn.nargs > 0 ? to_int(fn.arg(0)) : 0, length);
    int end = fn.nargs > 1 ? begin + to_int(fn.arg(1)) : length;
    end = end < 0 ? 0 : (end > length ? length : end);
    const bool insert = fn.nargs > 2 && !fn.arg(2).is_undefined();
    smart_ptr<as_array> removed(new as_array(fn.env->get_player()));
    array<as_value> kept;
    for (int i = 0; i < length; i++) {
        if (i == begin && insert)
            kept.push_back(fn.arg(2));
        if (i >= begin && i < end)
            removed->push(a->m_elements[i]);
        else
            kept.push_back(a->m_elements[i]);
    }
    a->m_elements = kept;
    set_value_result(fn, as_value(removed.get_ptr()));
}

void array_sort(const fn_call& fn)
{
    as_array* a = this_array(fn);
    if (a == nullptr)
        return;
    // Keeps the array alive while a comparator script runs, since that script could drop the last
    // other reference to it.
    smart_ptr<as_array> hold(a);
    if (fn.nargs > 0 && fn.arg(0).is_function())
        a->sort(fn.arg(0), fn.env);
    else
        a->sort(fn.nargs > 0 ? to_int(fn.arg(0)) : 0);
    set_value_result(fn, as_value((as_object*)a));
}

void array_length(const fn_call& fn)
{
    if (as_array* a = this_array(fn))
        set_value_result(fn, as_value(a->size()));
}

} // namespace

as_array::as_array(player* p) : as_object(p)
{
    set_ctor(as_value((as_object*)new as_c_function(nullptr, as_global_array_ctor)));
}

const char* as_array::to_string()
{
    // The member owns the text, so the returned pointer holds only until the next to_string() on
    // this array.
    m_text_cache = join(",");
    return m_text_cache.c_str();
}

ut_string as_array::join(const char* separator) const
{
    ut_string out;
    // An array that holds itself (directly or deeper) joins to an empty text the second time.
    if (m_joining)
        return out;
    // Tested before any state changes, so this early return has nothing to undo; m_joining and
    // s_join_depth must stay balanced on each path out.
    if (s_join_depth >= MAX_JOIN_DEPTH) {
        if (!s_join_cut)
            log_error("error: arrays nest deeper than %d, the inner ones join to an empty text\n", MAX_JOIN_DEPTH);
        s_join_cut = true;
        return out;
    }
    m_joining = true;
    s_join_depth++;
    // For a = [1, a] the inner call finds m_joining set and adds nothing, so the text is "1,".
    for (int i = 0; i < m_elements.size(); i++) {
        if (i > 0)
            out += separator;
        out += string_of(m_elements[i]).c_str();
    }
    // Once the outermost join ends, the message is armed again for the next one.
    if (--s_join_depth == 0)
        s_join_cut = false;
    m_joining = false;
    return out;
}

// The lookup order is built-in methods, then named members, then digits as an index. A member
// stored under a built-in name such as "push" is therefore hidden on reading.
bool as_array::get_member(const ut_stringi& name, as_value* out)
{
    as_value v;
    if (get_builtin(BUILTIN_ARRAY_METHOD, name, &v)) {
        v.set_property_target(this);
        if (out)
            *out = v;
        return true;
    }
    if (as_object::get_member(name, out))
        return true;
    const int index = digits_index(name.c_str());
    return index >= 0 && get_member(index, out);
}

bool as_array::set_member(const ut_stringi& name, const as_value& value)
{
    const int index = digits_index(name.c_str());
    // An index that the list refuses is passed on as an ordinary named member, for example
    // "2000000", which lies beyond MAX_INDEX.
    if (index >= 0 && set_member(index, value))
        return true;
    return as_object::set_member(name, value);
}

bool as_array::get_member(int index, as_value* out)
{
    if (index < 0 || index >= m_elements.size())
        return false;
    if (out)
        *out = m_elements[index];
    return true;
}

bool as_array::set_member(int index, const as_value& value)
{
    if (index < 0)
        return false;
    if (index > MAX_INDEX) {
        log_error("error: array index %d is beyond %d, not stored\n", index, MAX_INDEX);
        return false;
    }
    // Writing past the end fills the gap with default values: index 4 on two elements makes the
    // length 5, with 2 and 3 unset.
    if (index >= m_elements.size())
        m_elements.resize(index + 1);
    m_elements[index] = value;
    return true;
}

// Pushes the indexes, not the element values, after the base class has dealt with the named
// members.
void as_array::enumerate(as_environment* env)
{
    as_object::enumerate(env);
    for (int i = 0; i < m_elements.size(); i++)
        env->push(as_value(i));
}

// Elements that refer to the dying object are cleared; the other objects are queued in pending, so
// the search goes on through them without recursion here.
void as_array::clear_own_refs(as_object* dying, gc_pending& pending)
{
    as_object::clear_own_refs(dying, pending);
    for (int i = 0; i < m_elements.size(); i++) {
        as_object* o = m_elements[i].to_object();
        if (o == dying)
            m_elements[i].set_undefined();
        else if (o)
            pending.push_back(o);
    }
}

void as_array::hand_over_refs(gc_held& out)
{
    as_object::hand_over_refs(out);
    for (int i = 0; i < m_elements.size(); i++)
        if (as_object* o = m_elements[i].to_object()) {
            // The reference is added to out before the slot is cleared, so the object cannot be
            // destroyed in between.
            out.push_back(smart_ptr<as_object>(o));
            m_elements[i].set_undefined();
        }
}

void as_array::mark_refs(gc_pending& pending)
{
    as_object::mark_refs(pending);
    for (int i = 0; i < m_elements.size(); i++) {
        as_object* o = m_elements[i].to_object();
        // Objects that already bear this array's stamp are skipped, which keeps cycles from being
        // queued endlessly.
        if (o && o->m_alive_stamp != m_alive_stamp)
            pending.push_back(o);
    }
}

void as_array::sort(int options)
{
    auto text_less = [options](const as_value& a, const as_value& b) {
        const char* x = text_of(a);
        const char* y = text_of(b);
        // Texts that differ only in case fall through to the exact comparison, so "A" still sorts
        // before "a" instead of counting as equal.
        if ((options & CASEINSENSITIVE) && ut_string::stricmp(x, y) != 0)
            return ut_string::stricmp(x, y) < 0;
        return std::strcmp(x, y) < 0;
    };
    auto less = [options, text_less](const as_value& a, const as_value& b) {
        return (options & NUMERIC) ? a.to_number() < b.to_number() : text_less(a, b);
    };
    // Descending order swaps the arguments instead of negating the result, so equal elements still
    // keep their order. Options 18 (NUMERIC and DESCENDING) turn 3, 20, 1 into 20, 3, 1.
    if (options & DESCENDING)
        sort_copy(m_elements, [less](const as_value& a, const as_value& b) { return less(b, a); });
    else
        sort_copy(m_elements, less);
}

void as_array::sort(const as_value& compare_arg, as_environment* env)
{
    // The argument may sit on the script stack, which the comparator's script grows (and moves).
    const as_value compare(compare_arg);
    sort_copy(m_elements, [&](const as_value& a, const as_value& b) {
        env->push(a);
        env->push(b);
        // The drop below must match the two pushes; otherwise the script stack would grow with
        // each comparison. A result of 1 places a ahead of b.
        const as_value r = call_method(compare, env, compare, 2, env->get_top_index(), "sort");
        env->drop(2);
        return to_int(r) == 1;
    });
}

void as_global_array_ctor(const fn_call& fn)
{
    smart_ptr<as_array> a(new as_array(fn.env ? fn.env->get_player() : nullptr));
    // With both fields at -1 the element count lies on top of the stack and the elements below it;
    // the first one popped becomes index 0. The count is limited to what the stack holds, and a
    // negative count gives an empty array.
    if (fn.nargs == -1 && fn.first_arg_bottom_index == -1) {
        int count = to_int(fn.env->pop());
        const int available = fn.env->get_stack_size();
        count = count > available ? available : count;
        for (int i = 0; i < count; i++)
            a->push(fn.env->pop());
    } else if (fn.nargs == 1) {
        const int n = to_int(fn.arg(0));
        // A single argument is a length: 3 gives three default elements. The bound caps it at
        // MAX_INDEX + 1 elements, the same length that a store at the highest index can reach.
        for (int i = 0; i < n && i <= as_array::MAX_INDEX; i++)
            a->push(as_value());
    } else {
        for (int i = 0; i < fn.nargs; i++)
            a->push(fn.arg(i));
    }
    set_value_result(fn, as_value((as_object*)a.get_ptr()));
}

as_function* array_init(player* p)
{
    as_function* ctor = new as_c_function(p, as_global_array_ctor);
    // These numbers repeat as_array::sort_option and must stay equal to it, because array_sort
    // passes the script's integer straight to sort(). They are single bits, so scripts can combine
    // them.
    static const struct {
        const char* name;
        int value;
    } OPTIONS[] = {{"CASEINSENSITIVE", 1}, {"DESCENDING", 2}, {"UNIQUESORT", 4}, {"RETURNINDEXEDARRAY", 8}, {"NUMERIC", 16}};
    for (const auto& o : OPTIONS)
        ctor->builtin_member(ut_stringi(o.name), as_value(o.value));
    register_array_methods(p);
    return ctor;
}

void register_array_methods(player*)
{
    // A new native needs an entry here to be found by get_member; the count follows from the
    // table's size.
    static const builtin_native METHODS[] = {
        {"toString", array_to_string}, {"push", array_push},       {"pop", array_pop},   {"concat", array_concat},
        {"join", array_join},          {"reverse", array_reverse}, {"sort", array_sort}, {"shift", array_shift},
        {"unshift", array_unshift},    {"slice", array_slice},     {"splice", array_splice}};
    add_builtin_natives(BUILTIN_ARRAY_METHOD, METHODS, (int)(sizeof(METHODS) / sizeof(METHODS[0])), array_length);
}

} // namespace fplayer
