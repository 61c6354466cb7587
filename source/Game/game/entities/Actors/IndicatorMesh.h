#pragma once
// The play ground's overlay mesh: up to a fixed number of screen quads (two triangles each),
// each textured with one cell of the indicator atlas (4 x 2 cells), drawn in one call.
#include "Game/engine/TTFMgr.h"
#include "eng/core/vector2d.h"
#include "eng/video/CVertexStreams.h"

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

namespace eng::video {
class CMaterial;
class IVideoDriver;
} // namespace eng::video

class IndicatorMesh {
public:
    static constexpr int kVerticesPerQuad = 6;
    static constexpr int kAtlasColumns = 4;
    static constexpr int kAtlasCells = 8;

    IndicatorMesh();
    ~IndicatorMesh();
    IndicatorMesh(const IndicatorMesh&) = delete;
    IndicatorMesh& operator=(const IndicatorMesh&) = delete;

    // Room for count quads; the driver's buffers and the material when there is a driver. The texture
    // is loaded by the first draw: the mesh is made with the game's objects at start-up and drawn only
    // in a match.
    bool Create(int count, eng::video::IVideoDriver* driver, const char* texture);
    bool IsCreated() const { return !m_vertices.empty(); }
    int Capacity() const { return int(m_vertices.size()) / kVerticesPerQuad; }
    void Clear() { m_quads = 0; }
    // A side x side quad centred at the point, turned by degrees, showing atlas cell (0..7);
    // false once the mesh is full.
    bool AddQuad(eng::core::vector2d<float> centre, float side, float degrees, int cell);
    int QuadCount() const { return m_quads; }
    const TTFVertex& Vertex(int i) const { return m_vertices[size_t(i)]; }
    // The quads added since the last Clear, with an identity world transform.
    void Draw(eng::video::IVideoDriver& driver);

private:
    void AttachTexture(eng::video::IVideoDriver& driver);

    std::string m_texture;
    // Read in place by the vertex buffer: never resized after Create.
    std::vector<TTFVertex> m_vertices;
    boost::intrusive_ptr<eng::video::CVertexStreams> m_streams;
    boost::intrusive_ptr<eng::video::CMaterial> m_material;
    int m_quads = 0;
};
