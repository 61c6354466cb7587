/*
 * Keeps a camera's projection, view, combined and inverse view matrices together with the frustum
 * taken from them. The projection is rebuilt when the scene manager changes or attributes are
 * loaded, while the view and all that depends on it are rebuilt at each registration. Just the
 * active camera is queued for the camera pass, where render hands projection and view to the
 * driver. Input events go to the animators until one of them consumes the event.
 */
#include "eng/scene/CCameraSceneNode.h"

#include "eng/core/cameraMatrix.h"
#include "eng/io/IAttributes.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ISceneNodeAnimator.h"
#include "eng/video/IVideoDriver.h"

#include <cmath>

namespace eng {
namespace scene {

namespace {

// Works on half angles in f64 and normalizes away the rounding. Angles (pi/2, 0, 0) give (0.7071,
// 0, 0, 0.7071), and zero angles give the identity (0, 0, 0, 1).
core::quaternion quaternionFromRadians(const core::vector3d<f32>& r)
{
    const f64 sx = std::sin(r.X * 0.5), cx = std::cos(r.X * 0.5);
    const f64 sy = std::sin(r.Y * 0.5), cy = std::cos(r.Y * 0.5);
    const f64 sz = std::sin(r.Z * 0.5), cz = std::cos(r.Z * 0.5);
    core::quaternion q((f32)(sx * cy * cz - cx * sy * sz), (f32)(cx * sy * cz + sx * cy * sz),
                       (f32)(cx * cy * sz - sx * sy * cz), (f32)(cx * cy * cz + sx * sy * sz));
    return q.normalize();
}

} // namespace

ICameraSceneNode::ICameraSceneNode(s32 id, const core::vector3d<f32>& position, const core::vector3d<f32>& rotation,
                                   const core::vector3d<f32>& scale)
    : ISceneNode(id, position, quaternionFromRadians(rotation), scale), IsOrthogonal(false)
{
}

// The default Fovy is 72 degrees in radians. The 4:3 aspect holds until onChangedSceneManager
// takes the ratio from the screen; the view matrices are first built by recalculateMatrices.
CCameraSceneNode::CCameraSceneNode(s32 id, const core::vector3d<f32>& position, const core::vector3d<f32>& lookat,
                                   bool farToInfinity)
    : ICameraSceneNode(id, position, core::vector3d<f32>(0, 0, 0), core::vector3d<f32>(1, 1, 1)), Target(lookat),
      UpVector(0, 1, 0), MAG(1.f), Fovy(1.2566371f), Aspect(4.f / 3.f), ZNear(1.f), ZFar(3000.f),
      FarToInfinity(farToInfinity), InputReceiverEnabled(true)
{
    recalculateProjectionMatrix();
    setAutomaticCulling(CULLING_OFF);
}

void CCameraSceneNode::recalculateProjectionMatrix()
{
    core::CMatrix4<f32>& m = Projection;
    for (u32 i = 0; i < 16; ++i)
        m[i] = 0;
    if (isOrthogonal()) {
        // MAG is half the height of the visible volume, so m[0] comes to 1 / (MAG * Aspect). Depth
        // runs linearly from 0 at ZNear to 1 at ZFar, which must differ.
        const f32 w = 2 * MAG * Aspect;
        const f32 h = 2 * MAG;
        m[0] = 2 / w;
        m[5] = 2 / h;
        m[10] = 1 / (ZFar - ZNear);
        m[14] = ZNear / (ZNear - ZFar);
        m[15] = 1;
    } else {
        const f64 f = 1.0 / std::tan(Fovy / 2.0);
        m[0] = (f32)(f / Aspect);
        m[5] = (f32)f;
        // Copies view-space z into w, which makes the later divide shrink distant points.
        m[11] = 1;
        if (FarToInfinity) {
            // Depth becomes 1 - ZNear / z: 0 at the near plane and approaching 1 with distance.
            // ZFar plays no part.
            m[10] = 1;
            m[14] = -ZNear;
        } else {
            // With ZNear 1 and ZFar 3000 these are about 1.00033 and -1.00033, so z = 1 maps to
            // depth 0 and z = 3000 to depth 1.
            m[10] = ZFar / (ZFar - ZNear);
            m[14] = -ZNear * ZFar / (ZFar - ZNear);
        }
    }
    // Code that trusts the identity flag may skip work, as recalculateMatrices does when inverting
    // View, so it must not stay set on a filled matrix.
    m.setDefinitelyIdentityMatrix(false);
}

void CCameraSceneNode::recalculateMatrices()
{
    const core::vector3d<f32> eye = getAbsolutePosition();
    core::vector3d<f32> dir = Target - eye;
    if (dir.getLengthSQ() != 0)
        dir.normalize();
    core::vector3d<f32> up = UpVector;
    if (up.getLengthSQ() != 0)
        up.normalize();
    const f32 dp = std::fabs(dir.dotProduct(up));
    // A view direction parallel to up leaves the look-at matrix without a sideways axis. Looking
    // straight down with up (0, 1, 0) gives dp = 1, and up becomes (0.5, 1, 0); UpVector itself is
    // untouched.
    if (core::equals(dp, 1.f))
        up.X += 0.5f;
    core::buildCameraLookAtMatrix(View, eye, Target, up);
    core::CMatrix4<f32>::setbyproduct_nocheck(ViewProjection.pointer(), Projection.pointer(), View.pointer());
    // The copy already is the inverse when View is flagged as identity, so the inversion can be
    // skipped.
    InverseView = View;
    if (!View.getDefinitelyIdentityMatrix())
        View.getInverse(InverseView);
    ViewArea.CameraPosition = eye;
    ViewArea.setFrom(ViewProjection);
}

// Uses ViewProjection as it stands: a new projection or target enters the frustum only after
// recalculateMatrices has run.
void CCameraSceneNode::refreshViewArea()
{
    ViewArea.CameraPosition = getAbsolutePosition();
    ViewArea.setFrom(ViewProjection);
}

bool CCameraSceneNode::onRegisterSceneNode()
{
    // Done for inactive cameras too, so their matrices and frustum also follow the node.
    recalculateMatrices();
    if (SceneManager && SceneManager->getActiveCamera() == this)
        SceneManager->registerNodeForRendering(this, boost::intrusive_ptr<video::CMaterial>(), nullptr,
                                               RENDER_PASS_CAMERA, nullptr, NODE_RENDERING_LAYER);
    return true;
}

void CCameraSceneNode::render(void*)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (!driver)
        return;
    driver->setTransform(video::ETS_PROJECTION, Projection);
    driver->setTransform(video::ETS_VIEW, View);
}

void CCameraSceneNode::remove()
{
    // Cleared before the node leaves the scene, so the manager does not keep a removed camera as
    // the active one.
    if (SceneManager && SceneManager->getActiveCamera() == this)
        SceneManager->setActiveCamera(nullptr);
    ISceneNode::remove();
}

void CCameraSceneNode::onChangedSceneManager()
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    const core::dimension2d<int> size = driver ? driver->getScreenSize() : core::dimension2d<int>(0, 0);
    // The casts keep the fraction: 1280 by 720 gives 1.778, where integer division would give 1.
    // Without a driver the size is 0 by 0 and the ratio falls back to 4:3.
    Aspect = size.Height != 0 ? (f32)size.Width / (f32)size.Height : 4.f / 3.f;
    recalculateProjectionMatrix();
    refreshViewArea();
}

