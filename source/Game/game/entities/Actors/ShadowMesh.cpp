/*
 * Builds a flat nine-point fan, puts it into driver buffers and draws it with a given transform
 * and material. Make keeps two copies of the points: m_rest holds the shape at rest, while
 * m_vertices is the one the streams are made from and the one that changes through Vertex before
 * Draw.
 */
#include "Game/game/entities/Actors/ShadowMesh.h"

#include "Game/engine/AtlasTexture.h"
#include "base/thread/Logger.h"
#include "eng/video/CMaterial.h"
#include "eng/video/IVideoDriver.h"

ShadowMeshArrays BuildShadowMeshArrays()
{
    // The points run round the edge in order, since each triangle joins two neighbours with the
    // centre.
    static const float border[8][2] = {{-0.5f, -0.5f}, {-0.5f, 0}, {-0.5f, 0.5f}, {0, 0.5f},
                                       {0.5f, 0.5f},   {0.5f, 0},  {0.5f, -0.5f}, {0, -0.5f}};
    ShadowMeshArrays a{};
    a.vertices[0] = {0, 0, 0, 0.5f, 0.5f, 0xFFFFFFFFu};
    for (int i = 0; i < 8; ++i) {
        const float x = border[i][0], z = border[i][1];
        // Shifts the range -0.5 to 0.5 onto 0 to 1: the point (-0.5, 0.5) gets texture coordinates
        // (0, 1).
        a.vertices[i + 1] = {x, 0, z, x + 0.5f, z + 0.5f, 0xFFFFFFFFu};
    }
    for (int i = 0; i < 8; ++i) {
        a.indices[i * 3] = 0;
        a.indices[i * 3 + 1] = static_cast<uint16_t>(i + 1);
        // The last triangle closes the fan at vertex 1: i = 7 gives 0, 8, 1.
        a.indices[i * 3 + 2] = static_cast<uint16_t>(i == 7 ? 1 : i + 2);
    }
    return a;
}

std::unique_ptr<ShadowMesh> ShadowMesh::Make(eng::video::IVideoDriver* driver)
{
    if (!driver)
        return nullptr;
    std::unique_ptr<ShadowMesh> mesh(new ShadowMesh());
    mesh->m_rest = BuildShadowMeshArrays();
    for (const ShadowVertex& v : mesh->m_rest.vertices)
        mesh->m_vertices.push_back({v.x, v.y, v.z, v.u, v.v, v.colour});
    mesh->m_indices.assign(std::begin(mesh->m_rest.indices), std::end(mesh->m_rest.indices));
    mesh->m_streams = MakeTextStreams(driver, mesh->m_vertices);
    mesh->m_triangles.IndexBuffer = driver->createBuffer(eng::video::EBT_INDEX, eng::video::EBU_MEMORY,
                                                         eng::u32(mesh->m_indices.size() * sizeof(eng::u16)),
                                                         mesh->m_indices.data(), false);
    if (!mesh->m_streams || !mesh->m_triangles.IndexBuffer) {
        LOG_E("shadow mesh: the driver made no buffers");
        return nullptr;
    }
    mesh->m_triangles.ElementCount = eng::u32(mesh->m_indices.size());
    mesh->m_triangles.VertexEnd = kVertices;
    mesh->m_triangles.IndexType = eng::video::EIT_16BIT;
    mesh->m_triangles.PrimitiveType = eng::video::EPT_TRIANGLES;
    return mesh;
}

void ShadowMesh::Draw(eng::video::IVideoDriver& driver, const eng::core::CMatrix4<float>& world,
                      const boost::intrusive_ptr<eng::video::CMaterial>& material)
{
    driver.setTransform(eng::video::ETS_WORLD, world);
    // A null material is passed on with technique 255 instead of being dereferenced.
    driver.setMaterial(material, material ? material->getTechnique() : eng::u8(255), nullptr);
    driver.draw(m_streams, m_triangles, nullptr);
}
