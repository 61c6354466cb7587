// The terrain's water surface: a chunk-sized quad and the water material, prepared once per
// terrain. The water pass that would place the quad over each visible water chunk is off.
#include "Game/engine/3d/TerrainFiles.h"
#include "Game/engine/3d/TerrainMaterials.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "base/thread/Logger.h"
#include "eng/video/IVideoDriver.h"

using namespace eng::video;

boost::intrusive_ptr<eng::scene::CMeshBuffer> TerrainTiled::s_waterMesh;
boost::intrusive_ptr<CMaterial> TerrainTiled::s_waterMaterial;

namespace {
struct SWaterVertex {
    float pos[3];
    float uv[2];
};

const eng::u32 kWaterAttributes = 1u << EVA_POSITION | 1u << EVA_TEXCOORD0;

// A buffer holding its own copy of the bytes.
boost::intrusive_ptr<IBuffer> OwnBuffer(IVideoDriver* driver, E_BUFFER_TYPE type, const void* data, eng::u32 size)
{
    boost::intrusive_ptr<IBuffer> b = driver->createBuffer(type, EBU_STATIC, size, const_cast<void*>(data), false);
    if (b && !b->copy())
        b = nullptr;
    return b;
}
} // namespace

void TerrainTiled::GenerateWaterMesh()
{
    if (!m_driver)
        return;
    if (!s_waterMaterial)
        s_waterMaterial = TerrainMaterials::Create(m_driver, TerrainMaterials::WATER);
    if (s_waterMesh)
        return;
    const float side = (float)(m_cellSize << m_b);
    // The texture spans the quad; the cells' diagonal runs as the ground's.
    const SWaterVertex vertices[4] = {
        {{0, 0, 0}, {0, 0}}, {{side, 0, 0}, {1, 0}}, {{0, 0, side}, {0, 1}}, {{side, 0, side}, {1, 1}}};
    const uint16_t indices[6] = {0, 3, 1, 0, 2, 3};
    boost::intrusive_ptr<IBuffer> vb = OwnBuffer(m_driver, EBT_VERTEX, vertices, sizeof(vertices));
    boost::intrusive_ptr<IBuffer> ib = OwnBuffer(m_driver, EBT_INDEX, indices, sizeof(indices));
    boost::intrusive_ptr<CVertexStreams> streams = CVertexStreams::allocate(kWaterAttributes);
    if (!vb || !ib || !streams) {
        LOG_E("terrain: no buffers for the water mesh");
        return;
    }
    const SVertexStreamData data[2] = {{vb.get(), 0, EVAVT_FLOAT, 3, sizeof(SWaterVertex)},
                                       {vb.get(), 12, EVAVT_FLOAT, 2, sizeof(SWaterVertex)}};
    streams->setupStreams(data, kWaterAttributes, false);
    streams->setVertexCount(4);
    boost::intrusive_ptr<eng::scene::CMeshBuffer> mesh(new eng::scene::CMeshBuffer(), false);
    mesh->VertexStreams = streams;
    mesh->PrimitiveStream.IndexBuffer = ib;
    mesh->PrimitiveStream.ElementCount = 6;
    mesh->PrimitiveStream.VertexStart = 0;
    mesh->PrimitiveStream.VertexEnd = 4;
    mesh->PrimitiveStream.IndexType = EIT_16BIT;
    mesh->PrimitiveStream.PrimitiveType = EPT_TRIANGLES;
    s_waterMesh = mesh;
}

void TerrainTiled::RenderWater(IVideoDriver*)
{
    if (s_hideWater)
        return;
}

void TerrainTiled::UpdateWaterAnim(int)
{
    if (s_hideWater)
        return;
}
