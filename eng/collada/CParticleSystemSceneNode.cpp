/*
 * Drives one particle system from the scene graph: builds it from an emitter record, gives it
 * geometry, a material and animation tracks, advances it with the scene time and draws its
 * particles. initParticleSystem has to come first because it creates the system the other steps
 * write to; init then needs a material, and until it succeeds the node neither registers nor
 * draws. Billboard systems share one quad and one index buffer held in statics, while a mesh
 * system has its own repeated indices. Settings reach the system by parameter name, and the view
 * matrix and world box obtained that way are kept as pointers.
 */
#include "eng/collada/CParticleSystemSceneNode.h"

#include "eng/collada/CForceSceneNode.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/collada/ParticleEmitterParameters.h"
#include "eng/collada/ParticleQuad.h"
#include "eng/os/Printer.h"
#include "eng/ps/PRenderData.h"
#include "eng/ps/SParticleSystem.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>

namespace eng {
namespace collada {

boost::intrusive_ptr<scene::CMeshBuffer> CParticleSystemSceneNode::BillboardMeshBuffer;
boost::intrusive_ptr<video::IBuffer> CParticleSystemSceneNode::OutBillboardIndexBuffer;
// How many quads the shared indices cover. It only rises, until deleteSharedBuffer sets it back to
// zero.
u32 CParticleSystemSceneNode::BillboardMaxParticles = 0;

namespace {

// "daef": the force nodes.
constexpr u32 ForceType = 0x66656164;
// Material-parameter animations, and any of the texture-transform ones.
constexpr SChannel::Type MaterialParameterChannel = 104;
constexpr SChannel::Type AnyTextureTransformChannel = 256;
// Sixteen-bit indices reach 65536 vertices and a quad takes four, which gives 16384 quads.
constexpr u32 MaxBillboards = 65536 / 4;

} // namespace

CParticleSystemSceneNode::CParticleSystemSceneNode(CColladaDatabase* database, const SEmitter* emitter,
                                                   const std::vector<std::string>& forceNames, CRootSceneNode* root)
    : IParticleSystemSceneNode(root), Database(database), Emitter(emitter), ForceNames(forceNames)
{
    setAutomaticCulling(scene::CULLING_FRUSTUM_BOX);
}

void CParticleSystemSceneNode::initParticleSystem(video::IVideoDriver* driver, bool billboards)
{
    IParticleSystemSceneNode::initParticleSystem(driver, billboards);
    Driver = driver;
    // A new system has neither material nor tracks yet, so init must run again before the node may
    // draw.
    Prepared = false;
    ParticleSystem.reset(ps::createSParticleSystem(billboards));
    if (Emitter)
        setEmitterParameters(*ParticleSystem, *Emitter);
    if (billboards && driver)
        useSharedBillboards(driver);
    // Both pointers come from the system just created, so they must be fetched again whenever it
    // is replaced. The casts are unchecked: the types here have to match what the system keeps
    // under these names.
    ViewMatrix = static_cast<core::CMatrix4<f32>*>(ParticleSystem->getParameter("ViewMatrix"));
    WorldBox = static_cast<core::aabbox3d<f32>*>(ParticleSystem->getParameter("BBox"));
}

// Takes the shared quad as the particle mesh, growing the shared indices for this system's cap.
void CParticleSystemSceneNode::useSharedBillboards(video::IVideoDriver* driver)
{
    if (!BillboardMeshBuffer)
        BillboardMeshBuffer = makeParticleQuad(driver);
    const s32* cap = static_cast<const s32*>(ParticleSystem->getParameter("MaxParticles"));
    // A missing or non-positive cap asks for the full 16384 quads. A cap of 200 gives 200, and one
    // of 20000 is cut to 16384.
    const u32 wanted = std::min(cap && *cap > 0 ? u32(*cap) : MaxBillboards, MaxBillboards);
    // The indices are rebuilt only to grow: with 500 quads built, a system wanting 200 uses them
    // as they are, while one wanting 800 has them built anew for 800.
    if (BillboardMeshBuffer && (wanted > BillboardMaxParticles || !OutBillboardIndexBuffer)) {
        const u32 count = std::max(wanted, BillboardMaxParticles);
        if (auto grown = makeCopyIndices(driver, *BillboardMeshBuffer, count)) {
            // Buffer and count change together and only on success, so a failed build leaves the
            // earlier pair in place.
            OutBillboardIndexBuffer = grown;
            BillboardMaxParticles = count;
        }
    }
    if (!BillboardMeshBuffer || !OutBillboardIndexBuffer) {
        os::Printer::log("particle system: no billboard geometry", getName(), ELL_ERROR);
        return;
    }
    ParticleMesh = BillboardMeshBuffer;
    ParticleSystem->setParameter("OutIndexBuffer", OutBillboardIndexBuffer);
    ParticleSystem->setParameter("RenderMesh", BillboardMeshBuffer.get());
}

void CParticleSystemSceneNode::setParticleMesh(const boost::intrusive_ptr<scene::CMeshBuffer>& mesh)
{
    IParticleSystemSceneNode::setParticleMesh(mesh);
    // Only a mesh system takes its indices from the mesh. Without a system there is nothing to
    // hand them to, so initParticleSystem has to run before this call.
    if (Billboards || !ParticleSystem || !mesh)
        return;
    const s32* cap = static_cast<const s32*>(ParticleSystem->getParameter("MaxParticles"));
    // A missing or non-positive cap is passed on as 0 here, unlike the billboard case, which falls
    // back to its maximum.
    MeshIndices = makeCopyIndices(Driver, *mesh, cap && *cap > 0 ? u32(*cap) : 0);
    if (!MeshIndices) {
        os::Printer::log("particle system: the particle mesh has no 16-bit indices to copy", getName(), ELL_ERROR);
        return;
    }
    ParticleSystem->setParameter("OutIndexBuffer", MeshIndices);
    ParticleSystem->setParameter("RenderMesh", mesh.get());
}

// Without a material there is nothing to draw with: the system stays unprepared.
void CParticleSystemSceneNode::init()
{
    if (!ParticleSystem || Materials.empty())
        return;
    for (const auto& material : Materials)
        findTracks(material);
    // Done again although initParticleSystem did it: since then the shared buffers may have been
    // replaced by a larger system or dropped by deleteSharedBuffer.
    if (Billboards && Driver)
        useSharedBillboards(Driver);
    ParticleSystem->setParameter("RenderMaterial", Materials.front());
    ParticleSystem->init();
    // Raised last, because registration and drawing use Materials.front() without checking that
    // the list has an entry.
    Prepared = true;
}

// The id of the material record the root made this material for; null when none.
const char* CParticleSystemSceneNode::materialId(const video::CMaterial* material) const
{
    const SCollada* data = Database ? Database->getData() : nullptr;
    if (!Root || !data)
        return nullptr;
    // Works backwards from the pointer: asks the root for the material of each record and
    // compares. If two records share a material, the first one's id is returned. The string
    // belongs to the record, so it must not outlive the database's data.
    for (const SMaterial& record : data->Materials)
        if (Root->hasMaterial(record.Id.c_str()).get() == material)
            return record.Id.c_str();
    return nullptr;
}

// The animation data of the database's first clip, and the material's colour and texture
// tracks: the colour by the renderer's diffuse parameter name, then by its id, then by the
// engine's name for it.
void CParticleSystemSceneNode::findTracks(const boost::intrusive_ptr<video::CMaterial>& material)
{
    const char* id = materialId(material.get());
    // An id also proves that Database is not null, which is why the lookups below use it
    // unchecked.
    if (!id)
        return;
    if (Database->getData() && !Database->getData()->AnimationSegments.empty())
        ParticleSystem->setParameter("AnimationDatabase", streamedAnimationData(Database));
    SAnimation* colour = nullptr;
    const auto& renderer = material->getMaterialRenderer();
    // 0xFFFF stands for no such parameter, and also covers a material without a renderer.
    const u16 diffuse = renderer ? renderer->getParameterID(video::ESPT_DIFFUSE_COLOR, 0) : u16(0xFFFF);
    if (diffuse != 0xFFFF && diffuse < renderer->getParameterCount()) {
        const char* name = renderer->getParameterDefs()[diffuse].Name.c_str();
        colour = Database->getAnimation(id, MaterialParameterChannel, name);
        // This lookup takes the parameter number as a byte. Without the limit, 300 would wrap to
        // 44 and find another parameter's track.
        if (!colour && diffuse < 256)
            colour = Database->getAnimation(id, MaterialParameterChannel, (unsigned char)diffuse);
    }
    // Also reached when there is no renderer or it has no diffuse parameter.
    if (!colour)
        colour = Database->getAnimation(id, MaterialParameterChannel, DiffuseColorTarget);
    if (colour)
        ParticleSystem->setParameter("DiffuseColorTrack", colour);
    if (SAnimation* texture = Database->getAnimation(id, AnyTextureTransformChannel, (unsigned char)0))
        ParticleSystem->setParameter("TextureTransformTrack", texture);
}

// Each force id is "#" and the UID of a node whose force children act on this system.
void CParticleSystemSceneNode::attach(scene::ISceneNode* root)
{
    if (!root)
        return;
    for (const std::string& name : ForceNames) {
        // Skips the "#", so "#wind" looks up "wind". An empty name or a lone "#" finds nothing,
        // and an unknown node is passed over without a message.
        scene::ISceneNode* holder = name.size() > 1 ? root->getSceneNodeFromUID(name.c_str() + 1) : nullptr;
        if (!holder)
            continue;
        // Only direct children are looked at, so a force deeper in the tree is not bound. The type
        // code is compared first, and the cast then confirms the class.
        for (scene::ISceneNode* child : holder->getChildren())
            if (child->getType() == ForceType)
                if (auto* force = dynamic_cast<particle_system::CForceSceneNode*>(child))
                    force->bind(this);
    }
}

void* CParticleSystemSceneNode::getParticleSystemParameter(const char* name)
{
    return ParticleSystem ? ParticleSystem->getParameter(name) : nullptr;
}

u32 CParticleSystemSceneNode::getParticleCount() const
{
    return ParticleSystem ? u32(ParticleSystem->Particles.size()) : 0;
}

void CParticleSystemSceneNode::onAnimate(u32 timeMs)
{
    IParticleSystemSceneNode::onAnimate(timeMs);
    if (!ParticleSystem)
        return;
    // Another system may have replaced the shared indices with a larger buffer since the last
    // frame, so the current one is handed over on each update.
    if (Billboards && OutBillboardIndexBuffer)
        ParticleSystem->setParameter("OutIndexBuffer", OutBillboardIndexBuffer);
    ParticleSystem->WorldMatrix = &AbsoluteTransformation;
    // The system counts in seconds: 1500 ms becomes 1.5.
    ParticleSystem->update(timeMs / 1000.0f);
}

bool CParticleSystemSceneNode::onRegisterSceneNode()
{
    // An empty system is left out of the render list, but the return value stays true either way.
    if (SceneManager && Prepared && getParticleCount() > 0)
        SceneManager->registerNodeForRendering(this, Materials.front(), nullptr, scene::RENDER_PASS_TRANSPARENT,
                                               nullptr, scene::NODE_RENDERING_LAYER);
    return true;
}

const core::aabbox3d<f32>& CParticleSystemSceneNode::getTransformedBoundingBox() const
{
    if (!WorldBox)
        return Box;
    return *WorldBox;
}

const core::aabbox3d<f32>& CParticleSystemSceneNode::getBoundingBox() const
{
    if (!WorldBox)
        return Box;
    // Only the position is taken off, not rotation or scale: a world edge at x = 12 with the node
    // at x = 10 gives 2. The result is stored in Box, so the next call overwrites what an earlier
    // reference shows.
    const core::vector3d<f32> at = getAbsolutePosition();
    Box = core::aabbox3d<f32>(WorldBox->MinEdge - at, WorldBox->MaxEdge - at);
    return Box;
}

void CParticleSystemSceneNode::render(void*)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : Driver;
    // draw relies on these checks: it uses the first material and the mesh's vertex streams
    // without testing them.
    if (!driver || !Prepared || !ParticleMesh || !ParticleMesh->VertexStreams)
        return;
    scene::ICameraSceneNode* camera = SceneManager ? SceneManager->getActiveCamera() : nullptr;
    // Written through the pointer into the system before draw asks it for render data, so that the
    // particles are built for the current camera. Without a camera the view is the identity.
    if (ViewMatrix)
        *ViewMatrix = camera ? camera->getViewMatrix() : core::IdentityMatrix;
    core::CMatrix4<f32> world;
    // Particles kept in local space are moved to the node at draw time, by its position only. The
    // others get no offset here, or they would be shifted by a position they do not need.
    if (ParticleSystem->LocalSpaceParticles)
        world.setTranslation(getAbsolutePosition());
    driver->setTransform(video::ETS_WORLD, world);
    draw(driver);
}

// Bakes the live particles into vertex room the driver lends for this draw.
void CParticleSystemSceneNode::draw(video::IVideoDriver* driver)
{
    boost::intrusive_ptr<video::CVertexStreams> streams = ParticleSystem->getRenderVertexStreams();
    // Each live particle takes a full copy of the mesh's vertices: 100 particles of a 4-vertex
    // quad need 400. With zero the driver is not asked for room at all.
    const u32 vertices = ParticleMesh->VertexStreams->getVertexCount() * getParticleCount();
    if (!streams || vertices == 0)
        return;
    const u32 mask = streams->getAttributeMask();
    // Without the allocated flag no room was lent, so there is nothing to release and returning
    // here is right.
    if (!(driver->getProcessBuffer(video::EPBT_TEMPORARY, 0, vertices, mask, streams, nullptr, true) &
          video::EDAR_ALLOCATED))
        return;
    // Has to come after the allocation, which gives the streams their room, and its result has to
    // be drawn before the release below.
    const ps::PRenderData* out = ParticleSystem->getRenderData(0);
    if (out && out->Primitives.ElementCount > 0) {
        const boost::intrusive_ptr<video::CMaterial>& material = Materials.front();
        const auto& renderer = material->getMaterialRenderer();
        const u16 diffuse = renderer ? renderer->getParameterID(video::ESPT_DIFFUSE_COLOR, 0) : u16(0xFFFF);
        // Colours animated per particle are in the vertices: the material must not tint them again.
        if (ParticleSystem->hasColorAnimationTrack() && diffuse != 0xFFFF)
            material->setParameterCvt(diffuse, 0, video::SColor(0xFFFFFFFFu));
        driver->setMaterial(material, material->getTechnique(), nullptr);
        driver->draw(out->VertexStreams, out->Primitives, nullptr);
    }
    // Reached even when nothing was drawn, so that each successful allocation has its release.
    driver->releaseProcessBuffer(video::EPBT_TEMPORARY, streams, 0, mask, nullptr);
}

void CParticleSystemSceneNode::deleteSharedBuffer()
{
    OutBillboardIndexBuffer = nullptr;
    BillboardMeshBuffer = nullptr;
    // With the count back at zero, the next billboard system builds indices for its own cap and
    // not for the old maximum.
    BillboardMaxParticles = 0;
}

} // namespace collada
} // namespace eng
