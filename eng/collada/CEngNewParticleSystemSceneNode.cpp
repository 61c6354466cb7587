/*
 * Runs one emitter record as a live particle system in the scene and draws it as quads or mesh
 * copies. initParticleSystem has to come first, since it makes System; setParticleMesh, init and
 * attach then add geometry, animation and forces to it. In a frame onAnimate steps the system on
 * the scene clock, onRegisterSceneNode queues the node while there are particles, and render
 * expands them into a temporary vertex buffer. The system reads the scale curves and the world
 * matrix through pointers into the node, and billboard nodes share a quad and its indices through
 * statics.
 */
#include "eng/collada/CEngNewParticleSystemSceneNode.h"

#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CForceSceneNode.h"
#include "eng/collada/ParticleQuad.h"
#include "eng/collada/SAnimationAccessor.h"
#include "eng/os/Printer.h"
#include "eng/ps/GNPSParticleSystem.h"
#include "eng/ps/PRenderData.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/scene/SViewFrustum.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/IVideoDriver.h"
#include "eng/video/SShaderParameterDef.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace eng {
namespace collada {

boost::intrusive_ptr<scene::CMeshBuffer> CEngNewParticleSystemSceneNode::BillboardMeshBuffer;
boost::intrusive_ptr<video::IBuffer> CEngNewParticleSystemSceneNode::OutBillboardIndexBuffer;
s32 CEngNewParticleSystemSceneNode::BillboardMaxParticles = 0;

namespace {

constexpr u32 BillboardMask = 0x60003;
constexpr u32 MeshMask = 0x20003;
// The type a child must report before attach casts it to CForceSceneNode.
constexpr u32 ForceNodeType = 0x66656164;

core::vector3df Vec(const f32* v)
{
    return core::vector3df(v[0], v[1], v[2]);
}

// The most particles one system of the record can hold after its cap has moved.
s64 LargestCap(const SGNPSEmitter& e)
{
    // Summed in 64 bits so that two large caps cannot overflow. A cap of 100 with a variation of
    // 20 gives 120; a cap of 0 with a negative variation gives 1, so the result is at least 1.
    return s64(std::max(e.MaxParticles, 1)) + std::max(e.MaxParticlesVariation, 0);
}

} // namespace

CEngNewParticleSystemSceneNode::CEngNewParticleSystemSceneNode(CColladaDatabase* database,
                                                               const SGNPSEmitter* emitter,
                                                               const std::vector<std::string>& forceNames,
                                                               CRootSceneNode* root)
    : IParticleSystemSceneNode(root), Database(database), Emitter(emitter), ForceNames(forceNames)
{
    // Without a record the flags keep the values the base gave them. System is still null after
    // construction.
    if (emitter) {
        OverLifeFlags[EOLS_SIZE] = emitter->SizeScaleOverLife != 0;
        OverLifeFlags[EOLS_SPEED] = emitter->SpeedScaleOverLife != 0;
        OverLifeFlags[EOLS_SPIN] = emitter->SpinScaleOverLife != 0;
        OverLifeFlags[EOLS_MOTION_RANDOM] = emitter->MotionRandomScaleOverLife != 0;
    }
    setAutomaticCulling(scene::CULLING_FRUSTUM_BOX);
}

CEngNewParticleSystemSceneNode::~CEngNewParticleSystemSceneNode() = default;

// Replaces any earlier system, so the pointers fetched from it below have to be fetched again on
// each call. The record's values and the curves go in before any geometry.
void CEngNewParticleSystemSceneNode::initParticleSystem(video::IVideoDriver* driver, bool billboards)
{
    IParticleSystemSceneNode::initParticleSystem(driver, billboards);
    System.reset(ps::createGNPSParticleSystem(billboards));
    writeParameters();
    setCurves();
    // useSharedBillboards reads Driver, so it is stored before that call; IsBillboard later tells
    // setParticleMesh whether to build indices.
    IsBillboard = billboards;
    Driver = driver;
    if (billboards) {
        VertexAttributeMask = BillboardMask;
        if (driver)
            useSharedBillboards();
    }
    System->setParameter("RenderMesh", ParticleMesh.get());
    // These point at the system's own storage. onAnimate and render write the camera through them
    // and the box is read back through BBox, with no further lookup by name; they hold only as
    // long as this System does.
    ViewMatrix = static_cast<core::CMatrix4<f32>*>(System->getParameter("ViewMatrix"));
    ViewRotMatrix = static_cast<core::CMatrix4<f32>*>(System->getParameter("ViewRotMatrix"));
    BBox = static_cast<core::aabbox3d<f32>*>(System->getParameter("BBox"));
    // The system gets the address of the node's matrix, so it sees the node move without being
    // told again.
    System->WorldMatrix = &AbsoluteTransformation;
}

// The record's values, in the order the models expect them.
void CEngNewParticleSystemSceneNode::writeParameters()
{
    if (!Emitter)
        return;
    const SGNPSEmitter& e = *Emitter;
    ps::IParticleSystem<ps::GNPSParticle>& s = *System;
    s.setParameter("EmitterType", e.EmitterType);
    // What the sizes mean depends on the type. Type 0 uses three as RadiusLength, Width and
    // Height, type 1 only the first, and type 2 the first two as RadiusLength and Height. With
    // another type or no shape, none of them is written.
    if (e.Shape && e.EmitterType >= 0 && e.EmitterType <= 2) {
        const f32* size = e.Shape->Size;
        s.setParameter("RadiusLength", size[0]);
        if (e.EmitterType == 0) {
            s.setParameter("Width", size[1]);
            s.setParameter("Height", size[2]);
        } else if (e.EmitterType == 2) {
            s.setParameter("Height", size[1]);
        }
    }
    s.setParameter("BirthRate", e.BirthRate);
    s.setParameter("BirthRateVariation", e.BirthRateVariation);
    s.setParameter("MaxParticles", e.MaxParticles);
    s.setParameter("MaxParticlesVariation", e.MaxParticlesVariation);
    s.setParameter("Life", e.Life);
    s.setParameter("LifeVariation", e.LifeVariation);
    s.setParameter("TargetSize", Vec(e.TargetSize));
    s.setParameter("SizeVariation", Vec(e.SizeVariation));
    s.setParameter("SizeScaleOverLife", s32(e.SizeScaleOverLife));
    s.setParameter("Speed", e.Speed);
    s.setParameter("SpeedVariation", e.SpeedVariation);
    s.setParameter("SpeedScaleOverLife", s32(e.SpeedScaleOverLife));
    s.setParameter("Direction", Vec(e.Direction));
    s.setParameter("DirectionVariation", Vec(e.DirectionVariation));
    s.setParameter("StartAngleType", s32(e.StartAngleType));
    s.setParameter("SpinPhase", e.SpinPhase);
    s.setParameter("SpinPhaseVariation", e.SpinPhaseVariation);
    s.setParameter("SpinKeepAlignedToMotion", s32(e.SpinKeepAlignedToMotion));
    s.setParameter("SpinTime", e.SpinTime);
    s.setParameter("SpinVariation", e.SpinVariation);
    s.setParameter("SpinScaleOverLife", s32(e.SpinScaleOverLife));
    s.setParameter("SpinPivotPoint", Vec(e.SpinPivotPoint));
    s.setParameter("SpinAxisType", s32(e.SpinAxisType));
    s.setParameter("SpinAxis", Vec(e.SpinAxis));
    s.setParameter("SpinAxisVariation", Vec(e.SpinAxisVariation));
    s.setParameter("SpinAxisInLocalSpace", s32(e.SpinAxisInLocalSpace));
    // The alignment settings live in the mesh part of the record, so they are written only for
    // render kind 1 with that part present.
    if (e.RenderKind == 1 && e.Mesh) {
        s.setParameter("AlignUpToVelocity", s32(e.Mesh->AlignUpToVelocity));
        s.setParameter("KeepAlignUpToVelocity", s32(e.Mesh->KeepAlignUpToVelocity));
        s.setParameter("UpVector", Vec(e.Mesh->UpVector));
    }
    s.setParameter("MotionRandom", e.MotionRandom);
    s.setParameter("MotionRandomVariation", e.MotionRandomVariation);
    s.setParameter("MotionRandomScaleOverLife", s32(e.MotionRandomScaleOverLife));
    // One atlas size for both directions; 0 means a single cell.
    const s32 atlas = std::max<s32>(e.AtlasSize, 1);
    s.setParameter("TextureSubDiviseH", atlas);
    s.setParameter("TextureSubDiviseV", atlas);
    s.setParameter("TextureSubDiviseRandomPick", s32(e.AtlasRandomPick));
}

// The record's constant scales as one-sample curves.
void CEngNewParticleSystemSceneNode::setCurves()
{
    // With no record the constants keep their initial 1, which leaves the scales neutral.
    if (const SGNPSEmitter* e = Emitter) {
        SizeConstant = Vec(e->SizeScale);
        SpeedConstant = e->SpeedScale;
        SpinConstant = e->SpinScale;
        MotionRandomConstant = e->MotionRandomScale;
    }
    SizeCurve = {1, &SizeConstant};
    SpeedCurve = {1, &SpeedConstant};
    SpinCurve = {1, &SpinConstant};
    MotionRandomCurve = {1, &MotionRandomConstant};
    // The system is given the address of the curve members, not of the samples.
    // bindScaleAnimations can therefore refill a curve later without setting the parameter again,
    // and the node must not move in memory.
    System->setParameter("SizeScale", &SizeCurve);
    System->setParameter("SpeedScale", &SpeedCurve);
    System->setParameter("SpinScale", &SpinCurve);
    System->setParameter("MotionRandomScale", &MotionRandomCurve);
}

// Takes the shared quad, growing the shared indices for this emitter's largest cap.
void CEngNewParticleSystemSceneNode::useSharedBillboards()
{
    if (!BillboardMeshBuffer)
        BillboardMeshBuffer = makeParticleQuad(Driver);
    // Limited to the 16384 quads that 16-bit indices can address at four vertices each. A cap of
    // 20000 asks for 16384, and a node without a record asks for one.
    const s32 wanted = Emitter ? s32(std::min<s64>(LargestCap(*Emitter), MaxBillboards)) : 1;
    // The shared indices only grow: a node wanting 120 when 500 are there takes them as they are.
    // The count starts at 0 and wanted is at least 1, so the first node builds them.
    if (BillboardMaxParticles < wanted && BillboardMeshBuffer) {
        // Buffer and count change together and only on success, so a failed growth leaves the
        // earlier pair still matching.
        if (auto grown = makeCopyIndices(Driver, *BillboardMeshBuffer, u32(wanted))) {
            OutBillboardIndexBuffer = grown;
            BillboardMaxParticles = wanted;
        }
    }
    // ParticleMesh is not set on this path, and render returns early while it is null.
    if (!BillboardMeshBuffer || !OutBillboardIndexBuffer) {
        os::Printer::log("particle system: no billboard geometry", getUID(), ELL_ERROR);
        return;
    }
    ParticleMesh = BillboardMeshBuffer;
    System->setParameter("OutIndexBuffer", OutBillboardIndexBuffer);
}

// Has to follow initParticleSystem to reach the system: before that, the mesh goes to the base
// class and no indices are made. Billboard nodes keep the shared indices and have just their
// RenderMesh changed.
void CEngNewParticleSystemSceneNode::setParticleMesh(const boost::intrusive_ptr<scene::CMeshBuffer>& mesh)
{
    IParticleSystemSceneNode::setParticleMesh(mesh);
    if (!System)
        return;
    if (!IsBillboard && mesh && Driver) {
        // Limited while still 64 bits wide, before the cast to u32: a cap of 70000 becomes 65536.
        const s64 cap = Emitter ? std::min<s64>(LargestCap(*Emitter), 65536) : 1;
        if (auto indices = makeCopyIndices(Driver, *mesh, u32(cap)))
            System->setParameter("OutIndexBuffer", indices);
        else
            os::Printer::log("particle system: no indices for the particle mesh", getUID(), ELL_ERROR);
        VertexAttributeMask = MeshMask;
    }
    System->setParameter("RenderMesh", mesh.get());
}

// The caller must know the type behind the pointer: SizeScale is a vector, the other three scales
// are single floats. Writing through it changes the particles only while the curve is still the
// one-sample one from setCurves; once bindScaleAnimations has put samples in, the constant is no
// longer read.
void* CEngNewParticleSystemSceneNode::getParticleSystemParameter(const char* name)
{
    if (!System || !name)
        return nullptr;
    // These names are caught before the system is asked, because under them it was given curves
    // and not plain values.
    const std::pair<const char*, void*> constants[] = {{"SizeScale", &SizeConstant},
                                                       {"SpeedScale", &SpeedConstant},
                                                       {"SpinScale", &SpinConstant},
                                                       {"MotionRandomScale", &MotionRandomConstant}};
    for (const auto& c : constants)
        if (std::strcmp(name, c.first) == 0)
            return c.second;
    return System->getParameter(name);
}

void CEngNewParticleSystemSceneNode::init()
{
    if (!System || Materials.empty())
        return;
    // bindTracks sets the system's AnimationDatabase parameter, and bindScaleAnimations reads
    // System->AnimationDatabase for its accessor, so this order matters.
    for (const auto& material : Materials)
        bindTracks(material);
    bindScaleAnimations();
    const auto& renderer = Materials.front()->getMaterialRenderer();
    // 0xFFFF marks a missing parameter; render tests for it before writing the colour.
    DiffuseColorParamId = renderer ? renderer->getParameterID(video::ESPT_DIFFUSE_COLOR, 0) : 0xFFFF;
    System->setParameter("RenderMaterial", Materials.front());
    // Comes last, once the tracks, curves and material are in place.
    System->init();
}

// The streamed animation data, and the material's colour and texture tracks in the database;
// a later material's replace an earlier one's. The colour track is found by the renderer's
// diffuse parameter name, then as the material's diffuse colour, then by the engine's name for it.
void CEngNewParticleSystemSceneNode::bindTracks(const boost::intrusive_ptr<video::CMaterial>& material)
{
    if (!Database || !Database->getData() || !material)
        return;
    if (!Database->getData()->AnimationSegments.empty())
        if (const SAnimationData* data = streamedAnimationData(Database))
            System->setParameter("AnimationDatabase", data);
    const char* name = material->getName().c_str();
    SAnimation* colour = nullptr;
    const auto& renderer = material->getMaterialRenderer();
    const u16 id = renderer ? renderer->getParameterID(video::ESPT_DIFFUSE_COLOR, 0) : 0xFFFF;
    // The id is checked against the count before it indexes the definitions, since a renderer may
    // have no diffuse parameter.
    if (renderer && id < renderer->getParameterCount())
        colour = Database->getAnimation(name, 104, renderer->getParameterDefs()[id].Name.c_str());
    if (!colour)
        colour = Database->getAnimation(name, 25, u8(255));
    if (!colour)
        colour = Database->getAnimation(name, 104, DiffuseColorTarget);
    // Both tracks are passed on even when the search came back null, so the last material decides.
    System->setParameter("DiffuseColorTrack", colour);
    System->setParameter("TextureTransformTrack", Database->getAnimation(name, 256, u8(255)));
}

// Scale animations named after the emitter, sampled into the curves: 30 samples a second
// along the clock, or one per frame of the animation spread over the life.
void CEngNewParticleSystemSceneNode::bindScaleAnimations()
{
    if (!Database || !Emitter || Emitter->Id.empty())
        return;
    // An emitter with Id smoke looks for smoke_particle_size_scale and so on. If there is no such
    // animation the curve keeps its constant.
    const auto sample = [&](const char* suffix, u32 components, auto& samples, auto& curve) {
        const SAnimation* animation = Database->getAnimation((Emitter->Id + suffix).c_str());
        if (!animation)
            return;
        const SAnimationAccessor accessor(animation, System->AnimationDatabase);
        const int length = std::max(accessor.getLastKeyTime(0), 0);
        // The extra one covers both ends: an animation ten frames long gives 11 samples, frames 0
        // to 10. A zero or negative length still gives one sample, and anything past 4096 samples
        // is cut off.
        const u32 count = std::min<u32>(u32(length / SAnimationAccessor::MsPerFrame) + 1, 4096);
        samples.assign(count, {});
        // Kept across the loop so that a lookup can start from where the previous, earlier time
        // was found.
        int hint = 0;
        for (u32 i = 0; i < count; ++i) {
            // Starts at 1 so that a component the accessor leaves unwritten does not scale
            // anything.
            f32 value[3] = {1, 1, 1};
            accessor.getValue(int(i * SAnimationAccessor::MsPerFrame), value, hint, true);
            if constexpr (std::is_same_v<std::decay_t<decltype(samples.front())>, f32>)
                samples[i] = value[0];
            else
                samples[i] = core::vector3df(value[0], components > 1 ? value[1] : value[0],
                                             components > 2 ? value[2] : value[0]);
        }
        // The curve borrows the vector's memory, so the samples must not be resized without
        // setting the curve again.
        curve = {s32(count), samples.data()};
    };
    sample("_particle_size_scale", 3, SizeSamples, SizeCurve);
    sample("_particle_speed_scale", 1, SpeedSamples, SpeedCurve);
    sample("_spin_scale", 1, SpinSamples, SpinCurve);
    sample("_motion_random_scale", 1, MotionRandomSamples, MotionRandomCurve);
}

void CEngNewParticleSystemSceneNode::attach(scene::ISceneNode* root)
{
    if (!root || !System)
        return;
    // The first character of a name is skipped in the lookup, so #wind finds the node wind; a name
    // under two characters has nothing left to look for. Only direct children of the holder are
    // searched, and a holder that is not under root is passed over silently.
    for (const std::string& name : ForceNames) {
        if (name.size() < 2)
            continue;
        scene::ISceneNode* holder = root->getSceneNodeFromUID(name.c_str() + 1);
        if (!holder)
            continue;
        for (scene::ISceneNode* child : holder->getChildren())
            if (child->getType() == ForceNodeType)
                static_cast<particle_system::CForceSceneNode*>(child)->bind(this);
    }
}

// Falls back to the identity when there is no scene manager or active camera, so callers can copy
// the result without a check.
const core::CMatrix4<f32>& CEngNewParticleSystemSceneNode::cameraView() const
{
    scene::ICameraSceneNode* camera = SceneManager ? SceneManager->getActiveCamera() : nullptr;
    return camera ? camera->getViewMatrix() : core::IdentityMatrix;
}

void CEngNewParticleSystemSceneNode::onAnimate(u32 timeMs)
{
    ISceneNode::onAnimate(timeMs);
    LastAnimateTime = timeMs;
    if (!System)
        return;
    // Written before the update so that the step works with the current camera; ViewMatrix is left
    // until render.
    if (ViewRotMatrix)
        *ViewRotMatrix = cameraView();
    // The system takes the clock itself in seconds, not the step since the last frame: 1500 ms is
    // passed as 1.5.
    System->update(f32(timeMs) / 1000);
}

bool CEngNewParticleSystemSceneNode::onRegisterSceneNode()
{
    // An empty system is not queued, which spares the buffer work in render. The first material is
    // used here and again in render.
    if (System && !System->Particles.empty() && !Materials.empty() && SceneManager)
        SceneManager->registerNodeForRendering(this, Materials.front(), nullptr, scene::RENDER_PASS_TRANSPARENT,
                                               nullptr, 0x7FFFFFFF);
    return true;
}

void CEngNewParticleSystemSceneNode::render(void*)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (!driver || !System || Materials.empty() || !ParticleMesh || !ParticleMesh->VertexStreams)
        return;
    if (ViewMatrix)
        *ViewMatrix = cameraView();
    core::CMatrix4<f32> world;
    // Only the node's translation goes into the transform, and only for particles kept in local
    // space; its rotation and scale are not applied here.
    if (System->LocalSpaceParticles && System->WorldMatrix)
        world.setTranslation(System->WorldMatrix->getTranslation());
    driver->setTransform(video::ETS_WORLD, world);
    const auto streams = System->getRenderVertexStreams();
    if (!streams)
        return;
    // Room for one copy of the template per particle: 100 particles of a four-vertex quad need 400
    // vertices.
    const u32 n = getParticleCount() * ParticleMesh->VertexStreams->getVertexCount();
    // Every stream of the output, so that each copy keeps the template's layout: a mesh whose
    // template has more than the mask named (vertex colours) had the rest left on no memory.
    const u32 mask = VertexAttributeMask | streams->getAttributeMask();
    // The output streams need memory behind them before getRenderData is called. On any other
    // result nothing was allocated, so the early return has nothing to release.
    if (driver->getProcessBuffer(video::EPBT_TEMPORARY, 0, n, mask, streams, nullptr, false) != video::EDAR_ALLOCATED)
        return;
    streams->updateHomogeneityInternal(false);
    ps::PRenderData* data = System->getRenderData(0);
    const boost::intrusive_ptr<video::CMaterial>& material = Materials.front();
    // With a colour track the material's own diffuse colour is overwritten with opaque white
    // before the material is set. The change stays on the material after the draw.
    if (System->hasColorAnimationTrack() && DiffuseColorParamId != 0xFFFF)
        material->setParameter(DiffuseColorParamId, 0, video::SColor(0xFFFFFFFFu));
    driver->setMaterial(material, material->getTechnique(), nullptr);
    // draw may hand back a binding through this pointer, and it is deleted here; if nothing was
    // drawn it is still null, which delete accepts.
    video::CDriverBinding* binding = nullptr;
    if (data && data->Primitives.ElementCount)
        driver->draw(data->VertexStreams, data->Primitives, &binding);
    delete binding;
    // Released after the draw that reads it, with the same mask it was requested with.
    driver->releaseProcessBuffer(video::EPBT_TEMPORARY, streams, 0, mask, nullptr);
}

