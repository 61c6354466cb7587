/*
 * Declares attribute kinds that each store one value in its natural form and convert it when read
 * or written as another type. Callers work through IAttribute, and getType or getTypeString tells
 * which kind they hold. Most kinds override only the narrow setString and pull in the base
 * overloads with a using declaration, since the override would otherwise hide the wide version
 * that forwards to it. Constructors call their own setters by qualified name, so construction and
 * later changes share one conversion.
 */
#pragma once
// The attribute kinds whose value is not a list of numbers.

#include "eng/io/IAttribute.h"

namespace eng {
namespace io {

// Stores an s32; text is parsed by textToInt, so out-of-range numbers end at the int limits.
class CIntAttribute : public IAttribute {
public:
    CIntAttribute(const char* name, s32 value, bool flag) : IAttribute(name, flag) { CIntAttribute::setInt(value); }

    s32 getInt() const override { return Value; }
    // An f32 has 24 significant bits, so large values are rounded: 16777217 reads as 16777216.
    f32 getFloat() const override { return (f32)Value; }
    core::stringw getStringW() const override;
    bool getBool() const override { return Value != 0; }

    void setInt(s32 v) override { Value = v; }
    void setFloat(f32 v) override;
    using IAttribute::setString;
    void setString(const char* text) override;

    E_ATTRIBUTE_KIND getType() const override { return EAT_INT; }
    const wchar_t* getTypeString() const override { return L"int"; }

private:
    s32 Value = 0;
};

// Stores an f32, which integer writes may round, and turns it into text with floatToText and back
// with readNumber.
class CFloatAttribute : public IAttribute {
public:
    CFloatAttribute(const char* name, f32 value, bool flag) : IAttribute(name, flag) { CFloatAttribute::setFloat(value); }

    s32 getInt() const override;
    f32 getFloat() const override { return Value; }
    core::stringw getStringW() const override;
    // Tests the float itself, not getInt, so 0.25 is true.
    bool getBool() const override { return Value != 0; }

    void setInt(s32 v) override { Value = (f32)v; }
    void setFloat(f32 v) override { Value = v; }
    using IAttribute::setString;
    // Null text stores 0.
    void setString(const char* text) override;

    E_ATTRIBUTE_KIND getType() const override { return EAT_FLOAT; }
    const wchar_t* getTypeString() const override { return L"float"; }

private:
    f32 Value = 0;
};

// Stores a bool that reads as 1 or 0, or as the text "true" or "false".
class CBoolAttribute : public IAttribute {
public:
    CBoolAttribute(const char* name, bool value, bool flag) : IAttribute(name, flag) { CBoolAttribute::setBool(value); }

    s32 getInt() const override { return Value ? 1 : 0; }
    f32 getFloat() const override { return Value ? 1.f : 0.f; }
    core::stringw getStringW() const override { return Value ? L"true" : L"false"; }
    bool getBool() const override { return Value; }

    void setInt(s32 v) override { Value = v != 0; }
    // Compared as a float without going through an integer, so 0.5 stores true.
    void setFloat(f32 v) override { Value = v != 0; }
    void setBool(bool v) override { Value = v; }
    using IAttribute::setString;
    // Stores true only for exactly "true"; null and other text store false.
    void setString(const char* text) override;

    E_ATTRIBUTE_KIND getType() const override { return EAT_BOOL; }
    const wchar_t* getTypeString() const override { return L"bool"; }

private:
    bool Value = false;
};

// Narrow or wide text; the kind chosen at construction stays active.
class CStringAttribute : public IAttribute {
public:
    CStringAttribute(const char* name, const char* value, bool flag);
    CStringAttribute(const char* name, const wchar_t* value, bool flag);
    // Stores size bytes as narrow hexadecimal text, two characters for each byte.
    CStringAttribute(const char* name, void* data, s32 size, bool flag);

    s32 getInt() const override;
    f32 getFloat() const override;
    core::stringc getString() const override;
    core::stringw getStringW() const override;
    bool getBool() const override;
    // Fills all maxLength bytes, with zeros after the decoded data; does nothing for a null buffer
    // or a length of 0 or less.
    void getBinary(void* outdata, s32 maxLength) const override;

    void setInt(s32 v) override;
    void setFloat(f32 v) override;
    void setString(const char* text) override;
    void setString(const wchar_t* text) override;
    // Replaces the narrow text with the hexadecimal form of the bytes, or empties it when there
    // are none.
    void setBinary(void* data, s32 size) override;

    E_ATTRIBUTE_KIND getType() const override { return EAT_STRING; }
    const wchar_t* getTypeString() const override { return L"string"; }

protected:
    // Tells which string the text getters and setters use: ValueW when true, Value when false.
    // Constructors set it before storing the first value.
    bool IsStringW;
    // Narrow text, or the hexadecimal digits written by setBinary.
    core::stringc Value;
    core::stringw ValueW;
};

// Byte data kept as lowercase hexadecimal text.
class CBinaryAttribute : public CStringAttribute {
public:
    // The data constructor selects narrow storage, which is where setBinary and getBinary keep the
    // digits.
    CBinaryAttribute(const char* name, void* data, s32 size, bool flag) : CStringAttribute(name, data, size, flag) {}

    E_ATTRIBUTE_KIND getType() const override { return EAT_BINARY; }
    const wchar_t* getTypeString() const override { return L"binary"; }
};

// Stores the chosen name as text and works out its index by searching the literals on each getInt
// call, so the two can't disagree.
class CEnumAttribute : public IAttribute {
public:
    CEnumAttribute(const char* name, const char* value, const char* const* literals, bool flag);

