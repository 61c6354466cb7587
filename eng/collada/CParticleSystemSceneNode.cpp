#include "eng/collada/CParticleSystemSceneNode.h"

#include "eng/collada/CForceSceneNode.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/collada/ParticleEmitterParameters.h"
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
u32 CParticleSystemSceneNode::BillboardMaxParticles = 0;

namespace {

constexpr u32 BillboardMask = 0x60003;
// "daef": the force nodes.
constexpr u32 ForceType = 0x66656164;
// Material-parameter animations, and any of the texture-transform ones.
constexpr SChannel::Type MaterialParameterChannel = 104;
constexpr SChannel::Type AnyTextureTransformChannel = 256;
constexpr u32 MaxBillboards = 65536 / 4;
const u16 QuadIndices[6] = {0, 1, 2, 0, 2, 3};

// Four vertices with their texture corners, interleaved in one buffer the mesh owns.
boost::intrusive_ptr<scene::CMeshBuffer> MakeBillboardMesh(video::IVideoDriver* driver)
{
    boost::intrusive_ptr<scene::CMeshBuffer> mesh(new scene::CMeshBuffer(), false);
    mesh->VertexStreams = video::CVertexStreams::allocate(BillboardMask);
    auto buffer = driver->createBuffer(video::EBT_VERTEX, video::EBU_STATIC, 0, nullptr, false);
    if (!mesh->VertexStreams || !buffer)
        return nullptr;
    const u32 stride = mesh->VertexStreams->setupStreams(buffer, BillboardMask);
    u8* bytes = new u8[4 * stride]();
    const f32 uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const u32 texOffset = mesh->VertexStreams->getStream(video::EVA_TEXCOORD0)->Offset;
    const u32 colorOffset = mesh->VertexStreams->getStream(video::EVA_COLOR0)->Offset;
    for (u32 v = 0; v < 4; ++v) {
        std::copy(uv[v], uv[v] + 2, reinterpret_cast<f32*>(bytes + v * stride + texOffset));
        std::fill(bytes + v * stride + colorOffset, bytes + v * stride + colorOffset + 4, u8(0xFF));
    }
    buffer->reset(4 * stride, bytes, true);
    mesh->VertexStreams->setVertexCount(4);
    mesh->PrimitiveStream.ElementCount = 6;
    mesh->PrimitiveStream.VertexEnd = 4;
    mesh->PrimitiveStream.IndexType = video::EIT_16BIT;
    mesh->PrimitiveStream.PrimitiveType = video::EPT_TRIANGLES;
    return mesh;
}

// The quad indices of particles 0 .. count - 1.
boost::intrusive_ptr<video::IBuffer> MakeBillboardIndices(video::IVideoDriver* driver, u32 count)
{
    // Owned buffers free their bytes as u8 arrays.
    u8* bytes = new u8[count * 12];
    u16* indices = reinterpret_cast<u16*>(bytes);
    for (u32 i = 0; i < count; ++i)
        for (u32 j = 0; j < 6; ++j)
            indices[i * 6 + j] = static_cast<u16>(QuadIndices[j] + 4 * i);
    auto buffer = driver->createBuffer(video::EBT_INDEX, video::EBU_STATIC, count * 12, bytes, true);
    if (!buffer)
        delete[] bytes;
    return buffer;
}

// The mesh's 16-bit indices once per particle, copy i shifted by i vertices: as many copies
// as the cap asks and 16-bit indices reach. Null when the mesh has no such indices.
boost::intrusive_ptr<video::IBuffer> MakeMeshIndices(video::IVideoDriver* driver, const scene::CMeshBuffer& mesh,
                                                     u32 cap)
{
    const video::CPrimitiveStream& p = mesh.PrimitiveStream;
    const u32 v = mesh.VertexStreams ? mesh.VertexStreams->getVertexCount() : 0;
    const u32 n = p.ElementCount;
    const video::IBuffer* source = p.IndexBuffer.get();
    if (!driver || !source || p.IndexType != video::EIT_16BIT || v == 0 || n == 0 || cap == 0 ||
        u64(p.IndexOffset) + 2ull * n > source->getSize() || !source->getData())
        return nullptr;
    const u32 copies = std::min(cap, 65536 / v);
    const u16* from = reinterpret_cast<const u16*>(static_cast<const u8*>(source->getData()) + p.IndexOffset);
    u8* bytes = new u8[size_t(copies) * n * 2];
    u16* to = reinterpret_cast<u16*>(bytes);
    for (u32 i = 0; i < copies; ++i)
        for (u32 j = 0; j < n; ++j)
            to[size_t(i) * n + j] = static_cast<u16>(from[j] + i * v);
    auto buffer = driver->createBuffer(video::EBT_INDEX, video::EBU_STATIC, copies * n * 2, bytes, true);
    if (!buffer)
        delete[] bytes;
    return buffer;
}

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
    Prepared = false;
    ParticleSystem.reset(ps::createSParticleSystem(billboards));
    if (Emitter)
        setEmitterParameters(*ParticleSystem, *Emitter);
    if (billboards && driver)
        useSharedBillboards(driver);
    ViewMatrix = static_cast<core::CMatrix4<f32>*>(ParticleSystem->getParameter("ViewMatrix"));
    WorldBox = static_cast<core::aabbox3d<f32>*>(ParticleSystem->getParameter("BBox"));
}

