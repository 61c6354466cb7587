/*
 * Declares the abstract interface for a whole set of attributes, with one family of functions per
 * value type. Nearly all families share a pattern: add a value, optionally add it from wide text,
 * then get or set it by name or by index. The current group is hidden state shared by all of these
 * calls, so the same name or index can mean different attributes before and after push(),
 * setGroup() or pop(). Because setAttribute is one heavily overloaded name, the static type of the
 * argument decides which family a call reaches.
 */
#pragma once
// A list of named, typed attributes grouped in a tree of contexts. Every
// attribute operation addresses the current context; a name lookup finds the
// first attribute of that name (case-sensitive); a missing attribute yields the
// family's default.

#include "eng/io/IAttribute.h"

namespace eng {
namespace io {

// The accessors for values are not const, so through a const reference only the attribute count,
// the group count and the group name can be read. Code that reads attributes needs a non-const
// pointer or reference.
class IAttributes : public IReferenceCounted {
public:
    ~IAttributes() override {}

    // Counts the attributes of the current group, so valid indices run from 0 to this value minus
    // 1. The result is unsigned while the index parameters are signed; with a count of 0,
    // subtracting 1 before converting would wrap.
    virtual u32 getAttributeCount() const = 0;
    // null when the index is out of range
    virtual const char* getAttributeName(s32 index) = 0;
    // EAT_UNKNOWN / "unknown" when absent
    virtual E_ATTRIBUTE_KIND getAttributeType(const char* attributeName) = 0;
    // A literal 0 selects this index overload, not the name overload with a null pointer, because
    // int is the exact match. The same holds for the other pairs of name and index getters.
    virtual E_ATTRIBUTE_KIND getAttributeType(s32 index) = 0;
    virtual const wchar_t* getAttributeTypeString(const char* attributeName) = 0;
    virtual const wchar_t* getAttributeTypeString(s32 index) = 0;
    // Getters return a default for a missing attribute, so a result of 0 or false does not show
    // whether it was there. Ask here first when the difference matters.
    virtual bool existsAttribute(const char* attributeName) = 0;
    // index of the first attribute of that name, -1 when none
    virtual s32 findAttribute(const char* attributeName) = 0;
    // removes every attribute and group and makes the root current
    virtual void clear() = 0;
    // enters the child group of that name, creating it when absent
    virtual void push(const char* groupName) = 0;
    // name followed by the decimal number
    virtual void push(const char* groupName, s32 number) = 0;
    // "group" followed by the decimal number
    virtual void push(s32 number) = 0;
    // back to the parent group (nothing at the root)
    virtual void pop() = 0;
    // Use this to bound setGroup(). An index out of range leaves the current group unchanged, so a
    // pop() that follows it would leave the caller's own group instead of a child. With 3 child
    // groups, the usable indices are 0 to 2.
    virtual u32 getGroupsCount() const = 0;
    // enters child group number index (nothing when out of range)
    virtual void setGroup(u32 index) = 0;
    // Every push() or successful setGroup() needs one matching pop(), or later calls address the
    // wrong group. Numbered names are plain concatenations and can collide: push("a", 12) and
    // push("a1", 2) both enter "a12", and push(3) enters the same group as push("group", 3).
    virtual const core::stringc& getGroupName() const = 0;

    // int
    virtual void addInt(const char* attributeName, s32 value, bool flag = false) = 0;
    // The text is wide in all the addStringAs functions, and a narrow literal does not compile.
    // Default arguments of virtual functions come from the static type of the call, so an
    // implementation should repeat the same default for flag, or calls through the two types would
    // differ.
    virtual void addStringAsInt(const char* attributeName, const wchar_t* text, bool flag = false) = 0;
    // Plain enum values and short integers promote to int and land here, not in the enumeration
    // family. An unsigned value does not compile without a cast, since int, float and bool are
    // equally good conversions for it.
    virtual void setAttribute(const char* attributeName, s32 value) = 0;
    virtual s32 getInt(const char* attributeName) = 0;
    virtual s32 getInt(s32 index) = 0;
    // If several attributes in a group share a name, the name-based functions reach just the first
    // one; the index forms are the way to reach the others.
    virtual void setAttribute(s32 index, s32 value) = 0;

