/*
 * Loads ActionScript 3 methods from an ABC block and interprets a small set of their opcodes. read
 * takes the signature and read_body the code, handlers and traits, in the order they lie in the
 * stream. A call enters operator(), which picks this, sets up registers and the scope stack, and
 * hands them to execute. That loop may call other methods through callpropvoid, so the nesting
 * depth is counted across them all. Malformed code is logged and ends the method.
 */
#include "fplayer/src/fplayer/as_3_function.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/stream.h"

namespace fplayer {

namespace {

// Calls into each other through callpropvoid nest; a method that calls itself must not exhaust
// the native stack.
const int MAX_CALL_DEPTH = 64;
// One count for all methods, so two that call each other reach the limit as surely as one that
// calls itself.
int s_call_depth = 0;

// Ties the decrement to scope exit, so the count falls again however operator() is left.
struct call_depth_guard {
    call_depth_guard() { s_call_depth++; }
    ~call_depth_guard() { s_call_depth--; }
};

// The operand stack's top, removed; false (logged) when the stack is empty.
bool pop(array<as_value>& stack, as_value* out, int pc)
{
    if (stack.size() == 0) {
        log_error("abc: stack underflow at 0x%X\n", pc);
        return false;
    }
    // A null out discards the value. The copy must come before the resize, which destroys the
    // element.
    if (out)
        *out = stack[stack.size() - 1];
    stack.resize(stack.size() - 1);
    return true;
}

// Searches from the innermost scope outwards, so with the name in entries 0 and 2, found is 2.
// found is written on success alone.
bool search_scope(array<as_value>& scope, const ut_string& name, int* found, as_value* value)
{
    for (int i = scope.size() - 1; i >= 0; i--) {
        if (scope[i].get_member(name, value)) {
            *found = i;
            return true;
        }
    }
    return false;
}

} // namespace

as_3_function::as_3_function(abc_def* block, int method_index, player* p)
    : as_function(p), m_block(block), m_method_index(method_index)
{
    // operator() follows m_this_ptr of the object it is given, so a method passed as this resolves
    // to itself.
    m_this_ptr = this;
    m_prototype = new as_object(p);
}

as_3_function::~as_3_function() {}

// The fields have no markers between them, so each must be read in this order, even one whose
// value is not kept; a skipped read would shift those after it.
bool as_3_function::read(stream* in)
{
    uint32_t params = 0;
    // The count is accepted before it sizes the parameter array; a refused one ends the read.
    if (!read_abc_count(in, &params, "parameters"))
        return false;
    m_return_type = (int32_t)in->read_vu32();
    m_param_types.resize((int)params);
    for (uint32_t i = 0; i < params; i++)
        m_param_types[(int)i] = (int32_t)in->read_vu32();
    m_name_index = (int32_t)in->read_vu32();
    m_method_flags = in->read_u8();
    if (m_method_flags & 0x08) {
        uint32_t options = 0;
        if (!read_abc_count(in, &options, "optional parameters"))
            return false;
        m_optional_defaults.resize((int)options);
        for (uint32_t i = 0; i < options; i++) {
            m_optional_defaults[(int)i].m_value = (int32_t)in->read_vu32();
            m_optional_defaults[(int)i].m_kind = in->read_u8();
        }
    }
    // Parameter names, one string index per parameter: skipped.
    if (m_method_flags & 0x80)
        for (uint32_t i = 0; i < params && !in->has_error(); i++)
            in->read_vu32();
    // Single reads above are not checked one by one; a stream error in any of them shows up here.
    return !in->has_error();
}

bool as_3_function::read_body(stream* in)
{
    m_max_stack = (int32_t)in->read_vu32();
    m_local_count = (int32_t)in->read_vu32();
    m_init_scope_depth = (int32_t)in->read_vu32();
    m_max_scope_depth = (int32_t)in->read_vu32();
    uint32_t length = 0;
    if (!read_abc_count(in, &length, "code bytes"))
        return false;
    m_code.resize((int)length);
    for (uint32_t i = 0; i < length; i++)
        m_code.data()[i] = in->read_u8();
    // A second body for the method replaces the first.
    m_handlers.clear();
    m_body_traits.clear();
    // Traits lie directly after the handlers, so they are not read if the handlers failed.
    return read_counted_records(in, m_block.get_ptr(), "exception handlers", &m_handlers) &&
           read_counted_records(in, m_block.get_ptr(), "body traits", &m_body_traits) && !in->has_error();
}

void as_3_function::operator()(const fn_call& fn)
{
    // At 64 nested calls the method is not run and the caller's result stays as it was.
    if (s_call_depth >= MAX_CALL_DEPTH) {
        log_error("abc: method %d called %d deep; not run\n", m_method_index, s_call_depth);
        return;
    }
    call_depth_guard guard;
    // Keeps this method alive even if the code it runs removes the last other reference to it.
    smart_ptr<as_3_function> hold(this);
    as_environment* env = fn.env;
    // The environment of the object called on takes precedence over the caller's.
    if (fn.this_ptr && fn.this_ptr->get_environment())
        env = fn.this_ptr->get_environment();
    as_object* this_obj = fn.this_ptr;
    // An object linked to another through m_this_ptr is replaced by that one. With no object at
    // all, the environment's target becomes this.
    if (this_obj && this_obj->m_this_ptr.get_ptr())
        this_obj = this_obj->m_this_ptr.get_ptr();
    else if (this_obj == nullptr && env)
        this_obj = env->get_target();

    // Only registers 0 to 3 can be read; there is no opcode that reaches further.
    array<as_value> registers;
    // Makes room for this plus the declared locals: a local count of 2 gives 3 registers, while 4
    // or more, or a negative count, gives 4.
    registers.resize(m_local_count >= 0 && m_local_count < 4 ? m_local_count + 1 : 4);
    registers[0] = as_value(this_obj);

    array<as_value> scope;
    player* p = get_player();
    as_object* global = p ? p->get_global() : nullptr;
    // The global object is the outermost scope, with flash.Events just inside it. Lookups run from
    // the end, so scopes the method pushes are searched before both.
    scope.push_back(as_value(global));
    as_value flash, events;
    if (global && global->get_member(ut_stringi("flash"), &flash) && flash.to_object())
        flash.to_object()->get_member(ut_stringi("Events"), &events);
    // Pushed even when flash or Events is missing; it is then just an entry that was left unset.
    scope.push_back(events);

    array<as_value> stack;
    execute(registers, stack, scope, fn.result);
}

// result is written by returnvoid alone. Leaving through an error or running off the end of the
// code keeps what the caller put there.
void as_3_function::execute(array<as_value>& registers, array<as_value>& stack, array<as_value>& scope,
                            as_value* result)
{
    // Keeps the block (and so the pools) alive while the code runs.
    smart_ptr<abc_def> block(m_block);
    if (!block)
        return;
    const unsigned char* code = m_code.data();
    const int length = m_code.size();
    int pc = 0;

    // Operands and pool entries are checked; a bad one ends the method.
    auto operand = [&](int* out) {
        // The return value is the number of bytes used, with 0 for failure. The bytes 0xAC 0x02
        // give 300 and move pc by 2.
        const int used = read_vu30(*out, code + pc, length - pc);
        if (used == 0) {
            log_error("abc: operand runs past the end of the code at 0x%X\n", pc);
            return false;
        }
        pc += used;
        return true;
    };
    auto name_operand = [&](ut_string* name) {
        int index = 0;
        if (!operand(&index))
            return false;
        const char* text = block->get_multiname_text(index);
        if (text == nullptr) {
            log_error("abc: multiname %d is not in the pool\n", index);
            return false;
        }
        *name = text;
        return true;
    };
    // Reads an index and checks it against the pool's size, so the cases below can use it
    // directly.
    auto pool_index = [&](int size, int* index) {
        if (!operand(index))
            return false;
        if (*index < 0 || *index >= size) {
            log_error("abc: constant %d is not in its pool of %d\n", *index, size);
            return false;
        }
        return true;
    };

    while (pc < length) {
        // Remembers the opcode's own offset for messages, since pc moves on as operands are read.
        const int at = pc;
        const int op = code[pc++];
        int index = 0, n = 0;
        ut_string name;
        as_value a, b;
        switch (op) {
        case 0x24: // pushbyte
            if (pc >= length) {
                log_error("abc: operand runs past the end of the code at 0x%X\n", pc);
                return;
            }
            // The operand is one raw signed byte, not a variable-length number: 0xFF pushes -1.
            stack.push_back(as_value((double)(int8_t)code[pc++]));
            break;
        case 0x2C: // pushstring
            if (!pool_index(block->m_string_pool.size(), &index))
                return;
            stack.push_back(as_value(block->m_string_pool[index].c_str()));
            break;
        case 0x2D: // pushint
            if (!pool_index(block->m_int_pool.size(), &index))
                return;
            stack.push_back(as_value((double)block->m_int_pool[index]));
            break;
        case 0x2F: // pushdouble
            if (!pool_index(block->m_double_pool.size(), &index))
                return;
            stack.push_back(as_value(block->m_double_pool[index]));
            break;
        case 0x30: // pushscope
            if (!pop(stack, &a, at))
                return;
            scope.push_back(a);
            break;
        case 0x47: // returnvoid
            if (result)
                result->set_undefined();
            return;
        case 0x49: // constructsuper: the arguments and the object go; nothing is called
            if (!operand(&n))
                return;
            // Runs n + 1 times, for the arguments and the object under them: n of 1 pops 2 values.
            for (int i = 0; i <= n; i++)
                if (!pop(stack, nullptr, at))
                    return;
            break;
        case 0x4F: { // callpropvoid
            if (!name_operand(&name) || !operand(&n))
                return;
            // The receiver lies under the arguments, so n values are not enough: 2 arguments need
            // at least 3 entries. This also guarantees that the pop of the receiver below
            // succeeds.
            if (n < 0 || n >= stack.size()) {
                log_error("abc: stack underflow at 0x%X\n", at);
                return;
            }
            as_environment env(get_player());
            // Pushed from the last argument to the first, so the first ends on top, where the
            // callee's top index points. For a stack of obj, x, y the pushes are y, then x.
            for (int i = 0; i < n; i++)
                env.push(stack[stack.size() - 1 - i]);
            stack.resize(stack.size() - n);
            pop(stack, &a, at);
            as_object* receiver = a.to_object();
            // If the receiver is no object or lacks the member, nothing is called, but the
            // operands are already gone. A call's return value is not pushed.
            if (receiver && receiver->get_member(ut_stringi(name), &b))
                call_method(b, &env, a, n, env.get_top_index(), "???");
            break;
        }
        case 0x5D: // findpropstrict
        case 0x5E: // findproperty
            if (!name_operand(&name))
                return;
            // Pushes the scope object that holds the name, not the value found; both opcodes push
            // a null object when the search fails.
            if (search_scope(scope, name, &index, &b))
                stack.push_back(as_value(scope[index].to_object()));
            else
                stack.push_back(as_value((as_object*)nullptr));
            break;
        case 0x60: // getlex
            if (!name_operand(&name))
                return;
            // Finds the name and pushes its value in one step; a name found nowhere gives
            // undefined.
            if (!search_scope(scope, name, &index, &b))
                b.set_undefined();
            stack.push_back(b);
            break;
        case 0x66: // getproperty
            if (!name_operand(&name) || !pop(stack, &a, at))
                return;
            if (a.to_object() == nullptr || !a.to_object()->get_member(ut_stringi(name), &b))
                b.set_undefined();
            stack.push_back(b);
            break;
        case 0x68: // initproperty
            // The value was pushed last, so it comes off before the object.
            if (!name_operand(&name) || !pop(stack, &b, at) || !pop(stack, &a, at))
                return;
            if (a.to_object())
                a.to_object()->set_member(ut_stringi(name), b);
            break;
        case 0xD0: // getlocal_0 .. getlocal_3
        case 0xD1:
        case 0xD2:
        case 0xD3:
            index = op - 0xD0;
            // A register beyond those set up above reads as a default value instead of ending the
            // method.
            stack.push_back(index < registers.size() ? registers[index] : as_value());
            break;
        default:
            // The operand length of an unknown opcode is not known either, so the loop cannot step
            // over it and stops.
            log_msg("TODO opcode 0x%02X\n", op);
            return;
        }
    }
}

} // namespace fplayer
