/*
 * Defines the common base through which an attribute of any kind is read and written without
 * knowing its concrete class. The base stores just the name and a flag; the value itself belongs
 * to the derived class, which overrides the getters and setters that make sense for it and must
 * report its kind. Callers can therefore call any accessor on any attribute, but a default result
 * looks the same as a stored value equal to it, so getType() is the way to tell them apart.
 */
#pragma once
// One named, typed value of an attribute list. Every kind answers the whole
// interface: a getter it does not answer gives the default below, a setter it
// does not answer changes nothing.

#include "eng/core/IReferenceCounted.h"
#include "eng/core/SColor.h"
#include "eng/core/aabbox3d.h"
#include "eng/core/dimension2d.h"
#include "eng/core/engString.h"
#include "eng/core/line2d.h"
#include "eng/core/line3d.h"
#include "eng/core/matrix4.h"
#include "eng/core/plane3d.h"
#include "eng/core/position2d.h"
#include "eng/core/quaternion.h"
#include "eng/core/rect.h"
#include "eng/core/triangle3d.h"
#include "eng/core/vector2d.h"
#include "eng/core/vector3d.h"
#include "eng/core/vector4d.h"
#include "eng/io/AttributeVideoTypes.h"
#include "eng/io/EAttributes.h"

#include <vector>

namespace eng {
namespace core {

typedef std::vector<stringw> stringw_array;

// Decimal text of an integer as wide text.
stringw int2stringw(int value);

} // namespace core

namespace io {

class IAttribute : public IReferenceCounted {
public:
    // A null name becomes the empty string, so getName() can be used without a null check.
    IAttribute(const char* name, bool flag) : Name(name ? name : ""), Flag(flag) {}
    ~IAttribute() override {}

    const core::stringc& getName() const { return Name; }
    bool getFlag() const { return Flag; }

    // getters
    virtual s32 getInt() const { return 0; }
    virtual f32 getFloat() const { return 0; }
    virtual video::SColorf getColorf() const { return video::SColorf(1.f, 1.f, 1.f, 1.f); }
    virtual video::SColor getColor() const { return video::SColor(255, 255, 255, 255); }
    virtual core::stringc getString() const;
    virtual core::stringw getStringW() const { return core::stringw(); }
    virtual core::stringw_array getArray() const { return core::stringw_array(); }
    virtual bool getBool() const { return false; }
    // The default leaves the caller's buffer untouched and reports nothing, so a caller that may
    // meet a non-binary kind should initialise the buffer first.
    virtual void getBinary(void* /*outdata*/, s32 /*maxLength*/) const {}
    virtual core::vector3d<f32> getVector3d() const { return core::vector3d<f32>(0, 0, 0); }
    virtual core::vector4d<f32> getVector4d() const { return core::vector4d<f32>(0, 0, 0, 0); }
    virtual core::position2d<s32> getPosition() const { return core::position2d<s32>(0, 0); }
    virtual core::rect<s32> getRect() const { return core::rect<s32>(0, 0, 0, 0); }
    virtual core::quaternion getQuaternion() const { return core::quaternion(0, 0, 0, 1); }
    virtual core::CMatrix4<f32> getMatrix() const { return core::CMatrix4<f32>(); }
    virtual core::triangle3d<f32> getTriangle() const;
    virtual core::vector2d<f32> getVector2d() const { return core::vector2d<f32>(0, 0); }
    virtual core::vector2d<s32> getVector2di() const { return core::vector2d<s32>(0, 0); }
    virtual core::vector3d<s32> getVector3di() const { return core::vector3d<s32>(0, 0, 0); }
    virtual core::vector4d<s32> getVector4di() const { return core::vector4d<s32>(0, 0, 0, 0); }
    // The default runs from (0, 0) to (1, 1) rather than being a single point, so it has a
    // direction and a non-zero length.
    virtual core::line2d<f32> getLine2d() const { return core::line2d<f32>(0, 0, 1, 1); }
    virtual core::line2d<s32> getLine2di() const { return core::line2d<s32>(0, 0, 1, 1); }
    virtual core::line3d<f32> getLine3d() const;
    virtual core::line3d<s32> getLine3di() const;
    virtual core::dimension2d<s32> getDimension2d() const { return core::dimension2d<s32>(0, 0); }
    // Corners at -1 and 1 on each axis give a box 2 units wide around the origin, not an empty
    // one.
    virtual core::aabbox3d<f32> getBBox() const { return core::aabbox3d<f32>(-1, -1, -1, 1, 1, 1); }
    virtual core::plane3d<f32> getPlane() const { return core::plane3d<f32>(core::vector3d<f32>(0, 1, 0), -0.0f); }
#if ENG_ATTRIBUTES_VIDEO
    // These virtual functions change the vtable layout, so every translation unit that includes
    // this header must be built with the same ENG_ATTRIBUTES_VIDEO value.
    virtual boost::intrusive_ptr<video::ITexture> getTexture() const;
    virtual boost::intrusive_ptr<video::CLight> getLight() const;
#endif
    // Null is the default here, unlike the empty strings of the text getters, so test the result
    // before comparing or printing it.
    virtual const char* getEnum() const { return nullptr; }
    virtual void* getUserPointer() const { return nullptr; }

