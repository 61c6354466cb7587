/*
 * Implements the tagged value that scripts work with: m_type says which part of the payload is
 * live, and drop_refs releases what that part holds before a new one is stored. The object and
 * shared-string setters take the new reference before giving up the old. Conversions and
 * comparisons switch on the tag. A property is resolved by running its getter into a temporary,
 * and a getter that yields another property is not followed. Assignment also runs the getter when
 * the source property has a target, so it stores the outcome instead of the property.
 */
#include "fplayer/src/fplayer/as_value.h"

#include "fplayer/src/fplayer/as_object.h"
#include "fplayer/src/fplayer/standard_members.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace fplayer {

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Lets the value write into a ut_string and mark its hash stale.
struct string_writer : ut_string {
    static void assign(ut_string& out, const char* text)
    {
        out = text;
        static_cast<string_writer&>(out).invalidate_hash();
    }
};

} // namespace

// Returns either a literal or the caller's buffer, so the result must not outlive that buffer.
// Fourteen significant digits hide binary rounding: 0.1 + 0.2 prints as "0.3".
const char* as_value_number_text(double d, char (&buffer)[50])
{
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d > 0 ? "Infinity" : "-Infinity";
    std::snprintf(buffer, sizeof(buffer), "%.14g", d);
    return buffer;
}

double as_value_string_to_number(const char* text)
{
    if (!text || !*text)
        return kNaN;
    char* end = nullptr;
    double d = std::strtod(text, &end);
    // The whole text has to be a number: "12" gives 12, while "12px" stops at the "p" and gives
    // NaN, as does text with no digits at all.
    if (end == text || *end != '\0')
        return kNaN;
    return d;
}

as_value::as_value(const wchar_t* text)
{
    m_type = OWNED_STRING;
    m_payload.s.str = new ut_string();
    m_payload.s.holder = nullptr;
    // Null text leaves a valid empty string.
    if (!text)
        return;
    ut_string out;
    for (; *text; ++text)
        out.append_wide_char((uint32_t)*text);
    *m_payload.s.str = out;
}

as_value::as_value(as_property* prop)
{
    m_type = PROPERTY;
    // Starts without a target; set_property_target binds one later, and until then assignment
    // copies the property itself.
    m_payload.p.target = nullptr;
    m_payload.p.prop = prop;
    if (prop)
        prop->add_ref();
}

// Releases the payload but keeps m_type, so callers set a new type right afterwards. Pointers are
// cleared before their reference is dropped, because a destructor run by the drop could reach this
// value again and must not release the same thing twice.
void as_value::drop_refs()
{
    switch (m_type) {
    case SHARED_STRING:
        if (m_payload.s.holder) {
            ref_counted* h = m_payload.s.holder;
            m_payload.s.holder = nullptr;
            h->drop_ref();
        }
        break;
    case OWNED_STRING:
        if (m_payload.s.str) {
            ut_string* s = m_payload.s.str;
            m_payload.s.str = nullptr;
            delete s;
        }
        break;
    case OBJECT:
        if (m_payload.obj) {
            as_object* o = m_payload.obj;
            m_payload.obj = nullptr;
            o->drop_ref();
        }
        break;
    case PROPERTY: {
        as_property* p = m_payload.p.prop;
        as_object* t = m_payload.p.target;
        // Both fields are cleared before either drop, since releasing the property may already run
        // code that looks at the target.
        m_payload.p.prop = nullptr;
        m_payload.p.target = nullptr;
        if (p)
            p->drop_ref();
        if (t)
            t->drop_ref();
        break;
    }
    default:
        break;
    }
}

void as_value::set_undefined()
{
    drop_refs();
    m_type = UNDEFINED;
}

void as_value::set_bool(bool b)
{
    drop_refs();
    m_type = BOOLEAN;
    m_payload.d = 0;
    m_payload.b = b;
}

void as_value::set_double(double d)
{
    drop_refs();
    m_type = NUMBER;
    m_payload.d = d;
}

void as_value::set_string(const char* text)
{
    if (!text)
        text = "";
    // Reuses the string already owned, which saves an allocation.
    if (m_type == OWNED_STRING && m_payload.s.str) {
        *m_payload.s.str = text;
        return;
    }
    drop_refs();
    m_type = OWNED_STRING;
    m_payload.s.str = new ut_string(text);
    m_payload.s.holder = nullptr;
}

