#pragma once
// The state of one interpreter run, shared by the files that carry out its actions.
#include "fplayer/src/fplayer/action_buffer.h"
#include "fplayer/src/fplayer/as_environment.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/base/ut_misc.h"

#include <cmath>
#include <vector>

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

// A Try record in force: the try block runs up to the catch block, which runs up to the finally
// block, which runs up to the end.
struct try_block {
    enum stage_id : uint8_t { IN_TRY, IN_CATCH, IN_FINALLY };
    int start = 0;
    int catch_start = 0;
    int finally_start = 0;
    int end = 0;
    int stack_size = 0; // what the stack held at the Try; a throw leaves it so
    bool has_catch = false;
    bool catch_in_register = false;
    uint8_t catch_register = 0;
    ut_string catch_name;
    stage_id stage = IN_TRY;
    bool rethrow = false; // a finally block entered by a throw throws again when it ends
    as_value thrown;
};

// The 32-bit integer of the bit operators: the number truncated and wrapped modulo 2^32.
inline uint32_t to_uint32_wrapped(double d)
{
    if (!std::isfinite(d))
        return 0;
    double m = std::fmod(std::trunc(d), 4294967296.0);
    if (m < 0)
        m += 4294967296.0;
    return (uint32_t)m;
}

inline int32_t to_int32_wrapped(double d) { return (int32_t)to_uint32_wrapped(d); }

// Everything one run of a section needs: the environment, its bounds and its with-stack.
struct run_state {
    const action_buffer& buf;
    as_environment* env;
    int stop;
    as_value* retval;
    array<with_stack_entry> with_stack;
    std::vector<try_block> tries;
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
        as_environment::value_array& regs = env->local_registers();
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

// Try, Throw and the unwinding between runs (action_exceptions.cpp).
void exception_action_try(run_state& s, int code);
void exception_action_throw(run_state& s, int code);
bool script_throw_pending();
void catch_pending_throw(run_state& s);
void settle_try_blocks(run_state& s);
// The outermost run ended with a value still thrown: logged and dropped.
void drop_uncaught_throw();

// Object and function actions; the interpreter's opcode table enters them with their code.
void object_action_call(run_state& s, int code);
void object_action_new(run_state& s, int code);
void object_action_member(run_state& s, int code);
void object_action_literal(run_state& s, int code);
void object_action_define_function(run_state& s, int code);
void object_action_local(run_state& s, int code);
void object_action_delete(run_state& s, int code);
void object_action_enumerate(run_state& s, int code);
void object_action_type_test(run_state& s, int code);
void object_action_extends(run_state& s, int code);

} // namespace fplayer