    s32 getInt() const override;
    // A name that is not among the literals reads as -1.
    f32 getFloat() const override { return (f32)getInt(); }
    core::stringc getString() const override { return Value; }
    core::stringw getStringW() const override { return core::stringc2stringw(Value.c_str()); }
    bool getBool() const override { return getInt() != 0; }
    // The pointer refers to Value's own buffer and is good only until the value changes or the
    // attribute is destroyed.
    const char* getEnum() const override { return Value.c_str(); }

    void setInt(s32 v) override;
    void setFloat(f32 v) override;
    using IAttribute::setString;
    // The text is not checked against the literals; an unknown name is kept and shows up as index
    // -1.
    void setString(const char* text) override { Value = text ? text : ""; }
    void setEnum(const char* enumValue, const char* const* enumerationLiterals) override;

    E_ATTRIBUTE_KIND getType() const override { return EAT_ENUM; }
    const wchar_t* getTypeString() const override { return L"enum"; }

    const std::vector<core::stringc>& getLiterals() const { return EnumLiterals; }

private:
    core::stringc Value;
    // Position in this list is the enumeration's integer value, so the order must follow the
    // enumeration.
    std::vector<core::stringc> EnumLiterals;
};

// Stores a list of wide strings. Only array access is overridden; reads and writes as other types
// keep the IAttribute behaviour.
class CStringWArrayAttribute : public IAttribute {
public:
    CStringWArrayAttribute(const char* name, const core::stringw_array& value, bool flag) : IAttribute(name, flag)
    {
        CStringWArrayAttribute::setArray(value);
    }

    core::stringw_array getArray() const override { return Value; }
    void setArray(const core::stringw_array& v) override { Value = v; }

    E_ATTRIBUTE_KIND getType() const override { return EAT_STRINGWARRAY; }
    const wchar_t* getTypeString() const override { return L"stringwarray"; }

private:
    core::stringw_array Value;
};

// Stores a bare address. The class neither follows nor frees it, so the object's lifetime is the
// caller's concern.
class CUserPointerAttribute : public IAttribute {
public:
    CUserPointerAttribute(const char* name, void* value, bool flag) : IAttribute(name, flag), Value(value) {}

    // Goes through intptr_t because a pointer can't be cast directly to a narrower integer; with
    // 64-bit pointers only the low 32 bits remain.
    s32 getInt() const override { return (s32)(intptr_t)Value; }
    bool getBool() const override { return Value != nullptr; }
    void* getUserPointer() const override { return Value; }

    using IAttribute::setString;
    // Accepts "0x" followed by hexadecimal digits, as getString writes them; other text changes
    // nothing.
    void setString(const char* text) override;
    void setUserPointer(void* v) override { Value = v; }

    E_ATTRIBUTE_KIND getType() const override { return EAT_USER_POINTER; }
    const wchar_t* getTypeString() const override { return L"userPointer"; }

    using IAttribute::getString;
    // "0x" and the pointer in lowercase hexadecimal; out holds at least 20 bytes.
    virtual void getString(char* out) const;

private:
    void* Value;
};

#if ENG_ATTRIBUTES_VIDEO
// Shares ownership of a texture and converts it to and from reference text, for which it needs the
// driver.
class CTextureAttribute : public IAttribute {
public:
    CTextureAttribute(const char* name, const boost::intrusive_ptr<video::ITexture>& value, video::IVideoDriver* driver,
                      bool flag);
    ~CTextureAttribute() override;

    // Empty when either the texture or the driver is missing.
    core::stringc getString() const override;
    core::stringw getStringW() const override;
    bool getBool() const override { return Value != nullptr; }
    boost::intrusive_ptr<video::ITexture> getTexture() const override { return Value; }

    using IAttribute::setString;
    void setString(const char* text) override;
    void setTexture(const boost::intrusive_ptr<video::ITexture>& v) override;

    E_ATTRIBUTE_KIND getType() const override { return EAT_TEXTURE; }
    const wchar_t* getTypeString() const override { return L"texture"; }

    // No length is passed, so the caller must provide room for the whole reference text and its
    // terminator.
    virtual void getString(char* out) const;

private:
    boost::intrusive_ptr<video::ITexture> Value;
    // A raw pointer, possibly null, counted by hand: grabbed in the constructor and dropped in the
    // destructor.
    video::IVideoDriver* Driver;
};

// Shares ownership of a light; its text form only tells whether one is set.
class CLightAttribute : public IAttribute {
public:
    CLightAttribute(const char* name, const boost::intrusive_ptr<video::CLight>& value, video::IVideoDriver* driver,
                    bool flag);
    ~CLightAttribute() override;

    core::stringc getString() const override { return Value ? "light" : ""; }
    core::stringw getStringW() const override { return Value ? L"light" : L""; }
    bool getBool() const override { return Value != nullptr; }
    boost::intrusive_ptr<video::CLight> getLight() const override { return Value; }

    using IAttribute::setString;
    // The word "light" is not enough to find a light again, so text is ignored and the current one
    // stays.
    void setString(const char*) override {}
    void setLight(boost::intrusive_ptr<video::CLight> v) override { Value = v; }

    E_ATTRIBUTE_KIND getType() const override { return EAT_LIGHT; }
    const wchar_t* getTypeString() const override { return L"light"; }

    // Writes at most 6 bytes: "light" and its terminator.
    virtual void getString(char* out) const;
    virtual void setLight(const boost::intrusive_ptr<video::CLight>& v) { Value = v; }

private:
    boost::intrusive_ptr<video::CLight> Value;
    // Not used for conversions here, only kept referenced until the light has been released.
    video::IVideoDriver* Driver;
};
#endif

} // namespace io
} // namespace eng
