/*
 * Implements the conversions between an attribute's stored value and the other types it can be
 * read or written as. A setter turns its argument into the stored form and a getter turns that
 * form back, with text as the common exchange format. The IAttribute defaults bridge narrow and
 * wide text by calling the virtual method of the other width, so a kind may override one side
 * only. Texture and light attributes, built only when ENG_ATTRIBUTES_VIDEO is nonzero, also hold a
 * reference on the driver from construction to destruction.
 */
#include "eng/io/CAttributeImpl.h"

#include "eng/io/NumberText.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace eng {
namespace core {

stringw int2stringw(int value)
{
    // The longest result, "-2147483648", needs 11 characters and a terminator, so 16 is enough.
    wchar_t buf[16];
    std::swprintf(buf, 16, L"%d", value);
    return buf;
}

} // namespace core

namespace io {

namespace {

// The standard text-to-integer conversion, clamped to the int range instead of
// leaving an overflow undefined.
s32 textToInt(const char* text)
{
    // Null gives 0, as does text that does not start with a number; "12abc" gives 12.
    if (!text)
        return 0;
    errno = 0;
    // strtoll itself stops at the long long limits, so even longer digit runs reach the clamps
    // below: "3000000000" gives 2147483647.
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return (s32)v;
}

// Folds ASCII letters only, independent of the locale. Both pointers must be non-null.
bool equalsIgnoreCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        char ca = *a, cb = *b;
        if (ca >= 'A' && ca <= 'Z')
            ca = (char)(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = (char)(cb - 'A' + 'a');
        // If one string ends first, its terminator differs from the other's character, so the loop
        // never runs past either end.
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
}

core::stringc intText(s32 v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", v);
    return buf;
}

// Knows the digits setBinary writes; any other character, uppercase letters included, counts as 0.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

} // namespace

// --- IAttribute defaults ---

core::stringc IAttribute::getString() const
{
    // The virtual call lets a kind that overrides only getStringW answer narrow reads too.
    core::stringw w = getStringW();
    return core::stringw2stringc(w.c_str());
}

void IAttribute::setString(const wchar_t* text)
{
    // Wide text is narrowed and handed to the kind's own narrow setString, so parsing exists once
    // per kind.
    core::stringc narrow = core::stringw2stringc(text);
    setString(narrow.c_str());
}

core::triangle3d<f32> IAttribute::getTriangle() const
{
    core::vector3d<f32> z(0, 0, 0);
    return core::triangle3d<f32>(z, z, z);
}

// Kinds without a line answer the segment from the origin to (1,1,1), while getTriangle collapses
// to a single point.
core::line3d<f32> IAttribute::getLine3d() const
{
    return core::line3d<f32>(core::vector3d<f32>(0, 0, 0), core::vector3d<f32>(1, 1, 1));
}

core::line3d<s32> IAttribute::getLine3di() const
{
    return core::line3d<s32>(core::vector3d<s32>(0, 0, 0), core::vector3d<s32>(1, 1, 1));
}

#if ENG_ATTRIBUTES_VIDEO
boost::intrusive_ptr<video::ITexture> IAttribute::getTexture() const { return boost::intrusive_ptr<video::ITexture>(); }
boost::intrusive_ptr<video::CLight> IAttribute::getLight() const { return boost::intrusive_ptr<video::CLight>(); }
#endif

// --- integer, float, boolean ---

core::stringw CIntAttribute::getStringW() const { return core::int2stringw(Value); }
void CIntAttribute::setFloat(f32 v) { Value = floatToInt(v); }
void CIntAttribute::setString(const char* text) { Value = textToInt(text); }

s32 CFloatAttribute::getInt() const { return floatToInt(Value); }
core::stringw CFloatAttribute::getStringW() const
{
    core::stringc t = floatToText(Value);
    return core::stringc2stringw(t.c_str());
}
void CFloatAttribute::setString(const char* text) { Value = text ? readNumber(text) : 0.f; }

// The match is exact, so "True" and "1" store false; CStringAttribute::getBool ignores case
// instead.
void CBoolAttribute::setString(const char* text) { Value = text && std::strcmp(text, "true") == 0; }

// --- string and byte data ---

CStringAttribute::CStringAttribute(const char* name, const char* value, bool flag)
    : IAttribute(name, flag), IsStringW(false)
{
    // IsStringW is already set by the initializer list, which matters because setString picks its
    // target string by it.
    CStringAttribute::setString(value);
}

CStringAttribute::CStringAttribute(const char* name, const wchar_t* value, bool flag)
    : IAttribute(name, flag), IsStringW(true)
{
    CStringAttribute::setString(value);
}

CStringAttribute::CStringAttribute(const char* name, void* data, s32 size, bool flag)
    : IAttribute(name, flag), IsStringW(false)
{
    // Bytes are kept as hexadecimal text in the narrow Value, hence IsStringW is false here.
    CStringAttribute::setBinary(data, size);
}

s32 CStringAttribute::getInt() const { return textToInt(getString().c_str()); }
f32 CStringAttribute::getFloat() const { return readNumber(getString().c_str()); }

core::stringc CStringAttribute::getString() const
{
    if (IsStringW)
        return core::stringw2stringc(ValueW.c_str());
    return Value;
}

core::stringw CStringAttribute::getStringW() const
{
    if (IsStringW)
        return ValueW;
    return core::stringc2stringw(Value.c_str());
}

bool CStringAttribute::getBool() const { return equalsIgnoreCase(getString().c_str(), "true"); }

void CStringAttribute::setInt(s32 v)
{
    if (IsStringW)
        ValueW = core::int2stringw(v);
    else
        Value = intText(v);
}

void CStringAttribute::setFloat(f32 v)
{
    core::stringc t = floatToText(v);
    if (IsStringW)
        ValueW = core::stringc2stringw(t.c_str());
    else
        Value = t;
}

void CStringAttribute::setString(const char* text)
{
    // A wide attribute stays wide: narrow text is converted to fit the string in use, not the
    // other way round.
    if (IsStringW)
        ValueW = core::stringc2stringw(text);
    else
        Value = text ? text : "";
}

void CStringAttribute::setString(const wchar_t* text)
{
    if (IsStringW)
        ValueW = text ? text : L"";
    else
        Value = core::stringw2stringc(text);
}

void CStringAttribute::setBinary(void* data, s32 size)
{
    static const char digits[] = "0123456789abcdef";
    // Cleared before the check, so null data or a size of 0 or less leaves an empty value.
    Value.clear();
    if (size <= 0 || !data)
        return;
    const unsigned char* b = (const unsigned char*)data;
    Value.reserve((size_t)size * 2);
    for (s32 i = 0; i < size; ++i) {
        // High half first: the bytes 0x1f 0xa0 become "1fa0".
        Value.push_back(digits[b[i] >> 4]);
        Value.push_back(digits[b[i] & 0xF]);
    }
}

void CStringAttribute::getBinary(void* outdata, s32 maxLength) const
{
    if (maxLength <= 0 || !outdata)
        return;
    unsigned char* out = (unsigned char*)outdata;
    // Zeroed first, so bytes beyond the end of the stored text read as 0.
    std::memset(out, 0, (size_t)maxLength);
    const char* t = Value.c_str();
    for (s32 i = 0; i < maxLength && *t; ++i) {
        int hi = hexDigit(*t++);
        int lo = 0;
        // A last digit without a partner is the high half: "1fa" gives 0x1f 0xa0.
        if (*t)
            lo = hexDigit(*t++);
        out[i] = (unsigned char)(hi * 16 + lo);
    }
}

// --- enumeration ---

CEnumAttribute::CEnumAttribute(const char* name, const char* value, const char* const* literals, bool flag)
    : IAttribute(name, flag)
{
    CEnumAttribute::setEnum(value, literals);
}

s32 CEnumAttribute::getInt() const
{
    // The first match wins, ignoring case: with literals "none" and "linear", "Linear" gives 1.
    // Text outside the list gives -1.
    for (size_t i = 0; i < EnumLiterals.size(); ++i)
        if (equalsIgnoreCase(EnumLiterals[i].c_str(), Value.c_str()))
            return (s32)i;
    return -1;
}

void CEnumAttribute::setInt(s32 v)
{
    // An index outside the literals empties the value, so it doesn't keep a stale name.
    if (v >= 0 && (size_t)v < EnumLiterals.size())
        Value = EnumLiterals[(size_t)v];
    else
        Value.clear();
}

void CEnumAttribute::setFloat(f32 v) { setInt(floatToInt(v)); }

void CEnumAttribute::setEnum(const char* enumValue, const char* const* enumerationLiterals)
{
    // The literals end with a null pointer; a null array adds none.
    if (enumerationLiterals)
        for (const char* const* l = enumerationLiterals; *l; ++l)
            EnumLiterals.push_back(*l);
    setString(enumValue ? enumValue : "");
}

// --- user pointer ---

void CUserPointerAttribute::setString(const char* text)
{
    // Text without the "0x" prefix leaves the pointer unchanged. The tests run left to right, so
    // an empty string is not read past its terminator.
    if (!text || text[0] != '0' || text[1] != 'x')
        return;
    const char* digits = text + 2;
    while (*digits == ' ' || *digits == '\t' || *digits == '\n')
        ++digits;
    // strtoull returns 0 when it finds no digits, so without this check "0xzz" would overwrite the
    // pointer with null.
    if (!std::isxdigit((unsigned char)*digits))
        return;
    unsigned long long v = std::strtoull(digits, nullptr, 16);
    Value = (void*)(uintptr_t)v;
}

void CUserPointerAttribute::getString(char* out) const
{
    // Two prefix characters, up to 16 digits and the terminator make 19 bytes, within the limit of
    // 20.
    std::snprintf(out, 20, "0x%llx", (unsigned long long)(uintptr_t)Value);
}

} // namespace io
} // namespace eng

