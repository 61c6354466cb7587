/*
 * Declares one storage class that implements the typed getters and setters of an attribute over a
 * list of numbers, and thin subclasses that give such a list a meaning. A subclass constructor
 * passes its value to the base, whose matching overload fixes the length and the number kind;
 * after that the subclass mainly reports its type and type string. Conversions are virtual, so a
 * subclass overrides just those where its numbers need special treatment, and the inherited calls
 * built on them follow.
 */
#pragma once
// Attributes whose value is a fixed list of numbers, kept as integers or floats,
// and the seventeen kinds built on it.

#include "eng/io/IAttribute.h"

namespace eng {
namespace io {

// Base of the number kinds, and usable itself as a plain float or integer list. Count and IsFloat
// are set by the constructors and not changed by the setters here, so setting a value of another
// type converts it to the existing layout instead of changing the layout.
class CNumbersAttribute : public IAttribute {
public:
    // A plain list of count values (all 0) of the given kind.
    CNumbersAttribute(const char* name, u32 count, bool isFloat, bool flag);

    // From here on, the type of the value decides the layout: colours and f32 types make float
    // lists, s32 types make integer lists, and the count is the number of components.
    CNumbersAttribute(const char* name, video::SColorf value, bool flag);
    // The bytes are scaled by 1/255, so this makes the same float list as the SColorf form; red 51
    // is stored as about 0.2.
    CNumbersAttribute(const char* name, video::SColor value, bool flag);
    CNumbersAttribute(const char* name, const core::vector2d<f32>& value, bool flag);
    CNumbersAttribute(const char* name, const core::vector3d<f32>& value, bool flag);
    CNumbersAttribute(const char* name, const core::vector4d<f32>& value, bool flag);
    CNumbersAttribute(const char* name, const core::vector2d<s32>& value, bool flag);
    CNumbersAttribute(const char* name, const core::vector3d<s32>& value, bool flag);
    CNumbersAttribute(const char* name, const core::vector4d<s32>& value, bool flag);
    CNumbersAttribute(const char* name, const core::position2d<s32>& value, bool flag);
    CNumbersAttribute(const char* name, const core::rect<s32>& value, bool flag);
    CNumbersAttribute(const char* name, const core::CMatrix4<f32>& value, bool flag);
    CNumbersAttribute(const char* name, const core::quaternion& value, bool flag);
    CNumbersAttribute(const char* name, const core::aabbox3d<f32>& value, bool flag);
    CNumbersAttribute(const char* name, const core::plane3d<f32>& value, bool flag);
    CNumbersAttribute(const char* name, const core::triangle3d<f32>& value, bool flag);
    CNumbersAttribute(const char* name, const core::line2d<f32>& value, bool flag);
    CNumbersAttribute(const char* name, const core::line3d<f32>& value, bool flag);

    // Reads only the first component, whereas setInt and setFloat write all of them.
    s32 getInt() const override;
    f32 getFloat() const override;
    video::SColorf getColorf() const override;
    video::SColor getColor() const override;
    core::stringc getString() const override;
    core::stringw getStringW() const override;
    bool getBool() const override;
    core::vector3d<f32> getVector3d() const override;
    core::vector4d<f32> getVector4d() const override;
    core::position2d<s32> getPosition() const override;
    core::rect<s32> getRect() const override;
    core::quaternion getQuaternion() const override;
    core::CMatrix4<f32> getMatrix() const override;
    core::triangle3d<f32> getTriangle() const override;
    core::vector2d<f32> getVector2d() const override;
    core::vector2d<s32> getVector2di() const override;
    core::vector3d<s32> getVector3di() const override;
    core::vector4d<s32> getVector4di() const override;
    core::line2d<f32> getLine2d() const override;
    core::line3d<f32> getLine3d() const override;
    core::aabbox3d<f32> getBBox() const override;
    core::plane3d<f32> getPlane() const override;

