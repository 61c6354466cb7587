/*
 * Carries out the script actions that call functions, build objects and arrays, read and write
 * members, define functions and locals, delete, test types and enumerate. The interpreter enters
 * through the object_action_ functions at the end, which use the action code to pick a helper
 * above them. Helpers share a run_state: they take operands from its environment's stack, look
 * names up through its with_stack and put results back on that stack. Calls go through
 * call_and_replace, while construction from a script function goes through construct_with.
 * Arguments stay on the stack until the callee has returned, because callees read them there by
 * index.
 */
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/action_run.h"
#include "fplayer/src/fplayer/as_array.h"
#include "fplayer/src/fplayer/as_function.h"
#include "fplayer/src/fplayer/player.h"

#include <cmath>
#include <cstring>

namespace fplayer {

namespace {

// Calls `f` with `count` arguments just below the `skip` operands on top; then pops the
// operands and arguments and pushes the result.
void call_and_replace(run_state& s, const as_value& f, as_object* this_obj, const as_value& this_value,
                      int skip, int count, const char* name)
{
    // The first argument lies just under the operands and later ones lie deeper. With 5 entries,
    // skip 2 and a claimed count of 10, available is 3, count becomes 3 and the first argument is
    // at index 5 - 1 - 2 = 2.
    as_environment* env = s.env;
    // A count from the stack can claim any number of arguments: only those pushed can be passed.
    env->ensure_depth(skip);
    const int available = env->get_stack_size() - skip;
    count = count < 0 ? 0 : (count > available ? available : count);
    as_value result;
    if (as_function* fn = f.to_function()) {
        // The script may drop the last other reference to the function while it runs, so one is
        // held here.
        smart_ptr<as_function> hold(fn);
        (*fn)(fn_call(&result, this_obj, this_value, env, count, env->get_stack_size() - 1 - skip, name));
    }
    // Runs even when f is not a function, so the operands and arguments still go and a default
    // result takes their place. The callee must leave the stack at the height it found.
    env->drop(skip + count);
    env->push(result);
}

// Expects the function or its name on top, the argument count below it and the arguments under
// that. A name is looked up, while any other value is called as it stands.
void call_function(run_state& s)
{
    as_environment* env = s.env;
    env->ensure_depth(2);
    as_value f;
    const as_value null_this((as_object*)nullptr);
    as_value this_value = null_this;
    smart_ptr<character> saved_target;
    bool restore = false;
    ut_string name("?");
    if (s.top(0).is_string()) {
        name = s.top(0).to_string();
        // Stays at -1 unless the lookup finds the name in an entry of the with-stack.
        int with_index = -1;
        f = env->get_variable(name, s.with_stack, &with_index);
        // A function found through a with block runs with that block's character as target. The
        // old target is held by a smart pointer so that it still exists when it is put back after
        // the call.
        if (with_index >= 0) {
            saved_target = env->get_target();
            restore = true;
            as_object* w = s.with_stack[with_index].m_object.get_ptr();
            if (w && w->is(1))
                env->set_target(static_cast<character*>(w));
        }
        as_object* obj = f.to_object();
        as_value ctor;
        // An object that has a constructor is replaced by that constructor. For "super" the object
        // itself also becomes this, so the parent constructor works on it.
        if (obj && obj->get_ctor(&ctor)) {
            if (name == "super") {
                this_value = f;
                obj->create_proto(ctor);
            }
            f = ctor;
        }
        // Logging does not end the action: call_and_replace below still has to clear the operands
        // and push a result.
        if (!f.is_function())
            log_error("error in call_function: '%s' is not a function\n", name.c_str());
    } else {
        f = s.top(0);
    }
    // The count is read here, before anything is popped; 2 is the name or function plus the count
    // itself.
    call_and_replace(s, f, this_value.to_object(), this_value, 2, s.to_int(s.top(1)), name.c_str());
    if (restore)
        env->set_target(saved_target.get_ptr());
}

// Expects the method name on top, then the object, the argument count and the arguments. Without a
// usable name the object itself is called, or its constructor if it has m_this_ptr set.
void call_method_action(run_state& s)
{
    as_environment* env = s.env;
    env->ensure_depth(3);
    const int count = s.to_int(s.top(2));
    const ut_string name(s.top(0).is_string() ? s.top(0).to_string() : "");
    // Copied rather than referenced, because the stack slot is dropped before this function ends.
    as_value object = s.top(1);
    as_value m;
    as_object* o = object.to_object();
    if (object.get_member(name, &m)) {
        // A property stands for a getter, so it is read on the object first and the value it
        // yields is what gets called.
        if (m.get_type() == as_value::PROPERTY) {
            as_value got;
            m.get_property(object, &got);
            m = got;
        }
        call_and_replace(s, m, o, object, 3, count, name.c_str());
        return;
    }
    // A name that is not a string, such as 5, has become "" above and so takes the branches for a
    // missing name instead of this one.
    if (!s.top(0).is_undefined() && name.length() > 0) {
        log_error("error: can't find method %s\n", name.c_str());
    } else if (o && o->is(4)) {
        call_and_replace(s, object, o, object, 3, count, name.c_str());
        return;
    } else if (o && o->m_this_ptr.get_ptr()) {
        as_value ctor;
        if (o->get_ctor(&ctor)) {
            o->create_proto(ctor);
            call_and_replace(s, ctor, o, object, 3, count, name.c_str());
            return;
        }
    } else {
        log_error("error: call_method can't call constructor 0x%p.%s\n", (void*)o, name.c_str());
    }
    // Reached when nothing could be called. The empty function value makes call_and_replace pop
    // the three operands and the arguments and push a default result, which keeps the stack
    // balanced.
    call_and_replace(s, as_value(), nullptr, object, 3, count, name.c_str());
}

// A plain object whose prototype comes from the script constructor `k`, which then runs on it.
smart_ptr<as_object> construct_with(run_state& s, as_object* k, int count, const char* name)
{
    // The caller must already have popped its operands, since the first argument is taken from the
    // very top of the stack. The arguments stay there for the caller to drop.
    as_environment* env = s.env;
    smart_ptr<as_object> o(new as_object(env->get_player()));
    as_object* proto = o->create_proto(as_value(k));
    // Links the prototype back to the new instance, so code that is handed the prototype can reach
    // the object being built.
    proto->m_this_ptr = o.get_ptr();
    // Whatever the constructor returns lands here and is dropped; the new object is the result.
    as_value scratch;
    const as_value this_value(o.get_ptr());
    (*static_cast<as_function*>(k))(fn_call(&scratch, o.get_ptr(), this_value, env, count, env->get_top_index(), name));
    return o;
}

// The stack size is taken after the count itself is popped, so it covers possible arguments alone.
// A count of 5 above 3 entries gives 3, and a negative count gives 0.
int pop_count(run_state& s)
{
    const int count = s.to_int(s.env->pop());
    const int available = s.env->get_stack_size();
    return count < 0 ? 0 : (count > available ? available : count);
}

// Marks a newly built object with the player's current alive mark; a null object or player is
// skipped.
void stamp(run_state& s, as_object* obj)
{
    player* p = s.env->get_player();
    if (obj && p)
        obj->m_alive_stamp = p->get_alive_mark();
}

// Expects the class name on top, then the count and the arguments. A type 5 constructor returns
// the object through its result, a type 6 one runs on an object made beforehand, and any other
// name is tried as a plugin.
void new_object(run_state& s)
{
    as_environment* env = s.env;
    const as_value class_name = env->pop();
    const int count = pop_count(s);
    const ut_string name = s.string_of(class_name);
    const as_value k = env->get_variable(name, s.with_stack);
    as_object* ko = k.to_object();
    as_value r;
    if (ko && ko->is(5)) {
        (*static_cast<as_function*>(ko))(fn_call(&r, nullptr, as_value((as_object*)nullptr), env, count,
                                                 env->get_top_index(), "new"));
    } else if (ko && ko->is(6)) {
        smart_ptr<as_object> o = construct_with(s, ko, count, name.c_str());
        o->set_ctor(k);
        r = as_value(o.get_ptr());
    } else {
        // top(0) is the first argument, so this loop fills args in call order.
        array<as_value> args;
        for (int i = 0; i < count; i++)
            args.push_back(env->top(i));
        if (as_object* o = action_buffer::load_as_plugin(env->get_player(), ut_string(s.string_operand(class_name)), args))
            r = as_value(o);
        else
            log_error("can't create object with unknown class '%s'\n", s.string_operand(class_name));
    }
    // Stamping copes with a null result. The arguments are dropped after the constructor has run,
    // since it reads them from the stack.
    stamp(s, r.to_object());
    env->drop(count);
    env->push(r);
}

// Like new_object, but the constructor is either the top value itself, when that is a function, or
// the member it names in the object below. If neither gives a constructor, a null object is
// pushed.
void new_method(run_state& s)
{
    as_environment* env = s.env;
    const as_value m = env->pop();
    const as_value object = env->pop();
    const int count = pop_count(s);
    as_object* mo = m.to_object();
    if (mo == nullptr || !mo->is(4)) {
        as_value c;
        as_object* o = object.to_object();
        mo = o && o->get_member(ut_stringi(s.string_operand(m)), &c) ? c.to_object() : nullptr;
    }
    // Keeps the constructor alive while it runs, as the values it came from have been popped.
    smart_ptr<as_object> hold(mo);
    smart_ptr<as_object> r;
    if (mo && mo->is(5)) {
        as_value result;
        (*static_cast<as_function*>(mo))(fn_call(&result, nullptr, as_value((as_object*)nullptr), env, count,
                                                 env->get_top_index(), "???"));
        // r takes a reference before result goes out of scope and releases its own.
        r = result.to_object();
    } else if (mo && mo->is(6)) {
        r = construct_with(s, mo, count, "???");
    }
    stamp(s, r.get_ptr());
    env->drop(count);
    env->push(as_value(r.get_ptr()));
}

// A key that is a whole number in the int range: the index path of arrays and plain objects.
bool index_key(const as_value& key, int* index)
{
    if (key.get_type() != as_value::NUMBER)
        return false;
    const double d = key.to_number();
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    // The test must come before the cast, which is undefined for values outside int. 3.0 gives 3,
    // while 2.5 and 2147483648 are refused.
    if (!(d >= -2147483648.0 && d <= 2147483647.0) || d != std::floor(d))
        return false;
    *index = (int)d;
    return true;
}

// Expects the key on top and the object below; the value found replaces the object and the key is
// dropped.
void get_member(run_state& s)
{
    as_environment* env = s.env;
    env->ensure_depth(2);
    // The slot that holds the object is overwritten below, so this reference keeps the object
    // alive through the lookup.
    smart_ptr<as_object> o(s.top(1).to_object());
    if (o) {
        as_value& slot = s.top(1);
        slot.set_undefined();
        const as_value key = s.top(0);
        int index = 0;
        if (index_key(key, &index)) {
            o->get_member(index, &slot);
        } else {
            const ut_string name = s.string_of(key);
            if (!o->get_member(ut_stringi(name.c_str()), &slot)) {
                as_value f;
                // A missing name is offered to the object's __resolve function. The key is still
                // on top of the stack and serves as the single argument, which is why it is
                // dropped last.
                if (o->get_member(ut_stringi("__resolve"), &f) && f.to_object() && f.to_object()->is(4)) {
                    as_value r = call_method(f, env, as_value(o.get_ptr()), 1, env->get_top_index(), "__resolve");
                    // The slot is fetched again because the call may have pushed values and moved
                    // the stack's storage.
                    s.top(1) = r;
                }
            }
        }
    } else {
        // Values that are not objects answer for their own members, and a getter is run against
        // the value itself.
        as_value v;
        s.top(1).get_member(ut_string(s.string_operand(s.top(0))), &v);
        if (v.get_type() == as_value::PROPERTY) {
            as_value got;
            v.get_property(s.top(1), &got);
            v = got;
        }
        s.top(1) = v;
    }
    env->drop(1);
}

// Expects the value on top, then the key and the object. All three are dropped and nothing is
// pushed; without an object the assignment has no effect.
void set_member(run_state& s)
{
    as_environment* env = s.env;
    env->ensure_depth(3);
    smart_ptr<as_object> o(s.top(2).to_object());
    if (o) {
        const as_value& key = s.top(1);
        int index = 0;
        if (index_key(key, &index))
            o->set_member(index, s.top(0));
        else
            o->set_member(ut_stringi(s.string_of(key).c_str()), s.top(0));
    }
    env->drop(3);
}

// Reads a zero-terminated string at `at` inside the record; advances `at`, null past the record.
const char* read_string(const run_state& s, int* at)
{
    const unsigned char* b = s.buf.data();
    if (*at >= s.next)
        return nullptr;
    // The search stops at the end of the record, so an unterminated string cannot run on into the
    // next one. The pointer returned below points into the buffer and lasts no longer than its
    // bytes.
    const void* zero = std::memchr(b + *at, 0, s.next - *at);
    if (zero == nullptr)
        return nullptr;
    const char* text = (const char*)b + *at;
    *at = (int)((const unsigned char*)zero - b) + 1;
    return text;
}

// The low byte comes first: 0x34 0x12 reads as 0x1234. On failure neither at nor out changes.
bool read_u16(const run_state& s, int* at, int* out)
{
    if (*at + 2 > s.next)
        return false;
    const unsigned char* b = s.buf.data();
    *out = b[*at] | (b[*at + 1] << 8);
    *at += 2;
    return true;
}

// True when the name already holds a function with the same buffer and body start. Running the
// same definition again then keeps that object, along with members added to it since. Unnamed
// functions are not reused.
bool reuses_function(run_state& s, const char* name, int body_start)
{
    as_value existing;
    if (name[0] == 0 || !s.env->get_member(ut_stringi(name), &existing))
        return false;
    as_object* o = existing.to_object();
    if (o == nullptr || !o->is(6))
        return false;
    as_s_function* f = static_cast<as_s_function*>(o);
    return f->m_action_buffer.store() == s.buf.store() && f->m_body_pc == body_start;
}

// DefineFunction and DefineFunction2; a malformed record is refused and its body not skipped.
void define_function(run_state& s, bool function2)
{
    // Skips the action code and the two length bytes, as run_state::data() does.
    int at = s.pc + 3;
    const char* name = read_string(s, &at);
    int nparams = 0, flags = 0, registers = 0;
    // Once ok turns false, the reads that follow are skipped, so a short record falls through to
    // the error below.
    bool ok = name && read_u16(s, &at, &nparams);
    if (ok && function2) {
        ok = at < s.next;
        registers = ok ? s.buf.data()[at++] : 0;
        ok = ok && read_u16(s, &at, &flags);
    }
    smart_ptr<as_s_function> f;
    if (ok)
        f = new as_s_function(s.env->get_player(), &s.buf, s.next, s.with_stack);
    for (int i = 0; ok && i < nparams; i++) {
        int reg = 0;
        if (function2) {
            ok = at < s.next;
            reg = ok ? s.buf.data()[at++] : 0;
        }
        const char* param = ok ? read_string(s, &at) : nullptr;
        ok = param != nullptr;
        if (ok)
            f->add_arg(reg, param);
    }
    int length = 0;
    ok = ok && read_u16(s, &at, &length);
    // The body follows the record: with next at 40, a length of 100 and a buffer of 120 bytes, it
    // would end at 140 and is refused.
    if (!ok || s.next + length > s.buf.get_length()) {
        log_error("error: function definition at %d is malformed or its body lies outside the buffer\n", s.pc);
        s.finished = true;
        return;
    }
    const int body = s.next;
    // Moves past the body before the reuse test, so the run skips it whether or not the new
    // function is kept.
    s.next += length;
    if (reuses_function(s, name, body))
        return;
    f->set_length(length);
    f->set_target(s.env->get_target());
    if (function2) {
        f->set_is_function2();
        f->set_local_register_count((uint8_t)registers);
        f->set_function2_flags((uint16_t)flags);
    }
    // A named function becomes a member of the environment and leaves the stack alone; an unnamed
    // one is pushed as a value.
    if (name[0])
        s.env->set_member(ut_stringi(name), as_value((as_object*)f.get_ptr()));
    else
        s.env->push(as_value((as_object*)f.get_ptr()));
}

// Expects a pair count above pairs of value over name. A pair takes two entries, so 7 entries
// limit a count of 5 to 3 pairs.
void init_object(run_state& s)
{
    as_environment* env = s.env;
    int count = s.to_int(env->pop());
    count = count < 0 ? 0 : count;
    if (count > env->get_stack_size() / 2)
        count = env->get_stack_size() / 2;
    smart_ptr<as_object> o(new as_object(env->get_player()));
    for (int i = 0; i < count; i++) {
        o->set_member(ut_stringi(s.string_operand(s.top(1))), s.top(0));
        env->drop(2);
    }
    env->push(as_value(o.get_ptr()));
}

// Pops nothing itself: it passes -1 as both the count and the first argument index, then pushes
// the array that comes back.
void init_array(run_state& s)
{
    as_value r;
    as_global_array_ctor(fn_call(&r, nullptr, as_value((as_object*)nullptr), s.env, -1, -1, "array"));
    s.env->push(r);
}

// Deleting stores a default value in place of the old one, and the success flag replaces the last
// operand. The member form takes the name over the object, the variable form just a name.
void delete_member(run_state& s, bool variable)
{
    as_environment* env = s.env;
    env->ensure_depth(variable ? 1 : 2);
    const ut_string name(s.string_operand(s.top(0)));
    const ut_stringi key(name.c_str());
    bool done = false;
    if (!variable) {
        smart_ptr<as_object> o(s.top(1).to_object());
        env->drop(1);
        if (o && o->get_member(key, nullptr))
            done = o->set_member(key, as_value());
        s.top(0) = as_value(done);
        return;
    }
    // A variable that is unknown or already undefined gives false. A local hides an environment
    // member of the same name, so it is tried first.
    if (!env->get_variable_raw(name, s.with_stack).is_undefined()) {
        const int local = env->find_local(name, true);
        if (local >= 0) {
            env->local_frames()[local].m_value.set_undefined();
            done = true;
        } else if (env->get_member(key, nullptr)) {
            done = env->set_member(key, as_value());
        }
    }
    s.top(0) = as_value(done);
}

void extends(run_state& s)
{
    as_environment* env = s.env;
    env->ensure_depth(2);
    as_object* super_class = s.top(0).to_object();
    as_object* sub_class = s.top(1).to_object();
    if (super_class && sub_class) {
        as_value p;
        super_class->get_member(ut_stringi("prototype"), &p);
        // This new object sits between the two classes: it inherits from the parent's prototype
        // and records the parent as its constructor. It replaces the subclass's prototype, so
        // members set on the old one are no longer reached through it.
        smart_ptr<as_object> n(new as_object(env->get_player()));
        n->set_proto(p.to_object());
        n->set_ctor(s.top(0));
        sub_class->set_member(ut_stringi("prototype"), as_value(n.get_ptr()));
    }
    env->drop(2);
}

// The operand order differs: 0x54 has the class on top and the object below, while 0x2B has the
// object on top and the class below.
void type_tests(run_state& s, int code)
{
    as_environment* env = s.env;
    switch (code) {
    case 0x44:
        env->ensure_depth(1);
        s.top(0) = as_value(s.top(0)._typeof());
        break;
    case 0x54: {
        env->ensure_depth(2);
        const bool r = s.top(1).is_instance_of(s.top(0).to_function());
        env->drop(1);
        s.top(0) = as_value(r);
        break;
    }
    case 0x2B: {
        env->ensure_depth(2);
        as_object* o = s.top(0).to_object();
        // Holds the object, because the drop below releases the stack's reference to it. A failed
        // cast gives a null object.
        smart_ptr<as_object> r(o && o->is_instance_of(s.top(1).to_function()) ? o : nullptr);
        env->drop(1);
        s.top(0) = as_value(r.get_ptr());
        break;
    }
    }
}

void enumerate(run_state& s, bool by_value)
{
    const as_value v = s.env->pop();
    const as_value obj = by_value ? v : s.env->get_variable(ut_string(s.string_operand(v)), s.with_stack);
    // The operand has left the stack, so this reference keeps the object alive while its members
    // are listed.
    smart_ptr<as_object> hold(obj.to_object());
    action_buffer::enumerate(s.env, hold.get_ptr());
}

} // namespace

// The entries that choose between two actions test for one code and treat any other as the second
// action, so the opcode table must send them no foreign codes.
void object_action_call(run_state& s, int code)
{
    if (code == 0x3D)
        call_function(s);
    else
        call_method_action(s);
}

void object_action_new(run_state& s, int code)
{
    if (code == 0x40)
        new_object(s);
    else
        new_method(s);
}

void object_action_member(run_state& s, int code)
{
    if (code == 0x4E)
        get_member(s);
    else
        set_member(s);
}

void object_action_literal(run_state& s, int code)
{
    if (code == 0x42)
        init_array(s);
    else
        init_object(s);
}

void object_action_define_function(run_state& s, int code) { define_function(s, code == 0x8E); }

// DefineLocal and DefineLocal2: outside a function the variable belongs to the timeline.
void object_action_local(run_state& s, int code)
{
    as_environment* env = s.env;
    const bool assigns = code == 0x3C;
    env->ensure_depth(assigns ? 2 : 1);
    const ut_string name(s.string_operand(s.top(assigns ? 1 : 0)));
    if (env->in_function()) {
        if (assigns)
            env->set_local(name, s.top(0));
        else
            env->declare_local(name);
    } else if (assigns) {
        // An assignment overwrites the timeline member, while a bare declaration adds it if
        // missing and leaves an existing value alone.
        env->set_member(ut_stringi(name.c_str()), s.top(0));
    } else if (!env->get_member(ut_stringi(name.c_str()), nullptr)) {
        env->set_member(ut_stringi(name.c_str()), as_value());
    }
    env->drop(assigns ? 2 : 1);
}

void object_action_delete(run_state& s, int code) { delete_member(s, code == 0x3B); }
void object_action_enumerate(run_state& s, int code) { enumerate(s, code == 0x55); }
void object_action_type_test(run_state& s, int code) { type_tests(s, code); }
void object_action_extends(run_state& s, int) { extends(s); }

} // namespace fplayer