void as_value::store_string_copy(const ut_string& s)
{
    // Caller has released the payload already.
    if (s.is_permanent()) {
        // Permanent strings are borrowed without a copy; with no holder, drop_refs has nothing to
        // release for them.
        m_type = SHARED_STRING;
        m_payload.s.str = const_cast<ut_string*>(&s);
        m_payload.s.holder = nullptr;
    } else {
        m_type = OWNED_STRING;
        m_payload.s.str = new ut_string(s);
        m_payload.s.holder = nullptr;
    }
}

void as_value::set_ut_string(const ut_string& s)
{
    // Assigning a value's own string to itself changes nothing, and going on would only copy it.
    if (is_same_owned_string(&s))
        return;
    // s may live inside what we release (a holder's string), so copy it first.
    if (s.is_permanent()) {
        // Dropping first is fine here, as a permanent string does not depend on the payload being
        // released.
        drop_refs();
        store_string_copy(s);
        return;
    }
    ut_string* copy = new ut_string(s);
    drop_refs();
    m_type = OWNED_STRING;
    m_payload.s.str = copy;
    m_payload.s.holder = nullptr;
}

void as_value::set_shared_string(const ut_string* s, ref_counted* holder)
{
    // Referenced before the drop: if this value already has the same holder and is its last owner,
    // the other order would destroy the string about to be stored. A null holder leaves the
    // string's lifetime to the caller.
    if (holder)
        holder->add_ref();
    drop_refs();
    m_type = SHARED_STRING;
    m_payload.s.str = const_cast<ut_string*>(s);
    m_payload.s.holder = holder;
}

void as_value::set_as_object(as_object* obj)
{
    if (m_type == OBJECT && m_payload.obj == obj)
        return;
    // The new object may be kept alive only by the old one, so it is referenced before the old one
    // is dropped. A null obj is stored as OBJECT and acts as the script's null.
    if (obj)
        obj->add_ref();
    drop_refs();
    m_type = OBJECT;
    m_payload.obj = obj;
}

void as_value::set_property_target(as_object* target)
{
    if (m_type != PROPERTY)
        return;
    if (target)
        target->add_ref();
    as_object* old = m_payload.p.target;
    // The new target is in place before the old one is dropped, so code run by that drop sees a
    // consistent value. Setting the same target again leaves its count unchanged.
    m_payload.p.target = target;
    if (old)
        old->drop_ref();
}

as_value& as_value::operator=(const as_value& src)
{
    m_flags = src.m_flags;
    switch (src.m_type) {
    case UNDEFINED:
        // Undefined does not carry flags over, unlike the other types.
        m_flags = 0;
        drop_refs();
        m_type = UNDEFINED;
        break;
    case BOOLEAN:
        set_bool(src.m_payload.b);
        break;
    case NUMBER:
        set_double(src.m_payload.d);
        break;
    case SHARED_STRING:
        // With a holder the text is shared by adding a reference. Without one nothing guarantees
        // its lifetime, so the case falls through and set_ut_string copies it unless it is
        // permanent.
        if (src.m_payload.s.holder) {
            if (this != &src)
                set_shared_string(src.m_payload.s.str, src.m_payload.s.holder);
            break;
        }
        [[fallthrough]];
    case OWNED_STRING:
        if (this == &src || is_same_owned_string(src.m_payload.s.str))
            break;
        if (!src.m_payload.s.str) {
            // A string value whose payload was released reads as the empty string.
            set_string("");
            break;
        }
        set_ut_string(*src.m_payload.s.str);
        break;
    case OBJECT:
        set_as_object(src.m_payload.obj);
        break;
    case PROPERTY: {
        if (this == &src)
            break;
        // Hold both pointers: releasing our payload may release the source's last owner.
        smart_ptr<as_object> target(src.m_payload.p.target);
        smart_ptr<as_property> prop(src.m_payload.p.prop);
        // The getter writes its result into this value and may change m_flags on the way, so the
        // source's flags are saved and put back at the end.
        uint8_t flags = m_flags;
        drop_refs();
        if (target) {
            // A usable state for the getter to write into, and the final result when there is no
            // property to ask.
            m_type = UNDEFINED;
            if (prop)
                prop->get(target.get_ptr(), this);
        } else {
            m_type = PROPERTY;
            // An unbound property is copied as a property, with a reference of its own.
            m_payload.p.target = nullptr;
            m_payload.p.prop = prop.get_ptr();
            if (m_payload.p.prop)
                m_payload.p.prop->add_ref();
        }
        m_flags = flags;
        break;
    }
    default:
        drop_refs();
        m_type = src.m_type;
        break;
    }
    return *this;
}

