/*
 * Carries calls from scripts and the host to native and script functions. Arguments are pushed on
 * an environment's stack last first, call_method puts their position in an fn_call, and the
 * function object's operator() runs it. For a script function that operator picks the environment,
 * opens a frame of locals and registers, executes the action buffer and restores the sizes it
 * found. Property accessors and as_s_function_call build a fresh environment, while calls by name
 * push on the one they are given and then clear it back.
 */
#include "fplayer/src/fplayer/as_function.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/as_array.h"
#include "fplayer/src/fplayer/as_global.h"
#include "fplayer/src/fplayer/as_number.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/standard_members.h"

#include <cstdio>
#include <cstring>

namespace fplayer {

namespace {

const ut_stringi& prototype_name()
{
    static const ut_stringi s_name("prototype");
    return s_name;
}

as_value object_value(as_object* obj) { return as_value(obj); }

as_object* proto_of(as_object* obj) { return obj ? obj->get_proto() : nullptr; }

// The this-object of a call: the instance a prototype stands for, else the object itself.
as_object* this_object_of(as_object* this_ptr, as_environment* env)
{
    if (this_ptr == nullptr)
        return env->get_target();
    as_object* inst = this_ptr->m_this_ptr.get_ptr();
    return inst ? inst : this_ptr;
}

// A depth other than 0 counts as placed; at depth 0 a character counts if it has no parent and the
// id -1.
bool is_placed(character* ch)
{
    return ch->m_depth != 0 || (ch->get_parent() == nullptr && ch->m_id == -1);
}

} // namespace

const as_value& fn_call::arg(int n) const
{
    static const as_value s_undefined;
    // Arguments lie downward from the first: with three on an otherwise empty stack the first
    // index is 2, so arg(0) is slot 2 and arg(2) is slot 0. The reference points into the stack
    // and may not survive a push.
    const int index = first_arg_bottom_index - n;
    if (n < 0 || n >= nargs || env == nullptr || index < 0 || index >= env->get_stack_size())
        return s_undefined;
    return env->bottom(index);
}

void as_value::set_as_c_function(void (*fn)(const fn_call&))
{
    set_as_object(new as_c_function(nullptr, fn));
}

as_function* as_value::to_function() const
{
    as_object* o = to_object();
    return o && o->is(4) ? static_cast<as_function*>(o) : nullptr;
}

bool as_value::is_instance_of(const as_function* ctor) const
{
    switch (m_type) {
    case OBJECT:
        return m_payload.obj && m_payload.obj->is_instance_of(ctor);
    case BOOLEAN:
    case NUMBER:
    case SHARED_STRING:
    case OWNED_STRING: {
        // A primitive has no object to ask, so the constructor's native function is compared
        // instead: 7 is an instance of Number and Object but not of String. Script functions fail
        // the id test.
        if (ctor == nullptr || !ctor->is(5))
            return false;
        const as_c_function_ptr f = static_cast<const as_c_function*>(ctor)->m_func;
        const as_c_function_ptr own = m_type == BOOLEAN  ? as_global_boolean_ctor
                                      : m_type == NUMBER ? as_global_number_ctor
                                                         : as_global_string_ctor;
        return f == as_global_object_ctor || f == own;
    }
    default:
        return false;
    }
}

// Accessors run on a fresh environment with the object asked as this.
void as_property::get(as_object* target, as_value* result) const
{
    get(as_value(target), result);
}

void as_property::get(const as_value& this_value, as_value* result) const
{
    if (m_getter == nullptr || result == nullptr)
        return;
    as_object* target = this_value.to_object();
    // Without a target object the getter's player serves. The empty stack gives index -1, unused
    // with 0 arguments.
    as_environment env(target ? target->get_player() : m_getter->get_player());
    *result = call_method(as_value(m_getter.get_ptr()), &env, this_value, 0, env.get_top_index(), "get");
}

void as_property::set(as_object* target, const as_value& v)
{
    if (m_setter == nullptr)
        return;
    as_environment env(target ? target->get_player() : m_setter->get_player());
    // v lands in slot 0, the top of the new stack, where the setter reads it as arg(0).
    env.push(v);
    call_method(as_value(m_setter.get_ptr()), &env, as_value(target), 1, env.get_top_index(), "set");
}

as_function::as_function(player* p) : as_object(p) {}

as_function::~as_function() {}

const char* as_function::to_string()
{
    // One buffer serves all functions, so the next call overwrites the text; copy it to keep it.
    static char s_text[50];
    std::snprintf(s_text, sizeof(s_text), "<function 0x%p>", (void*)this);
    return s_text;
}

bool as_function::set_member(const ut_stringi& name, const as_value& value)
{
    if (name == prototype_name()) {
        m_prototype = value.to_object();
        return true;
    }
    return as_object::set_member(name, value);
}

bool as_function::get_member(const ut_stringi& name, as_value* out)
{
    if (name == prototype_name()) {
        if (out)
            *out = object_value(m_prototype.get_ptr());
        return true;
    }
    return as_object::get_member(name, out);
}

void as_function::clear_own_refs(as_object* dying, gc_pending& pending)
{
    as_object::clear_own_refs(dying, pending);
    if (m_prototype == dying)
        m_prototype = nullptr;
    else if (m_prototype)
        pending.push_back(m_prototype.get_ptr());
}

void as_function::hand_over_refs(gc_held& out)
{
    as_object::hand_over_refs(out);
    // The prototype is handed over before the field is emptied; the other order would pass on
    // null.
    if (m_prototype)
        out.push_back(m_prototype);
    m_prototype = nullptr;
}

void as_function::mark_refs(gc_pending& pending)
{
    as_object::mark_refs(pending);
    // A prototype that already carries this function's stamp is not queued again, so a cycle
    // through the function does not requeue it.
    if (m_prototype && m_prototype->m_alive_stamp != m_alive_stamp)
        pending.push_back(m_prototype.get_ptr());
}

as_c_function::as_c_function(player* p, as_c_function_ptr fn) : as_function(p), m_func(fn)
{
    m_prototype = new as_object(p);
}

as_s_function::as_s_function(player* p, const action_buffer* buf, int body_pc,
                             const array<with_stack_entry>& with_stack)
    : as_function(p), m_action_buffer(*buf), m_with_stack(with_stack), m_body_pc(body_pc)
{
    // as_s_function_call finds the function to run through this link.
    m_this_ptr = this;
    m_prototype = new as_object(p);
}

// The objects of the with blocks the function was defined in are its scope: they live as long as it.
void as_s_function::clear_own_refs(as_object* dying, gc_pending& pending)
{
    as_function::clear_own_refs(dying, pending);
    for (int i = 0; i < m_with_stack.size(); i++) {
        smart_ptr<as_object>& o = m_with_stack[i].m_object;
        if (o == dying)
            o = nullptr;
        else if (o)
            pending.push_back(o.get_ptr());
    }
}

void as_s_function::mark_refs(gc_pending& pending)
{
    as_function::mark_refs(pending);
    for (int i = 0; i < m_with_stack.size(); i++) {
        as_object* o = m_with_stack[i].m_object.get_ptr();
        if (o && o->m_alive_stamp != m_alive_stamp)
            pending.push_back(o);
    }
}

as_s_function::~as_s_function()
{
    m_target = nullptr;
    m_args.clear();
    m_with_stack.clear();
}

bool as_s_function::get_member(const ut_stringi& name, as_value* out)
{
    // Built-in names win over members a script has set under the same name.
    if (get_builtin(BUILTIN_FUNCTION_METHOD, name, out))
        return true;
    return as_function::get_member(name, out);
}

void as_s_function::add_arg(int reg, const char* name)
{
    arg_spec a;
    a.m_register = reg;
    a.m_name = name;
    m_args.push_back(a);
}

void as_s_function::bind_function2_locals(as_environment* env, const fn_call& fn, as_object* this_obj)
{
    as_environment::value_array& regs = env->local_registers();
    const int base = regs.size();
    // Register numbers run from 0 to m_local_register_count inclusive, hence one more slot. With
    // base 0 and a register count of 3, register 0 sits at index 3 and register 3 at index 0.
    // Nested calls add theirs behind.
    const int count = m_local_register_count + 1;
    regs.resize(base + count);
    // Register r of this call sits at (size - 1 - r).
    auto reg = [&](int r) -> as_value* { return r >= 0 && r < count ? &regs[base + count - 1 - r] : nullptr; };
    // Arguments beyond the declared ones are not bound here, but still reach the arguments array
    // below.
    const int bound = fn.nargs < m_args.size() ? fn.nargs : m_args.size();
    for (int i = 0; i < bound; i++) {
        if (m_args[i].m_register == 0)
            env->add_local(m_args[i].m_name, fn.arg(i));
        else if (as_value* r = reg(m_args[i].m_register))
            *r = fn.arg(i);
    }
    const uint16_t f = m_function2_flags;
    // Preloads take registers from 1 upward in the order this, arguments, super, root, parent,
    // global, and an absent one leaves no gap: flags 0x0041 put this in register 1 and the root
    // movie in 2. They overwrite an argument bound there.
    int counter = 1;
    auto preload = [&](const as_value& v) {
        if (as_value* r = reg(counter))
            *r = v;
        counter++;
    };
    if (f & 0x0001)
        preload(object_value(this_obj));
    if (!(f & 0x0002))
        env->add_local("this", object_value(this_obj));
    // The array is built when a register or a local wants it; with 0x0008 set and 0x0004 clear,
    // neither does.
    if ((f & 0x0004) || !(f & 0x0008)) {
        smart_ptr<as_array> args(new as_array(env->get_player()));
        for (int i = 0; i < fn.nargs; i++)
            args->set_member(i, fn.arg(i));
        if (f & 0x0004)
            preload(object_value(args.get_ptr()));
        if (!(f & 0x0008))
            env->add_local("arguments", object_value(args.get_ptr()));
    }
    if (f & 0x0010)
        preload(object_value(proto_of(fn.this_ptr)));
    if (!(f & 0x0020) && fn.this_ptr)
        env->add_local("super", object_value(proto_of(fn.this_ptr)));
    player* p = env->get_player();
    if (f & 0x0040) {
        root* r = p ? p->get_root() : nullptr;
        preload(object_value(r ? r->get_root_movie() : nullptr));
    }
    if (f & 0x0080) {
        static const array<with_stack_entry> none;
        preload(env->get_variable("_parent", none));
    }
    if (f & 0x0100)
        preload(object_value(p ? p->get_global() : nullptr));
}

void as_s_function::operator()(const fn_call& fn)
{
    // The script may release its function, its target or this while it runs, so they are held
    // until the call returns.
    smart_ptr<as_object> target(m_target.get_ptr());
    smart_ptr<as_object> self(this);
    as_environment* env = fn.env;
    if (fn.this_ptr && fn.this_ptr->get_environment())
        env = fn.this_ptr->get_environment();
    // This is settled before the environment may change to that of the function's own clip, so a
    // call without an object takes the target of the caller's environment.
    as_object* this_obj = this_object_of(fn.this_ptr, env);
    if (target && target->is(1) && is_placed(static_cast<character*>(target.get_ptr())))
        if (as_environment* own = target->get_environment())
            env = own;
    smart_ptr<as_object> this_hold(this_obj);

    // These sizes mark where the call begins; cutting back to them removes its barrier, locals and
    // registers and keeps those of outer calls.
    const int frames = env->local_frames().size();
    const int registers = env->local_registers().size();
    env->add_frame_barrier();
    if (m_is_function2) {
        bind_function2_locals(env, fn, this_obj);
    } else {
        const int bound = fn.nargs < m_args.size() ? fn.nargs : m_args.size();
        for (int i = 0; i < bound; i++)
            env->add_local(m_args[i].m_name, fn.arg(i));
        // set_local, not add_local, so a parameter named "this" is overwritten and not doubled.
        env->set_local("this", object_value(this_obj));
        if (fn.this_ptr)
            env->add_local("super", object_value(proto_of(fn.this_ptr)));
    }
    const int depth = env->get_stack_size();
    m_action_buffer.execute(env, m_body_pc, m_length, fn.result, m_with_stack, m_is_function2);
    // The body may leave the stack higher or lower than it was. From a depth of 3, five values
    // lose two, while one value gets two undefined ones below it.
    env->ensure_depth(depth);
    env->drop(env->get_stack_size() - depth);
    env->local_frames().resize(frames);
    env->local_registers().resize(registers);
}

void as_s_function_call(const fn_call& fn)
{
    if (fn.nargs < 1 || fn.this_ptr == nullptr)
        return;
    smart_ptr<as_object> func(fn.this_ptr->m_this_ptr.get_ptr());
    if (func == nullptr)
        return;
    as_environment env(fn.env->get_player());
    // Argument 0 becomes this and the rest move down by one: for call(o, 1, 2) the stack is 2, 1
    // and the function's arg(0) reads 1 from slot 1.
    for (int i = fn.nargs - 1; i >= 1; i--)
        env.push(fn.arg(i));
    const as_value this_value = fn.arg(0).to_object() ? fn.arg(0) : as_value((as_object*)nullptr);
    as_value r = call_method(as_value(func.get_ptr()), &env, this_value, fn.nargs - 1, env.get_top_index(), "call");
    if (fn.result)
        *fn.result = r;
}

as_value call_method(const as_value& method, as_environment* env, const as_value& this_value, int nargs,
                     int first_arg_bottom_index, const char* name)
{
    as_value result;
    as_function* f = method.to_function();
    if (f == nullptr)
        return result;
    smart_ptr<as_function> hold(f);
    (*f)(fn_call(&result, this_value.to_object(), this_value, env, nargs, first_arg_bottom_index, name));
    return result;
}

namespace {

ut_string call_by_name(as_environment* env, as_object* this_ptr, const char* name, int pushed, int depth)
{
    static const array<with_stack_entry> none;
    const as_value method = env->get_variable(name ? name : "", none);
    const as_value result = call_method(method, env, as_value(this_ptr), pushed, env->get_top_index(),
                                        name ? name : "???");
    // depth was taken before the arguments were pushed, so this removes them too.
    env->drop(env->get_stack_size() - depth);
    return ut_string(result.is_string() ? result.to_string() : "");
}

} // namespace

ut_string call_method(as_environment* env, as_object* this_ptr, const char* name, const as_value* args, int nargs)
{
    const int depth = env->get_stack_size();
    for (int i = nargs - 1; i >= 0; i--)
        env->push(args[i]);
    return call_by_name(env, this_ptr, name, nargs, depth);
}

// The arguments must match format: %d int, %f double, %s and %ls strings, parted by blanks, tabs
// or commas. The returned text is static and lasts until the next call of this function.
const char* call_method_parsed(as_environment* env, as_object* this_ptr, const char* name, const char* format,
                               va_list args)
{
    static ut_string s_result;
    const int depth = env->get_stack_size();
    for (const char* p = format; *p; p++) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == ',')
            continue;
        if (c != '%') {
            log_error("call_method_parsed('%s','%s') -- invalid char '%c'\n", name, format, c);
            continue;
        }
        const char t = *++p;
        if (t == 'd')
            env->push(as_value(va_arg(args, int)));
        else if (t == 'f')
            env->push(as_value(va_arg(args, double)));
        else if (t == 's')
            env->push(as_value(va_arg(args, const char*)));
        else if (t == 'l' && p[1] == 's') {
            env->push(as_value(va_arg(args, const wchar_t*)));
            p++;
        } else if (t == 'l') {
            log_error("call_method_parsed('%s','%s') -- invalid fmt '%%l%c'\n", name, format, p[1]);
            if (p[1])
                p++;
        } else {
            log_error("call_method_parsed('%s','%s') -- invalid fmt '%%%c'\n", name, format, t);
        }
        // A format ending in % has put p on the terminator; without this break the loop's p++
        // would step past it.
        if (*p == 0)
            break;
    }
    // The first argument was pushed first, but arg(0) must be on top, so the order is turned
    // round: 7, "a" becomes "a", 7. An odd middle value stays put.
    const int pushed = env->get_stack_size() - depth;
    for (int i = 0; i < pushed / 2; i++) {
        as_value a = env->bottom(depth + i);
        env->bottom(depth + i) = env->bottom(depth + pushed - 1 - i);
        env->bottom(depth + pushed - 1 - i) = a;
    }
    static const array<with_stack_entry> none;
    const as_value method = env->get_variable(name ? name : "", none);
    const as_value result = call_method(method, env, as_value(this_ptr), pushed, env->get_top_index(), "???");
    env->drop(env->get_stack_size() - depth);
    s_result = result.is_string() ? result.to_string() : "";
    return s_result.c_str();
}

} // namespace fplayer
