#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace authoring {

// ABC blocks (the bytecode of DoABC tags) for the player's tests: constant pools, methods,
// metadata, instances with their classes, scripts and method bodies, written in the published
// layout. Pool entries are numbered from 1 (entry 0 is implicit); an empty pool is written with
// the count 0, or 1 when `emptyPoolCountOne` is set.
class AbcWriter {
public:
    typedef std::vector<uint8_t> Bytes;

    // Variable-length unsigned value, as the block stores every count and index.
    static Bytes u30(uint32_t v);
    // One instruction: the opcode and its variable-length operands.
    static Bytes op(uint8_t code, std::initializer_list<uint32_t> operands = {});
    static Bytes cat(std::initializer_list<Bytes> parts);

    int integer(int32_t v) { return integerRaw(u30((uint32_t)v)); }
    int integerRaw(const Bytes& encoded); // any encoding, e.g. a short sign-extended one
    int uinteger(uint32_t v);
    int number(double v);
    int string(const std::string& s);
    int ns(uint8_t kind, int name);
    int nsSet(const std::vector<int>& namespaces);
    // A QName in a package namespace named "" (adds the string and the namespace as needed).
    int qname(const std::string& name);
    // Any multiname: its kind byte and operand bytes as given.
    int multinameRaw(uint8_t kind, const Bytes& operands);

    struct Trait {
        int name = 0;
        uint8_t kind = 0;
        uint8_t attr = 0;
        int slot = 0;
        int index = 0; // type name of a slot, or method, class or function index
        int vindex = 0;
        uint8_t vkind = 0;
        std::vector<int> metadata;
    };
    struct Method {
        std::vector<int> paramTypes;
        int returnType = 0;
        int name = 0;
        uint8_t flags = 0;
        std::vector<std::pair<int, uint8_t>> options; // written with flag 0x08
        std::vector<int> paramNames;                  // written with flag 0x80
    };
    int method(const Method& m);
    int method() { return method(Method()); }
    void metadata(int name, const std::vector<std::pair<int, int>>& items);
    struct Instance {
        int name = 0;
        int superName = 0;
        uint8_t flags = 0;
        int protectedNs = 0; // written with flag 0x08
        std::vector<int> interfaces;
        int iinit = 0;
        std::vector<Trait> traits;
        int cinit = 0;
        std::vector<Trait> classTraits;
    };
    void instance(const Instance& i);
    void script(int init, const std::vector<Trait>& traits = {});
    struct Body {
        int method = 0;
        int maxStack = 4, localCount = 1, initScope = 0, maxScope = 4;
        Bytes code;
        std::vector<std::vector<int>> exceptions; // five values each
        std::vector<Trait> traits;
    };
    void body(const Body& b);
    // A body with the default limits.
    void body(int method, int localCount, const Bytes& code)
    {
        Body b;
        b.method = method;
        b.localCount = localCount;
        b.code = code;
        body(b);
    }

    bool emptyPoolCountOne = false;

    // The whole block: minor and major version, pools, then the lists.
    Bytes bytes() const;

private:
    static void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
    static void traits(Bytes& out, const std::vector<Trait>& list);
    void pool(Bytes& out, const std::vector<Bytes>& entries) const;

    std::vector<Bytes> m_ints, m_uints, m_doubles, m_strings, m_namespaces, m_nsSets, m_multinames;
    std::vector<Bytes> m_methods, m_metadata, m_instances, m_classes, m_scripts, m_bodies;
};

} // namespace authoring
