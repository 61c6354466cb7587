/*
 * Keeps a tree of named groups, each with its own list of typed attributes, and serves it through
 * the IAttributes interface. Calls work on one group at a time, and push, setGroup and pop move
 * between groups. Every value kind has an add method plus setters and getters by name and by
 * index. Many kinds also accept their value as text, which is how loaded XML gets in, while
 * getStringW gives the text that is saved. The setters share one name, so the static type of the
 * argument decides which one runs.
 */
#pragma once

#include "eng/io/IAttributes.h"

namespace eng {
namespace io {

class CAttributes : public IAttributes {
public:
    // The driver may be null; it is handed to the texture and light attributes.
    explicit CAttributes(video::IVideoDriver* driver = nullptr);
    ~CAttributes() override;

    // One group: its attributes and child groups, each held by one reference.
    struct SContext : public IReferenceCounted {
        // A null name is turned into empty text, so Name can be read without a check. The parent
        // pointer is stored with no grab(): a counted link back to the parent would form a cycle
        // with Children, and neither group would ever be freed.
        SContext(const char* name, SContext* parent) : Name(name ? name : ""), Parent(parent) {}
        ~SContext() override { clear(); }
        // Must be repeatable: the destructor runs it again on a group that was cleared before, so
        // no pointer may stay in the vectors after its reference is dropped.
        void clear();

        // Empty for a group without a name. The XML writer gives such a group no element of its
        // own, so its attributes land in the enclosing element and come back as part of that outer
        // group.
        core::stringc Name;
        std::vector<IAttribute*> Attributes;
        std::vector<SContext*> Children;
        SContext* Parent;
    };

    u32 getAttributeCount() const override;
    const char* getAttributeName(s32 index) override;
    E_ATTRIBUTE_KIND getAttributeType(const char* attributeName) override;
    E_ATTRIBUTE_KIND getAttributeType(s32 index) override;
    const wchar_t* getAttributeTypeString(const char* attributeName) override;
    const wchar_t* getAttributeTypeString(s32 index) override;
    bool existsAttribute(const char* attributeName) override;
    s32 findAttribute(const char* attributeName) override;
    // The XML reader calls this before it looks at its input, so a failed load leaves an empty
    // list. It later pops just the groups it pushed itself and so ends at the group this call
    // leaves current.
    void clear() override;
    void push(const char* groupName) override;
    void push(const char* groupName, s32 number) override;
    void push(s32 number) override;
    // Undoes one push or one setGroup. The XML reader also calls it for a closing group tag that
    // has no opening one, so it has to cope with a call at the top group.
    void pop() override;
    u32 getGroupsCount() const override;
    // The index counts the children of the current group and must be below getGroupsCount(). To
    // reach the second child of the first child, call setGroup(0) and then setGroup(1); two pops
    // lead back.
    void setGroup(u32 index) override;
    const core::stringc& getGroupName() const override;

    // int
    void addInt(const char* attributeName, s32 value, bool flag) override;
    // The flag has no place in the XML form: the writer leaves it out and the reader passes false
    // for each attribute it adds, so a true flag does not survive saving and loading.
    void addStringAsInt(const char* attributeName, const wchar_t* text, bool flag) override;
    // Overloads are ranked by the argument's type. 5 picks this one and 1.0f the f32 one, but the
    // double 1.0 converts equally well to s32, f32 and bool, so that call does not compile.
    void setAttribute(const char* attributeName, s32 value) override;
    s32 getInt(const char* attributeName) override;
    s32 getInt(s32 index) override;
    void setAttribute(s32 index, s32 value) override;

    // float
    void addFloat(const char* attributeName, f32 value, bool flag) override;
    void addStringAsFloat(const char* attributeName, const wchar_t* text, bool flag) override;
    void setAttribute(const char* attributeName, f32 value) override;
    f32 getFloat(const char* attributeName) override;
    f32 getFloat(s32 index) override;
    void setAttribute(s32 index, f32 value) override;

