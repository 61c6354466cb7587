/*
 * Declares what a call consists of and the function objects that can receive one. fn_call
 * describes the call, as_function gives functions a prototype and an abstract operator(),
 * as_c_function forwards to a native pointer and as_s_function runs a section of an action buffer.
 * A script function is set up through add_arg and the setters before it is called; the call_method
 * forms build the fn_call.
 */
#pragma once
#include "fplayer/src/fplayer/action_buffer.h"
#include "fplayer/src/fplayer/as_environment.h"
#include "fplayer/src/fplayer/as_object.h"

#include <cstdarg>

namespace fplayer {

// One call: where the result goes, the this-value and the arguments on an environment's stack.
struct fn_call {
    as_value* result;
    as_object* this_ptr;
    // A reference, so the value must outlive this record; do not bind it to a temporary that dies
    // sooner.
    const as_value& this_value;
    as_environment* env;
    int nargs;
    // Stack slot of argument 0; argument n lies n slots below it.
    int first_arg_bottom_index;
    const char* name;

    fn_call(as_value* res, as_object* this_obj, const as_value& this_val, as_environment* e, int n,
            int first_arg, const char* call_name = "???")
        : result(res), this_ptr(this_obj), this_value(this_val), env(e), nargs(n),
          first_arg_bottom_index(first_arg), name(call_name)
    {
    }
    // Arguments past the count, or outside the stack, read as undefined.
    const as_value& arg(int n) const;
};

typedef void (*as_c_function_ptr)(const fn_call& fn);

class as_function : public as_object {
public:
    explicit as_function(player* p);
    ~as_function() override;

    bool is(int class_id) const override { return class_id == 4 || as_object::is(class_id); }
    const char* to_string() override;
    const char* _typeof() override { return "function"; }
    bool set_member(const ut_stringi& name, const as_value& value) override;
    bool get_member(const ut_stringi& name, as_value* out) override;
    using as_object::get_member;
    using as_object::set_member;
    void clear_own_refs(as_object* dying, gc_pending& pending) override;
    void mark_refs(gc_pending& pending) override;
    void hand_over_refs(gc_held& out) override;

    virtual void operator()(const fn_call& fn) = 0;

    smart_ptr<as_object> m_prototype;
};

class as_c_function : public as_function {
public:
    as_c_function(player* p, as_c_function_ptr fn);
    bool is(int class_id) const override { return class_id == 5 || as_function::is(class_id); }
    void operator()(const fn_call& fn) override
    {
        // A null pointer makes the call do nothing and leaves the result as it was.
        if (m_func)
            m_func(fn);
    }

    as_c_function_ptr m_func;
};

// A function defined by DefineFunction or DefineFunction2: a section of a shared action buffer.
class as_s_function : public as_function {
public:
    struct arg_spec {
        // 0 binds the argument as a named local; read for function2 calls alone.
        int m_register = 0;
        ut_string m_name;
    };

    as_s_function(player* p, const action_buffer* buf, int body_pc, const array<with_stack_entry>& with_stack);
    ~as_s_function() override;

    bool is(int class_id) const override { return class_id == 6 || as_function::is(class_id); }
    bool get_member(const ut_stringi& name, as_value* out) override;
    using as_function::get_member;
    void operator()(const fn_call& fn) override;

    void add_arg(int reg, const char* name);
    void set_length(int len) { m_length = len; }
    void set_is_function2() { m_is_function2 = true; }
    // n is the highest register number, so a call gets n + 1 slots.
    void set_local_register_count(uint8_t n) { m_local_register_count = n; }
    void set_function2_flags(uint16_t flags) { m_function2_flags = flags; }
    void set_target(as_object* t) { m_target = t; }
    void clear_own_refs(as_object* dying, gc_pending& pending) override;
    void mark_refs(gc_pending& pending) override;

    action_buffer m_action_buffer;
    array<with_stack_entry> m_with_stack;
    // Where execution starts in the buffer; m_length goes with it to execute.
    int m_body_pc;
    int m_length = 0;
    array<arg_spec> m_args;
    bool m_is_function2 = false;
    uint8_t m_local_register_count = 0;
    uint16_t m_function2_flags = 0;
    // Weak, so a function does not keep its clip alive; operator() holds the clip for the length
    // of a call.
    weak_ptr<as_object> m_target;

private:
    void bind_function2_locals(as_environment* env, const fn_call& fn, as_object* this_obj);
};

// The host's three ways into a script function.
as_value call_method(const as_value& method, as_environment* env, const as_value& this_value, int nargs,
                     int first_arg_bottom_index, const char* name);
// args are given in reading order; the result is empty if the method does not return a string.
ut_string call_method(as_environment* env, as_object* this_ptr, const char* name, const as_value* args, int nargs);
const char* call_method_parsed(as_environment* env, as_object* this_ptr, const char* name, const char* format,
                               va_list args);

// Runs the function linked from this_ptr, with argument 0 as its this.
void as_s_function_call(const fn_call& fn);

} // namespace fplayer
