#pragma once
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/base/ut_string.h"

#include <cstdint>

namespace fplayer {

class as_function;
class as_object;
class as_property;
struct fn_call;

// The one value type of the script engine: a compact tagged union, no cached text.
class as_value {
public:
    enum type : int8_t {
        UNDEFINED = 0,
        BOOLEAN = 1,
        NUMBER = 2,
        SHARED_STRING = 3,
        OWNED_STRING = 4,
        OBJECT = 5,
        PROPERTY = 6,
    };
    enum flag : uint8_t {
        DONT_ENUM = 1,
        DONT_DELETE = 2,
        READ_ONLY = 4,
    };

    as_value() {}
    as_value(bool b) { set_bool(b); }
    as_value(int n) { set_double(n); }
    as_value(double d) { set_double(d); }
    as_value(const char* text) { set_string(text); }
    as_value(const ut_string& s) { set_ut_string(s); }
    // Wide text becomes an owned UTF-8 string.
    as_value(const wchar_t* text);
    as_value(as_object* obj) { set_as_object(obj); }
    // Unbound property value, as an object stores it.
    explicit as_value(as_property* prop);
    as_value(const as_value& src) { *this = src; }
    // Relocation (a growing array) takes the value over as it is: a bound property is not
    // evaluated, since its getter could run a script on the very array being moved.
    as_value(as_value&& src) noexcept : m_flags(src.m_flags), m_type(src.m_type), m_payload(src.m_payload)
    {
        src.m_type = UNDEFINED;
        src.m_flags = 0;
    }
    ~as_value() { drop_refs(); }

    as_value& operator=(const as_value& src);

    void set_bool(bool b);
    void set_double(double d);
    void set_string(const char* text);
    void set_ut_string(const ut_string& s);
    void set_as_object(as_object* obj);
    // A native function object of no player around fn, held as an object value.
    void set_as_c_function(void (*fn)(const fn_call&));
    void set_undefined();
    void set_null() { set_as_object(nullptr); }
    void set_property_target(as_object* target);
    void drop_refs();

    // String view: the text of a string value, "" otherwise; never converts.
    const char* to_string() const;
    // Full text conversion; string values return their own string and leave out alone.
    const ut_string& to_string(ut_string& out) const;
    const char* to_xstring() const;
    double to_number() const;
    bool to_bool() const;
    const char* _typeof() const;

    bool is_function() const;
    as_function* to_function() const;
    bool is_instance_of(const as_function* ctor) const;
    as_property* to_property() const { return m_type == PROPERTY ? m_payload.p.prop : nullptr; }
    as_object* get_property_target() const { return m_type == PROPERTY ? m_payload.p.target : nullptr; }
    as_object* to_object() const { return m_type == OBJECT ? m_payload.obj : nullptr; }

    bool get_member(const ut_string& name, as_value* out);
    void get_property(const as_value& primitive, as_value* out) const;
    void set_property(const as_value& v);

    bool operator==(const as_value& b) const;
    // Equal values of the same type, without conversions (undefined and null differ).
    bool strictly_equals(const as_value& b) const;
    bool operator!=(const as_value& b) const { return !(*this == b); }

    type get_type() const { return (type)m_type; }
    bool is_undefined() const { return m_type == UNDEFINED; }
    bool is_null() const { return m_type == OBJECT && m_payload.obj == nullptr; }
    bool is_string() const { return m_type == SHARED_STRING || m_type == OWNED_STRING; }
    const ut_string* get_ut_string() const { return is_string() ? m_payload.s.str : nullptr; }
    ref_counted* get_string_holder() const { return m_type == SHARED_STRING ? m_payload.s.holder : nullptr; }
    // Shares a string carried by a counted holder; the value keeps one reference on the holder.
    void set_shared_string(const ut_string* s, ref_counted* holder);

    uint8_t m_flags = 0;

private:
    bool is_same_owned_string(const ut_string* s) const { return m_type == OWNED_STRING && m_payload.s.str == s; }
    void store_string_copy(const ut_string& s);

    int8_t m_type = UNDEFINED;
    union payload {
        bool b;
        double d;
        struct {
            ut_string* str;
            ref_counted* holder;
        } s;
        as_object* obj;
        struct {
            as_object* target;
            as_property* prop;
        } p;
    } m_payload{};
};

// Getter/setter pair that a value of kind property refers to.
class as_property : public ref_counted {
public:
    as_property(const as_value& getter, const as_value& setter);
    ~as_property() override;

    void get(as_object* target, as_value* result) const;
    // A primitive this-value (a string's length) reaches the getter as the call's this-value.
    void get(const as_value& this_value, as_value* result) const;
    void set(as_object* target, const as_value& v);

    // Held as objects that answer is(4); calling them is the function layer's business.
    smart_ptr<as_object> m_getter;
    smart_ptr<as_object> m_setter;
};

// Whole-text number conversion: leading blanks allowed, nothing after the number; NaN on failure.
double as_value_string_to_number(const char* text);
// The text scripts see for a number: "NaN", "Infinity", "-Infinity" or up to 14 digits.
const char* as_value_number_text(double d, char (&buffer)[50]);

} // namespace fplayer
