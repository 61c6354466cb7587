/*
 * Dims the tank with one translucent quad whose depth follows the selected fish. The constructor
 * fixes the colour, the triangles and the streams once; after that only vertex positions change.
 * While the node is visible, onRegisterSceneNode queues it, and render asks QuadDepth for the
 * plane, lets PlaceVertices write the corners and draws them.
 */
#include "Game/engine/3d/BlackScreenSceneNode.h"

#include "Game/engine/3d/BillboardSupport.h"
#include "Game/engine/3d/CCustomMaterialManager.h"
#include "Game/engine/3d/ModelSupport.h"
#include "Game/engine/AtlasTexture.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "eng/scene/CSceneManager.h"
#include "eng/video/CMaterial.h"
#include "eng/video/IVideoDriver.h"

#include <iterator>

namespace eng {
namespace scene {

namespace {

// Alpha sits in the top byte and the colour bytes are zero: 125 << 24 is 0x7D000000, a black of
// about 49 percent opacity.
constexpr uint32_t kDimColour = uint32_t(BlackScreenSceneNode::kAlpha) << 24;
// Four triangles around the centre vertex 4.
const u16 kDimIndices[] = {0, 2, 4, 0, 4, 1, 2, 3, 4, 4, 3, 1};

} // namespace

// Colour is written here and never again, and the streams and index list are not rebuilt later, so
// the vertex count has to stay at five.
BlackScreenSceneNode::BlackScreenSceneNode()
    : m_vertices(5, TTFVertex{0, 0, 0, 0, 0, kDimColour}), m_indices(std::begin(kDimIndices), std::end(kDimIndices))
{
    if (CCustomMaterialManager* materials = CCustomMaterialManager::s_instance.get())
        m_material = materials->createMaterialInstance(video::EMT_UNLIT_NON_TEXTURED_BLEND);
    m_streams = MakeTextStreams(modelsupport::Driver(), m_vertices);
    m_triangles = billboard::MakeTriangles(modelsupport::Driver(), m_indices, u32(m_vertices.size()));
    // The bounding box is a fixed cube from -1 to 1 that does not follow the vertices, so culling
    // by it could drop a quad that fills the view.
    setAutomaticCulling(CULLING_OFF);
    // Starts hidden; until it is made visible, it is neither queued nor drawn.
    setVisible(false);
}

BlackScreenSceneNode::~BlackScreenSceneNode() = default;

const boost::intrusive_ptr<video::CMaterial>& BlackScreenSceneNode::getMaterial(u32) const
{
    return m_material;
}

bool BlackScreenSceneNode::onRegisterSceneNode()
{
    // An invisible node is simply not queued; the return value is true either way.
    if (isVisible() && getSceneManager())
        getSceneManager()->registerNodeForRendering(this, m_material, nullptr, E_SCENE_NODE_RENDER_PASS(8));
    return true;
}

float BlackScreenSceneNode::QuadDepth()
{
    Aquarium* tank = Aquarium::s_instance.get();
    Aquarium::Vec3 fish;
    // A selected fish at Z 12 gives 9. The position is read only if the call succeeded, so the
    // unset vector is never used.
    return tank && tank->GetSelectedFishPosition(fish) ? fish.Z - 3 : aquarium_max_z + kMargin;
}

void BlackScreenSceneNode::PlaceVertices(float z)
{
    const float left = aquarium_min_x - kMargin, right = aquarium_max_x + kMargin;
    const float top = aquarium_max_y + kMargin, bottom = aquarium_min_y - kMargin;
    // The order must match kDimIndices: 0 and 1 are the top corners, 2 and 3 the bottom ones. With
    // it, all four triangles wind the same way.
    const float corners[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    for (int i = 0; i < 4; ++i) {
        m_vertices[size_t(i)].x = corners[i][0];
        m_vertices[size_t(i)].y = corners[i][1];
        m_vertices[size_t(i)].z = z;
    }
    m_vertices[4].x = (left + right) / 2;
    m_vertices[4].y = (top + bottom) / 2;
    m_vertices[4].z = z;
}

void BlackScreenSceneNode::render(void*)
{
    video::IVideoDriver* driver = modelsupport::Driver();
    if (!isVisible() || !driver || !m_streams)
        return;
    // Without a material there is no technique to ask for, and 255 is passed in its place.
    driver->setMaterial(m_material, m_material ? m_material->getTechnique() : u8(255), nullptr);
    // The vertices already hold tank coordinates, so a default matrix is set and the node's own
    // transform plays no part.
    driver->setTransform(video::ETS_WORLD, core::CMatrix4<float>());
    // Done on every draw because the selected fish may have moved or changed since the last one.
    PlaceVertices(QuadDepth());
    driver->draw(m_streams, m_triangles, nullptr);
}

} // namespace scene
} // namespace eng
