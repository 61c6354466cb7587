/*
 * Assembles an ABC block in two stages. Each adding method encodes its entry to bytes at once and
 * appends it to the list for its kind; bytes() later joins the lists in the order the format
 * demands. Entries refer to each other by index alone, so what an entry points at is normally
 * added first and its number passed on. Indices are written as given, without a check, and equal
 * entries are not merged.
 */
#include "authoring/AbcWriter.h"

#include <cstring>

namespace authoring {

// Seven bits a byte, lowest first, with 0x80 on each byte but the last: 300 becomes AC 02. The
// loop runs at least once, so 0 takes one byte. The value isn't cut to 30 bits; -1 through
// integer() becomes FF FF FF FF 0F.
AbcWriter::Bytes AbcWriter::u30(uint32_t v)
{
    Bytes out;
    do {
        uint8_t b = v & 0x7F;
        v >>= 7;
        if (v)
            b |= 0x80;
        out.push_back(b);
    } while (v);
    return out;
}

AbcWriter::Bytes AbcWriter::op(uint8_t code, std::initializer_list<uint32_t> operands)
{
    Bytes out{code};
    for (uint32_t v : operands)
        append(out, u30(v));
    return out;
}

AbcWriter::Bytes AbcWriter::cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        append(out, p);
    return out;
}

int AbcWriter::integerRaw(const Bytes& encoded)
{
    m_ints.push_back(encoded);
    return (int)m_ints.size();
}

int AbcWriter::uinteger(uint32_t v)
{
    m_uints.push_back(u30(v));
    return (int)m_uints.size();
}

int AbcWriter::number(double v)
{
    uint64_t bits;
    // Copies the bit pattern; the shifts below then put the low byte first whatever the host's
    // byte order, so 1.0 ends in F0 3F.
    std::memcpy(&bits, &v, 8);
    Bytes b;
    for (int i = 0; i < 8; i++)
        b.push_back((uint8_t)(bits >> (8 * i)));
    m_doubles.push_back(b);
    return (int)m_doubles.size();
}

int AbcWriter::string(const std::string& s)
{
    Bytes b = u30((uint32_t)s.size());
    b.insert(b.end(), s.begin(), s.end());
    m_strings.push_back(b);
    return (int)m_strings.size();
}

int AbcWriter::ns(uint8_t kind, int name)
{
    Bytes b{kind};
    append(b, u30((uint32_t)name));
    m_namespaces.push_back(b);
    return (int)m_namespaces.size();
}

int AbcWriter::nsSet(const std::vector<int>& namespaces)
{
    Bytes b = u30((uint32_t)namespaces.size());
    for (int n : namespaces)
        append(b, u30((uint32_t)n));
    m_nsSets.push_back(b);
    return (int)m_nsSets.size();
}

// Each call adds two strings and a namespace, even for a name used before. On a new writer,
// qname("a") makes string 1 "", namespace 1 and string 2 "a", and returns multiname 1.
int AbcWriter::qname(const std::string& name)
{
    const int package = ns(0x16, string(""));
    Bytes operands = u30((uint32_t)package);
    append(operands, u30((uint32_t)string(name)));
    return multinameRaw(0x07, operands);
}

int AbcWriter::multinameRaw(uint8_t kind, const Bytes& operands)
{
    Bytes b{kind};
    append(b, operands);
    m_multinames.push_back(b);
    return (int)m_multinames.size();
}

int AbcWriter::method(const Method& m)
{
    Bytes b = u30((uint32_t)m.paramTypes.size());
    append(b, u30((uint32_t)m.returnType));
    for (int t : m.paramTypes)
        append(b, u30((uint32_t)t));
    append(b, u30((uint32_t)m.name));
    // Options and parameter names switch on their own flag, as a reader learns from the flags
    // alone whether they follow.
    uint8_t flags = m.flags;
    if (!m.options.empty())
        flags |= 0x08;
    if (!m.paramNames.empty())
        flags |= 0x80;
    b.push_back(flags);
    if (flags & 0x08) {
        append(b, u30((uint32_t)m.options.size()));
        for (const auto& o : m.options) {
            append(b, u30((uint32_t)o.first));
            b.push_back(o.second);
        }
    }
    // Written without a count: a reader expects one name per parameter, so paramNames must be as
    // long as paramTypes.
    for (int n : m.paramNames)
        append(b, u30((uint32_t)n));
    m_methods.push_back(b);
    // Methods are numbered from 0, unlike pool entries.
    return (int)m_methods.size() - 1;
}

