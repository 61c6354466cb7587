// The attributes every scene node writes and reads.
#include "eng/scene/ISceneNode.h"

#include "eng/io/IAttributes.h"

#include <cmath>
#include <cwchar>

namespace eng {
namespace scene {

namespace {

// Null options count as not for the editor. Flags is compared as a whole, so a combination with
// another flag gives false as well.
bool forEditor(const io::SAttributeReadWriteOptions* options)
{
    return options && options->Flags == io::SAttributeReadWriteOptions::EARWF_FOR_EDITOR;
}

// Euler angles in degrees (X, Y, Z) as a quaternion.
core::quaternion quaternionFromDegrees(const core::vector3d<f32>& degrees)
{
    // Pi / 180. The extra 0.5 below is there because a quaternion stores the sine and cosine of
    // half the angle: 90 degrees about X gives hx of about 0.785 and a result of about (0.707, 0,
    // 0, 0.707).
    const f32 toRadians = 0.017453294f;
    const f32 hx = degrees.X * toRadians * 0.5f;
    const f32 hy = degrees.Y * toRadians * 0.5f;
    const f32 hz = degrees.Z * toRadians * 0.5f;
    const f32 sx = std::sin(hx), cx = std::cos(hx);
    const f32 sy = std::sin(hy), cy = std::cos(hy);
    const f32 sz = std::sin(hz), cz = std::cos(hz);
    core::quaternion q(sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz,
                       cx * cy * cz + sx * sy * sz);
    // Takes out the rounding error of the products, so the rotation has unit length.
    return q.normalize();
}

} // namespace

// The names used here are the ones deserializeAttributes looks up, so a change to either has to be
// made in both.
void ISceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    out->addString("Name", Name.c_str());
    out->addInt("Id", ID);
    out->addVector3d("Position", getPosition());
    out->addQuaternion("Rotation", getRotation());
    out->addVector3d("Scale", getScale());
    out->addBool("Visible", (Flags & NODE_VISIBLE) != 0);
    // Written by name: the list's positions are not the culling values.
    const char* culling = cullingTypeName(AutomaticCulling);
    out->addEnum("AutomaticCulling", culling ? culling : "", AutomaticCullingNames);
    out->addBool("IsDebugObject", isDebugObject());
    if (forEditor(options)) {
        out->addFloat("Camera Offset", getCameraOffset());
        out->addInt("Rendering Layer", getRenderingLayer());
    }
}

void ISceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    Name = in->getString("Name");
    ID = in->getInt("Id");
    setPosition(in->getVector3d("Position"));
    // The stored type decides how the rotation is read: a vector3d holds Euler angles in degrees
    // and is converted, while any other type, or none, is read as a quaternion.
    const wchar_t* rotationType = in->getAttributeTypeString("Rotation");
    if (rotationType && std::wcscmp(rotationType, L"vector3d") == 0)
        setRotation(quaternionFromDegrees(in->getVector3d("Rotation")));
    else
        setRotation(in->getQuaternion("Rotation"));
    setScale(in->getVector3d("Scale"));
    setVisible(in->getBool("Visible"));
    const char* culling = in->getEnum("AutomaticCulling");
    AutomaticCulling = cullingTypeFromName(culling);
    setIsDebugObject(in->getBool("IsDebugObject"));
    if (forEditor(options)) {
        setCameraOffset(in->getFloat("Camera Offset"));
        setRenderingLayer(in->getInt("Rendering Layer"));
    }
    // Comes after the setters, so the absolute transform is built from the position, rotation and
    // scale just read.
    updateAbsolutePosition(false);
}

} // namespace scene
} // namespace eng
