#pragma once
#include "fplayer/src/fplayer/as_object.h"

namespace fplayer {

struct fn_call;
class as_function;

// The script Array: an object that also holds a dense list of elements.
class as_array : public as_object {
public:
    enum sort_option { CASEINSENSITIVE = 1, DESCENDING = 2, UNIQUESORT = 4, RETURNINDEXEDARRAY = 8, NUMERIC = 16 };
    // Stores beyond this index are refused, so a script cannot allocate without bound.
    static constexpr int MAX_INDEX = 1 << 20;

    explicit as_array(player* p);

    bool is(int class_id) const override { return class_id == 16 || as_object::is(class_id); }
    const char* to_string() override;
    bool set_member(const ut_stringi& name, const as_value& value) override;
    bool get_member(const ut_stringi& name, as_value* out) override;
    bool set_member(int index, const as_value& value) override;
    bool get_member(int index, as_value* out) override;
    using as_object::get_member;
    using as_object::set_member;
    void enumerate(as_environment* env) override;
    void clear_own_refs(as_object* dying, gc_pending& pending) override;
    void mark_refs(gc_pending& pending) override;
    void hand_over_refs(gc_held& out) override;

    int size() const { return m_elements.size(); }
    void push(const as_value& v) { m_elements.push_back(v); }
    // The texts of the elements joined by `separator`.
    ut_string join(const char* separator) const;
    void sort(int options);
    void sort(const as_value& compare, as_environment* env);

    array<as_value> m_elements;
    ut_string m_text_cache;

private:
    mutable bool m_joining = false;
};

void as_global_array_ctor(const fn_call& fn);
as_function* array_init(player* p);
// The array methods of the built-in table.
void register_array_methods(player* p);

} // namespace fplayer
