#include "eng/collada/CParticleSystemSceneNode.h"

#include "eng/os/Printer.h"
#include "eng/ps/SParticleSystem.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>

namespace eng {
namespace collada {

boost::intrusive_ptr<scene::CMeshBuffer> CParticleSystemSceneNode::BillboardMeshBuffer;
boost::intrusive_ptr<video::IBuffer> CParticleSystemSceneNode::OutBillboardIndexBuffer;
u32 CParticleSystemSceneNode::BillboardMaxParticles = 0;

namespace {

constexpr u32 BillboardMask = 0x60003;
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

} // namespace

CParticleSystemSceneNode::CParticleSystemSceneNode(CColladaDatabase* database, const SEmitter* emitter,
                                                   const std::vector<std::string>& forceNames, CRootSceneNode* root)
    : IParticleSystemSceneNode(root), Database(database), Emitter(emitter), ForceNames(forceNames)
{
}

void CParticleSystemSceneNode::initParticleSystem(video::IVideoDriver* driver, bool billboards)
{
    IParticleSystemSceneNode::initParticleSystem(driver, billboards);
    Driver = driver;
    ParticleSystem.reset(ps::createSParticleSystem(billboards));
    if (billboards && driver)
        useSharedBillboards(driver);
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

// Without a material there is nothing to draw with: the system stays unprepared.
void CParticleSystemSceneNode::init()
{
    if (!ParticleSystem || Materials.empty())
        return;
    if (Billboards && Driver)
        useSharedBillboards(Driver);
    ParticleSystem->setParameter("RenderMaterial", Materials.front());
    ParticleSystem->init();
}

void* CParticleSystemSceneNode::getParticleSystemParameter(const char* name)
{
    return ParticleSystem ? ParticleSystem->getParameter(name) : nullptr;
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

void CParticleSystemSceneNode::deleteSharedBuffer()
{
    OutBillboardIndexBuffer = nullptr;
    BillboardMeshBuffer = nullptr;
    BillboardMaxParticles = 0;
}

} // namespace collada
} // namespace eng
