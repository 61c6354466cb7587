// The tiled terrain on the video driver: the slots' vertex streams, the shared index buffer
// and the drawing of the batches.
#include "Game/app/DeviceInfo.h"
#include "Game/engine/3d/TerrainFiles.h"
#include "Game/engine/3d/TerrainSampling.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CVertexStreams.h"
#include "eng/video/IRenderTarget.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace terrain;
using namespace eng::video;

namespace {
// One bit for each of the five entries that CreateSlotStreams describes; the two must change
// together.
const eng::u32 kAttributes = 1u << EVA_POSITION | 1u << EVA_TEXCOORD0 | 1u << EVA_TEXCOORD1 | 1u << EVA_NORMAL |
                             1u << EVA_COLOR0;

// Layer textures sampled at level 0 alone for a pass: each takes the image filter of its mipmapped
// minification filter, and its own filter again when the pass is drawn.
class CLevelZeroLayers {
public:
    CLevelZeroLayers() = default;
    // A copy would put the same filters back a second time, possibly in the middle of a pass.
    CLevelZeroLayers(const CLevelZeroLayers&) = delete;
    CLevelZeroLayers& operator=(const CLevelZeroLayers&) = delete;
    ~CLevelZeroLayers()
    {
        for (const auto& [texture, filter] : m_changed)
            texture->setMinFilter(filter);
    }
    void Add(ITexture* texture)
    {
        // A texture shared by several batches arrives here repeatedly. After the first change its
        // filter no longer reads mipmaps, so it is not recorded again and the filter restored is
        // the original one.
        const E_TEXTURE_FILTER_TYPE filter = texture->getMinFilter();
        if (TerrainSampling::LevelZeroLimit(filter) <= 0 || texture->getMaxAnisotropy() > 1)
            return;
        // The mipmapped filters alternate nearest and linear texels.
        if (texture->setMinFilter(filter & 1 ? ETFT_LINEAR : ETFT_NEAREST))
            m_changed.emplace_back(texture, filter);
    }

private:
    // Uncounted pointers: the chunks' m_textures must hold the textures until the destructor has
    // run.
    std::vector<std::pair<ITexture*, E_TEXTURE_FILTER_TYPE>> m_changed;
};

// The group's layer textures, those a layer material reads through the layer coordinates.
template <class Fn>
void ForEachLayerTexture(const TerrainTiled::IndicesGroup& g, Fn fn)
{
    // The group's first chunk speaks for the whole batch, which works because pass 1 without layer
    // materials joins only chunks equal in all three textures.
    for (const auto& texture : g.chunk->m_textures)
        if (texture)
            fn(texture.get());
}
} // namespace

// True only when every chunk in view of the pass is shown to stay below its textures' limit.
// Whatever cannot be measured gives false, which leaves the mipmapped filters in place. The
// driver's view and projection must already be those of the coming draw.
bool TerrainTiled::LayersMagnified(IVideoDriver* driver, int pass) const
{
    const eng::video::IRenderTarget* target = driver ? driver->getCurrentRenderTarget() : nullptr;
    if (!target || m_passCount[pass] == 0)
        return false;
    const eng::core::rect<int>& viewport = target->getViewport();
    const eng::core::CMatrix4<float>& projection = driver->getTransform(ETS_PROJECTION);
    const eng::core::CMatrix4<float>& view = driver->getTransform(ETS_VIEW);
    const float focal = TerrainSampling::FocalPixels(projection, viewport.getWidth(), viewport.getHeight());
    eng::core::CMatrix4<float> eyeToWorld;
    if (!focal || !view.getInverse(eyeToWorld))
        return false;
    // The inverse view matrix takes eye space to world space, so its translation is the camera
    // position.
    const eng::core::vector3d<float> eye = eyeToWorld.getTranslation();
    eng::core::CMatrix4<float> viewProjection;
    eng::core::CMatrix4<float>::setbyproduct_nocheck(viewProjection.pointer(), projection.pointer(), view.pointer());
    for (int i = 0; i < m_passCount[pass]; ++i) {
        const IndicesGroup& g = m_passes[pass][i];
        if (!g.tile || !g.chunk || !g.count)
            continue;
        // Written as a negation so that a NaN is turned away together with zero and negative
        // rates.
        if (!(g.repeatsPerUnit > 0))
            return false;
        // The largest texture and the lowest limit of those sampled through mipmaps.
        int texels = 0;
        float limit = 0;
        // Pairing the largest size with the lowest limit lets one test cover all three layers: of
        // 256 and 512 texels, 512 gives the most texels per pixel.
        ForEachLayerTexture(g, [&](const ITexture* t) {
            const float own = TerrainSampling::LevelZeroLimit(t->getMinFilter());
            if (own <= 0)
                return;
            texels = std::max<int>({texels, (int)t->getWidth(), (int)t->getHeight()});
            limit = limit > 0 ? std::min(limit, own) : own;
        });
        if (!texels)
            continue;
        for (int c = 0; c < kChunks; ++c) {
            // Bit c stands for m_chunks[c] of the tile, as DescribeGround sets it.
            if (!(g.chunks >> c & 1))
                continue;
            // A flat chunk's box is its ground's plane; any other may slant away from the eye.
            const eng::core::aabbox3d<float>& box = g.tile->m_chunks[c].m_box;
            const float height = box.MinEdge.Y;
            if (box.MaxEdge.Y != height)
                return false;
            const float farthest2 = TerrainSampling::FarthestInView2(viewProjection, eye, height, box.MinEdge.X,
                                                                     box.MinEdge.Z, box.MaxEdge.X, box.MaxEdge.Z);
            // A negative distance means no part of this chunk is in view, so it puts no condition
            // on the result.
            if (farthest2 < 0)
                continue;
            // The last argument is texels per world unit: 0.125 repeats of a 256-texel texture
            // make 32.
            const float texelsPerPixel =
                TerrainSampling::MaxTexelsPerPixel(eye, focal, height, farthest2, g.repeatsPerUnit * (float)texels);
            if (texelsPerPixel >= limit)
                return false;
        }
    }
    return true;
}

