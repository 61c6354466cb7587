/*
 * Keeps one permanent ut_string per distinct text in a table, so repeated requests for equal texts
 * return the same pointer until clear.
 */
#include "fplayer/src/base/container.h"

namespace fplayer {

ut_string* permanent_string_cache::get(const char* text)
{
    const ut_string wanted(text ? text : "");
    ut_string* interned = nullptr;
    if (m_table.get(key{&wanted}, &interned))
        return interned;
    interned = new (swf::MEMHINT_DEFAULT) ut_string(wanted);
    interned->set_permanent(true);
    // The key must point at the interned copy, since wanted dies on return.
    m_table.add(key{interned}, interned);
    return interned;
}

void permanent_string_cache::clear()
{
    for (auto it = m_table.begin(); it != m_table.end(); ++it) {
        ut_string* s = it->second;
        // Destroyed by hand because the memory goes back through free_internal, not delete.
        s->~ut_string();
        free_internal(s, sizeof(ut_string));
    }
    m_table.clear();
}

permanent_string_cache& static_string_cache()
{
    static permanent_string_cache s_cache;
    return s_cache;
}

ut_string* get_static_string(const char* text)
{
    return static_string_cache().get(text);
}

} // namespace fplayer
