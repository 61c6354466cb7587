#pragma once
// Collects the Flash renderer's vertices into one vertex and one 16-bit index buffer and draws
// them with one driver call whenever texture, blend mode, primitive type or capacity changes.
#include "eng/video/CMaterial.h"
#include "eng/video/CVertexStreams.h"
#include "eng/video/IVideoDriver.h"
#include "eng/video/ITexture.h"
#include "fplayer/src/fplayer/effect.h"
#include "fplayer/src/fplayer/render_handler.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace fplayer {

class player_context;

// The one vertex layout of Flash drawing.
struct Vertex {
    float u, v;
    uint8_t colour[4]; // red, green, blue, alpha
    float x, y, z;
};
static_assert(sizeof(Vertex) == 24, "Vertex is 24 bytes");

// Vertex streams in the Vertex layout over one client-memory vertex buffer.
boost::intrusive_ptr<eng::video::CVertexStreams> make_vertex_streams(eng::video::IVideoDriver* driver);
// Hands a new zeroed array of n vertices to the streams' buffer, which frees the old one.
Vertex* reset_vertex_memory(eng::video::CVertexStreams& streams, int n);

// One blend-mode slot: a material of the effect, the technique it draws with, and the parameters the
// batcher feeds. The pass render state lives in the renderer; the colour write mask, which the pass
// does not carry, is kept here and set on the driver with the material.
struct MaterialData {
    boost::intrusive_ptr<eng::video::CMaterial> m_material;
    uint8_t m_technique = 0;
    // The same blending without the texture; 255 when the effect has none.
    uint8_t m_solid_technique = 255;
    uint16_t m_texture_param = 0xFFFF;
    uint16_t m_colour_param = 0xFFFF;
    bool m_colour_mask[4] = {true, true, true, true};

    void setMaterial(const boost::intrusive_ptr<eng::video::CMaterial>& material);
    bool empty() const { return !m_material; }
};

// Edits of the first pass of the slot's techniques; a pass is marked changed only when a value changes.
void setColorMask(MaterialData& m, bool r, bool g, bool b, bool a);
void setBlendEnable(MaterialData& m, bool on);
void setDepthTestEnable(MaterialData& m, bool on);
void setDepthFunc(MaterialData& m, eng::video::E_COMPARE_FUNC f);
void setDepthMask(MaterialData& m, bool on);
void setLineWidth(MaterialData& m, float width);
void setPolygonMode(MaterialData& m, eng::video::E_POLYGON_MODE mode);

class BufferedRenderer {
public:
    explicit BufferedRenderer(eng::video::IVideoDriver* driver);
    ~BufferedRenderer();
    BufferedRenderer(const BufferedRenderer&) = delete;
    BufferedRenderer& operator=(const BufferedRenderer&) = delete;

    void createBlendModeMaterial(const boost::intrusive_ptr<eng::video::CMaterialRenderer>& renderer, int id,
                                 const char* technique);
    // A triangle strip or triangle list of n vertices. Opaque: the draw sets its pixels whatever lies
    // below (opaque texels, alpha 1, normal blending); a batch of opaque draws only is drawn unblended,
    // which gives the same pixels without reading the destination.
    void queueBuffer(const Vertex* src, int n, eng::video::E_PRIMITIVE_TYPE type, bool opaque = false);
    void queueIndexedTriangles(const Vertex* src, int count, const uint16_t* indices, int n, bool opaque = false);
    void flush();
    // Whether every draw queued since the batch began is opaque (true for an empty batch).
    bool isBatchOpaque() const { return m_batch_opaque; }
    // Batches drawn by every renderer of the process so far (the frame benchmark reads it).
    static uint64_t flushCount();
    void ensureBufferCapacity(int n);
    void reset();
    MaterialData& getWireMaterial();
    void clearTextures();
    // 0 off, 1 submitting a mask, 2 drawing inside the mask.
    void applyMaskState(int state);

    // Makes the material current on the driver with the texture bound and the colour parameter that
    // suits its format; with the solid texture, its technique without the texture.
    void setOnDriver(MaterialData& m, eng::video::ITexture* texture);
    // The opaque white texture of colour fills and lines.
    void setSolidTexture(eng::video::ITexture* texture) { m_solid_texture = texture; }
    // The slot of the current blend mode, slot 0's when that one has no material.
    MaterialData& currentMaterial();
    MaterialData& material(int id) { return m_materials[id]; }

    eng::video::ITexture* getTexture() const { return m_texture.get(); }
    // Flushes first when the texture differs.
    void bindTexture(eng::video::ITexture* texture);
    int getBlendMode() const { return m_blend_mode; }
    void setBlendMode(int mode) { m_blend_mode = mode; }
    void setContext(player_context* context) { m_context = context; }
    void setWireFrame(bool on) { m_wire_frame = on; }
    bool isWireFrame() const { return m_wire_frame; }
    void setBufferMode(render_handler::buffer_mode mode) { m_buffer_mode = mode; }

    int getCapacity() const { return m_capacity; }
    // Queued since the batch began: vertices and indices.
    int getVertexCount() const { return m_end - m_base; }
    int getIndexCount() const { return m_index_count; }
    const Vertex* getVertices() const { return m_vertices + m_base; }
    const uint16_t* getIndices() const { return m_indices; }
    eng::video::E_PRIMITIVE_TYPE getPrimitiveType() const { return (eng::video::E_PRIMITIVE_TYPE)m_primitives.PrimitiveType; }

private:
    // Flushes and switches the batch's primitive when it cannot take count more vertices of that type.
    void append(const Vertex* src, int count);
    void appendIndex(int vertex) { m_indices[m_index_count++] = (uint16_t)(vertex - m_base); }
    void syncCounts();

    render_handler::buffer_mode m_buffer_mode = render_handler::BUFFER_REUSE;
    bool m_wire_frame = false;
    bool m_batch_opaque = true;
    int m_base = 0;
    int m_end = 0;
    int m_capacity = 0;
    int m_index_count = 0;
    boost::intrusive_ptr<eng::video::CVertexStreams> m_streams;
    eng::video::CPrimitiveStream m_primitives;
    Vertex* m_vertices = nullptr;
    uint16_t* m_indices = nullptr;
    eng::video::IVideoDriver* m_driver;
    player_context* m_context = nullptr;
    MaterialData m_materials[blend_mode::BLEND_COUNT];
    boost::intrusive_ptr<eng::video::ITexture> m_texture;
    eng::video::ITexture* m_solid_texture = nullptr;
    int m_blend_mode = 0;
};

} // namespace fplayer
