/*
 * Runs a script function repeatedly from the movie's frame time. The constructor copies the call's
 * extra arguments and joins the root's listener list, advance accumulates time and makes the call,
 * and clear leaves the list. The two collector hooks cover the same values: this, function and
 * arguments.
 */
#include "fplayer/src/fplayer/as_timer.h"

#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"

namespace fplayer {

namespace {

root* root_of(player* p)
{
    return p ? p->get_root() : nullptr;
}

} // namespace

as_timer::as_timer(const as_value& this_value, const as_value& function, double interval_ms, const fn_call& fn,
                   int first_extra)
    : as_object(fn.env ? fn.env->get_player() : nullptr), m_interval((float)interval_ms / 1000.0f),
      m_this(this_value), m_function(function)
{
    for (int i = first_extra < 0 ? 0 : first_extra; i < fn.nargs; i++)
        m_args.push_back(fn.arg(i));
    // Without a movie there is no clock to drive the timer; it stays inert.
    if (root* r = root_of(get_player()))
        r->get_listener().add(this);
}

as_timer::~as_timer() {}

void as_timer::advance(float delta_seconds)
{
    m_elapsed += delta_seconds;
    // The negated form also returns when the interval is NaN, so such a timer does not fire.
    if (!(m_elapsed >= m_interval))
        return;
    // Resets instead of subtracting, so overshoot is dropped and one advance makes at most one
    // call. With 100 ms and steps of 0.04 s, the third step reaches 0.12, fires and restarts from
    // 0.
    m_elapsed = 0;
    player* p = get_player();
    if (p == nullptr)
        return;
    as_environment env(p);
    // Pushed in reverse so the first argument ends on top, at the index given to call_method.
    for (int i = m_args.size() - 1; i >= 0; i--)
        env.push(m_args[i]);
    call_method(m_function, &env, m_this, m_args.size(), env.get_top_index(), "timer");
}

void as_timer::clear()
{
    if (root* r = root_of(get_player()))
        r->get_listener().remove(this);
}

void as_timer::clear_own_refs(as_object* dying, gc_pending& pending)
{
    as_object::clear_own_refs(dying, pending);
    // A reference to the dying object is overwritten with 0; other objects are queued so the walk
    // reaches what they hold.
    auto clear_value = [&](as_value& v) {
        as_object* o = v.to_object();
        if (o == dying)
            v = as_value(0);
        else if (o)
            pending.push_back(o);
    };
    clear_value(m_this);
    clear_value(m_function);
    for (int i = 0; i < m_args.size(); i++)
        clear_value(m_args[i]);
}

// What the timer calls must survive as long as the timer does.
void as_timer::mark_refs(gc_pending& pending)
{
    as_object::mark_refs(pending);
    auto mark = [&](const as_value& v) {
        as_object* o = v.to_object();
        // Objects already carrying this timer's stamp are skipped, which keeps reference cycles
        // from being queued forever.
        if (o && o->m_alive_stamp != m_alive_stamp)
            pending.push_back(o);
    };
    mark(m_this);
    mark(m_function);
    for (int i = 0; i < m_args.size(); i++)
        mark(m_args[i]);
}

} // namespace fplayer
