#pragma once
// The state of one interpreter run, shared by the files that carry out its actions.
#include "fplayer/src/fplayer/action_buffer.h"
#include "fplayer/src/fplayer/as_environment.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/base/ut_misc.h"

#include <cmath>

namespace fplayer {

inline int to_int(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 2147483647.0)
        return 2147483647;
    if (d <= -2147483648.0)
        return (-2147483647 - 1);
    return (int)d;
}

inline int to_int(const as_value& v) { return to_int(v.to_number()); }

inline const char* string_operand(const as_value& v) { return v.is_string() ? v.to_string() : ""; }

inline int string_operand_length(const as_value& v) { return v.is_string() ? v.get_ut_string()->length() : 0; }

inline ut_string string_of(const as_value& v)
{
    ut_string scratch;
    return v.to_string(scratch);
}

inline uint32_t to_uint32(double d)
{
    if (std::isnan(d) || d <= 0)
        return 0;
    return d >= 4294967295.0 ? 4294967295u : (uint32_t)d;
}

// Everything one run of a section needs: the environment, its bounds and its with-stack.
struct run_state {
    const action_buffer& buf;
    as_environment* env;
    int stop;
    as_value* retval;
    array<with_stack_entry> with_stack;
    bool is_function2;
    character* entry_target;
    int pc = 0;
    int next = 0;
    bool ended = false;      // End: leaves the target as it is
    bool finished = false;   // Return or a refused jump: the target is restored

    run_state(const action_buffer& b, as_environment* e, int stop_at, as_value* ret,
              const array<with_stack_entry>& ws, bool f2)
        : buf(b), env(e), stop(stop_at), retval(ret), with_stack(ws), is_function2(f2),
          entry_target(e->get_target())
    {
    }

    static int to_int(const as_value& v) { return fplayer::to_int(v); }
    static const char* string_operand(const as_value& v) { return fplayer::string_operand(v); }
    static ut_string string_of(const as_value& v) { return fplayer::string_of(v); }
    const unsigned char* data() const { return buf.data() + pc + 3; }
    int data_length() const { return next - pc - 3; }
    as_value& top(int n) { return env->top(n); }
    character* target() const { return env->get_target(); }

    // Replaces y (top1) by the result and drops x.
    void binary(const as_value& result)
    {
        env->ensure_depth(2);
        top(1) = result;
        env->drop(1);
    }

    as_value* local_register(int r)
    {
        array<as_value>& regs = env->local_registers();
        const int i = regs.size() - 1 - r;
        return i >= 0 && i < regs.size() ? &regs[i] : nullptr;
    }

    void jump(int offset)
    {
        const int dest = next + offset;
        if (dest < 0 || dest > buf.get_length()) {
            log_error("error: branch to %d lies outside the action buffer (%d bytes)\n", dest, buf.get_length());
            finished = true;
            return;
        }
        next = dest;
    }

    character* character_target(const as_value& v) const
    {
        as_object* obj = env->find_target(v);
        return obj && obj->is(1) ? static_cast<character*>(obj) : nullptr;
    }
};

// Object and function actions; false for a code they do not cover.
bool do_object_action(run_state& s, int code);

} // namespace fplayer