    // setters
    virtual void setInt(s32) {}
    virtual void setFloat(f32) {}
    virtual void setString(const char*) {}
    virtual void setString(const wchar_t* text);
    virtual void setArray(const core::stringw_array&) {}
    virtual void setColor(video::SColorf) {}
    // Overloaded with the SColorf form above. A derived class that overrides just one of the two
    // hides the other for calls made through the derived type; calls through IAttribute still see
    // both. The same holds for setString, setLine2d and setLine3d.
    virtual void setColor(video::SColor) {}
    virtual void setBool(bool) {}
    virtual void setBinary(void*, s32) {}
    virtual void setVector2d(core::vector2d<f32>) {}
    virtual void setVector3d(const core::vector3d<f32>&) {}
    virtual void setVector4d(const core::vector4d<f32>&) {}
    virtual void setPosition(core::position2d<s32>) {}
    virtual void setRect(core::rect<s32>) {}
    virtual void setQuaternion(core::quaternion) {}
    virtual void setMatrix(core::CMatrix4<f32>) {}
    // Taken by value, while setVector3d and some others take a const reference. An override must
    // repeat the exact parameter type, or it becomes a new function and calls through the base
    // still reach the empty body.
    virtual void setTriangle(core::triangle3d<f32>) {}
    virtual void setVector2di(core::vector2d<s32>) {}
    virtual void setVector3di(const core::vector3d<s32>&) {}
    virtual void setVector4di(const core::vector4d<s32>&) {}
    virtual void setLine2d(core::line2d<f32>) {}
    virtual void setLine2d(core::line2d<s32>) {}
    virtual void setLine3d(core::line3d<f32>) {}
    virtual void setLine3d(core::line3d<s32>) {}
    virtual void setDimension2d(core::dimension2d<s32>) {}
    virtual void setBBox(core::aabbox3d<f32>) {}
    virtual void setPlane(core::plane3d<f32>) {}
    virtual void setUserPointer(void*) {}
    virtual void setEnum(const char* /*enumValue*/, const char* const* /*enumerationLiterals*/) {}
#if ENG_ATTRIBUTES_VIDEO
    virtual void setTexture(const boost::intrusive_ptr<video::ITexture>&) {}
    virtual void setLight(boost::intrusive_ptr<video::CLight>) {}
#endif

    // Pure virtual, as is the type string, so a kind cannot be instantiated without identifying
    // itself.
    virtual E_ATTRIBUTE_KIND getType() const = 0;
    virtual const wchar_t* getTypeString() const = 0;

protected:
    core::stringc Name;
    // Set at construction and readable through getFlag(); the public interface has no way to
    // change it later.
    bool Flag;
};

} // namespace io
} // namespace eng