    // float
    virtual void addFloat(const char* attributeName, f32 value, bool flag = false) = 0;
    // addInt and addFloat are separate names, so the value is converted silently to the parameter
    // type: addInt("x", 2.7f) passes 2.
    virtual void addStringAsFloat(const char* attributeName, const wchar_t* text, bool flag = false) = 0;
    // Needs a float argument. A double such as 1.0 is ambiguous between the int, float and bool
    // overloads and does not compile; write 1.0f.
    virtual void setAttribute(const char* attributeName, f32 value) = 0;
    virtual f32 getFloat(const char* attributeName) = 0;
    virtual f32 getFloat(s32 index) = 0;
    virtual void setAttribute(s32 index, f32 value) = 0;

    // narrow text
    virtual void addString(const char* attributeName, const char* value, bool flag = false) = 0;
    // Sets the text; a null text removes the attribute, whatever its kind.
    virtual void setAttribute(const char* attributeName, const char* value) = 0;
    // Returned by value, so changing the result does not change the attribute; write it back with
    // setAttribute. This applies to the other getters that return objects by value too.
    virtual core::stringc getString(const char* attributeName) = 0;
    // out holds the whole text and its terminating zero
    virtual void getString(const char* attributeName, char* target) = 0;
    virtual core::stringc getString(s32 index) = 0;
    // Removing an attribute by setting a null text changes the count, so look up indices again
    // afterwards rather than reusing ones found earlier.
    virtual void setAttribute(s32 index, const char* value) = 0;

    // wide text
    virtual void addString(const char* attributeName, const wchar_t* value, bool flag = false) = 0;
    // A bare nullptr is ambiguous between the narrow, wide and void pointer overloads. To remove
    // an attribute through the narrow form, pass a null of type const char*.
    virtual void setAttribute(const char* attributeName, const wchar_t* value) = 0;
    virtual core::stringw getStringW(const char* attributeName) = 0;
    // There is no size parameter, so the caller must know the longest possible text. The room is
    // counted in wchar_t, not bytes: 5 units of text need 6 with the terminator, which is 24 bytes
    // where wchar_t has 4. When the length is not known, use the form that returns a string.
    virtual void getStringW(const char* attributeName, wchar_t* target) = 0;
    virtual core::stringw getStringW(s32 index) = 0;
    virtual void setAttribute(s32 index, const wchar_t* value) = 0;

    // byte data
    virtual void addBinary(const char* attributeName, void* data, s32 dataSizeInBytes, bool flag = false) = 0;
    virtual void addStringAsBinary(const char* attributeName, const wchar_t* text, bool flag = false) = 0;
    // The size argument is what selects byte data. If it is left out, a non-const void pointer
    // still compiles but reaches the user pointer overload, which receives only the address.
    virtual void setAttribute(const char* attributeName, void* data, s32 dataSizeInBytes) = 0;
    // Returns nothing, so the number of bytes delivered is not reported. Store the length
    // separately, for instance as an int attribute, when the reader needs it.
    virtual void getBinaryData(const char* attributeName, void* outData, s32 maxSizeInBytes) = 0;
    virtual void getBinaryData(s32 index, void* outData, s32 maxSizeInBytes) = 0;
    virtual void setAttribute(s32 index, void* data, s32 dataSizeInBytes) = 0;

    // array of wide texts
    virtual void addArray(const char* attributeName, const core::stringw_array& value, bool flag = false) = 0;
    // Takes the complete array; there is no call for a single element. To change one text, get the
    // array, edit the copy and set it again.
    virtual void setAttribute(const char* attributeName, const core::stringw_array& value) = 0;
    virtual core::stringw_array getArray(const char* attributeName) = 0;
    virtual core::stringw_array getArray(s32 index) = 0;
    virtual void setAttribute(s32 index, const core::stringw_array& value) = 0;

    // bool
    virtual void addBool(const char* attributeName, bool value, bool flag = false) = 0;
    // Use this for text. Passing a string pointer to addBool compiles too, but any non-null
    // pointer converts to true, so even "false" would give true.
    virtual void addStringAsBool(const char* attributeName, const wchar_t* text, bool flag = false) = 0;
    // A pointer to a const object other than text also ends up here: it cannot convert to the
    // non-const void pointer, but it does convert to bool.
    virtual void setAttribute(const char* attributeName, bool value) = 0;
    virtual bool getBool(const char* attributeName) = 0;
    virtual bool getBool(s32 index) = 0;
    virtual void setAttribute(s32 index, bool value) = 0;