    // narrow text
    void addString(const char* attributeName, const char* value, bool flag) override;
    // Sets the text; a null text removes the attribute, whatever its kind.
    void setAttribute(const char* attributeName, const char* value) override;
    core::stringc getString(const char* attributeName) override;
    // out holds the whole text and its terminating zero
    void getString(const char* attributeName, char* target) override;
    core::stringc getString(s32 index) override;
    void setAttribute(s32 index, const char* value) override;

    // wide text
    void addString(const char* attributeName, const wchar_t* value, bool flag) override;
    void setAttribute(const char* attributeName, const wchar_t* value) override;
    core::stringw getStringW(const char* attributeName) override;
    // No size is passed, so the method cannot check the room: target must hold the whole text and
    // its terminating zero, which makes 6 wchar_t for a text of 5.
    void getStringW(const char* attributeName, wchar_t* target) override;
    // The XML writer saves every kind but the wide text array through this call. The text must
    // therefore be in the form that the matching addStringAs method reads, or for an enumeration
    // the literal itself.
    core::stringw getStringW(s32 index) override;
    void setAttribute(s32 index, const wchar_t* value) override;

    // byte data
    void addBinary(const char* attributeName, void* data, s32 dataSizeInBytes, bool flag) override;
    void addStringAsBinary(const char* attributeName, const wchar_t* text, bool flag) override;
    void setAttribute(const char* attributeName, void* data, s32 dataSizeInBytes) override;
    void getBinaryData(const char* attributeName, void* outData, s32 maxSizeInBytes) override;
    void getBinaryData(s32 index, void* outData, s32 maxSizeInBytes) override;
    void setAttribute(s32 index, void* data, s32 dataSizeInBytes) override;

    // array of wide texts
    void addArray(const char* attributeName, const core::stringw_array& value, bool flag) override;
    void setAttribute(const char* attributeName, const core::stringw_array& value) override;
    core::stringw_array getArray(const char* attributeName) override;
    // The XML writer needs this separate path because a single text cannot keep the borders
    // between items; it saves them as value0, value1 and so on. The reader refuses an array with
    // more than MaxArrayCount items, so a longer one does not load back.
    core::stringw_array getArray(s32 index) override;
    void setAttribute(s32 index, const core::stringw_array& value) override;

    // bool
    void addBool(const char* attributeName, bool value, bool flag) override;
    void addStringAsBool(const char* attributeName, const wchar_t* text, bool flag) override;
    // A pointer to const data of some other type converts to bool but not to void*, so passing one
    // lands here and compiles without an error.
    void setAttribute(const char* attributeName, bool value) override;
    bool getBool(const char* attributeName) override;
    bool getBool(s32 index) override;
    void setAttribute(s32 index, bool value) override;

    // enumeration; literal lists end with a null entry
    void addEnum(const char* attributeName, const char* enumValue, const char* const* enumerationLiterals,
                         bool flag) override;
    void addEnum(const char* attributeName, s32 enumValue, const char* const* enumerationLiterals,
                         bool flag) override;
    // The XML reader adds enumerations with a null list, so a loaded enumeration has its literal
    // but not the choices. Pass the list here, or to getEnum, when a position is needed.
    void setAttribute(const char* attributeName, const char* enumValue,
                              const char* const* enumerationLiterals) override;
    const char* getEnum(const char* attributeName) override;
    // position of the current literal in the list (exact comparison), or -1
    s32 getEnum(const char* attributeName, const char* const* enumerationLiteralsToUse) override;
    // With the list none, add, null and the current literal add, the result is 1. The literal Add
    // gives -1, because case counts.
    s32 getEnum(s32 index, const char* const* enumerationLiteralsToUse) override;
    const char* getEnum(s32 index) override;
    void getAttributeEnumerationLiteralsOfEnumeration(const char* attributeName,
                                                              std::vector<core::stringc>& outLiterals) override;
    void getAttributeEnumerationLiteralsOfEnumeration(s32 index, std::vector<core::stringc>& outLiterals) override;
    void setAttribute(s32 index, const char* enumValue, const char* const* enumerationLiterals) override;