#if ENG_ATTRIBUTES_VIDEO
namespace eng {
namespace io {

// --- texture and light ---

CTextureAttribute::CTextureAttribute(const char* name, const boost::intrusive_ptr<video::ITexture>& value,
                                     video::IVideoDriver* driver, bool flag)
    : IAttribute(name, flag), Driver(driver)
{
    if (Driver)
        Driver->grab();
    CTextureAttribute::setTexture(value);
}

CTextureAttribute::~CTextureAttribute()
{
    // Members are destroyed after this body, so the texture is released by hand while the driver
    // is still referenced.
    Value.reset();
    if (Driver)
        Driver->drop();
}

core::stringc CTextureAttribute::getString() const
{
    if (!Value || !Driver)
        return core::stringc();
    return toString(Value, Driver);
}

core::stringw CTextureAttribute::getStringW() const
{
    if (!Value)
        return core::stringw();
    core::stringc t = getString();
    return core::stringc2stringw(t.c_str());
}

void CTextureAttribute::setString(const char* text)
{
    boost::intrusive_ptr<video::ITexture> t;
    // Null or empty text skips the lookup and clears the texture.
    if (text && *text)
        t = fromString(text, Driver);
    setTexture(t);
}

void CTextureAttribute::setTexture(const boost::intrusive_ptr<video::ITexture>& v)
{
    boost::intrusive_ptr<video::ITexture> keep(v); // taken before the old one goes
    // The old texture leaves with keep at the end of the method, when Value already holds the new
    // one.
    Value.swap(keep);
}

void CTextureAttribute::getString(char* out) const
{
    core::stringc t = Value ? getString() : core::stringc();
    // Copies the terminator too, so out needs room for the text plus one byte.
    std::memcpy(out, t.c_str(), t.size() + 1);
}

CLightAttribute::CLightAttribute(const char* name, const boost::intrusive_ptr<video::CLight>& value,
                                 video::IVideoDriver* driver, bool flag)
    : IAttribute(name, flag), Value(value), Driver(driver)
{
    if (Driver)
        Driver->grab();
}

CLightAttribute::~CLightAttribute()
{
    // Same order as in CTextureAttribute: the light goes before the driver reference.
    Value.reset();
    if (Driver)
        Driver->drop();
}

void CLightAttribute::getString(char* out) const { std::strcpy(out, Value ? "light" : ""); }

} // namespace io
} // namespace eng
#endif