void AbcWriter::metadata(int name, const std::vector<std::pair<int, int>>& items)
{
    Bytes b = u30((uint32_t)name);
    append(b, u30((uint32_t)items.size()));
    // Keys come first, then the values: {1, 2}, {3, 4} is written as 1 3 2 4.
    for (const auto& i : items)
        append(b, u30((uint32_t)i.first));
    for (const auto& i : items)
        append(b, u30((uint32_t)i.second));
    m_metadata.push_back(b);
}

void AbcWriter::traits(Bytes& out, const std::vector<Trait>& list)
{
    append(out, u30((uint32_t)list.size()));
    for (const Trait& t : list) {
        append(out, u30((uint32_t)t.name));
        const uint8_t attr = t.metadata.empty() ? t.attr : (uint8_t)(t.attr | 0x04);
        // Attributes go in the high four bits and the kind in the low four: kind 1 with metadata
        // and no other attribute gives 0x41.
        out.push_back((uint8_t)((attr << 4) | (t.kind & 0x0F)));
        if (t.kind == 0 || t.kind == 6) {
            append(out, u30((uint32_t)t.slot));
            append(out, u30((uint32_t)t.index));
            append(out, u30((uint32_t)t.vindex));
            if (t.vindex != 0)
                out.push_back(t.vkind);
        } else if (t.kind <= 5) {
            append(out, u30((uint32_t)t.slot));
            append(out, u30((uint32_t)t.index));
        }
        if (attr & 0x04) {
            append(out, u30((uint32_t)t.metadata.size()));
            for (int m : t.metadata)
                append(out, u30((uint32_t)m));
        }
    }
}

void AbcWriter::instance(const Instance& i)
{
    Bytes b = u30((uint32_t)i.name);
    append(b, u30((uint32_t)i.superName));
    b.push_back(i.flags);
    // Unlike the flags in method(), this one must be set by the caller; protectedNs alone writes
    // nothing.
    if (i.flags & 0x08)
        append(b, u30((uint32_t)i.protectedNs));
    append(b, u30((uint32_t)i.interfaces.size()));
    for (int n : i.interfaces)
        append(b, u30((uint32_t)n));
    append(b, u30((uint32_t)i.iinit));
    traits(b, i.traits);
    m_instances.push_back(b);
    Bytes c = u30((uint32_t)i.cinit);
    traits(c, i.classTraits);
    // Stored in the same call as the instance, so both lists stay equally long and entry n of one
    // belongs to entry n of the other.
    m_classes.push_back(c);
}

void AbcWriter::script(int init, const std::vector<Trait>& list)
{
    Bytes b = u30((uint32_t)init);
    traits(b, list);
    m_scripts.push_back(b);
}

void AbcWriter::body(const Body& body)
{
    Bytes b = u30((uint32_t)body.method);
    for (int v : {body.maxStack, body.localCount, body.initScope, body.maxScope})
        append(b, u30((uint32_t)v));
    append(b, u30((uint32_t)body.code.size()));
    append(b, body.code);
    append(b, u30((uint32_t)body.exceptions.size()));
    // No length is written for the five values, so an entry of another size would shift whatever
    // follows.
    for (const auto& e : body.exceptions)
        for (int v : e)
            append(b, u30((uint32_t)v));
    traits(b, body.traits);
    m_bodies.push_back(b);
}

void AbcWriter::pool(Bytes& out, const std::vector<Bytes>& entries) const
{
    // The count includes the implicit entry 0, so three entries are written as 4.
    const uint32_t count = entries.empty() ? (emptyPoolCountOne ? 1u : 0u) : (uint32_t)entries.size() + 1;
    append(out, u30(count));
    for (const Bytes& e : entries)
        append(out, e);
}

AbcWriter::Bytes AbcWriter::bytes() const
{
    Bytes out{16, 0, 46, 0};
    for (const auto* p : {&m_ints, &m_uints, &m_doubles, &m_strings, &m_namespaces, &m_nsSets, &m_multinames})
        pool(out, *p);
    auto list = [&](const std::vector<Bytes>& items, bool counted) {
        if (counted)
            append(out, u30((uint32_t)items.size()));
        for (const Bytes& i : items)
            append(out, i);
    };
    list(m_methods, true);
    list(m_metadata, true);
    list(m_instances, true);
    // No count here: a reader uses the one written for the instances.
    list(m_classes, false);
    list(m_scripts, true);
    list(m_bodies, true);
    return out;
}

} // namespace authoring
