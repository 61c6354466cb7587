#pragma once
#include "base/network/Buffer.h"
#include "base/utils/kqvString.h"

#include <cstdint>
#include <map>
#include <vector>

// A value that carries its own type tag:
// 0 int8, 1 int16, 2 int32, 3 int64, 4 uint8, 5 uint16, 6 uint32, 7 uint64,
// 8 int8, 9 uint8, 10 float, 11 double, 12 text, 13..255 no payload.
struct ObjAttrValue {
    enum : uint8_t {
        T_INT8 = 0, T_INT16, T_INT32, T_INT64, T_UINT8, T_UINT16, T_UINT32, T_UINT64,
        T_CHAR, T_BYTE, T_FLOAT, T_DOUBLE, T_STRING
    };

    uint8_t m_type = T_INT32;
    uint8_t m_number[8] = {};
    kqv::string_t<8> m_text;

    ObjAttrValue() = default;

    template <class T>
    static ObjAttrValue Make(uint8_t tag, T v)
    {
        ObjAttrValue a;
        a.m_type = tag;
        a.Set(v);
        return a;
    }
    static ObjAttrValue MakeText(const char* text);

    // Stores v's bytes from the first byte of the number (tag unchanged).
    template <class T>
    void Set(T v)
    {
        static_assert(sizeof(T) <= 8);
        std::memset(m_number, 0, sizeof(m_number));
        std::memcpy(m_number, &v, sizeof(T));
    }
    template <class T>
    T As() const
    {
        T v;
        std::memcpy(&v, m_number, sizeof(T));
        return v;
    }
    // Payload bytes after the tag on the wire (texts aside).
    static unsigned PayloadSize(uint8_t tag);

    // The value as an unsigned 32-bit integer (floats saturate, texts give 0).
    uint32_t ToUInt() const;

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);

    bool operator==(const ObjAttrValue& o) const;
    bool operator!=(const ObjAttrValue& o) const { return !(*this == o); }
    bool operator<(const ObjAttrValue& o) const;
};

// Map from a 32-bit key to a typed value.
class ObjAttrs : public std::map<unsigned int, ObjAttrValue> {
public:
    using std::map<unsigned int, ObjAttrValue>::map;
    using std::map<unsigned int, ObjAttrValue>::operator[];

    // The stored value, or the shared default (tag 2, number 0).
    const ObjAttrValue& Get(unsigned int key) const;
    const ObjAttrValue& operator[](const ObjAttrValue& key) const { return Get(key.ToUInt()); }

    static const ObjAttrValue& DefaultValue();
};

// One keyed update.
struct ObjAttr {
    unsigned int m_key = 0;
    ObjAttrValue m_value;

    void pack(IStreamBuffer& b) const
    {
        b << m_key;
        m_value.pack(b);
    }
    void unpack(IStreamBuffer& b)
    {
        b >> m_key;
        m_value.unpack(b);
    }
};

using ObjAttrArray = std::vector<ObjAttr>;