    // enumeration; literal lists end with a null entry
    virtual void addEnum(const char* attributeName, const char* enumValue, const char* const* enumerationLiterals,
                         bool flag = false) = 0;
    // Takes a number where the overload above takes a literal. A literal 0 selects this form,
    // while nullptr selects the text form.
    virtual void addEnum(const char* attributeName, s32 enumValue, const char* const* enumerationLiterals,
                         bool flag = false) = 0;
    // All three arguments are needed to reach the enumeration family; setAttribute("mode",
    // "linear") with two goes to the narrow text overload instead.
    virtual void setAttribute(const char* attributeName, const char* enumValue,
                              const char* const* enumerationLiterals) = 0;
    // Gives a raw pointer rather than a string object, so check it for null, and copy the text if
    // it must outlive later changes to the list.
    virtual const char* getEnum(const char* attributeName) = 0;
    // position of the current literal in the list (exact comparison), or -1
    virtual s32 getEnum(const char* attributeName, const char* const* enumerationLiteralsToUse) = 0;
    // The given list is searched up to its null entry, which must therefore be present. With
    // "none", "linear", null, a current value of "linear" gives 1, while "Linear" gives -1 because
    // case counts.
    virtual s32 getEnum(s32 index, const char* const* enumerationLiteralsToUse) = 0;
    virtual const char* getEnum(s32 index) = 0;
    // The literals come back as string objects whose number is the vector's size. To pass them to
    // addEnum again, build an array of const char pointers and end it with null.
    virtual void getAttributeEnumerationLiteralsOfEnumeration(const char* attributeName,
                                                              std::vector<core::stringc>& outLiterals) = 0;
    virtual void getAttributeEnumerationLiteralsOfEnumeration(s32 index, std::vector<core::stringc>& outLiterals) = 0;
    virtual void setAttribute(s32 index, const char* enumValue, const char* const* enumerationLiterals) = 0;

    // color
    virtual void addColor(const char* attributeName, video::SColor value, bool flag = false) = 0;
    virtual void addStringAsColor(const char* attributeName, const wchar_t* text, bool flag = false) = 0;
    // SColor and SColorf select separate families, with separate kind codes. Opaque white is 255
    // in each channel here and 1.0 in each channel there, so values must be converted, not just
    // copied, between them.
    virtual void setAttribute(const char* attributeName, video::SColor value) = 0;
    virtual video::SColor getColor(const char* attributeName) = 0;
    virtual video::SColor getColor(s32 index) = 0;
    virtual void setAttribute(s32 index, video::SColor value) = 0;

    // colorf
    virtual void addColorf(const char* attributeName, video::SColorf value, bool flag = false) = 0;
    virtual void addStringAsColorf(const char* attributeName, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, video::SColorf value) = 0;
    virtual video::SColorf getColorf(const char* attributeName) = 0;
    virtual video::SColorf getColorf(s32 index) = 0;
    virtual void setAttribute(s32 index, video::SColorf value) = 0;

    // vector2di
    virtual void addVector2di(const char* attributeName, const core::vector2d<s32>& value, bool flag = false) = 0;
    virtual void addStringAsVector2di(const char* attributeName, const wchar_t* text, bool flag = false) = 0;
    // Integer and float vectors are separate families chosen by the argument's element type, so
    // keep the type used for adding and setting the same.
    virtual void setAttribute(const char* attributeName, const core::vector2d<s32>& value) = 0;
    virtual core::vector2d<s32> getVector2di(const char* attributeName) = 0;
    virtual core::vector2d<s32> getVector2di(s32 index) = 0;
    virtual void setAttribute(s32 index, const core::vector2d<s32>& value) = 0;

    // vector3di
    virtual void addVector3di(const char* attributeName, const core::vector3d<s32>& value, bool flag = false) = 0;
    virtual void addStringAsVector3di(const char* attributeName, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, const core::vector3d<s32>& value) = 0;
    virtual core::vector3d<s32> getVector3di(const char* attributeName) = 0;
    virtual core::vector3d<s32> getVector3di(s32 index) = 0;
    virtual void setAttribute(s32 index, const core::vector3d<s32>& value) = 0;

    // vector4di
    virtual void addVector4di(const char* attributeName, const core::vector4d<s32>& value, bool flag = false) = 0;
    virtual void addStringAsVector4di(const char* attributeName, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, const core::vector4d<s32>& value) = 0;
    virtual core::vector4d<s32> getVector4di(const char* attributeName) = 0;
    virtual core::vector4d<s32> getVector4di(s32 index) = 0;
    virtual void setAttribute(s32 index, const core::vector4d<s32>& value) = 0;