    void setInt(s32 v) override;
    void setFloat(f32 v) override;
    using IAttribute::setString;
    // Declaring setString here would hide the other overloads of the base class; the using
    // declaration above keeps them callable.
    void setString(const char* text) override;
    void setColor(video::SColorf c) override;
    void setColor(video::SColor c) override;
    // Goes through the virtual setInt, so a plain list gets 1 in every component, while the colour
    // kinds treat the 1 as a packed colour: alpha 1 and the other channels 0.
    void setBool(bool v) override { setInt(v ? 1 : 0); }
    void setVector2d(core::vector2d<f32> v) override;
    void setVector3d(const core::vector3d<f32>& v) override;
    void setVector4d(const core::vector4d<f32>& v) override;
    void setPosition(core::position2d<s32> v) override;
    void setRect(core::rect<s32> v) override;
    void setQuaternion(core::quaternion v) override;
    void setMatrix(core::CMatrix4<f32> v) override;
    void setTriangle(core::triangle3d<f32> v) override;
    void setVector2di(core::vector2d<s32> v) override;
    void setVector3di(const core::vector3d<s32>& v) override;
    void setVector4di(const core::vector4d<s32>& v) override;
    void setLine2d(core::line2d<f32> v) override;
    void setLine2d(core::line2d<s32> v) override;
    // The using declaration that follows keeps the base class's other overloads of this name
    // visible.
    void setLine3d(core::line3d<f32> v) override;
    using IAttribute::setLine3d;
    void setDimension2d(core::dimension2d<s32> v) override;
    void setBBox(core::aabbox3d<f32> v) override;
    void setPlane(core::plane3d<f32> v) override;

    // This answer serves plain lists; each kind below replaces it, together with the type string,
    // so the two must be kept in step.
    E_ATTRIBUTE_KIND getType() const override { return IsFloat ? EAT_FLOATARRAY : EAT_INTARRAY; }
    const wchar_t* getTypeString() const override { return IsFloat ? L"floatlist" : L"intlist"; }

    // Converts each component to f32 when the list holds integers, so the caller need not check
    // isFloat first. The result has getCount() elements.
    virtual std::vector<f32> getFloatArray() const;
    virtual std::vector<s32> getIntArray() const;
    // This and the next two are further names or overloads for setters above. They forward to the
    // virtual ones, so overriding setBBox, setTriangle or setVector2di changes these as well.
    virtual void setBoundingBox(core::aabbox3d<f32> v) { setBBox(v); }
    virtual void setTriangle3d(core::triangle3d<f32> v) { setTriangle(v); }
    virtual void setVector2d(core::vector2d<s32> v) { setVector2di(v); }
    // The length of the list does not follow the vector: surplus values are dropped and missing
    // ones become 0.
    virtual void setFloatArray(const std::vector<f32>& vals);
    virtual void setIntArray(const std::vector<s32>& vals);
    virtual bool isNumberList() const { return true; }
    virtual bool isFloat() const { return IsFloat; }

    u32 getCount() const { return Count; }

protected:
    // Component k as float / integer; 0 beyond the count.
    f32 f(u32 k) const;
    // In a float list the component is converted by floatToInt.
    s32 i(u32 k) const;
    // Zero all values, then store the components as far as the count reaches.
    void assignFloats(const f32* v, u32 n);
    // The counterpart for integer input. v must hold at least n values; n may be smaller or larger
    // than the count.
    void assignInts(const s32* v, u32 n);

    // Holds Count values when IsFloat is false and is empty otherwise.
    std::vector<s32> ValueI;
    // Holds Count values when IsFloat is true and is empty otherwise.
    std::vector<f32> ValueF;
    // Must equal the size of the vector in use, because the loops and the bounds checks in f and i
    // rely on it.
    u32 Count;
    // Selects the vector that is in use; switching it without filling the other vector would make
    // the accessors index an empty one.
    bool IsFloat;
};

// Red, green, blue, alpha as four floats. The colour kinds pack the colour
// into one integer: blue << 24 | green << 16 | red << 8 | alpha.
class CColorAttribute : public CNumbersAttribute {
public:
    CColorAttribute(const char* name, video::SColorf value, bool flag) : CNumbersAttribute(name, value, flag) {}
    // Converting to SColorf first leads to the same base constructor as above, so both forms store
    // floats.
    CColorAttribute(const char* name, video::SColor value, bool flag)
        : CNumbersAttribute(name, video::SColorf(value), flag)
    {
    }

    // Returns the packed colour instead of the first component, which would be red alone.
    s32 getInt() const override;
    f32 getFloat() const override;
    // "aarrggbb" in lowercase hexadecimal (the narrow text stays the number list)
    core::stringw getStringW() const override;
    void setInt(s32 v) override;
    // Takes a packed colour given as a number, not a brightness: 255 sets alpha to full and the
    // other channels to 0.
    void setFloat(f32 v) override;
    using CNumbersAttribute::setString;
    // Reads the "aarrggbb" form that getStringW writes, not a list of numbers.
    void setString(const char* text) override;