// The given matrix lasts until recalculateProjectionMatrix next runs, which overwrites it from the
// stored lens values, using the branch chosen by the flag.
void CCameraSceneNode::setProjectionMatrix(const core::CMatrix4<f32>& projection, bool isOrthogonal)
{
    IsOrthogonal = isOrthogonal;
    Projection = projection;
}

bool CCameraSceneNode::onEvent(const SEvent& event)
{
    if (!InputReceiverEnabled)
        return false;
    for (ISceneNodeAnimator* animator : Animators)
        if (animator->isEventReceiverEnabled() && animator->onEvent(event))
            return true;
    return false;
}







void CCameraSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    ISceneNode::serializeAttributes(out, options);
    if (!out)
        return;
    out->addVector3d("Target", Target);
    out->addVector3d("UpVector", UpVector);
    out->addFloat("Fovy", Fovy);
    out->addFloat("Aspect", Aspect);
    out->addFloat("ZNear", ZNear);
    out->addFloat("ZFar", ZFar);
}

void CCameraSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    ISceneNode::deserializeAttributes(in, options);
    if (!in)
        return;
    Target = in->getVector3d("Target");
    UpVector = in->getVector3d("UpVector");
    Fovy = in->getFloat("Fovy");
    ZNear = in->getFloat("ZNear");
    ZFar = in->getFloat("ZFar");
    // Must follow the reads, since it rebuilds the projection from them. It also takes Aspect from
    // the screen, which is why the stored value is not read.
    onChangedSceneManager();
}

} // namespace scene
} // namespace eng
