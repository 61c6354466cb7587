/*
 * Collects textured, rotated quads in a CPU-side vertex array and submits them in a single draw.
 * Create sizes the array once and builds the streams over it, AddQuad fills the next six vertices,
 * and Draw submits the filled front part. The quad count is the shared state: Clear rewinds it and
 * leaves the old vertices to be overwritten. Create has to succeed before quads can be added,
 * since capacity comes from the array size.
 */
#include "Game/game/entities/Actors/IndicatorMesh.h"

#include "Game/engine/3d/CCustomMaterialManager.h"
#include "Game/engine/AtlasTexture.h"
#include "base/thread/Logger.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

#include <cmath>

namespace {
// Corners of a quad as (-,-), (-,+), (+,-), (+,-), (-,+), (+,+) with their offsets in the cell.
constexpr float kCorners[IndicatorMesh::kVerticesPerQuad][4] = {
    {-1, -1, 0, 0},    {-1, 1, 0, 0.5f},    {1, -1, 0.25f, 0},
    {1, -1, 0.25f, 0}, {-1, 1, 0, 0.5f},    {1, 1, 0.25f, 0.5f},
};
constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;
} // namespace

IndicatorMesh::IndicatorMesh() = default;
IndicatorMesh::~IndicatorMesh() = default;

bool IndicatorMesh::Create(int count, eng::video::IVideoDriver* driver, const char* texture)
{
    // The vertex total must stay within 65535, so 10922 quads (65532 vertices) is the largest mesh
    // accepted and 10923 is refused.
    if (count <= 0 || count * kVerticesPerQuad > 0xFFFF) {
        LOG_E("PlayGround: %d indicators do not fit a 16-bit index buffer", count);
        return false;
    }
    // The array gets its final size before the streams are made over its storage.
    m_vertices.assign(size_t(count) * kVerticesPerQuad, TTFVertex{0, 0, 0, 0, 0, 0xFFFFFFFFu});
    m_quads = 0;
    m_streams = MakeTextStreams(driver, m_vertices);
    const CCustomMaterialManager* materials = CCustomMaterialManager::s_instance.load();
    m_material = materials ? materials->createMaterialInstance(eng::video::EMT_UNLIT_TEXTURED_BLEND_NO_DEPTH) : nullptr;
    m_texture = texture ? texture : "";
    return true;
}

void IndicatorMesh::AttachTexture(eng::video::IVideoDriver& driver)
{
    // The name is taken out before the load, so a texture that fails to load is not tried again on
    // the next draw. The explicit clear is needed because a moved-from string has no guaranteed
    // content.
    const std::string name = std::move(m_texture);
    m_texture.clear();
    eng::video::CTextureManager* textures = driver.getTextureManager();
    if (boost::intrusive_ptr<eng::video::ITexture> image = textures ? textures->getTexture(name.c_str()) : nullptr) {
        image->setWrapU(eng::video::ETWM_CLAMP_TO_EDGE);
        image->setWrapV(eng::video::ETWM_CLAMP_TO_EDGE);
        if (m_material)
            SetMaterialTexture(m_material, image);
    }
}

bool IndicatorMesh::AddQuad(eng::core::vector2d<float> centre, float side, float degrees, int cell)
{
    if (m_quads >= Capacity())
        return false;
    cell = cell < 0 || cell >= kAtlasCells ? 0 : cell;
    // Cell 6 is column 2 of row 1, so u0 and v0 are both 0.5 and the quad spans u 0.5 to 0.75 and
    // v 0.5 to 1.
    const float u0 = 0.25f * float(cell % kAtlasColumns);
    const float v0 = 0.5f * float(cell / kAtlasColumns);
    const float c = std::cos(degrees * kRadiansPerDegree);
    const float s = std::sin(degrees * kRadiansPerDegree);
    const float half = side * 0.5f;
    TTFVertex* out = &m_vertices[size_t(m_quads) * kVerticesPerQuad];
    for (int i = 0; i < kVerticesPerQuad; ++i) {
        // With side 2 and 90 degrees, corner (1,-1) lands at offset (1,1) from the centre.
        const float dx = kCorners[i][0] * half;
        const float dy = kCorners[i][1] * half;
        out[i] = TTFVertex{centre.X + dx * c - dy * s, centre.Y + dx * s + dy * c, 0, u0 + kCorners[i][2],
                           v0 + kCorners[i][3], 0xFFFFFFFFu};
    }
    ++m_quads;
    return true;
}

void IndicatorMesh::Draw(eng::video::IVideoDriver& driver)
{
    if (!m_streams || m_quads == 0)
        return;
    if (!m_texture.empty())
        AttachTexture(driver);
    driver.setTransform(eng::video::ETS_WORLD, eng::core::CMatrix4<float>());
    driver.setMaterial(m_material, m_material ? m_material->getTechnique() : eng::u8(255), nullptr);
    const eng::u32 vertices = eng::u32(m_quads * kVerticesPerQuad);
    eng::video::CPrimitiveStream triangles;
    triangles.ElementCount = vertices;
    triangles.VertexEnd = vertices;
    triangles.IndexType = eng::video::EIT_NONE;
    triangles.PrimitiveType = eng::video::EPT_TRIANGLES;
    driver.draw(m_streams, triangles, nullptr);
}
