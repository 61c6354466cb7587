/*
 * Gathers strips and triangle lists into shared vertex and index memory and hands them to the
 * video driver in batches. The queue functions append to the current batch, and flush() draws it
 * with the bound texture and the material of the current blend mode, both looked up at that
 * moment. State changes therefore have to come after a flush of whatever was queued under the old
 * state; bindTexture() does this itself, while the pass setters and applyMaskState() do not.
 * m_base and m_end delimit the batch in the vertex memory, and indices count from m_base.
 */
#include "fplayer/src/fplayer/buffered_renderer.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/base/utility.h"
#include "fplayer/src/fplayer/default_effect.h"
#include "fplayer/src/fplayer/player.h"

#include "eng/video/CMaterialRenderer.h"
#include "eng/video/PixelFormat.h"

#include <algorithm>
#include <cstring>

using namespace eng;
using namespace eng::video;

namespace fplayer {

namespace {

const int InitialCapacity = 1024;
// Indices are 16-bit and relative to the batch's base vertex.
const int MaxBatchVertices = 65536;

// Edits a copy of the render state and writes it back only when it differs, so repeated calls with
// the same value don't mark the pass as changed. Both techniques get the edit, which keeps
// textured and solid drawing in step; 255 stands for no technique.
template <class Edit>
void editPass(MaterialData& m, Edit edit)
{
    if (!m.m_material)
        return;
    for (const uint8_t technique : {m.m_technique, m.m_solid_technique}) {
        SRenderPass* pass = technique == 255 ? nullptr : m.m_material->getMaterialRenderer()->getPassMutable(technique, 0);
        if (!pass)
            continue;
        detail::renderpass::SRenderState s = pass->RenderState;
        edit(s);
        if (s != pass->RenderState) {
            pass->RenderState = s;
            pass->RenderStateChanged = 1;
        }
    }
}

// Blending that keeps nothing of the destination where the source alpha is 1 (the solid technique
// blends as the textured one does).
bool blendsOverWithSourceAlpha(const MaterialData& m)
{
    const SRenderPass* pass = m.m_material ? m.m_material->getMaterialRenderer()->getPass(m.m_technique, 0) : nullptr;
    if (!pass)
        return false;
    const detail::renderpass::SRenderState& s = pass->RenderState;
    return s.getBlendEnable() && s.getBlendSrc() == EBF_SRC_ALPHA && s.getBlendDst() == EBF_ONE_MINUS_SRC_ALPHA;
}

} // namespace

boost::intrusive_ptr<CVertexStreams> make_vertex_streams(IVideoDriver* driver)
{
    const u32 mask = (1u << EVA_POSITION) | (1u << EVA_TEXCOORD0) | (1u << EVA_COLOR0);
    boost::intrusive_ptr<IBuffer> buffer = driver->createBuffer(EBT_VERTEX, EBU_MEMORY, 0, nullptr, true);
    const core::vector3d<f32> decode[4] = {{1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}};
    boost::intrusive_ptr<CVertexStreams> streams = CVertexStreams::allocate(0, mask, 1, 3, nullptr, decode);
    fplayer_assert(buffer && streams);
    const struct {
        E_VERTEX_ATTRIBUTE attribute;
        u32 offset;
        E_VERTEX_ATTRIBUTE_VALUE_TYPE type;
        // The offsets mirror Vertex: u and v at 0, colour at 8, position at 12, 24 bytes in all. A
        // change to the struct has to be repeated here.
        u16 count;
    } fields[] = {{EVA_POSITION, 12, EVAVT_FLOAT, 3}, {EVA_TEXCOORD0, 0, EVAVT_FLOAT, 2}, {EVA_COLOR0, 8, EVAVT_UBYTE, 4}};
    for (const auto& f : fields) {
        SVertexStream* s = streams->getStream(f.attribute);
        s->Buffer = buffer;
        s->Offset = f.offset;
        s->Type = (u16)f.type;
        s->Count = f.count;
        s->Stride = sizeof(Vertex);
    }
    streams->updateHomogeneityInternal(false);
    return streams;
}

Vertex* reset_vertex_memory(CVertexStreams& streams, int n)
{
    const u32 bytes = (u32)n * sizeof(Vertex);
    u8* memory = new u8[bytes]();
    // All three streams refer to the same buffer, so resetting it through the position stream
    // serves the others too. Pointers to the former array are dead after this.
    streams.getStream(EVA_POSITION)->Buffer->reset(bytes, memory, true);
    return reinterpret_cast<Vertex*>(memory);
}

void MaterialData::setMaterial(const boost::intrusive_ptr<CMaterial>& material)
{
    m_material = material;
    m_technique = material ? material->getTechnique() : 0;
    // Drops the solid technique of the former material; a caller that wants one has to set it
    // after this call.
    m_solid_technique = 255;
    const CMaterialRenderer* r = material ? material->getMaterialRenderer().get() : nullptr;
    m_texture_param = r ? r->getParameterID(ESPT_TEXTURE) : 0xFFFF;
    m_colour_param = r ? r->getParameterID(ESPT_DIFFUSE_COLOR) : 0xFFFF;
}

void setColorMask(MaterialData& m, bool r, bool g, bool b, bool a)
{
    m.m_colour_mask[0] = r;
    m.m_colour_mask[1] = g;
    m.m_colour_mask[2] = b;
    m.m_colour_mask[3] = a;
}

void setBlendEnable(MaterialData& m, bool on)
{
    editPass(m, [on](detail::renderpass::SRenderState& s) { s.setBlendEnable(on); });
}

void setDepthTestEnable(MaterialData& m, bool on)
{
    editPass(m, [on](detail::renderpass::SRenderState& s) { s.setDepthTestEnable(on); });
}

void setDepthFunc(MaterialData& m, E_COMPARE_FUNC f)
{
    editPass(m, [f](detail::renderpass::SRenderState& s) { s.setDepthFunc(f); });
}

void setDepthMask(MaterialData& m, bool on)
{
    editPass(m, [on](detail::renderpass::SRenderState& s) { s.setDepthMask(on); });
}

void setLineWidth(MaterialData& m, float width)
{
    editPass(m, [width](detail::renderpass::SRenderState& s) { s.LineWidth = width; });
}

void setPolygonMode(MaterialData& m, E_POLYGON_MODE mode)
{
    editPass(m, [mode](detail::renderpass::SRenderState& s) {
        s.setPolygonModeFront(mode);
        s.setPolygonModeBack(mode);
    });
}

BufferedRenderer::BufferedRenderer(IVideoDriver* driver) : m_driver(driver)
{
    m_primitives.IndexBuffer = driver->createBuffer(EBT_INDEX, EBU_MEMORY, 0, nullptr, true);
    m_primitives.IndexType = EIT_16BIT;
    m_primitives.PrimitiveType = EPT_TRIANGLE_STRIP;
    m_streams = make_vertex_streams(driver);
    fplayer_assert(m_primitives.IndexBuffer);
    ensureBufferCapacity(InitialCapacity);
}

BufferedRenderer::~BufferedRenderer()
{
    m_texture.reset();
    for (int i = blend_mode::BLEND_COUNT - 1; i >= 0; i--)
        m_materials[i] = MaterialData();
}

void BufferedRenderer::createBlendModeMaterial(const boost::intrusive_ptr<CMaterialRenderer>& renderer, int id,
                                               const char* technique)
{
    fplayer_assert(id >= 0 && id < blend_mode::BLEND_COUNT);
    m_materials[id].setMaterial(CMaterial::allocate(renderer));
    const u8 t = renderer->getTechniqueID(technique);
    // The slot then keeps the technique the material came with, so it can still draw.
    if (t == 255)
        log_error("unsupported blend mode technique: %s\n", technique);
    else
        m_materials[id].m_technique = t;
    m_materials[id].m_solid_technique = renderer->getTechniqueID(solid_technique(technique).c_str());
}

// Grows only, and doesn't carry the old contents over. Callers flush first, so that nothing still
// waiting to be drawn is lost. A capacity of 1024 gives 1024 vertices and 2048 indices.
void BufferedRenderer::ensureBufferCapacity(int n)
{
    if (m_capacity >= n)
        return;
    m_capacity = n;
    m_vertices = reset_vertex_memory(*m_streams, n);
    const u32 indexBytes = (u32)n * 2 * sizeof(uint16_t);
    u8* indices = new u8[indexBytes]();
    m_primitives.IndexBuffer->reset(indexBytes, indices, true);
    m_indices = reinterpret_cast<uint16_t*>(indices);
}

void BufferedRenderer::append(const Vertex* src, int count)
{
    std::memcpy(m_vertices + m_end, src, (size_t)count * sizeof(Vertex));
    m_end += count;
}

// Vertex counts here have two bases: the primitive's range is relative to the batch, while the
// streams count from the start of the memory, because flush() shifts them only while it draws.
void BufferedRenderer::syncCounts()
{
    m_primitives.ElementCount = (u32)m_index_count;
    m_primitives.VertexStart = 0;
    m_primitives.VertexEnd = (u32)(m_end - m_base);
    m_streams->setVertexCount((u32)m_end);
}

void BufferedRenderer::queueBuffer(const Vertex* src, int n, E_PRIMITIVE_TYPE type, bool opaque)
{
    // Longer than 16-bit indices reach: pieces that overlap by two vertices (an even start keeps a
    // strip's winding), or whole triangles of a list.
    const int piece = type == EPT_TRIANGLE_STRIP ? MaxBatchVertices - 4 : (MaxBatchVertices - 4) / 3 * 3;
    if (n > piece) {
        // A strip of 100000 vertices goes out as 0 to 65531 and then 65530 to 99999; the two
        // shared vertices keep the triangles across the cut.
        const int step = type == EPT_TRIANGLE_STRIP ? piece - 2 : piece;
        for (int first = 0; first < n; first += step) {
            queueBuffer(src + first, std::min(piece, n - first), type, opaque);
            // Without this, a strip whose piece ends exactly at n would queue its last two
            // vertices again as a piece without triangles.
            if (first + piece >= n)
                break;
        }
        return;
    }
    const bool strip = type == EPT_TRIANGLE_STRIP;
    // A strip may need two extra slots: its first vertex repeated to join it to the batch, and its
    // last vertex repeated at the end.
    const int room = strip ? n + 2 : n;
    // An indexed list before this may have filled the index storage (two slots per vertex slot) on
    // fewer vertices.
    if (n + m_end + 2 >= m_capacity || type != m_primitives.PrimitiveType || m_end - m_base + room > MaxBatchVertices ||
        m_index_count + room > 2 * m_capacity) {
        // flush() draws with the primitive type still stored, so the new type may be set only
        // after it.
        flush();
        m_primitives.PrimitiveType = (u16)type;
    }
    ensureBufferCapacity(std::max(m_end + n + 2, (m_index_count + room + 1) / 2));
    // Strips are joined by triangles without area. A first quad takes indices 0 to 4, with 4
    // repeating vertex 3; the next adds 5 as a copy of its first vertex, then 6 to 9, then 10. Its
    // real triangles begin at the even position 6, so their winding holds.
    if (strip && m_end > m_base) {
        append(src, 1);
        appendIndex(m_end - 1);
    }
    for (int k = 0; k < n; k++)
        appendIndex(m_end + k);
    append(src, n);
    if (strip) {
        append(src + n - 1, 1);
        appendIndex(m_end - 1);
    }
    // One draw that isn't opaque makes the whole batch blend.
    m_batch_opaque = m_batch_opaque && opaque;
    syncCounts();
}

void BufferedRenderer::queueIndexedTriangles(const Vertex* src, int count, const uint16_t* idx, int n, bool opaque)
{
    if (count > MaxBatchVertices) {
        log_error("queueIndexedTriangles: %d vertices do not fit 16-bit indices\n", count);
        return;
    }
    if (count + m_end >= m_capacity || m_capacity < n + m_index_count || m_primitives.PrimitiveType != EPT_TRIANGLES ||
        m_end - m_base + count > MaxBatchVertices) {
        flush();
        m_primitives.PrimitiveType = EPT_TRIANGLES;
    }
    // Two index slots per vertex slot: a capacity of n indices needs n / 2 vertex slots.
    ensureBufferCapacity(std::max(m_end + count, (m_index_count + n + 1) / 2));
    // Incoming indices start at 0 for their own vertices; with 10 vertices already in the batch,
    // 0, 1, 2 become 10, 11, 12. The offset has to be taken before append() moves m_end.
    const int offset = m_end - m_base;
    for (int k = 0; k < n; k++)
        m_indices[m_index_count++] = (uint16_t)(idx[k] + offset);
    append(src, count);
    m_batch_opaque = m_batch_opaque && opaque;
    syncCounts();
}

// flush() calls this when it draws, so vertices queued under one blend mode must be flushed before
// another is set.
MaterialData& BufferedRenderer::currentMaterial()
{
    MaterialData& m = m_materials[m_blend_mode];
    return m.empty() ? m_materials[0] : m;
}

void BufferedRenderer::bindTexture(ITexture* texture)
{
    if (m_texture.get() == texture)
        return;
    // The queued vertices belong to the old texture, so they are drawn before it is replaced.
    flush();
    m_texture = texture;
}

void BufferedRenderer::setOnDriver(MaterialData& m, ITexture* texture)
{
    if (m.m_material) {
        if (m.m_texture_param != 0xFFFF)
            m.m_material->setParameter(m.m_texture_param, 0, boost::intrusive_ptr<ITexture>(texture));
        // An alpha-only texture samples as black with alpha: the added colour makes it white.
        if (m.m_colour_param != 0xFFFF && texture) {
            const bool alphaOnly = texture->getPixelFormat() == EPF_A8;
            m.m_material->setParameterCvt(m.m_colour_param, 0,
                                          alphaOnly ? SColorf(1, 1, 1, 0) : SColorf(0, 0, 0, 0));
        }
    }
    // Fills and lines with the solid texture can do without sampling it, provided the effect
    // offers such a technique.
    const bool solid = texture && texture == m_solid_texture && m.m_solid_technique != 255;
    m_driver->setMaterial(m.m_material, solid ? m.m_solid_technique : m.m_technique, nullptr);
    m_driver->setColorMask(m.m_colour_mask[0], m.m_colour_mask[1], m.m_colour_mask[2], m.m_colour_mask[3]);
}

namespace {
uint64_t s_flushCount = 0;
} // namespace

uint64_t BufferedRenderer::flushCount() { return s_flushCount; }

void BufferedRenderer::flush()
{
    // Without a context nothing is drawn and the batch stays queued.
    if (m_end - m_base == 0 || !m_context)
        return;
    ++s_flushCount;
    m_context->unlock_glyph_caches();
    // Moves the streams to the batch's first vertex, since the indices count from there. With
    // m_base at 100 the shift is 2400 bytes; it is taken back after the draw.
    m_streams->addOffset(m_base * (int)sizeof(Vertex));
    m_streams->setVertexCount((u32)(m_end - m_base));
    MaterialData& m = m_wire_frame ? getWireMaterial() : currentMaterial();
    // The batch may skip blending only if the material blends by source alpha; other blend modes
    // use the destination even at alpha 1.
    const bool unblended = m_batch_opaque && !m_wire_frame && blendsOverWithSourceAlpha(m);
    if (unblended)
        setBlendEnable(m, false);
    setOnDriver(m, m_texture.get());
    m_driver->draw(m_streams, m_primitives, nullptr);
    if (unblended)
        setBlendEnable(m, true);
    m_batch_opaque = true;
    m_streams->addOffset(-m_base * (int)sizeof(Vertex));
    if (m_buffer_mode == render_handler::BUFFER_APPEND) {
        // In append mode the next batch starts behind this one, and m_end goes on growing until
        // reset() or a flush in another mode. Otherwise the memory is reused from the start.
        m_base = m_end;
        m_streams->setVertexCount((u32)m_end);
    } else {
        m_base = m_end = 0;
        m_streams->setVertexCount(0);
    }
    m_index_count = 0;
    m_primitives.ElementCount = 0;
    m_primitives.VertexEnd = 0;
}

// Discards queued vertices without drawing them and gives slot 0 its plain state: all channels
// written, blending on, no depth test, filled polygons.
void BufferedRenderer::reset()
{
    m_base = m_end = m_index_count = 0;
    m_batch_opaque = true;
    syncCounts();
    MaterialData& m = m_materials[0];
    setColorMask(m, true, true, true, true);
    setBlendEnable(m, true);
    setDepthTestEnable(m, false);
    setPolygonMode(m, EPM_FILL);
}

// Sets the full state on each call, so earlier edits to this slot don't carry into the wire frame.
MaterialData& BufferedRenderer::getWireMaterial()
{
    MaterialData& m = m_materials[blend_mode::BLEND_WIRE_FRAME];
    setLineWidth(m, 1.0f);
    setColorMask(m, true, true, true, true);
    setBlendEnable(m, false);
    setDepthTestEnable(m, false);
    setPolygonMode(m, EPM_LINE);
    return m;
}

void BufferedRenderer::clearTextures()
{
    if (m_texture) {
        // The pending batch still needs the texture, so it is drawn before the reference goes.
        flush();
        m_texture.reset();
    }
    // Each material holds the last texture set on it as a parameter; clearing those lets the
    // textures go.
    for (MaterialData& m : m_materials)
        if (m.m_material && m.m_texture_param != 0xFFFF)
            m.m_material->setParameter(m.m_texture_param, 0, boost::intrusive_ptr<ITexture>());
}

// Works on the current blend mode's slot, so the mode has to be set first. The colour mask reaches
// the driver with the next setOnDriver().
void BufferedRenderer::applyMaskState(int state)
{
    MaterialData& m = currentMaterial();
    switch (state) {
    case 0:
        setDepthTestEnable(m, false);
        setDepthMask(m, false);
        setColorMask(m, true, true, true, true);
        break;
    case 1:
        // The mask shape is laid down in depth, with red, green and blue closed so that it doesn't
        // show as colour.
        setDepthTestEnable(m, true);
        setDepthFunc(m, ECF_LEQUAL);
        setDepthMask(m, true);
        setBlendEnable(m, false);
        setColorMask(m, false, false, false, true);
        break;
    default:
        // Only pixels whose depth equals the stored one pass, which confines drawing to the mask
        // as long as content is drawn at the mask's depth. Depth writes are off so that the mask
        // survives several draws.
        setDepthTestEnable(m, true);
        setDepthFunc(m, ECF_EQUAL);
        setDepthMask(m, false);
        setBlendEnable(m, true);
        setColorMask(m, true, true, true, true);
        break;
    }
}

} // namespace fplayer
