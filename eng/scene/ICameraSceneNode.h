/*
 * Declares a camera that is both a node in the scene tree and a receiver of input events. The
 * projection is either given whole as a matrix or described by near, far, aspect and field of view
 * values. Apart from the orthogonal flag, the class adds no data, so matrices, target and frustum
 * are kept by the implementing class.
 */
#pragma once
#include "eng/IEventReceiver.h"
#include "eng/scene/ISceneNode.h"
#include "eng/scene/SViewFrustum.h"

namespace eng {
namespace scene {

// A camera: projection and view matrices and the view frustum.
class ICameraSceneNode : public ISceneNode, public IEventReceiver {
public:
    // The rotation is Euler angles in radians.
    ICameraSceneNode(s32 id, const core::vector3d<f32>& position, const core::vector3d<f32>& rotation,
                     const core::vector3d<f32>& scale);

    virtual void setProjectionMatrix(const core::CMatrix4<f32>& projection, bool isOrthogonal) = 0;
    virtual const core::CMatrix4<f32>& getProjectionMatrix() const = 0;
    virtual const core::CMatrix4<f32>& getViewMatrix() const = 0;
    bool onEvent(const SEvent& event) override = 0;
    virtual void setTarget(const core::vector3d<f32>& position) = 0;
    virtual const core::vector3d<f32>& getTarget() const = 0;
    // Null unless overridden, so callers test the result. Override both overloads together, or
    // const and non-const callers see different targets.
    virtual const ISceneNode* getTargetNode() const { return nullptr; }
    virtual ISceneNode* getTargetNode() { return nullptr; }
    virtual void setUpVector(const core::vector3d<f32>& up) = 0;
    virtual const core::vector3d<f32>& getUpVector() const = 0;
    virtual f32 getNearValue() const = 0;
    virtual f32 getFarValue() const = 0;
    virtual f32 getAspectRatio() const = 0;
    virtual f32 getFOV() const = 0;
    virtual bool getFarToInifinity() const = 0;
    virtual void setNearValue(f32 value) = 0;
    virtual void setFarValue(f32 value) = 0;
    virtual void setAspectRatio(f32 aspect) = 0;
    virtual void setFOV(f32 fovy) = 0;
    virtual void setFarToInifinity(bool infinity) = 0;
    virtual const SViewFrustum* getViewFrustum() const = 0;
    virtual void setInputReceiverEnabled(bool enabled) = 0;
    virtual bool isInputReceiverEnabled() const = 0;
    virtual bool isOrthogonal() const { return IsOrthogonal; }
    virtual void setMAG(f32 mag) = 0;
    virtual void recalculateProjectionMatrix() = 0;

protected:
    // isOrthogonal() reports this value as it stands, so an implementation of setProjectionMatrix
    // has to keep it in step with its isOrthogonal argument.
    bool IsOrthogonal;
};

} // namespace scene
} // namespace eng