    // color
    void addColor(const char* attributeName, video::SColor value, bool flag) override;
    void addStringAsColor(const char* attributeName, const wchar_t* text, bool flag) override;
    void setAttribute(const char* attributeName, video::SColor value) override;
    video::SColor getColor(const char* attributeName) override;
    video::SColor getColor(s32 index) override;
    void setAttribute(s32 index, video::SColor value) override;

    // colorf
    void addColorf(const char* attributeName, video::SColorf value, bool flag) override;
    void addStringAsColorf(const char* attributeName, const wchar_t* text, bool flag) override;
    void setAttribute(const char* attributeName, video::SColorf value) override;
    video::SColorf getColorf(const char* attributeName) override;
    video::SColorf getColorf(s32 index) override;
    void setAttribute(s32 index, video::SColorf value) override;

    // vector2di
    void addVector2di(const char* attributeName, const core::vector2d<s32>& value, bool flag) override;
    void addStringAsVector2di(const char* attributeName, const wchar_t* text, bool flag) override;
    void setAttribute(const char* attributeName, const core::vector2d<s32>& value) override;
    core::vector2d<s32> getVector2di(const char* attributeName) override;
    core::vector2d<s32> getVector2di(s32 index) override;
    void setAttribute(s32 index, const core::vector2d<s32>& value) override;

    // vector3di
    void addVector3di(const char* attributeName, const core::vector3d<s32>& value, bool flag) override;
    void addStringAsVector3di(const char* attributeName, const wchar_t* text, bool flag) override;
    void setAttribute(const char* attributeName, const core::vector3d<s32>& value) override;
    core::vector3d<s32> getVector3di(const char* attributeName) override;
    core::vector3d<s32> getVector3di(s32 index) override;
    void setAttribute(s32 index, const core::vector3d<s32>& value) override;

    // vector4di
    void addVector4di(const char* attributeName, const core::vector4d<s32>& value, bool flag) override;
    void addStringAsVector4di(const char* attributeName, const wchar_t* text, bool flag) override;
    void setAttribute(const char* attributeName, const core::vector4d<s32>& value) override;
    core::vector4d<s32> getVector4di(const char* attributeName) override;
    core::vector4d<s32> getVector4di(s32 index) override;
    void setAttribute(s32 index, const core::vector4d<s32>& value) override;

    // vector2d
    void addVector2d(const char* attributeName, const core::vector2d<f32>& value, bool flag) override;
    void addStringAsVector2d(const char* attributeName, const wchar_t* text, bool flag) override;
    void setAttribute(const char* attributeName, const core::vector2d<f32>& value) override;
    core::vector2d<f32> getVector2d(const char* attributeName) override;
    core::vector2d<f32> getVector2d(s32 index) override;
    void setAttribute(s32 index, const core::vector2d<f32>& value) override;

    // vector3d
    void addVector3d(const char* attributeName, const core::vector3d<f32>& value, bool flag) override;
    void addStringAsVector3d(const char* attributeName, const wchar_t* text, bool flag) override;
    void setAttribute(const char* attributeName, const core::vector3d<f32>& value) override;
    core::vector3d<f32> getVector3d(const char* attributeName) override;
    core::vector3d<f32> getVector3d(s32 index) override;
    void setAttribute(s32 index, const core::vector3d<f32>& value) override;

    // vector4d
    void addVector4d(const char* attributeName, const core::vector4d<f32>& value, bool flag) override;
    void addStringAsVector4d(const char* attributeName, const wchar_t* text, bool flag) override;
    void setAttribute(const char* attributeName, const core::vector4d<f32>& value) override;
    core::vector4d<f32> getVector4d(const char* attributeName) override;
    core::vector4d<f32> getVector4d(s32 index) override;
    void setAttribute(s32 index, const core::vector4d<f32>& value) override;

