/*
 * Holds a camera's aim, its lens values, and the matrices and view frustum derived from them. The
 * lens setters go through rebuildWith, which stores the value and rebuilds the projection in the
 * same call. setTarget and setUpVector only store their vector, so the view side keeps its old
 * state until recalculateMatrices runs. The matrix and frustum getters return cached members and
 * compute nothing.
 */
#pragma once
#include "eng/scene/ICameraSceneNode.h"

namespace eng {
namespace scene {

class CCameraSceneNode : public ICameraSceneNode {
public:
    // With the defaults the camera stands at the origin and looks along +Z, at a point 100 units
    // away.
    CCameraSceneNode(s32 id = -1, const core::vector3d<f32>& position = core::vector3d<f32>(0, 0, 0),
                     const core::vector3d<f32>& lookat = core::vector3d<f32>(0, 0, 100), bool farToInfinity = false);

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    bool onRegisterSceneNode() override;
    void render(void* renderData) override;
    // This is the box of the cached frustum, so it is only as current as the last update of
    // ViewArea.
    const core::aabbox3d<f32>& getBoundingBox() const override { return ViewArea.getBoundingBox(); }
    void remove() override;
    u32 getType() const override { return ESNT_CAMERA; }
    void onChangedSceneManager() override;

    void setProjectionMatrix(const core::CMatrix4<f32>& projection, bool isOrthogonal) override;
    const core::CMatrix4<f32>& getProjectionMatrix() const override { return Projection; }
    const core::CMatrix4<f32>& getViewMatrix() const override { return View; }
    bool onEvent(const SEvent& event) override;
    void setTarget(const core::vector3d<f32>& position) override { Target = position; }
    const core::vector3d<f32>& getTarget() const override { return Target; }
    void setUpVector(const core::vector3d<f32>& up) override { UpVector = up; }
    const core::vector3d<f32>& getUpVector() const override { return UpVector; }
    f32 getNearValue() const override { return ZNear; }
    f32 getFarValue() const override { return ZFar; }
    f32 getAspectRatio() const override { return Aspect; }
    f32 getFOV() const override { return Fovy; }
    // The odd spelling has to stay as it is in ICameraSceneNode, or override no longer compiles.
    bool getFarToInifinity() const override { return FarToInfinity; }
    // Setting near, far and aspect one after the other rebuilds the projection three times.
    void setNearValue(f32 value) override { rebuildWith(ZNear, value); }
    void setFarValue(f32 value) override { rebuildWith(ZFar, value); }
    void setAspectRatio(f32 aspect) override { rebuildWith(Aspect, aspect); }
    void setFOV(f32 fovy) override { rebuildWith(Fovy, fovy); }
    void setFarToInifinity(bool infinity) override { rebuildWith(FarToInfinity, infinity); }
    // Points into this node: it is valid while the camera lives, and its contents change when the
    // frustum is updated.
    const SViewFrustum* getViewFrustum() const override { return &ViewArea; }
    void setInputReceiverEnabled(bool enabled) override { InputReceiverEnabled = enabled; }
    bool isInputReceiverEnabled() const override { return InputReceiverEnabled; }
    void setMAG(f32 mag) override { rebuildWith(MAG, mag); }
    void recalculateProjectionMatrix() override;

    // View, view-projection, inverse view and frustum from the current placement.
    void recalculateMatrices();
    const core::CMatrix4<f32>& getViewProjectionMatrix() const { return ViewProjection; }
    const core::CMatrix4<f32>& getInverseViewMatrix() const { return InverseView; }
    f32 getMAG() const { return MAG; }

private:
    void refreshViewArea();
    // Projection values take effect at once.
    template <class T>
    void rebuildWith(T& field, T value)
    {
        // The store must come first, since recalculateProjectionMatrix takes no argument and can
        // only read the members.
        field = value;
        recalculateProjectionMatrix();
    }

    core::vector3d<f32> Target;
    core::vector3d<f32> UpVector;
    f32 MAG;
    f32 Fovy;
    f32 Aspect;
    f32 ZNear;
    f32 ZFar;
    bool FarToInfinity;
    bool InputReceiverEnabled;
    SViewFrustum ViewArea;
    core::CMatrix4<f32> View;
    core::CMatrix4<f32> Projection;
    core::CMatrix4<f32> ViewProjection;
    core::CMatrix4<f32> InverseView;
};

} // namespace scene
} // namespace eng