// Does not convert: a number or object gives "". The overload taking a ut_string does the
// conversion.
const char* as_value::to_string() const
{
    if (is_string() && m_payload.s.str)
        return m_payload.s.str->c_str();
    return "";
}

// Callers must use the returned reference, not out: a string value returns its own text and leaves
// out untouched, while other types write into out.
const ut_string& as_value::to_string(ut_string& out) const
{
    switch (m_type) {
    case UNDEFINED:
        string_writer::assign(out, "undefined");
        return out;
    case BOOLEAN:
        string_writer::assign(out, m_payload.b ? "true" : "false");
        return out;
    case NUMBER: {
        char buffer[50];
        string_writer::assign(out, as_value_number_text(m_payload.d, buffer));
        return out;
    }
    case SHARED_STRING:
    case OWNED_STRING:
        if (m_payload.s.str)
            return *m_payload.s.str;
        string_writer::assign(out, "");
        return out;
    case OBJECT:
        if (!m_payload.obj) {
            string_writer::assign(out, "null");
            return out;
        }
        // An object without text leaves out as the caller passed it.
        if (const char* text = m_payload.obj->to_string())
            string_writer::assign(out, text);
        return out;
    case PROPERTY: {
        as_value tmp;
        if (m_payload.p.prop)
            m_payload.p.prop->get(m_payload.p.target, &tmp);
        if (tmp.m_type == PROPERTY)
            return out; // a getter yielding a property is not followed
        // tmp dies on return, so its text is copied into out; returning the inner call's reference
        // would leave it dangling.
        if (tmp.is_string()) {
            string_writer::assign(out, tmp.to_string());
            return out;
        }
        tmp.to_string(out);
        return out;
    }
    default:
        string_writer::assign(out, "");
        return out;
    }
}

// The static buffer is shared, so the text for an object lasts until the next call on an object.
const char* as_value::to_xstring() const
{
    // Room for the "0x" prefix plus a 64-bit "%p" and its own prefix.
    static char buffer[40];
    if (is_string())
        return to_string();
    if (m_type == OBJECT) {
        std::snprintf(buffer, sizeof(buffer), "0x%p", (void*)m_payload.obj);
        return buffer;
    }
    return "";
}

double as_value::to_number() const
{
    switch (m_type) {
    case UNDEFINED:
        return kNaN;
    case BOOLEAN:
        return m_payload.b ? 1.0 : 0.0;
    case NUMBER:
        return m_payload.d;
    case SHARED_STRING:
    case OWNED_STRING:
        // Text that is not entirely numeric gives NaN.
        return as_value_string_to_number(to_string());
    case OBJECT:
        return m_payload.obj ? m_payload.obj->to_number() : kNaN;
    case PROPERTY: {
        as_value tmp;
        if (m_payload.p.prop)
            m_payload.p.prop->get(m_payload.p.target, &tmp);
        return tmp.m_type == PROPERTY ? 0.0 : tmp.to_number();
    }
    default:
        return 0.0;
    }
}

bool as_value::to_bool() const
{
    switch (m_type) {
    case BOOLEAN:
        return m_payload.b;
    case NUMBER:
        return m_payload.d != 0.0;
    case SHARED_STRING:
    case OWNED_STRING:
        // Tests for emptiness and not content, so "0" and "false" are both true.
        return to_string()[0] != '\0';
    case OBJECT:
        return m_payload.obj ? m_payload.obj->to_bool() : false;
    case PROPERTY: {
        as_value tmp;
        if (m_payload.p.prop)
            m_payload.p.prop->get(m_payload.p.target, &tmp);
        return tmp.m_type == PROPERTY ? false : tmp.to_bool();
    }
    default:
        return false;
    }
}

const char* as_value::_typeof() const
{
    switch (m_type) {
    case UNDEFINED:
        return "undefined";
    case BOOLEAN:
        return "boolean";
    case NUMBER:
        return "number";
    case SHARED_STRING:
    case OWNED_STRING:
        return "string";
    case OBJECT:
        // Null has its own name here, "null", while objects answer for themselves.
        return m_payload.obj ? m_payload.obj->_typeof() : "null";
    case PROPERTY: {
        as_value tmp;
        if (m_payload.p.prop)
            m_payload.p.prop->get(m_payload.p.target, &tmp);
        // Callers must be ready for a null pointer when the getter yields another property.
        return tmp.m_type == PROPERTY ? nullptr : tmp._typeof();
    }
    default:
        return nullptr;
    }
}