    // position
    void addPosition2d(const char* attributeName, const core::position2d<s32>& value, bool flag) override;
    void addStringAsPosition2d(const char* attributeName, const wchar_t* text, bool flag) override;
    // position2d and vector2d have to be distinct types; if one were an alias of the other, this
    // would declare the same method as the vector2di setter and the class would not compile.
    void setAttribute(const char* attributeName, const core::position2d<s32>& value) override;
    core::position2d<s32> getPosition2d(const char* attributeName) override;
    core::position2d<s32> getPosition2d(s32 index) override;
    void setAttribute(s32 index, const core::position2d<s32>& value) override;

    // rect
    void addRect(const char* attributeName, const core::rect<s32>& value, bool flag) override;
    void addStringAsRect(const char* attributeName, const wchar_t* text, bool flag) override;
    void setAttribute(const char* attributeName, const core::rect<s32>& value) override;
    core::rect<s32> getRect(const char* attributeName) override;
    core::rect<s32> getRect(s32 index) override;
    void setAttribute(s32 index, const core::rect<s32>& value) override;

    // matrix
    void addMatrix(const char* attributeName, const core::CMatrix4<f32>& value, bool flag) override;
    void addStringAsMatrix(const char* attributeName, const wchar_t* text, bool flag) override;
    void setAttribute(const char* attributeName, const core::CMatrix4<f32>& value) override;
    // Returns a copy: changes to it reach the list only through setAttribute.
    core::CMatrix4<f32> getMatrix(const char* attributeName) override;
    core::CMatrix4<f32> getMatrix(s32 index) override;
    void setAttribute(s32 index, const core::CMatrix4<f32>& value) override;

    // quaternion
    void addQuaternion(const char* attributeName, const core::quaternion& value, bool flag) override;
    void addStringAsQuaternion(const char* attributeName, const wchar_t* text, bool flag) override;
    void setAttribute(const char* attributeName, const core::quaternion& value) override;
    core::quaternion getQuaternion(const char* attributeName) override;
    core::quaternion getQuaternion(s32 index) override;
    void setAttribute(s32 index, const core::quaternion& value) override;

    // box
    void addBox3d(const char* attributeName, const core::aabbox3d<f32>& value, bool flag) override;
    void addStringAsBox3d(const char* attributeName, const wchar_t* text, bool flag) override;
    void setAttribute(const char* attributeName, const core::aabbox3d<f32>& value) override;
    core::aabbox3d<f32> getBox3d(const char* attributeName) override;
    core::aabbox3d<f32> getBox3d(s32 index) override;
    void setAttribute(s32 index, const core::aabbox3d<f32>& value) override;

    // plane
    void addPlane3d(const char* attributeName, const core::plane3d<f32>& value, bool flag) override;
    // The XML reader calls this for the element name plane, without 3d. The triangle is shortened
    // in the same way, while the box keeps its full box3d.
    void addStringAsPlane3d(const char* attributeName, const wchar_t* text, bool flag) override;
    void setAttribute(const char* attributeName, const core::plane3d<f32>& value) override;
    core::plane3d<f32> getPlane3d(const char* attributeName) override;
    core::plane3d<f32> getPlane3d(s32 index) override;
    void setAttribute(s32 index, const core::plane3d<f32>& value) override;

    // triangle
    void addTriangle3d(const char* attributeName, const core::triangle3d<f32>& value, bool flag) override;
    void addStringAsTriangle3d(const char* attributeName, const wchar_t* text, bool flag) override;
    void setAttribute(const char* attributeName, const core::triangle3d<f32>& value) override;
    core::triangle3d<f32> getTriangle3d(const char* attributeName) override;
    core::triangle3d<f32> getTriangle3d(s32 index) override;
    void setAttribute(s32 index, const core::triangle3d<f32>& value) override;

