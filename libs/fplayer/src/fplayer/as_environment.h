#pragma once
#include "fplayer/src/base/container.h"
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/fplayer/as_object.h"
#include "fplayer/src/fplayer/as_value.h"

namespace fplayer {

class as_object;
class character;
class player;

struct with_stack_entry {
    smart_ptr<as_object> m_object;
    int m_block_end = 0;

    with_stack_entry() {}
    with_stack_entry(as_object* obj, int end) : m_object(obj), m_block_end(end) {}
};

// The machine state scripts run in: value stack, registers, locals and the current target.
class as_environment {
public:
    struct frame_slot {
        ut_string m_name; // empty: a call's barrier
        as_value m_value;
        frame_slot() {}
        frame_slot(const ut_string& name, const as_value& v) : m_name(name), m_value(v) {}
    };

    explicit as_environment(player* p);
    ~as_environment();
    as_environment(const as_environment&) = delete;
    as_environment& operator=(const as_environment&) = delete;

    void push(const as_value& v) { m_stack.push_back(v); }
    as_value pop();
    // Missing operands read as undefined: the stack is padded from below up to n values.
    void ensure_depth(int n);
    as_value& top(int n) { return m_stack[m_stack.size() - 1 - n]; }
    as_value& bottom(int index) { return m_stack[index]; }
    void drop(int n);
    int get_top_index() const { return m_stack.size() - 1; }
    int get_stack_size() const { return m_stack.size(); }

    character* get_target() const;
    void set_target(character* c);
    void set_target(const as_value& target, character* entry_target);
    as_object* find_target(const as_value& v) const;
    bool get_member(const ut_stringi& name, as_value* out) const;
    bool set_member(const ut_stringi& name, const as_value& v);

    as_value get_variable(const ut_string& name, const array<with_stack_entry>& with_stack,
                          int* with_index = nullptr) const;
    as_value get_variable_raw(const ut_string& name, const array<with_stack_entry>& with_stack,
                              int* with_index = nullptr) const;
    void set_variable(const ut_string& name, const as_value& v, const array<with_stack_entry>& with_stack);
    void set_variable_raw(const ut_string& name, const as_value& v, const array<with_stack_entry>& with_stack);
    static bool parse_path(const ut_string& text, ut_string* path, ut_string* var);

    // True inside a function call: locals live in the call's frame, not on the timeline.
    bool in_function() const { return m_local_frames.size() > 0; }
    void add_frame_barrier() { m_local_frames.push_back(frame_slot()); }
    void add_local(const ut_string& name, const as_value& v);
    void set_local(const ut_string& name, const as_value& v);
    void declare_local(const ut_string& name);
    int find_local(const ut_string& name, bool ignore_barrier) const;

    // The four registers of the timeline, made on first use: few clips' scripts touch them.
    as_value& global_register(int r)
    {
        if (m_global_register.size() == 0) {
            m_global_register.reserve(4);
            m_global_register.resize(4);
        }
        return m_global_register[r];
    }
    // A clip keeps its environment once it ran a script: the arrays take no inline room, most stay empty.
    typedef array<as_value, 0> value_array;
    value_array& local_registers() { return m_local_register; }
    array<frame_slot, 0>& local_frames() { return m_local_frames; }
    player* get_player() const { return m_player.get_ptr(); }

    // GetURL into a clip: an empty url removes the clip; null on every failure.
    character* load_file(const char* url, const as_value& target);

    // The collector's two steps over what the environment holds (see as_object).
    void clear_refs(as_object* dying, gc_pending& pending);
    void mark_refs(gc_pending& pending);

private:
    value_array m_stack;
    value_array m_global_register;
    value_array m_local_register;
    weak_ptr<as_object> m_target; // weak: a clip's own environment must not keep the clip alive
    array<frame_slot, 0> m_local_frames;
    weak_ptr<player> m_player;
};

ut_string get_full_url(const ut_string& base, const char* url);
// 1 for ".swf", 2 for ".jpg", 3 for ".3ds" (any case), 0 otherwise.
int get_file_type(const char* url);

} // namespace fplayer
