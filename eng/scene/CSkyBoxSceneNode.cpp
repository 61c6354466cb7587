/*
 * Draws a textured cube around the active camera as the background of the scene. The constructor
 * makes one material per face, and buildVertices() fills a single buffer with four vertices per
 * face. The node registers for the sky box pass, where render() picks drawFaces() for a
 * perspective camera or drawOrthogonal(), which stretches a single face's texture over the render
 * target. Materials, vertex groups and textures share one face numbering: front, left, back,
 * right, top, bottom. A face without a texture is left out.
 */
#include "eng/scene/CSkyBoxSceneNode.h"

#include "eng/os/Printer.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/IBuffer.h"
#include "eng/video/IRenderTarget.h"
#include "eng/video/IVideoDriver.h"

#include <cmath>
#include <cstring>
#include <new>

namespace eng {
namespace scene {

namespace {

const u32 kFaceVertices = 4;
const u32 kVertexCount = 6 * kFaceVertices;
// Five floats of 4 bytes. It must equal the size of one kFaces row, since buildVertices() copies
// this many bytes from each.
const u16 kStride = 20;
const u32 kAttributes = (1u << video::EVA_POSITION) | (1u << video::EVA_TEXCOORD0);

// u, v, x, y, z of each face's fan; faces: front, left, back, right, top, bottom.
const f32 kFaces[kVertexCount][5] = {
    {1, 1, -10, -10, -10}, {0, 1, 10, -10, -10}, {0, 0, 10, 10, -10},   {1, 0, -10, 10, -10},
    {1, 1, 10, -10, -10},  {0, 1, 10, -10, 10},  {0, 0, 10, 10, 10},    {1, 0, 10, 10, -10},
    {1, 1, 10, -10, 10},   {0, 1, -10, -10, 10}, {0, 0, -10, 10, 10},   {1, 0, 10, 10, 10},
    {1, 1, -10, -10, 10},  {0, 1, -10, -10, -10}, {0, 0, -10, 10, -10}, {1, 0, -10, 10, 10},
    {1, 1, 10, 10, -10},   {0, 1, 10, 10, 10},   {0, 0, -10, 10, 10},   {1, 0, -10, 10, -10},
    {0, 0, 10, -10, 10},   {1, 0, 10, -10, -10}, {1, 1, -10, -10, -10}, {0, 1, -10, -10, 10}};

// With repeat wrapping, filtering at u or v of 0 or 1 would blend in the opposite border and show
// seams along the cube's edges. The mode is set on the texture itself, so other users of the same
// texture get it too.
void clampToEdge(video::ITexture& texture)
{
    texture.setWrapU(video::ETWM_CLAMP_TO_EDGE);
    texture.setWrapV(video::ETWM_CLAMP_TO_EDGE);
}

} // namespace

CSkyBoxSceneNode::CSkyBoxSceneNode(video::IVideoDriver* driver, const TexturePtr& top, const TexturePtr& bottom,
                                   const TexturePtr& left, const TexturePtr& right, const TexturePtr& front,
                                   const TexturePtr& back, s32 id)
    : ISceneNode(id), Box(0, 0, 0, 0, 0, 0), TextureParameter(0xFFFF)
{
    // Box is a single point at the origin and says nothing about where the cube is drawn, so
    // culling by it would drop the sky whenever that point is out of view.
    setAutomaticCulling(CULLING_OFF);
    video::CMaterialRendererManager* renderers = driver ? driver->getMaterialRendererManager() : nullptr;
    if (!renderers)
        return;
    const boost::intrusive_ptr<video::CMaterialRenderer>& renderer =
        renderers->get(renderers->createMaterialRenderer(video::EMT_UNLIT_TEXTURED_NO_DEPTH));
    // 0xFFFF stands for a parameter that is not there; the colour is set only when the renderer
    // has one.
    u16 colorParameter = 0xFFFF;
    if (renderer) {
        TextureParameter = renderer->getParameterID(video::ESPT_TEXTURE, 0);
        colorParameter = renderer->getParameterID(video::ESPT_DIFFUSE_COLOR, 0);
    }
    // Reorders the constructor's arguments (top, bottom, left, right, front, back) into the face
    // order of kFaces. Both must change together.
    const TexturePtr* textures[6] = {&front, &left, &back, &right, &top, &bottom};
    for (u32 face = 0; face < 6; ++face) {
        Materials[face] = renderers->createMaterialInstance(video::EMT_UNLIT_TEXTURED_NO_DEPTH);
        const TexturePtr& texture = *textures[face];
        if (!texture || !Materials[face])
            continue;
        clampToEdge(*texture);
        Materials[face]->setParameter(TextureParameter, 0, texture);
        if (colorParameter != 0xFFFF)
            Materials[face]->setParameter(colorParameter, 0, video::SColor(0xFFFFFFFF));
    }
    // The attribute map is built from the vertex streams, so they have to exist first.
    buildVertices(driver);
    if (renderer && VertexStreams)
        AttributeMap = video::CMaterialVertexAttributeMap::allocate(renderer, VertexStreams);
}

CSkyBoxSceneNode::~CSkyBoxSceneNode() = default;

void CSkyBoxSceneNode::buildVertices(video::IVideoDriver* driver)
{
    boost::intrusive_ptr<video::IBuffer> buffer =
        driver->createBuffer(video::EBT_VERTEX, video::EBU_MEMORY, 0, nullptr, true);
    boost::intrusive_ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(kAttributes);
    u8* memory = new (std::nothrow) u8[kVertexCount * kStride];
    if (!buffer || !streams || !memory) {
        delete[] memory;
        os::Printer::log("sky box: no vertex buffer", ELL_ERROR);
        return;
    }
    for (u32 i = 0; i < kVertexCount; ++i)
        std::memcpy(memory + i * kStride, kFaces[i], kStride);
    // The buffer takes over the array here, which is why it is deleted only on the failure path
    // above.
    buffer->reset(kVertexCount * kStride, memory, true);
    video::SVertexStreamData data[2];
    // Position: three floats after the 8 bytes of u and v that open each record. The second entry
    // describes u and v at offset 0.
    data[0].Buffer = buffer.get();
    data[0].Offset = 8;
    data[0].Type = video::EVAVT_FLOAT;
    data[0].Count = 3;
    data[0].Stride = kStride;
    data[1].Buffer = buffer.get();
    data[1].Offset = 0;
    data[1].Type = video::EVAVT_FLOAT;
    data[1].Count = 2;
    data[1].Stride = kStride;
    streams->setupStreams(data, kAttributes, false);
    streams->setVertexCount(kVertexCount);
    // Set only once the streams are complete, so a non-null VertexStreams tells drawFaces() and
    // the constructor that the geometry is usable.
    VertexStreams = streams;
}

const boost::intrusive_ptr<video::CMaterial>& CSkyBoxSceneNode::getMaterial(u32 index) const
{
    return index < 6 ? Materials[index] : ISceneNode::getMaterial(index);
}

CSkyBoxSceneNode::TexturePtr CSkyBoxSceneNode::getFaceTexture(u32 face) const
{
    TexturePtr texture;
    if (face < 6 && Materials[face] && TextureParameter != 0xFFFF)
        Materials[face]->getParameter(TextureParameter, 0, texture);
    return texture;
}

bool CSkyBoxSceneNode::onRegisterSceneNode()
{
    // No material is passed because the node has six; drawFaces() sets each one itself.
    if (SceneManager)
        SceneManager->registerNodeForRendering(this, boost::intrusive_ptr<video::CMaterial>(), nullptr,
                                               RENDER_PASS_SKY_BOX, nullptr, NODE_RENDERING_LAYER);
    return true;
}

// Compares the sizes of the components, so the length of look does not matter. Ties go to X before
// Y and to Y before Z; a zero vector therefore ends in the first branch.
u32 CSkyBoxSceneNode::faceInView(const core::vector3d<f32>& look)
{
    const f32 x = std::fabs(look.X), y = std::fabs(look.Y), z = std::fabs(look.Z);
    if (x >= y && x >= z)
        return look.X > 0 ? 0 : 2;
    if (y >= z)
        return look.Y > 0 ? 4 : 5;
    // For ordinary numbers this test holds whenever it is reached, as the two above have ruled out
    // X and Y. The final return is left for NaN components, which fail the comparisons.
    if (z > x && z > y)
        return look.Z > 0 ? 1 : 3;
    return 0;
}

void CSkyBoxSceneNode::render(void*)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    ICameraSceneNode* camera = SceneManager ? SceneManager->getActiveCamera() : nullptr;
    if (!driver || !camera)
        return;
    if (camera->isOrthogonal())
        drawOrthogonal(driver, *camera);
    else
        drawFaces(driver, *camera);
}

void CSkyBoxSceneNode::drawFaces(video::IVideoDriver* driver, const ICameraSceneNode& camera)
{
    if (!VertexStreams)
        return;
    core::CMatrix4<f32> world = AbsoluteTransformation;
    // Replaces the node's translation with the camera's position but keeps its rotation and scale,
    // so the viewer stays at the centre and can never approach a face.
    world.setTranslation(camera.getAbsolutePosition());
    driver->setTransform(video::ETS_WORLD, world);
    for (u32 face = 0; face < 6; ++face) {
        // A texture also proves that Materials[face] is not null, which the lines below depend on.
        if (!getFaceTexture(face))
            continue;
        const boost::intrusive_ptr<video::CMaterial>& material = Materials[face];
        driver->setMaterial(material, material->getTechnique(),
                            AttributeMap ? AttributeMap->get(material->getTechnique()) : nullptr);
        video::CPrimitiveStream fan;
        // Four fan vertices make two triangles. The range end is exclusive: face 4 uses vertices
        // 16 to 19, with VertexStart 16 and VertexEnd 20.
        fan.ElementCount = kFaceVertices;
        fan.VertexStart = kFaceVertices * face;
        fan.VertexEnd = kFaceVertices * face + kFaceVertices;
        fan.PrimitiveType = video::EPT_TRIANGLE_FAN;
        driver->draw(VertexStreams, fan, nullptr);
    }
}

void CSkyBoxSceneNode::drawOrthogonal(video::IVideoDriver* driver, const ICameraSceneNode& camera)
{
    core::vector3d<f32> look = camera.getTarget() - camera.getAbsolutePosition();
    // Guards the case of a camera whose target is its own position.
    if (look.getLength() != 0)
        look.normalize();
    const TexturePtr texture = getFaceTexture(faceInView(look));
    video::IRenderTarget* target = driver->getCurrentRenderTarget();
    if (!texture || !target)
        return;
    const core::dimension2d<int>& screen = target->getSize();
    const core::dimension2d<u32> size = texture->getSize();
    video::C2DDriver::draw2DImage(driver, texture, core::rect<int>(-1, 0, screen.Width - 1, screen.Height),
                           core::rect<int>(0, 0, (int)size.Width, (int)size.Height), nullptr, nullptr, false);
}

ISceneNode* CSkyBoxSceneNode::clone(ISceneNode*, CSceneManager* newManager)
{
    CSceneManager* manager = newManager ? newManager : SceneManager;
    video::IVideoDriver* driver = manager ? manager->getVideoDriver() : nullptr;
    // Passing null textures still gives the copy its own vertices, attribute map and parameter ID.
    // Without a manager there is no driver, and the copy has nothing to draw.
    CSkyBoxSceneNode* copy = new CSkyBoxSceneNode(driver, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ID);
    copy->cloneMembers(this);
    // Replaces the materials the constructor just made. From here a texture or parameter change on
    // a face shows in both nodes.
    for (u32 face = 0; face < 6; ++face)
        copy->Materials[face] = Materials[face];
    return copy;
}

} // namespace scene
} // namespace eng
