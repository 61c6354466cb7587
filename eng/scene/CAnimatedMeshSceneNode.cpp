/*
 * Plays a frame-animated mesh by deriving the frame from the clock instead of counting steps.
 * setMesh, setFrameLoop and setCurrentFrame form a chain that ends by choosing BeginTime, and
 * onAnimate turns the time elapsed since then into CurrentFrame. render draws the mesh of that
 * frame, so onAnimate must run first for the picture to advance. RenderCount restarts at each
 * registration, and only the first render after it refreshes the shadow volumes.
 */
#include "eng/scene/CAnimatedMeshSceneNode.h"

#include "eng/io/IAttributes.h"
#include "eng/os/Timer.h"
#include "eng/scene/CSceneManager.h"
#include "eng/os/Printer.h"
#include "eng/scene/CShadowVolumeSceneNode.h"
#include "eng/scene/MeshDrawing.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace eng {
namespace scene {

namespace {

// A speed the frames can follow: a scene file may give any float.
bool playable(f32 framesPerMillisecond) { return framesPerMillisecond != 0 && std::isfinite(framesPerMillisecond); }

// The milliseconds that `frames` take at a playable speed, truncated toward zero and held within the
// int range: a very slow speed puts them far past it.
s64 millisecondsOf(f32 frames, f32 framesPerMillisecond)
{
    const f32 ms = frames / framesPerMillisecond;
    if (std::isnan(ms))
        return 0;
    // 2147483520 is the largest float below 2^31; the int maximum itself would round up to 2^31 as
    // a float and leave the int range.
    return (s64)std::clamp(ms, (f32)std::numeric_limits<s32>::min(), 2147483520.f);
}

} // namespace

CAnimatedMeshSceneNode::CAnimatedMeshSceneNode(const boost::intrusive_ptr<IAnimatedMesh>& mesh, s32 id,
                                               const core::vector3d<f32>& position, const core::quaternion& rotation,
                                               const core::vector3d<f32>& scale)
    : IAnimatedMeshSceneNode(id, position, rotation, scale), BeginTime(os::Timer::getTime()), BeginFrame(0),
      EndFrame(0), FramesPerMillisecond(0.025f), CurrentFrame(0), Looping(true), RenderCount(0), Shadow(nullptr),
      RenderFromIdentity(false)
{
    // setMesh reads FramesPerMillisecond through setCurrentFrame and rewrites BeginTime, so the
    // initialisers must come first. A null mesh leaves the range at 0 to 0.
    setMesh(mesh);
}

CAnimatedMeshSceneNode::~CAnimatedMeshSceneNode() = default;

void CAnimatedMeshSceneNode::setMesh(const boost::intrusive_ptr<IAnimatedMesh>& mesh)
{
    if (!mesh)
        return;
    Mesh = mesh;
    setFrameLoop(0, (s32)mesh->getFrameCount());
}

// Takes the bounds in either order and fits them to the mesh: with 10 frames, (0, 10) becomes 0 to
// 9 and (8, 3) becomes 3 to 8. Without a mesh, or with one of no frames, the range is 0 to 0.
bool CAnimatedMeshSceneNode::setFrameLoop(s32 begin, s32 end)
{
    const s32 last = Mesh ? (s32)Mesh->getFrameCount() - 1 : 0;
    const s32 low = std::min(begin, end);
    const s32 high = std::max(begin, end);
    BeginFrame = std::clamp(low, 0, std::max(last, 0));
    EndFrame = std::max(BeginFrame, std::min(high, last));
    setCurrentFrame((f32)BeginFrame);
    return true;
}

void CAnimatedMeshSceneNode::setCurrentFrame(f32 frame)
{
    CurrentFrame = std::clamp(frame, (f32)BeginFrame, (f32)EndFrame);
    // BeginTime is moved into the past by the time the frame takes to reach. At 0.025 frames per
    // millisecond, frame 10 of a range from 0 gives 400 ms, and buildFrameNr turns those 400 ms
    // back into frame 10.
    const s64 offset = playable(FramesPerMillisecond) ? millisecondsOf(CurrentFrame - BeginFrame, FramesPerMillisecond)
                                                      : 0;
    BeginTime = os::Timer::getTime() - (u32)offset;
}

void CAnimatedMeshSceneNode::setAnimationEndCallback(IAnimationEndCallBack* callback)
{
    AnimationEndCallback = callback;
}

f32 CAnimatedMeshSceneNode::buildFrameNr(u32 timeMs)
{
    if (BeginFrame == EndFrame || !playable(FramesPerMillisecond))
        return (f32)BeginFrame;
    // Unsigned subtraction keeps the elapsed time right when the millisecond timer wraps past
    // zero.
    const u32 elapsed = timeMs - BeginTime;
    if (Looping) {
        // The length is negative for a backward speed, hence abs. Frames 0 to 9 at 0.025 last 360
        // ms, so after 400 ms the remainder is 40 ms and the frame is 1.
        const s64 length = std::abs(millisecondsOf((f32)(EndFrame - BeginFrame), FramesPerMillisecond));
        // A loop shorter than a millisecond has no frame to advance to.
        if (length == 0)
            return (f32)BeginFrame;
        const f32 start = (f32)(FramesPerMillisecond > 0 ? BeginFrame : EndFrame);
        return start + FramesPerMillisecond * (f32)(elapsed % (u32)length);
    }
    const bool forwards = FramesPerMillisecond > 0;
    const f32 frame = (f32)(forwards ? BeginFrame : EndFrame) + FramesPerMillisecond * (f32)elapsed;
    const bool ended = forwards ? frame > EndFrame : frame < BeginFrame;
    if (!ended)
        return frame;
    // The end is not remembered, so the callback runs on each call made past it. It runs before
    // onAnimate stores the result: a CurrentFrame set inside it is overwritten with the end frame,
    // while a new BeginTime lasts.
    if (AnimationEndCallback)
        AnimationEndCallback->onAnimationEnd(this);
    return (f32)(forwards ? EndFrame : BeginFrame);
}

void CAnimatedMeshSceneNode::onAnimate(u32 timeMs)
{
    CurrentFrame = buildFrameNr(timeMs);
    ISceneNode::onAnimate(timeMs);
}

bool CAnimatedMeshSceneNode::onRegisterSceneNode()
{
    RenderCount = 0;
    if (!SceneManager)
        return true;
    if (Mesh)
        registerMeshPasses(SceneManager, this, *Mesh);
    if (Mesh && (Flags & NODE_SHADOW_CASTER))
        registerShadowReceiver(SceneManager, this);
    return true;
}

void CAnimatedMeshSceneNode::render(void*)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (!driver || !Mesh)
        return;
    ++RenderCount;
    const boost::intrusive_ptr<IMesh> frameMesh = Mesh->getMesh((s32)getFrameNr(), 255, BeginFrame, EndFrame);
    driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
    if (Shadow && RenderCount == 1)
        Shadow->updateShadowVolumes();
    if (frameMesh)
        drawMeshBuffers(SceneManager, *Mesh, *frameMesh, false, RenderFromIdentity);
}

