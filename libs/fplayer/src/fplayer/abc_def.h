#pragma once
#include "fplayer/src/base/container.h"
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/base/ut_string.h"

#include <cstdint>

namespace fplayer {

class abc_def;
class as_3_function;
class movie_definition_sub;
class player;
class stream;

// Constant-pool records; only a multiname's name is consulted after reading.
struct namespac {
    uint8_t m_kind = 0;
    int32_t m_name = 0;
};

struct multiname {
    int32_t m_kind = 0;
    int32_t m_ns = 0;
    int32_t m_ns_set = 0;
    int32_t m_name = 0;
};

struct option_detail {
    int32_t m_value = 0;
    uint8_t m_kind = 0;
};

class traits_info : public ref_counted {
public:
    enum kind { TRAIT_SLOT = 0, TRAIT_METHOD = 1, TRAIT_GETTER = 2, TRAIT_SETTER = 3, TRAIT_CLASS = 4,
                TRAIT_FUNCTION = 5, TRAIT_CONST = 6 };

    bool read(stream* in, abc_def* abc);

    int32_t m_name = 0;
    uint8_t m_kind = 0;
    uint8_t m_attr = 0;
    int32_t m_slot_id = 0;   // slot id, or dispatch id of a method
    int32_t m_type_name = 0; // type of a slot, or the method, class or function index
    int32_t m_vindex = 0;
    uint8_t m_vkind = 0;
    array<int32_t> m_metadata;
};

typedef array<smart_ptr<traits_info>> traits_list;

class metadata_info : public ref_counted {};

class instance_info : public ref_counted {
public:
    bool read(stream* in, abc_def* abc);

    int32_t m_name = 0;
    int32_t m_super_name = 0;
    uint8_t m_flags = 0;
    int32_t m_protected_ns = 0;
    array<int32_t> m_interfaces;
    int32_t m_iinit = 0;
    traits_list m_traits;
};

class class_info : public ref_counted {
public:
    bool read(stream* in, abc_def* abc);

    int32_t m_cinit = 0;
    traits_list m_traits;
};

class script_info : public ref_counted {
public:
    bool read(stream* in, abc_def* abc);

    int32_t m_init = 0;
    traits_list m_traits;
};

class except_info : public ref_counted {
public:
    bool read(stream* in, abc_def* abc);

    int32_t m_from = 0, m_to = 0, m_target = 0, m_exc_type = 0, m_var_name = 0;
};

// One ABC block of a DoABC tag: constant pools, methods (as callable functions), instances and
// their traits. Counts are bounded by the bytes left in the tag; indexes are checked where used.
class abc_def : public ref_counted {
public:
    explicit abc_def(player* p);
    ~abc_def() override;

    // Reads the whole block at the stream's position; false (logged) when it is malformed.
    bool read(stream* in, movie_definition_sub* m);
    bool read_cpool(stream* in);

    // The constructor of the first class, whatever the name; null without classes.
    as_3_function* get_class_constructor(const ut_string& name) const;

    // The text a multiname names; null when an index is out of range.
    const char* get_multiname_text(int index) const;
    // The method's function object; null when the index is out of range.
    as_3_function* get_method(int index) const;

    // Drops the records and functions, so that functions outliving the movie no longer hold
    // the block's other functions.
    void clear();

    array<int32_t> m_int_pool;
    array<uint32_t> m_uint_pool;
    array<double> m_double_pool;
    array<ut_string> m_string_pool;
    array<namespac> m_namespace_pool;
    array<array<int32_t>> m_ns_set_pool;
    array<multiname> m_multiname_pool;
    array<smart_ptr<as_3_function>> m_methods;
    array<smart_ptr<metadata_info>> m_metadata;
    array<smart_ptr<instance_info>> m_instances;
    array<smart_ptr<class_info>> m_classes;
    array<smart_ptr<script_info>> m_scripts;
};

// Reads one variable-length unsigned integer of code bytes (at most `available` bytes, at most
// five); returns the bytes used, or 0 when it does not end within `available`.
int read_vu30(int& out, const unsigned char* p, int available = 5);

// Reads a count of records that take at least one byte each; false (logged) when the tag cannot
// hold that many.
bool read_abc_count(stream* in, uint32_t* count, const char* what);

// DoABC (82): flags, a name and the block, handed to the movie; a malformed block is dropped.
void define_abc_loader(stream* in, int tag_type, movie_definition_sub* m);

// Reads `count` records of R (each by R::read) onto the list; false when one fails.
template <class R>
bool read_records(stream* in, abc_def* abc, uint32_t count, array<smart_ptr<R>>* out)
{
    for (uint32_t i = 0; i < count; i++) {
        smart_ptr<R> r(new R());
        out->push_back(r);
        if (!r->read(in, abc))
            return false;
    }
    return true;
}

// A count, then that many records.
template <class R>
bool read_counted_records(stream* in, abc_def* abc, const char* what, array<smart_ptr<R>>* out)
{
    uint32_t count = 0;
    return read_abc_count(in, &count, what) && read_records(in, abc, count, out);
}

// The bytecode lister's instruction table; nothing fills it.
void clear_disasm();

} // namespace fplayer