    E_ATTRIBUTE_KIND getType() const override { return EAT_COLOR; }
    const wchar_t* getTypeString() const override { return L"color"; }
};

// Stores and packs like CColorAttribute but inherits the text conversions, so both its narrow and
// wide strings are number lists, and setString reads one.
class CColorfAttribute : public CNumbersAttribute {
public:
    CColorfAttribute(const char* name, video::SColorf value, bool flag) : CNumbersAttribute(name, value, flag) {}

    s32 getInt() const override;
    f32 getFloat() const override;
    void setInt(s32 v) override;
    void setFloat(f32 v) override;

    E_ATTRIBUTE_KIND getType() const override { return EAT_COLORF; }
    const wchar_t* getTypeString() const override { return L"colorf"; }
};

class CVector2DAttribute : public CNumbersAttribute {
public:
    CVector2DAttribute(const char* name, const core::vector2d<f32>& value, bool flag) : CNumbersAttribute(name, value, flag) {}
    // Ignores the stored values and returns a default-constructed matrix; the inherited version
    // would copy X and Y into its first two elements.
    core::CMatrix4<f32> getMatrix() const override { return core::CMatrix4<f32>(); }
    E_ATTRIBUTE_KIND getType() const override { return EAT_VECTOR2D; }
    const wchar_t* getTypeString() const override { return L"vector2d"; }
};

// Three floats in the order X, Y, Z, which become a translation when read as a matrix.
class CVector3DAttribute : public CNumbersAttribute {
public:
    CVector3DAttribute(const char* name, const core::vector3d<f32>& value, bool flag) : CNumbersAttribute(name, value, flag) {}
    core::CMatrix4<f32> getMatrix() const override;
    E_ATTRIBUTE_KIND getType() const override { return EAT_VECTOR3D; }
    const wchar_t* getTypeString() const override { return L"vector3d"; }
};

class CVector4DAttribute : public CNumbersAttribute {
public:
    CVector4DAttribute(const char* name, const core::vector4d<f32>& value, bool flag) : CNumbersAttribute(name, value, flag) {}
    // Places X, Y, Z and W in the last four elements of a matrix that otherwise has ones on the
    // diagonal and zeros elsewhere.
    core::CMatrix4<f32> getMatrix() const override;
    E_ATTRIBUTE_KIND getType() const override { return EAT_VECTOR4D; }
    const wchar_t* getTypeString() const override { return L"vector4d"; }
};

// Unlike CVector2DAttribute this holds integers, so a float written to it is converted by
// floatToInt and loses its fraction.
class CVector2DIAttribute : public CNumbersAttribute {
public:
    CVector2DIAttribute(const char* name, const core::vector2d<s32>& value, bool flag) : CNumbersAttribute(name, value, flag) {}
    core::CMatrix4<f32> getMatrix() const override { return core::CMatrix4<f32>(); }
    E_ATTRIBUTE_KIND getType() const override { return EAT_VECTOR2DI; }
    const wchar_t* getTypeString() const override { return L"vector2di"; }
};

class CVector3DIAttribute : public CNumbersAttribute {
public:
    CVector3DIAttribute(const char* name, const core::vector3d<s32>& value, bool flag) : CNumbersAttribute(name, value, flag) {}
    // As with the other integer vectors, the matrix does not depend on the stored values.
    core::CMatrix4<f32> getMatrix() const override { return core::CMatrix4<f32>(); }
    E_ATTRIBUTE_KIND getType() const override { return EAT_VECTOR3DI; }
    const wchar_t* getTypeString() const override { return L"vector3di"; }
};

class CVector4DIAttribute : public CNumbersAttribute {
public:
    CVector4DIAttribute(const char* name, const core::vector4d<s32>& value, bool flag) : CNumbersAttribute(name, value, flag) {}
    core::CMatrix4<f32> getMatrix() const override { return core::CMatrix4<f32>(); }
    E_ATTRIBUTE_KIND getType() const override { return EAT_VECTOR4DI; }
    const wchar_t* getTypeString() const override { return L"vector4di"; }
};

// Holds two integers like CVector2DIAttribute but reports another type, and keeps the inherited
// getMatrix, which copies X and Y into the first elements.
class CPosition2DAttribute : public CNumbersAttribute {
public:
    CPosition2DAttribute(const char* name, const core::position2d<s32>& value, bool flag) : CNumbersAttribute(name, value, flag) {}
    E_ATTRIBUTE_KIND getType() const override { return EAT_POSITION2D; }
    const wchar_t* getTypeString() const override { return L"position"; }
};

// Four integers: the upper left corner, then the lower right one.
class CRectAttribute : public CNumbersAttribute {
public:
    CRectAttribute(const char* name, const core::rect<s32>& value, bool flag) : CNumbersAttribute(name, value, flag) {}
    E_ATTRIBUTE_KIND getType() const override { return EAT_RECT; }
    const wchar_t* getTypeString() const override { return L"rect"; }
};

class CMatrixAttribute : public CNumbersAttribute {
public:
    CMatrixAttribute(const char* name, const core::CMatrix4<f32>& value, bool flag) : CNumbersAttribute(name, value, flag) {}
    // Derives a rotation from all the elements instead of reading the first four as X, Y, Z and W.
    core::quaternion getQuaternion() const override;
    E_ATTRIBUTE_KIND getType() const override { return EAT_MATRIX; }
    const wchar_t* getTypeString() const override { return L"matrix"; }
};

class CQuaternionAttribute : public CNumbersAttribute {
public:
    CQuaternionAttribute(const char* name, const core::quaternion& value, bool flag) : CNumbersAttribute(name, value, flag) {}
    // Builds the rotation matrix from X, Y, Z and W; the inherited version would copy the four
    // numbers into its first elements.
    core::CMatrix4<f32> getMatrix() const override;
    E_ATTRIBUTE_KIND getType() const override { return EAT_QUATERNION; }
    const wchar_t* getTypeString() const override { return L"quaternion"; }
};

// Six floats: the minimum edge, then the maximum edge.
class CBBoxAttribute : public CNumbersAttribute {
public:
    CBBoxAttribute(const char* name, const core::aabbox3d<f32>& value, bool flag) : CNumbersAttribute(name, value, flag) {}
    E_ATTRIBUTE_KIND getType() const override { return EAT_BBOX; }
    const wchar_t* getTypeString() const override { return L"box3d"; }
};

// Four floats: the normal, then D. The inherited getPlane reads them back directly.
class CPlaneAttribute : public CNumbersAttribute {
public:
    CPlaneAttribute(const char* name, const core::plane3d<f32>& value, bool flag) : CNumbersAttribute(name, value, flag) {}
    E_ATTRIBUTE_KIND getType() const override { return EAT_PLANE; }
    const wchar_t* getTypeString() const override { return L"plane"; }
};

class CTriangleAttribute : public CNumbersAttribute {
public:
    CTriangleAttribute(const char* name, const core::triangle3d<f32>& value, bool flag) : CNumbersAttribute(name, value, flag) {}
    // Computes the plane through the three corners; the inherited version would take corner A as
    // the normal and the x of B as the distance.
    core::plane3d<f32> getPlane() const override;
    E_ATTRIBUTE_KIND getType() const override { return EAT_TRIANGLE3D; }
    const wchar_t* getTypeString() const override { return L"triangle"; }
};

// Four floats: start x and y, then end x and y. Integer lines set later are converted to floats.
class CLine2dAttribute : public CNumbersAttribute {
public:
    CLine2dAttribute(const char* name, const core::line2d<f32>& value, bool flag) : CNumbersAttribute(name, value, flag) {}
    E_ATTRIBUTE_KIND getType() const override { return EAT_LINE2D; }
    const wchar_t* getTypeString() const override { return L"line2d"; }
};

// Six floats, start point first. CBBoxAttribute has the same layout, so getBBox on a line returns
// a box made from its two ends in stored order.
class CLine3dAttribute : public CNumbersAttribute {
public:
    CLine3dAttribute(const char* name, const core::line3d<f32>& value, bool flag) : CNumbersAttribute(name, value, flag) {}
    E_ATTRIBUTE_KIND getType() const override { return EAT_LINE3D; }
    const wchar_t* getTypeString() const override { return L"line3d"; }
};

} // namespace io
} // namespace eng
