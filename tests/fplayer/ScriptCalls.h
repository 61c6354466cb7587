#pragma once
#include "ScriptRig.h"
#include "fplayer/src/fplayer/as_function.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace scripttest {

// Shorthands for assembled scripts. Arguments of a call are pushed by the caller, last first.
inline A& getVar(A& a, const std::string& name)
{
    return a.push({A::str(name)}).op(0x1C);
}
inline A& newObject(A& a, const std::string& var)
{
    return a.push({A::str(var), A::i32(0), A::str("Object")}).op(0x40).op(0x1D);
}
// var.method(...) with `nargs` arguments already pushed; the result stays on the stack.
inline A& callMethod(A& a, const std::string& var, const std::string& method, int nargs)
{
    return getVar(a.push({A::i32(nargs)}), var).push({A::str(method)}).op(0x52);
}
// object.member = function(params) { body }
inline A& setMethod(A& a, const std::string& object, const std::string& member,
                    const std::vector<std::string>& params, const A& body)
{
    return getVar(a, object).push({A::str(member)}).defineFunction("", params, body).op(0x4F);
}
// trace(object.member)
inline A& traceMember(A& a, const std::string& object, const std::string& member)
{
    return getVar(a, object).push({A::str(member)}).op(0x4E).op(0x26);
}

// subject.name(args) called from native code the way CallMethod does; undefined when absent.
inline as_value callMember(as_environment* env, as_value subject, const char* name, std::vector<as_value> args)
{
    as_value method;
    if (!subject.get_member(name, &method))
        return as_value();
    const int depth = env->get_stack_size();
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        env->push(*it);
    const as_value r = call_method(method, env, subject, (int)args.size(), env->get_top_index(), name);
    env->drop(env->get_stack_size() - depth);
    return r;
}

// The text of a value as trace prints it.
inline std::string text(const as_value& v)
{
    ut_string s;
    return v.to_string(s).c_str();
}

// A rig whose globals and objects are called from native code.
struct CallRig {
    ScriptRig rig;

    // _global.name(args): constructors and global functions.
    as_value global(const char* name, std::vector<as_value> args = {})
    {
        return callMember(rig.env(), as_value(rig.p->get_global()), name, args);
    }
    as_value get(const char* name) { return member(as_value(rig.p->get_global()), name); }
    as_value call(const as_value& subject, const char* method, std::vector<as_value> args = {})
    {
        return callMember(rig.env(), subject, method, args);
    }
    static as_value member(as_value subject, const char* name)
    {
        as_value v;
        subject.get_member(name, &v);
        return v;
    }
};

} // namespace scripttest
