/*
 * Parses the ABC block of a DoABC tag into an abc_def and hands it to the movie. The loader reads
 * the flags and name, then abc_def::read takes the sections in their stream order, from constant
 * pools to method bodies. Records carry no overall length, so each must be consumed exactly, even
 * where its content is dropped, or everything after it is misread. A failure travels up as false,
 * and the loader then clears the block instead of adding it. Records keep their indexes as read,
 * and lookups such as get_method check the range.
 */
#include "fplayer/src/fplayer/abc_def.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/as_3_function.h"
#include "fplayer/src/fplayer/movie_definition.h"
#include "fplayer/src/fplayer/stream.h"

namespace fplayer {

namespace {

// The lister's table: opcode to its operand layout.
struct inst_info_avm2 {
    int32_t m_operands = 0;
    array<int> m_args;
};

hash<int, inst_info_avm2>& instruction_table()
{
    static hash<int, inst_info_avm2> s_instr;
    return s_instr;
}

int bytes_left(stream* in)
{
    // Clamped at zero, so that a position past the tag's end cannot become a huge unsigned limit
    // in read_abc_count.
    const int left = in->get_tag_end_position() - in->get_position();
    return left > 0 ? left : 0;
}

int32_t read_index(stream* in)
{
    return (int32_t)in->read_vu32();
}

// A list of indexes behind its count.
bool read_index_list(stream* in, array<int32_t>* out, const char* what)
{
    uint32_t n = 0;
    if (!read_abc_count(in, &n, what))
        return false;
    out->resize((int)n);
    for (uint32_t i = 0; i < n; i++)
        (*out)[(int)i] = read_index(in);
    return !in->has_error();
}

// A pool whose count includes the implicit entry 0, which the data does not hold.
template <class T, class F>
bool read_pool(stream* in, array<T>* pool, const T& entry0, const char* what, F read_entry)
{
    uint32_t n = 0;
    if (!read_abc_count(in, &n, what))
        return false;
    // A count of 0 leaves the pool empty, without even entry 0. A count of 3 reads two entries,
    // into slots 1 and 2.
    if (n == 0)
        return true;
    pool->resize((int)n);
    (*pool)[0] = entry0;
    for (uint32_t i = 1; i < n; i++)
        if (!read_entry((*pool)[(int)i]) || in->has_error())
            return false;
    return true;
}

bool read_multiname(stream* in, multiname& m)
{
    // Fields that the kind does not carry stay 0, also when the slot held something before.
    m = multiname();
    m.m_kind = in->read_u8();
    switch (m.m_kind) {
    case 0x07: // QName, QNameA
    case 0x0D:
        m.m_ns = read_index(in);
        m.m_name = read_index(in);
        return true;
    case 0x0F: // RTQName, RTQNameA
    case 0x10:
        m.m_name = read_index(in);
        return true;
    case 0x11: // RTQNameL, RTQNameLA
    case 0x12:
        return true;
    // The name comes first here, unlike in a QName, where the namespace does.
    case 0x09: // Multiname, MultinameA
    case 0x0E:
        m.m_name = read_index(in);
        m.m_ns_set = read_index(in);
        return true;
    case 0x1B: // MultinameL, MultinameLA
    case 0x1C:
        m.m_ns_set = read_index(in);
        return true;
    case 0x1D: { // TypeName: a name and its type parameters
        m.m_name = read_index(in);
        // Read only to move the stream past them; the list is discarded.
        array<int32_t> params;
        return read_index_list(in, &params, "type parameters");
    }
    // The kind decides how many indexes follow, so an unknown one cannot be skipped and the block
    // has to be given up.
    default:
        log_error("abc: unknown multiname kind 0x%02X; block dropped\n", m.m_kind);
        return false;
    }
}

// Metadata entries: a name and key/value index pairs, skipped.
bool skip_metadata(stream* in)
{
    read_index(in);
    uint32_t n = 0;
    if (!read_abc_count(in, &n, "metadata items"))
        return false;
    // Three items mean six indexes. The error test ends the loop early when the stream fails.
    for (uint32_t i = 0; i < 2 * n && !in->has_error(); i++)
        read_index(in);
    return !in->has_error();
}

} // namespace

bool read_abc_count(stream* in, uint32_t* count, const char* what)
{
    *count = in->read_vu32();
    if (in->has_error())
        return false;
    // The extra 1 allows for a pool's implicit entry 0: with 10 bytes left, a pool may claim 11
    // entries, ten of them in the data. Callers resize arrays by this count, so the limit also
    // keeps a bad count from causing a huge allocation.
    if (*count > (uint32_t)bytes_left(in) + 1) {
        log_error("abc: %u %s cannot fit in the %d bytes left; block dropped\n", *count, what, bytes_left(in));
        return false;
    }
    return true;
}

int read_vu30(int& out, const unsigned char* p, int available)
{
    uint32_t result = 0;
    for (int k = 0; k < 5; k++) {
        if (k >= available)
            return 0;
        const uint8_t b = p[k];
        // Each byte gives seven bits, lowest first: 0x85 0x01 is 5 + (1 << 7) = 133, using 2
        // bytes. The shift by 28 keeps only the low four bits of a fifth byte, which ends the
        // number even if its high bit is set.
        result |= k < 4 ? (uint32_t)(b & 0x7F) << (7 * k) : (uint32_t)b << 28;
        if (!(b & 0x80) || k == 4) {
            out = (int)result;
            return k + 1;
        }
    }
    return 0;
}

void clear_disasm()
{
    instruction_table().clear();
}

bool traits_info::read(stream* in, abc_def*)
{
    m_name = read_index(in);
    // Kind and attributes share a byte: 0x46 is kind 6, a constant, with attribute 4, which
    // announces a metadata list at the end of the trait.
    const uint8_t b = in->read_u8();
    m_kind = b & 0x0F;
    m_attr = b >> 4;
    if (m_kind == TRAIT_SLOT || m_kind == TRAIT_CONST) {
        m_slot_id = read_index(in);
        m_type_name = read_index(in);
        m_vindex = read_index(in);
        // The kind byte is present only when there is a value, so reading it regardless would
        // shift everything behind it.
        if (m_vindex != 0)
            m_vkind = in->read_u8();
    } else if (m_kind <= TRAIT_FUNCTION) {
        // Methods, getters, setters, classes and functions share this layout of two indexes.
        m_slot_id = read_index(in);
        m_type_name = read_index(in);
    }
    if ((m_attr & 0x04) && !read_index_list(in, &m_metadata, "trait metadata"))
        return false;
    return !in->has_error();
}

bool instance_info::read(stream* in, abc_def* abc)
{
    m_name = read_index(in);
    m_super_name = read_index(in);
    m_flags = in->read_u8();
    // The protected namespace is in the data only when this flag is set.
    if (m_flags & 0x08)
        m_protected_ns = read_index(in);
    if (!read_index_list(in, &m_interfaces, "interfaces"))
        return false;
    m_iinit = read_index(in);
    return read_counted_records(in, abc, "traits", &m_traits);
}

bool class_info::read(stream* in, abc_def* abc)
{
    m_cinit = read_index(in);
    return read_counted_records(in, abc, "traits", &m_traits);
}

bool script_info::read(stream* in, abc_def* abc)
{
    m_init = read_index(in);
    return read_counted_records(in, abc, "traits", &m_traits);
}

bool except_info::read(stream* in, abc_def*)
{
    m_from = read_index(in);
    m_to = read_index(in);
    m_target = read_index(in);
    m_exc_type = read_index(in);
    m_var_name = read_index(in);
    return !in->has_error();
}

abc_def::abc_def(player*) {}

abc_def::~abc_def() {}

void abc_def::clear()
{
    // The constant pools are kept, so get_multiname_text still works afterwards, while get_method
    // returns null for every index.
    m_methods.clear();
    m_metadata.clear();
    m_instances.clear();
    m_classes.clear();
    m_scripts.clear();
}

bool abc_def::read_cpool(stream* in)
{
    // The && chain runs left to right and stops at the first failure. The order is that of the
    // data and must not change.
    return read_pool(in, &m_int_pool, 0, "integers", [&](int32_t& v) {
               v = (int32_t)in->read_vu32();
               return true;
           }) &&
           read_pool(in, &m_uint_pool, 0u, "unsigned integers", [&](uint32_t& v) {
               v = in->read_vu32();
               return true;
           }) &&
           read_pool(in, &m_double_pool, 0.0, "doubles", [&](double& v) {
               v = in->read_double();
               return true;
           }) &&
           read_pool(in, &m_string_pool, ut_string(), "strings",
                     [&](ut_string& s) {
                         uint32_t n = 0;
                         if (!read_abc_count(in, &n, "string bytes"))
                             return false;
                         in->read_string_with_length((int)n, &s);
                         return true;
                     }) &&
           read_pool(in, &m_namespace_pool, namespac(), "namespaces",
                     [&](namespac& ns) {
                         ns.m_kind = in->read_u8();
                         ns.m_name = read_index(in);
                         return true;
                     }) &&
           read_pool(in, &m_ns_set_pool, array<int32_t>(), "namespace sets",
                     [&](array<int32_t>& set) { return read_index_list(in, &set, "namespaces of a set"); }) &&
           read_pool(in, &m_multiname_pool, multiname(), "multinames", [&](multiname& m) { return read_multiname(in, m); });
}

bool abc_def::read(stream* in, movie_definition_sub* m)
{
    player* p = m ? m->get_player() : nullptr;
    in->read_u16(); // minor version
    in->read_u16(); // major version
    if (!read_cpool(in))
        return false;

    uint32_t n = 0;
    if (!read_abc_count(in, &n, "methods"))
        return false;
    // Functions are stored in reading order, so a method's index in the data is its index in
    // m_methods.
    for (uint32_t i = 0; i < n; i++) {
        smart_ptr<as_3_function> f(new as_3_function(this, (int)i, p));
        m_methods.push_back(f);
        if (!f->read(in))
            return false;
    }

    if (!read_abc_count(in, &n, "metadata entries"))
        return false;
    // The content is skipped, but an empty record per entry keeps m_metadata as long as the list
    // in the data.
    for (uint32_t i = 0; i < n; i++) {
        m_metadata.push_back(new metadata_info());
        if (!skip_metadata(in))
            return false;
    }

    // As many classes as instances, without a count of their own.
    if (!read_counted_records(in, this, "instances", &m_instances) ||
        !read_records(in, this, (uint32_t)m_instances.size(), &m_classes) ||
        !read_counted_records(in, this, "scripts", &m_scripts))
        return false;

    if (!read_abc_count(in, &n, "method bodies"))
        return false;
    for (uint32_t i = 0; i < n; i++) {
        // A body names its method by index instead of following the method order, so all methods
        // must have been read by now. A method without a body is accepted.
        const uint32_t method = in->read_vu32();
        if (in->has_error())
            return false;
        if (method >= (uint32_t)m_methods.size()) {
            log_error("abc: method body for method %u of %d; block dropped\n", method, m_methods.size());
            return false;
        }
        if (!m_methods[(int)method]->read_body(in))
            return false;
    }
    return !in->has_error();
}

void define_abc_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 82);
    in->read_u32(); // flags
    ut_string name;
    in->read_string(&name);
    smart_ptr<abc_def> block(new abc_def(m->get_player()));
    if (!block->read(in, m)) {
        log_error("define_abc_loader: ABC block '%s' is malformed; dropped\n", name.c_str());
        // The return below skips add_abc, so the movie never sees a half-read block.
        block->clear();
        return;
    }
    m->add_abc(name, block.get_ptr());
}

as_3_function* abc_def::get_class_constructor(const ut_string&) const
{
    if (m_instances.size() == 0)
        return nullptr;
    // m_iinit comes unchecked from the data; get_method turns a bad index into null.
    return get_method(m_instances[0]->m_iinit);
}

as_3_function* abc_def::get_method(int index) const
{
    return index >= 0 && index < m_methods.size() ? m_methods[index].get_ptr() : nullptr;
}

const char* abc_def::get_multiname_text(int index) const
{
    if (index < 0 || index >= m_multiname_pool.size())
        return nullptr;
    // Two steps, each checked: multiname to string index, then string index to text. Kinds without
    // a name left m_name at 0 and so give string entry 0. The returned pointer belongs to the
    // pool's string and lasts only as long as it does.
    const int name = m_multiname_pool[index].m_name;
    if (name < 0 || name >= m_string_pool.size())
        return nullptr;
    return m_string_pool[name].c_str();
}

} // namespace fplayer