void TerrainTiled::CreateSlotStreams()
{
    if (!m_driver)
        return;
    for (STerrainSlotBuffers& b : m_slotBuffers) {
        // The buffer covers the slot's whole vertex array, 65 x 65 = 4,225 vertices.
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
        // The offsets add up from the field sizes: 12 bytes of position, 8 and 8 of coordinates,
        // 12 of normal and 4 of colour give 0, 12, 20, 28, 40 and the stride 44. A change to
        // STerrainVertex has to be repeated here.
        streams->setupStreams(data, kAttributes, false);
        streams->setVertexCount(kVertices);
        b.streams = streams;
    }
}

// Draws the batches UpdateBatch left in a pass. The pass chooses the batches and the layer chooses
// the material: -1 the chunk's own choice, 0 to 2 a fixed-function layer, 3 the tile's shadow.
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
        // A null material is set too, with technique 255, and the batch is still drawn.
        driver->setMaterial(material, material ? material->getTechnique() : 255, nullptr);
        CPrimitiveStream primitives;
        primitives.IndexBuffer = m_sharedIndexBuffer;
        // The offset is in bytes and g.first in 16-bit indices: a batch starting at index 384
        // starts at byte 768.
        primitives.IndexOffset = 2 * g.first;
        primitives.ElementCount = g.count;
        primitives.VertexStart = 0;
        // Indices count across the whole tile, so each batch names the tile's full vertex range,
        // whichever chunks it holds.
        primitives.VertexEnd = kVertices;
        primitives.IndexType = EIT_16BIT;
        primitives.PrimitiveType = EPT_TRIANGLES;
        driver->draw(g.tile->m_streams, primitives, nullptr);
    }
}

void TerrainTiled::Render(IVideoDriver* driver)
{
    // Declared before the draw so that its destructor restores the filters after DrawPass has
    // returned.
    CLevelZeroLayers levelZero;
    if (s_levelZeroWhenMagnified && LayersMagnified(driver, 1))
        for (int i = 0; i < m_passCount[1]; ++i)
            if (m_passes[1][i].chunk)
                ForEachLayerTexture(m_passes[1][i], [&](ITexture* texture) { levelZero.Add(texture); });
    // BatchTile puts everything into pass 1 when there are no fixed-function layers.
    DrawPass(driver, 1, -1);
}

// Goes before RenderSecond, whose layers and shadow cover the same ground again.
void TerrainTiled::RenderBase(IVideoDriver* driver)
{
    if (!s_disableLayer0)
        DrawPass(driver, 0, 0);
}

void TerrainTiled::RenderSecond(IVideoDriver* driver)
{
    // Passes 1 and 2 hold only chunks near the eye, so distant ground shows its base layer alone.
    if (!s_disableLayer1)
        DrawPass(driver, 1, 1);
    if (!s_disableLayer2)
        DrawPass(driver, 2, 2);
    // The world transform becomes identity even with the shadow layer switched off, and is not put
    // back afterwards.
    if (driver)
        driver->setTransform(ETS_WORLD, eng::core::CMatrix4<float>());
    if (!s_disableShadowLayer)
        DrawPass(driver, 3, 3);
}