bool as_value::is_function() const
{
    return m_type == OBJECT && m_payload.obj && m_payload.obj->is(4);
}

// Primitives have no members of their own, so their names are looked up in the built-in table for
// the type; undefined and unresolved properties find nothing.
bool as_value::get_member(const ut_string& name, as_value* out)
{
    switch (m_type) {
    case OBJECT:
        return m_payload.obj && m_payload.obj->get_member(ut_stringi(name), out);
    case BOOLEAN:
        return get_builtin(BUILTIN_BOOLEAN_METHOD, ut_stringi(name), out);
    case NUMBER:
        return get_builtin(BUILTIN_NUMBER_METHOD, ut_stringi(name), out);
    case SHARED_STRING:
    case OWNED_STRING:
        return get_builtin(BUILTIN_STRING_METHOD, ut_stringi(name), out);
    default:
        return false;
    }
}

void as_value::get_property(const as_value& primitive, as_value* out) const
{
    if (m_type != PROPERTY || !m_payload.p.prop)
        return;
    // Runs the getter on the given primitive in place of the stored target.
    m_payload.p.prop->get(primitive, out);
}

void as_value::set_property(const as_value& v)
{
    if (m_type != PROPERTY || !m_payload.p.prop)
        return;
    m_payload.p.prop->set(m_payload.p.target, v);
}

bool as_value::operator==(const as_value& b) const
{
    switch (m_type) {
    case UNDEFINED:
        // Undefined and null are loosely equal, and the OBJECT case mirrors this for a null on the
        // left.
        return b.m_type == UNDEFINED || b.is_null();
    case BOOLEAN:
        if (b.m_type == BOOLEAN)
            return m_payload.b == b.m_payload.b;
        // Mixed primitives compare as numbers: true equals "1" since both become 1, while true and
        // "abc" differ because NaN equals nothing.
        if (b.m_type == NUMBER || b.is_string())
            return to_number() == b.to_number();
        return false;
    case NUMBER:
        if (b.m_type == NUMBER || b.m_type == BOOLEAN || b.is_string())
            return m_payload.d == b.to_number();
        return false;
    case SHARED_STRING:
    case OWNED_STRING:
        if (b.m_type == BOOLEAN || b.m_type == NUMBER)
            return to_number() == b.to_number();
        if (b.is_string()) {
            const ut_string* x = m_payload.s.str;
            const ut_string* y = b.m_payload.s.str;
            if (x == y)
                return true;
            if (!x || !y)
                return false;
            // Compares bytes, so case matters; equal lengths are checked first, which bounds the
            // memcmp.
            return x->length() == y->length() && std::memcmp(x->c_str(), y->c_str(), x->length()) == 0;
        }
        return false;
    case OBJECT:
        if (b.m_type == OBJECT)
            return m_payload.obj == b.m_payload.obj;
        return m_payload.obj == nullptr && b.m_type == UNDEFINED;
    case PROPERTY: {
        as_value tmp;
        if (m_payload.p.prop)
            m_payload.p.prop->get(m_payload.p.target, &tmp);
        return tmp.m_type == PROPERTY ? false : tmp == b;
    }
    default:
        return false;
    }
}

bool as_value::strictly_equals(const as_value& b) const
{
    if (m_type == PROPERTY) {
        as_value x;
        if (m_payload.p.prop)
            m_payload.p.prop->get(m_payload.p.target, &x);
        return x.m_type != PROPERTY && x.strictly_equals(b);
    }
    // Swaps sides so the branch above resolves b. This value is not a property by now, so the
    // recursion ends.
    if (b.m_type == PROPERTY)
        return b.strictly_equals(*this);
    // Shared and owned strings are one type to scripts, so they are matched by is_string and not
    // by tag. Beyond that the tags must agree: "1" and 1 are loosely equal but not strictly.
    if (is_string() != b.is_string())
        return false;
    if (!is_string() && m_type != b.m_type)
        return false;
    if (m_type == OBJECT)
        return m_payload.obj == b.m_payload.obj;
    return *this == b;
}

as_property::as_property(const as_value& getter, const as_value& setter)
{
    // Anything but a function is dropped silently, leaving that accessor null.
    if (getter.is_function())
        m_getter = getter.to_object();
    if (setter.is_function())
        m_setter = setter.to_object();
}

as_property::~as_property()
{
    m_setter = nullptr;
    m_getter = nullptr;
}

} // namespace fplayer