// Takes the shared quad as the particle mesh, growing the shared indices for this system's cap.
void CParticleSystemSceneNode::useSharedBillboards(video::IVideoDriver* driver)
{
    if (!BillboardMeshBuffer)
        BillboardMeshBuffer = MakeBillboardMesh(driver);
    const s32* cap = static_cast<const s32*>(ParticleSystem->getParameter("MaxParticles"));
    const u32 wanted = std::min(cap && *cap > 0 ? u32(*cap) : MaxBillboards, MaxBillboards);
    if (wanted > BillboardMaxParticles || !OutBillboardIndexBuffer) {
        if (auto grown = MakeBillboardIndices(driver, std::max(wanted, BillboardMaxParticles))) {
            OutBillboardIndexBuffer = grown;
            BillboardMaxParticles = std::max(wanted, BillboardMaxParticles);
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
    if (Billboards || !ParticleSystem || !mesh)
        return;
    const s32* cap = static_cast<const s32*>(ParticleSystem->getParameter("MaxParticles"));
    MeshIndices = MakeMeshIndices(Driver, *mesh, cap && *cap > 0 ? u32(*cap) : 0);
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
    if (Billboards && Driver)
        useSharedBillboards(Driver);
    ParticleSystem->setParameter("RenderMaterial", Materials.front());
    ParticleSystem->init();
    Prepared = true;
}

// The id of the material record the root made this material for; null when none.
const char* CParticleSystemSceneNode::materialId(const video::CMaterial* material) const
{
    const SCollada* data = Database ? Database->getData() : nullptr;
    if (!Root || !data)
        return nullptr;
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
    if (!id)
        return;
    if (Database->getData() && !Database->getData()->AnimationSegments.empty())
        ParticleSystem->setParameter("AnimationDatabase", streamedAnimationData(Database));
    SAnimation* colour = nullptr;
    const auto& renderer = material->getMaterialRenderer();
    const u16 diffuse = renderer ? renderer->getParameterID(video::ESPT_DIFFUSE_COLOR, 0) : u16(0xFFFF);
    if (diffuse != 0xFFFF && diffuse < renderer->getParameterCount()) {
        const char* name = renderer->getParameterDefs()[diffuse].Name.c_str();
        colour = Database->getAnimation(id, MaterialParameterChannel, name);
        if (!colour && diffuse < 256)
            colour = Database->getAnimation(id, MaterialParameterChannel, (unsigned char)diffuse);
    }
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
        scene::ISceneNode* holder = name.size() > 1 ? root->getSceneNodeFromUID(name.c_str() + 1) : nullptr;
        if (!holder)
            continue;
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
    if (Billboards && OutBillboardIndexBuffer)
        ParticleSystem->setParameter("OutIndexBuffer", OutBillboardIndexBuffer);
    ParticleSystem->WorldMatrix = &AbsoluteTransformation;
    ParticleSystem->update(timeMs / 1000.0f);
}

bool CParticleSystemSceneNode::onRegisterSceneNode()
{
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
    const core::vector3d<f32> at = getAbsolutePosition();
    Box = core::aabbox3d<f32>(WorldBox->MinEdge - at, WorldBox->MaxEdge - at);
    return Box;
}

void CParticleSystemSceneNode::render(void*)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : Driver;
    if (!driver || !Prepared || !ParticleMesh || !ParticleMesh->VertexStreams)
        return;
    scene::ICameraSceneNode* camera = SceneManager ? SceneManager->getActiveCamera() : nullptr;
    if (ViewMatrix)
        *ViewMatrix = camera ? camera->getViewMatrix() : core::IdentityMatrix;
    core::CMatrix4<f32> world;
    if (ParticleSystem->LocalSpaceParticles)
        world.setTranslation(getAbsolutePosition());
    driver->setTransform(video::ETS_WORLD, world);
    draw(driver);
}

// Bakes the live particles into vertex room the driver lends for this draw.
void CParticleSystemSceneNode::draw(video::IVideoDriver* driver)
{
    boost::intrusive_ptr<video::CVertexStreams> streams = ParticleSystem->getRenderVertexStreams();
    const u32 vertices = ParticleMesh->VertexStreams->getVertexCount() * getParticleCount();
    if (!streams || vertices == 0)
        return;
    const u32 mask = streams->getAttributeMask();
    if (!(driver->getProcessBuffer(video::EPBT_TEMPORARY, 0, vertices, mask, streams, nullptr, true) &
          video::EDAR_ALLOCATED))
        return;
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
    driver->releaseProcessBuffer(video::EPBT_TEMPORARY, streams, 0, mask, nullptr);
}

void CParticleSystemSceneNode::deleteSharedBuffer()
{
    OutBillboardIndexBuffer = nullptr;
    BillboardMeshBuffer = nullptr;
    BillboardMaxParticles = 0;
}

} // namespace collada
} // namespace eng