const core::aabbox3d<f32>& CEngNewParticleSystemSceneNode::getBoundingBox() const
{
    if (!BBox)
        return LocalBox;
    // Takes the translation back out of the world-space box: with the node at x = 10, a box from
    // 12 to 18 becomes 2 to 8. The result is kept in LocalBox, so the returned reference changes
    // with the next call. Rotation and scale are not undone.
    const core::vector3df t = AbsoluteTransformation.getTranslation();
    LocalBox = core::aabbox3d<f32>(BBox->MinEdge - t, BBox->MaxEdge - t);
    return LocalBox;
}

const core::aabbox3d<f32>& CEngNewParticleSystemSceneNode::getTransformedBoundingBox() const
{
    return BBox ? *BBox : LocalBox;
}

const char* CEngNewParticleSystemSceneNode::getUID() const
{
    // Points into the record's string, so it is good only while the record lives; it is never
    // null.
    return Emitter ? Emitter->Id.c_str() : "";
}

const boost::intrusive_ptr<video::CMaterial>& CEngNewParticleSystemSceneNode::getMaterial(u32 index) const
{
    return index < Materials.size() ? Materials[index] : ISceneNode::getMaterial(index);
}

void CEngNewParticleSystemSceneNode::deleteSharedBuffer()
{
    // The count is cleared with the buffers. If it stayed, the next billboard node would find it
    // large enough, skip building indices and end up without any.
    OutBillboardIndexBuffer = nullptr;
    BillboardMeshBuffer = nullptr;
    BillboardMaxParticles = 0;
}

} // namespace collada
} // namespace eng
