#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/action_run.h"

#include <cstring>

namespace fplayer {

namespace {

// The value a Throw raised that no Try has taken yet; it unwinds runs until one catches it.
struct pending_throw_state {
    bool active = false;
    as_value value;
};

pending_throw_state& pending_throw()
{
    static pending_throw_state state;
    return state;
}

void raise_script_throw(const as_value& v)
{
    pending_throw().active = true;
    pending_throw().value = v;
}

void bind_caught_value(run_state& s, const try_block& t, const as_value& v)
{
    if (t.catch_in_register) {
        const int r = t.catch_register;
        as_value* reg = s.is_function2 ? s.local_register(r) : (r < 4 ? &s.env->global_register(r) : nullptr);
        if (reg)
            *reg = v;
        return;
    }
    if (s.env->in_function())
        s.env->set_local(t.catch_name, v);
    else
        s.env->set_variable(t.catch_name, v, s.with_stack);
}

int read_try_u16(const unsigned char* p) { return p[0] | (p[1] << 8); }

} // namespace

bool script_throw_pending() { return pending_throw().active; }

void drop_uncaught_throw()
{
    if (!pending_throw().active)
        return;
    log_error("error: a script threw '%s' and nothing caught it\n", string_of(pending_throw().value).c_str());
    pending_throw().active = false;
    pending_throw().value.set_undefined();
}

void exception_action_throw(run_state& s, int)
{
    s.env->ensure_depth(1);
    const as_value v = s.top(0);
    s.env->drop(1);
    raise_script_throw(v);
}

// Try: flags, the sizes of the try, catch and finally blocks, then the catch variable's name or
// register; the try block follows the record.
void exception_action_try(run_state& s, int)
{
    const unsigned char* d = s.data();
    const int n = s.data_length();
    if (n < 7) {
        log_error("error: try record at %d is too short\n", s.pc);
        return;
    }
    try_block t;
    const int flags = d[0];
    t.has_catch = (flags & 1) != 0;
    t.catch_in_register = (flags & 4) != 0;
    const int try_size = read_try_u16(d + 1);
    const int catch_size = (flags & 1) ? read_try_u16(d + 3) : 0;
    const int finally_size = (flags & 2) ? read_try_u16(d + 5) : 0;
    if (t.catch_in_register) {
        t.catch_register = n > 7 ? d[7] : 0;
    } else {
        const void* zero = n > 7 ? std::memchr(d + 7, 0, n - 7) : nullptr;
        t.catch_name = zero ? ut_string((const char*)d + 7) : ut_string();
    }
    t.stack_size = s.env->get_stack_size();
    t.start = s.next;
    t.catch_start = t.start + try_size;
    t.finally_start = t.catch_start + catch_size;
    t.end = t.finally_start + finally_size;
    if (t.end > s.buf.get_length()) {
        log_error("error: try blocks at %d run past the action buffer\n", s.pc);
        s.finished = true;
        return;
    }
    s.tries.push_back(t);
}

// After an action raised: the innermost block that can take the value gets it; without one the
// run ends and its caller's run goes on unwinding.
void catch_pending_throw(run_state& s)
{
    while (!s.tries.empty()) {
        try_block& t = s.tries.back();
        if (t.stage != try_block::IN_FINALLY && s.env->get_stack_size() > t.stack_size)
            s.env->drop(s.env->get_stack_size() - t.stack_size);
        if (t.stage == try_block::IN_TRY && t.has_catch) {
            t.stage = try_block::IN_CATCH;
            const as_value v = pending_throw().value;
            pending_throw().active = false;
            pending_throw().value.set_undefined();
            bind_caught_value(s, t, v);
            s.next = t.catch_start;
            return;
        }
        if (t.stage != try_block::IN_FINALLY && t.finally_start < t.end) {
            t.stage = try_block::IN_FINALLY;
            t.rethrow = true;
            t.thrown = pending_throw().value;
            pending_throw().active = false;
            pending_throw().value.set_undefined();
            s.next = t.finally_start;
            return;
        }
        s.tries.pop_back();
    }
    s.finished = true;
}

// Moves on from blocks that ended: a try block that ends normally skips its catch block, and a
// finally block entered by a throw raises it again.
void settle_try_blocks(run_state& s)
{
    while (!s.tries.empty() && !s.finished) {
        try_block& t = s.tries.back();
        if (s.pc < t.start || s.pc >= t.end) {
            const bool rethrow = t.rethrow;
            const as_value thrown = t.thrown;
            s.tries.pop_back();
            if (rethrow) {
                raise_script_throw(thrown);
                s.next = s.pc;
                catch_pending_throw(s);
                s.pc = s.next;
            }
            continue;
        }
        if (t.stage == try_block::IN_TRY && s.pc >= t.catch_start) {
            t.stage = try_block::IN_FINALLY;
            s.pc = t.finally_start;
            continue;
        }
        if (t.stage == try_block::IN_CATCH && s.pc >= t.finally_start) {
            t.stage = try_block::IN_FINALLY;
            continue;
        }
        break;
    }
}

} // namespace fplayer
