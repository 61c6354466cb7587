#pragma once
// The disc the shadow pass draws under every body: a centre and 8 border points of a unit square
// in the x-z plane, a fan of 8 triangles. Bodies rewrite its heights and colours before each draw.
#include "Game/engine/TTFMgr.h"
#include "eng/core/matrix4.h"
#include "eng/video/CVertexStreams.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace eng::video {
class CMaterial;
class IVideoDriver;
} // namespace eng::video

struct ShadowVertex {
    float x, y, z;
    float u, v;
    uint32_t colour;
};
struct ShadowMeshArrays {
    ShadowVertex vertices[9];
    uint16_t indices[24];
};
// The disc at rest: every height 0, texture coordinates (x + 0.5, z + 0.5), white.
ShadowMeshArrays BuildShadowMeshArrays();

class ShadowMesh {
public:
    static constexpr int kVertices = 9;

    // Null (logged) without a driver that makes buffers.
    static std::unique_ptr<ShadowMesh> Make(eng::video::IVideoDriver* driver);

    const ShadowMeshArrays& Rest() const { return m_rest; }
    // Vertex i as the next draw reads it.
    TTFVertex& Vertex(int i) { return m_vertices[size_t(i)]; }
    void Draw(eng::video::IVideoDriver& driver, const eng::core::CMatrix4<float>& world,
              const boost::intrusive_ptr<eng::video::CMaterial>& material);

private:
    ShadowMesh() = default;

    ShadowMeshArrays m_rest{};
    // Read in place by the vertex buffer: never resized after Make.
    std::vector<TTFVertex> m_vertices;
    std::vector<eng::u16> m_indices;
    boost::intrusive_ptr<eng::video::CVertexStreams> m_streams;
    eng::video::CPrimitiveStream m_triangles;
};