    // line2d
    void addLine2d(const char* attributeName, const core::line2d<f32>& value, bool flag) override;
    void addStringAsLine2d(const char* attributeName, const wchar_t* text, bool flag) override;
    void setAttribute(const char* attributeName, const core::line2d<f32>& value) override;
    core::line2d<f32> getLine2d(const char* attributeName) override;
    core::line2d<f32> getLine2d(s32 index) override;
    void setAttribute(s32 index, const core::line2d<f32>& value) override;

    // line3d
    void addLine3d(const char* attributeName, const core::line3d<f32>& value, bool flag) override;
    void addStringAsLine3d(const char* attributeName, const wchar_t* text, bool flag) override;
    void setAttribute(const char* attributeName, const core::line3d<f32>& value) override;
    core::line3d<f32> getLine3d(const char* attributeName) override;
    core::line3d<f32> getLine3d(s32 index) override;
    void setAttribute(s32 index, const core::line3d<f32>& value) override;

#if ENG_ATTRIBUTES_VIDEO
    // texture
    void addTexture(const char* attributeName, const boost::intrusive_ptr<video::ITexture>& value, bool flag) override;
    // The virtual methods under ENG_ATTRIBUTES_VIDEO change the layout of the class's method
    // table, so each source file that includes this header must be built with the same setting.
    // With the setting off, the XML reader has no texture branch and drops such elements.
    void addStringAsTexture(const char* attributeName, const wchar_t* text, bool flag) override;
    // A raw ITexture pointer does not arrive here: its built-in conversion to void* beats the
    // conversion to intrusive_ptr, so the user pointer setter would be called. Wrap the pointer
    // first.
    void setAttribute(const char* attributeName, const boost::intrusive_ptr<video::ITexture>& value) override;
    boost::intrusive_ptr<video::ITexture> getTexture(const char* attributeName) override;
    boost::intrusive_ptr<video::ITexture> getTexture(s32 index) override;
    void setAttribute(s32 index, const boost::intrusive_ptr<video::ITexture>& value) override;
#endif

#if ENG_ATTRIBUTES_VIDEO
    // light
    void addLight(const char* attributeName, const boost::intrusive_ptr<video::CLight>& value, bool flag) override;
    // The XML reader has no branch that calls this, so a light in an XML document is not restored,
    // whereas a texture is.
    void addStringAsLight(const char* attributeName, const wchar_t* text, bool flag) override;
    void setAttribute(const char* attributeName, const boost::intrusive_ptr<video::CLight>& value) override;
    boost::intrusive_ptr<video::CLight> getLight(const char* attributeName) override;
    boost::intrusive_ptr<video::CLight> getLight(s32 index) override;
    void setAttribute(s32 index, const boost::intrusive_ptr<video::CLight>& value) override;
#endif

    // userpointer
    void addUserPointer(const char* attributeName, void* value, bool flag) override;
    void addStringAsUserPointer(const char* attributeName, const wchar_t* text, bool flag) override;
    void setAttribute(const char* attributeName, void* value) override;
    void* getUserPointer(const char* attributeName) override;
    void* getUserPointer(s32 index) override;
    void setAttribute(s32 index, void* value) override;

    // The attribute itself (no reference added), or null.
    IAttribute* getAttributeP(const char* attributeName) const;
    IAttribute* getAttributeP(s32 index) const;

private:
    void append(IAttribute* att);
    // Appends a new attribute and reads its value from the text.
    void appendParsed(IAttribute* att, const wchar_t* text);

    // A member by value although SContext is reference counted: it lives and dies with the list,
    // so it must not be released through drop(). It is declared before Current and hence built
    // first, so its address is ready when Current is set.
    SContext Root;
    // A plain pointer to Root or a group beneath it. It has to be moved off a group before that
    // group is released, or the next call would use freed memory.
    SContext* Current;
    [[maybe_unused]] video::IVideoDriver* Driver; // handed to texture and light attributes
};

} // namespace io
} // namespace eng