    // vector2d
    virtual void addVector2d(const char* attributeName, const core::vector2d<f32>& value, bool flag = false) = 0;
    virtual void addStringAsVector2d(const char* attributeName, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, const core::vector2d<f32>& value) = 0;
    virtual core::vector2d<f32> getVector2d(const char* attributeName) = 0;
    virtual core::vector2d<f32> getVector2d(s32 index) = 0;
    virtual void setAttribute(s32 index, const core::vector2d<f32>& value) = 0;

    // vector3d
    virtual void addVector3d(const char* attributeName, const core::vector3d<f32>& value, bool flag = false) = 0;
    virtual void addStringAsVector3d(const char* attributeName, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, const core::vector3d<f32>& value) = 0;
    virtual core::vector3d<f32> getVector3d(const char* attributeName) = 0;
    virtual core::vector3d<f32> getVector3d(s32 index) = 0;
    virtual void setAttribute(s32 index, const core::vector3d<f32>& value) = 0;

    // vector4d
    virtual void addVector4d(const char* attributeName, const core::vector4d<f32>& value, bool flag = false) = 0;
    virtual void addStringAsVector4d(const char* attributeName, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, const core::vector4d<f32>& value) = 0;
    virtual core::vector4d<f32> getVector4d(const char* attributeName) = 0;
    virtual core::vector4d<f32> getVector4d(s32 index) = 0;
    virtual void setAttribute(s32 index, const core::vector4d<f32>& value) = 0;

    // position
    virtual void addPosition2d(const char* attributeName, const core::position2d<s32>& value, bool flag = false) = 0;
    virtual void addStringAsPosition2d(const char* attributeName, const wchar_t* text, bool flag = false) = 0;
    // position2d and vector2d of s32 are distinct types with their own kind codes, EAT_POSITION2D
    // and EAT_VECTOR2DI, although both hold a pair of integers.
    virtual void setAttribute(const char* attributeName, const core::position2d<s32>& value) = 0;
    virtual core::position2d<s32> getPosition2d(const char* attributeName) = 0;
    virtual core::position2d<s32> getPosition2d(s32 index) = 0;
    virtual void setAttribute(s32 index, const core::position2d<s32>& value) = 0;

    // rect
    virtual void addRect(const char* attributeName, const core::rect<s32>& value, bool flag = false) = 0;
    virtual void addStringAsRect(const char* attributeName, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, const core::rect<s32>& value) = 0;
    virtual core::rect<s32> getRect(const char* attributeName) = 0;
    virtual core::rect<s32> getRect(s32 index) = 0;
    virtual void setAttribute(s32 index, const core::rect<s32>& value) = 0;

    // matrix
    virtual void addMatrix(const char* attributeName, const core::CMatrix4<f32>& value, bool flag = false) = 0;
    virtual void addStringAsMatrix(const char* attributeName, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, const core::CMatrix4<f32>& value) = 0;
    // The matrix is returned by value, so a loop that uses it many times should fetch it once.
    virtual core::CMatrix4<f32> getMatrix(const char* attributeName) = 0;
    virtual core::CMatrix4<f32> getMatrix(s32 index) = 0;
    virtual void setAttribute(s32 index, const core::CMatrix4<f32>& value) = 0;

    // quaternion
    virtual void addQuaternion(const char* attributeName, const core::quaternion& value, bool flag = false) = 0;
    virtual void addStringAsQuaternion(const char* attributeName, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, const core::quaternion& value) = 0;
    // A quaternion has its own kind and does not share the four-component vector family, so read
    // it back with this getter.
    virtual core::quaternion getQuaternion(const char* attributeName) = 0;
    virtual core::quaternion getQuaternion(s32 index) = 0;
    virtual void setAttribute(s32 index, const core::quaternion& value) = 0;

    // box
    virtual void addBox3d(const char* attributeName, const core::aabbox3d<f32>& value, bool flag = false) = 0;
    virtual void addStringAsBox3d(const char* attributeName, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, const core::aabbox3d<f32>& value) = 0;
    // The single-attribute counterpart is IAttribute::getBBox(), whose default is a box from -1 to
    // 1. A plausible box is thus no proof that a box was stored; check the type.
    virtual core::aabbox3d<f32> getBox3d(const char* attributeName) = 0;
    virtual core::aabbox3d<f32> getBox3d(s32 index) = 0;
    virtual void setAttribute(s32 index, const core::aabbox3d<f32>& value) = 0;