const core::aabbox3d<f32>& CAnimatedMeshSceneNode::getBoundingBox() const
{
    static const core::aabbox3d<f32> defaultBox;
    return Mesh ? Mesh->getBoundingBox() : defaultBox;
}

const boost::intrusive_ptr<video::CMaterial>& CAnimatedMeshSceneNode::getMaterial(u32 index) const
{
    MaterialHolder = Mesh && index < getMaterialCount() ? Mesh->getMaterial(index) : nullptr;
    return MaterialHolder;
}

IShadowVolumeSceneNode* CAnimatedMeshSceneNode::addShadowVolumeSceneNode(
    const boost::intrusive_ptr<const IMesh>& shadowMesh, int id, bool zfailMethod, float infinity)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (!driver || !driver->hasCapability(video::IVideoDriver::EC_STENCIL_SHADOWS))
        return nullptr;
    if (Shadow) {
        os::Printer::log("This node already has a shadow.", ELL_WARNING);
        return nullptr;
    }
    const boost::intrusive_ptr<const IMesh> caster = shadowMesh ? shadowMesh : boost::intrusive_ptr<const IMesh>(Mesh);
    Shadow = new CShadowVolumeSceneNode(driver, caster, id, zfailMethod ? ESVT_ZFAIL : ESVT_ZPASS, infinity);
    addChild(Shadow);
    // This gives up the reference held since new, leaving the shadow to the child list. Shadow
    // itself owns nothing, which is why removeChild and removeAll clear it before the base call
    // can destroy the child.
    Shadow->drop();
    return Shadow;
}

bool CAnimatedMeshSceneNode::removeChild(ISceneNode* child)
{
    if (child && child == Shadow)
        Shadow = nullptr;
    return ISceneNode::removeChild(child);
}

void CAnimatedMeshSceneNode::removeAll()
{
    Shadow = nullptr;
    ISceneNode::removeAll();
}

ISceneNode* CAnimatedMeshSceneNode::clone()
{
    CAnimatedMeshSceneNode* copy = new CAnimatedMeshSceneNode(Mesh, ID, Position, Rotation, Scale);
    copy->cloneMembers(this);
    // The constructor has already reset range and time through setMesh, so the playback state is
    // copied afterwards; sharing BeginTime keeps the copy in step with this node. Shadow is not
    // copied.
    copy->BeginTime = BeginTime;
    copy->BeginFrame = BeginFrame;
    copy->EndFrame = EndFrame;
    copy->FramesPerMillisecond = FramesPerMillisecond;
    copy->CurrentFrame = CurrentFrame;
    copy->Looping = Looping;
    copy->RenderFromIdentity = RenderFromIdentity;
    // The clone shares the callback with a reference of its own.
    copy->AnimationEndCallback = AnimationEndCallback;
    return copy;
}

void CAnimatedMeshSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    ISceneNode::serializeAttributes(out, options);
    if (!out)
        return;
    out->addString("Mesh", meshNameOf(SceneManager, Mesh.get()));
    out->addBool("Looping", Looping);
    // The value is stored per millisecond despite the attribute's name, and deserializeAttributes
    // reads it back unscaled.
    out->addFloat("FramesPerSecond", FramesPerMillisecond);
}

void CAnimatedMeshSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    ISceneNode::deserializeAttributes(in, options);
    if (!in)
        return;
    Looping = in->getBool("Looping");
    FramesPerMillisecond = in->getFloat("FramesPerSecond");
    if (!std::isfinite(FramesPerMillisecond))
        os::Printer::log("animated mesh node: FramesPerSecond is not a finite number; the frames stand still",
                         ELL_WARNING);
    // This comes last because setMesh computes BeginTime from the speed just read. It also widens
    // the range to the whole mesh; a null result keeps the present mesh and range.
    setMesh(namedMeshToLoad(SceneManager, Mesh.get(), in));
}

} // namespace scene
} // namespace eng
