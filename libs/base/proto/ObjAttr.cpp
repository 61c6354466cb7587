/*
 * Holds a tagged attribute value, either a number in raw bytes or a text, with its conversion,
 * stream format and ordering, and looks values up by key. The tag m_type decides how the bytes are
 * read, so each method switches on it first. PayloadSize ties pack and unpack together: both use
 * it for the number of bytes after the tag.
 */
#include "base/proto/ObjAttr.h"

#include <cmath>
#include <cstring>

ObjAttrValue ObjAttrValue::MakeText(const char* text)
{
    ObjAttrValue a;
    a.m_type = T_STRING;
    a.m_text = text;
    return a;
}

// Gives 0 for text, which is streamed separately, and for unknown tags, which therefore travel as
// the tag alone.
unsigned ObjAttrValue::PayloadSize(uint8_t tag)
{
    switch (tag) {
    case T_INT8: case T_UINT8: case T_CHAR: case T_BYTE:
        return 1;
    case T_INT16: case T_UINT16:
        return 2;
    case T_INT32: case T_UINT32: case T_FLOAT:
        return 4;
    case T_INT64: case T_UINT64: case T_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

namespace {
uint32_t FloatToUInt(double d)
{
    if (!(d > 0))
        return 0; // negatives and NaN
    if (d >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(d);
}
} // namespace

uint32_t ObjAttrValue::ToUInt() const
{
    switch (m_type) {
    case T_INT8: case T_CHAR:
        // Widened through int32_t to keep the sign: an int8 of -1 becomes 0xFFFFFFFF, while a
        // uint8 of 255 stays 255.
        return static_cast<uint32_t>(static_cast<int32_t>(As<int8_t>()));
    case T_INT16:
        return static_cast<uint32_t>(static_cast<int32_t>(As<int16_t>()));
    case T_UINT8: case T_BYTE:
        return As<uint8_t>();
    case T_UINT16:
        return As<uint16_t>();
    case T_INT32: case T_INT64: case T_UINT32: case T_UINT64:
        return As<uint32_t>();
    case T_FLOAT:
        return FloatToUInt(As<float>());
    case T_DOUBLE:
        return FloatToUInt(As<double>());
    default:
        return 0;
    }
}

void ObjAttrValue::pack(IStreamBuffer& b) const
{
    b << m_type;
    if (m_type == T_STRING)
        b << m_text;
    else
        b.Append(m_number, PayloadSize(m_type));
}

void ObjAttrValue::unpack(IStreamBuffer& b)
{
    if (!b.Read(&m_type, 1))
        return;
    if (m_type == T_STRING) {
        b >> m_text;
        return;
    }
    unsigned n = PayloadSize(m_type);
    // Read aside first, so a failed read leaves m_number as it was.
    uint8_t tmp[8];
    if (n && b.Read(tmp, n)) {
        // Clears what a wider earlier value may have left behind the new bytes.
        std::memset(m_number, 0, sizeof(m_number));
        std::memcpy(m_number, tmp, n);
    }
}

bool ObjAttrValue::operator==(const ObjAttrValue& o) const
{
    if (m_type != o.m_type)
        return false;
    switch (m_type) {
    case T_INT8: case T_UINT8: case T_CHAR: case T_BYTE:
        return m_number[0] == o.m_number[0];
    case T_INT16: case T_UINT16:
        return As<uint16_t>() == o.As<uint16_t>();
    case T_INT32: case T_UINT32:
        return As<uint32_t>() == o.As<uint32_t>();
    case T_INT64: case T_UINT64:
        return As<uint64_t>() == o.As<uint64_t>();
    case T_FLOAT:
        // Compared as numbers, not bytes: 0.0 equals -0.0, and NaN does not equal itself.
        return As<float>() == o.As<float>();
    case T_DOUBLE:
        return As<double>() == o.As<double>();
    case T_STRING:
        return this == &o || (m_text.length() == o.m_text.length() && m_text.view() == o.m_text.view());
    default:
        return false;
    }
}

bool ObjAttrValue::operator<(const ObjAttrValue& o) const
{
    // Values of different types sort by tag, whatever their numbers. Within a type the signedness
    // matters: byte 0xFF is -1 as T_INT8 but 255 as T_UINT8.
    if (m_type != o.m_type)
        return m_type < o.m_type;
    switch (m_type) {
    case T_INT8: case T_CHAR:
        return As<int8_t>() < o.As<int8_t>();
    case T_INT16:
        return As<int16_t>() < o.As<int16_t>();
    case T_INT32:
        return As<int32_t>() < o.As<int32_t>();
    case T_INT64:
        return As<int64_t>() < o.As<int64_t>();
    case T_UINT8: case T_BYTE:
        return As<uint8_t>() < o.As<uint8_t>();
    case T_UINT16:
        return As<uint16_t>() < o.As<uint16_t>();
    case T_UINT32:
        return As<uint32_t>() < o.As<uint32_t>();
    case T_UINT64:
        return As<uint64_t>() < o.As<uint64_t>();
    case T_FLOAT:
        return As<float>() < o.As<float>();
    case T_DOUBLE:
        return As<double>() < o.As<double>();
    case T_STRING:
        return m_text.view() < o.m_text.view();
    default:
        return false;
    }
}

const ObjAttrValue& ObjAttrs::DefaultValue()
{
    // Made on first use and never deleted, so references to it stay valid even while other statics
    // are destroyed.
    static const ObjAttrValue* s_default_value = new ObjAttrValue();
    return *s_default_value;
}

const ObjAttrValue& ObjAttrs::Get(unsigned int key) const
{
    // A missing key is not inserted; callers share the one default value.
    auto it = find(key);
    return it == end() ? DefaultValue() : it->second;
}