    // plane
    virtual void addPlane3d(const char* attributeName, const core::plane3d<f32>& value, bool flag = false) = 0;
    virtual void addStringAsPlane3d(const char* attributeName, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, const core::plane3d<f32>& value) = 0;
    virtual core::plane3d<f32> getPlane3d(const char* attributeName) = 0;
    virtual core::plane3d<f32> getPlane3d(s32 index) = 0;
    virtual void setAttribute(s32 index, const core::plane3d<f32>& value) = 0;

    // triangle
    virtual void addTriangle3d(const char* attributeName, const core::triangle3d<f32>& value, bool flag = false) = 0;
    virtual void addStringAsTriangle3d(const char* attributeName, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, const core::triangle3d<f32>& value) = 0;
    virtual core::triangle3d<f32> getTriangle3d(const char* attributeName) = 0;
    virtual core::triangle3d<f32> getTriangle3d(s32 index) = 0;
    virtual void setAttribute(s32 index, const core::triangle3d<f32>& value) = 0;

    // line2d
    virtual void addLine2d(const char* attributeName, const core::line2d<f32>& value, bool flag = false) = 0;
    virtual void addStringAsLine2d(const char* attributeName, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, const core::line2d<f32>& value) = 0;
    // Float lines only. IAttribute also has accessors for integer lines and for dimension2d, but
    // this interface offers no family for them.
    virtual core::line2d<f32> getLine2d(const char* attributeName) = 0;
    virtual core::line2d<f32> getLine2d(s32 index) = 0;
    virtual void setAttribute(s32 index, const core::line2d<f32>& value) = 0;

    // line3d
    virtual void addLine3d(const char* attributeName, const core::line3d<f32>& value, bool flag = false) = 0;
    virtual void addStringAsLine3d(const char* attributeName, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, const core::line3d<f32>& value) = 0;
    virtual core::line3d<f32> getLine3d(const char* attributeName) = 0;
    virtual core::line3d<f32> getLine3d(s32 index) = 0;
    virtual void setAttribute(s32 index, const core::line3d<f32>& value) = 0;

#if ENG_ATTRIBUTES_VIDEO
    // texture
    virtual void addTexture(const char* attributeName, const boost::intrusive_ptr<video::ITexture>& value, bool flag = false) = 0;
    virtual void addStringAsTexture(const char* attributeName, const wchar_t* text, bool flag = false) = 0;
    // Pass an intrusive_ptr, not a raw ITexture pointer. The built-in conversion to a void pointer
    // outranks the one to intrusive_ptr, so a raw pointer would silently reach the user pointer
    // overload. The same holds for lights.
    virtual void setAttribute(const char* attributeName, const boost::intrusive_ptr<video::ITexture>& value) = 0;
    // The result may be null and must be tested. While the caller holds it, it keeps a reference,
    // so the texture stays alive even if the attribute is removed.
    virtual boost::intrusive_ptr<video::ITexture> getTexture(const char* attributeName) = 0;
    virtual boost::intrusive_ptr<video::ITexture> getTexture(s32 index) = 0;
    virtual void setAttribute(s32 index, const boost::intrusive_ptr<video::ITexture>& value) = 0;
#endif

#if ENG_ATTRIBUTES_VIDEO
    // light
    virtual void addLight(const char* attributeName, const boost::intrusive_ptr<video::CLight>& value, bool flag = false) = 0;
    // Like the texture block, this one depends on ENG_ATTRIBUTES_VIDEO and shifts the vtable, so
    // implementations and callers must be built with the same setting.
    virtual void addStringAsLight(const char* attributeName, const wchar_t* text, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, const boost::intrusive_ptr<video::CLight>& value) = 0;
    virtual boost::intrusive_ptr<video::CLight> getLight(const char* attributeName) = 0;
    virtual boost::intrusive_ptr<video::CLight> getLight(s32 index) = 0;
    virtual void setAttribute(s32 index, const boost::intrusive_ptr<video::CLight>& value) = 0;
#endif

    // userpointer
    virtual void addUserPointer(const char* attributeName, void* value, bool flag = false) = 0;
    virtual void addStringAsUserPointer(const char* attributeName, const wchar_t* text, bool flag = false) = 0;
    // Any non-const object pointer without a better match converts to this parameter, so a
    // mistaken argument compiles without complaint.
    virtual void setAttribute(const char* attributeName, void* value) = 0;
    // A void pointer carries neither type nor reference count: the caller must cast it to the type
    // that was stored and see to it that the object still exists.
    virtual void* getUserPointer(const char* attributeName) = 0;
    virtual void* getUserPointer(s32 index) = 0;
    virtual void setAttribute(s32 index, void* value) = 0;

};

} // namespace io
} // namespace eng
