// The tiled terrain on the video driver: the slots' vertex streams, the shared index buffer
// and the drawing of the batches.
#include "Game/app/DeviceInfo.h"
#include "Game/engine/3d/TerrainFiles.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CVertexStreams.h"
#include "eng/video/IVideoDriver.h"

using namespace terrain;
using namespace eng::video;

namespace {
const eng::u32 kAttributes = 1u << EVA_POSITION | 1u << EVA_TEXCOORD0 | 1u << EVA_TEXCOORD1 | 1u << EVA_NORMAL |
                             1u << EVA_COLOR0;
} // namespace

void TerrainTiled::CreateSlotStreams()
{
    if (!m_driver)
        return;
    for (STerrainSlotBuffers& b : m_slotBuffers) {
        boost::intrusive_ptr<IBuffer> buffer =
            m_driver->createBuffer(EBT_VERTEX, EBU_STATIC, (eng::u32)(kVertices * sizeof(STerrainVertex)), b.vertices, false);
        boost::intrusive_ptr<CVertexStreams> streams = CVertexStreams::allocate(kAttributes);
        if (!buffer || !streams)
            continue;
        // Position, layer and mask coordinates, normal, colour: the tile vertex layout.
        const SVertexStreamData data[5] = {
            {buffer.get(), 0, EVAVT_FLOAT, 3, 44}, {buffer.get(), 12, EVAVT_FLOAT, 2, 44},
            {buffer.get(), 20, EVAVT_FLOAT, 2, 44}, {buffer.get(), 28, EVAVT_FLOAT, 3, 44},
            {buffer.get(), 40, EVAVT_UBYTE, 4, 44}};
        streams->setupStreams(data, kAttributes, false);
        streams->setVertexCount(kVertices);
        b.streams = streams;
    }
}

void TerrainTiled::DrawPass(IVideoDriver* driver, int pass, int layer)
{
    if (!driver || !m_sharedIndexBuffer)
        return;
    for (int i = 0; i < m_passCount[pass]; ++i) {
        const IndicesGroup& g = m_passes[pass][i];
        if (!g.tile || !g.chunk || !g.tile->m_streams || !g.count)
            continue;
        boost::intrusive_ptr<CMaterial> material = layer < 0    ? g.chunk->LayersMaterial()
                                                   : layer == 3 ? g.tile->m_shadowMaterial
                                                                : g.chunk->m_gles1Materials[layer];
        // The console's light switch reaches the fixed-function layers; the oldest devices keep theirs.
        if (material && layer >= 0 && layer < 3 && !g_isDevice2Gor3G)
            material->setLightEnable(s_enableLight);
        driver->setMaterial(material, material ? material->getTechnique() : 255, nullptr);
        CPrimitiveStream primitives;
        primitives.IndexBuffer = m_sharedIndexBuffer;
        primitives.IndexOffset = 2 * g.first;
        primitives.ElementCount = g.count;
        primitives.VertexStart = 0;
        primitives.VertexEnd = kVertices;
        primitives.IndexType = EIT_16BIT;
        primitives.PrimitiveType = EPT_TRIANGLES;
        driver->draw(g.tile->m_streams, primitives, nullptr);
    }
}

void TerrainTiled::Render(IVideoDriver* driver)
{
    DrawPass(driver, 1, -1);
}

void TerrainTiled::RenderBase(IVideoDriver* driver)
{
    if (!s_disableLayer0)
        DrawPass(driver, 0, 0);
}

void TerrainTiled::RenderSecond(IVideoDriver* driver)
{
    if (!s_disableLayer1)
        DrawPass(driver, 1, 1);
    if (!s_disableLayer2)
        DrawPass(driver, 2, 2);
    if (driver)
        driver->setTransform(ETS_WORLD, eng::core::CMatrix4<float>());
    if (!s_disableShadowLayer)
        DrawPass(driver, 3, 3);
}
