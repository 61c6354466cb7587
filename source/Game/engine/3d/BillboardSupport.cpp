/*
 * Places camera-facing quads in the scene and sets up what they draw with. A billboard is hung
 * under the game's root by Attach, queued by Register when the active camera can see it, and
 * turned towards that camera by FacingTransform; Detach ends its life. These functions hold no
 * state of their own: camera and position are looked up through the node on each call, so results
 * are as fresh as the node's absolute transformation. SetIconTexture and MakeTriangles supply the
 * material parameters and index stream such a quad is drawn with.
 */
#include "Game/engine/3d/BillboardSupport.h"

#include "Game/game/Game.h"
#include "Game/engine/3d/SceneMgr.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/ICameraSceneNode.h"
#include "eng/scene/ISceneNode.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/IBuffer.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"

namespace billboard {

namespace {

// Gives null for a null node, for a node outside any scene manager and for a scene without an
// active camera, so callers need only one test.
const eng::scene::ICameraSceneNode* Camera(const eng::scene::ISceneNode* node)
{
    eng::scene::CSceneManager* scene = node ? node->getSceneManager() : nullptr;
    return scene ? scene->getActiveCamera() : nullptr;
}

// Outside the frustum's box on an axis, or wholly on the outer side of one of its planes.
bool Culled(const eng::scene::SViewFrustum& frustum, const eng::core::aabbox3d<float>& box)
{
    // The cheap test of box against box comes first and settles most distant nodes; touching edges
    // count as inside, because the comparisons are strict.
    const eng::core::aabbox3d<float>& bounds = frustum.getBoundingBox();
    if (box.MinEdge.X > bounds.MaxEdge.X || box.MaxEdge.X < bounds.MinEdge.X || box.MinEdge.Y > bounds.MaxEdge.Y ||
        box.MaxEdge.Y < bounds.MinEdge.Y || box.MinEdge.Z > bounds.MaxEdge.Z || box.MaxEdge.Z < bounds.MinEdge.Z)
        return true;
    // The planes' normals point out of the frustum, so a positive distance means outside. For each
    // plane the box corner lying furthest inwards is picked by the signs of the normal; if even
    // that corner is outside, the whole box is. With normal (1, 0, 0) and D -10, a box from X 12
    // to 14 gives 12 - 10 = 2 and is culled, while one from 8 to 14 gives -2 and stays.
    for (const eng::core::plane3d<float>& plane : frustum.Planes) {
        const eng::core::vector3d<float> nearest(plane.Normal.X > 0 ? box.MinEdge.X : box.MaxEdge.X,
                                                 plane.Normal.Y > 0 ? box.MinEdge.Y : box.MaxEdge.Y,
                                                 plane.Normal.Z > 0 ? box.MinEdge.Z : box.MaxEdge.Z);
        if (plane.Normal.dotProduct(nearest) + plane.D > 0)
            return true;
    }
    // A box that straddles a plane ends here too, so partly visible billboards are kept.
    return false;
}

} // namespace

// Each link of the chain may still be missing while the game starts or shuts down, hence a null
// test at every step.
eng::scene::ISceneNode* GameRoot()
{
    const Game* game = Game::getInstance();
    const SceneMgr* scene = game ? game->GetSceneMgr() : nullptr;
    eng::scene::CSceneManager* engine = scene ? scene->GetEngSceneMgr() : nullptr;
    return engine ? engine->getRootSceneNode() : nullptr;
}

eng::scene::ISceneNode* Attach(eng::scene::ISceneNode* billboard)
{
    // Without a root the billboard comes back with no parent, and nothing here hangs it up later.
    if (eng::scene::ISceneNode* root = GameRoot())
        root->addChild(billboard);
    return billboard;
}

void Detach(eng::scene::ISceneNode* billboard)
{
    if (!billboard)
        return;
    // The node leaves its parent first, while the caller's own reference still keeps it alive;
    // drop then gives that reference up, so the pointer must not be used afterwards.
    billboard->remove();
    billboard->drop();
}

bool Register(eng::scene::ISceneNode* node, const eng::core::aabbox3d<float>& local, eng::core::aabbox3d<float>& world,
              const boost::intrusive_ptr<eng::video::CMaterial>& material)
{
    const eng::scene::ICameraSceneNode* camera = Camera(node);
    if (!camera)
        return false;
    // Only the translation is taken from the node: its rotation and scale do not affect the box,
    // so `local` must already be large enough for the quad at whatever angle it faces.
    const eng::core::vector3d<float> at = node->getAbsoluteTransformation().getTranslation();
    // Written before the culling test, so a culled node still gets a current world box. Without a
    // camera the function has already returned and `world` keeps its old value.
    world = eng::core::aabbox3d<float>(local.MinEdge + at, local.MaxEdge + at);
    const eng::scene::SViewFrustum* frustum = camera->getViewFrustum();
    // A camera with no frustum culls nothing, and the node is registered.
    if (frustum && Culled(*frustum, world))
        return false;
    return node->getSceneManager()->registerNodeForRendering(node, material, nullptr,
                                                             eng::scene::E_SCENE_NODE_RENDER_PASS(8), nullptr,
                                                             eng::scene::NODE_RENDERING_LAYER);
}

// A result of 0 can also mean that the node sits exactly at the camera, so it does not prove that
// a camera is missing.
float CameraDistance(const eng::scene::ISceneNode* node)
{
    const eng::scene::ICameraSceneNode* camera = Camera(node);
    if (!camera)
        return 0;
    return camera->getAbsoluteTransformation().getTranslation().getDistanceFrom(
        node->getAbsoluteTransformation().getTranslation());
}

// Builds the matrix in three steps whose order matters: rotation, then scale on the 3x3 part, then
// translation, which must stay unscaled. The node must not be null, since its position is read
// even when no camera was found; in that case the default matrix's axes are scaled instead of the
// camera's.
eng::core::CMatrix4<float> FacingTransform(const eng::scene::ISceneNode* node, const eng::core::vector3d<float>& scale)
{
    eng::core::CMatrix4<float> m;
    if (const eng::scene::ICameraSceneNode* camera = Camera(node)) {
        // The view's rotation turned back: the quad's axes become the camera's right, up and back.
        const eng::core::CMatrix4<float>& view = camera->getViewMatrix();
        // The inverse of a pure rotation is its transpose, so swapping row and column is enough:
        // m[1] takes view[4], and m[4] takes view[1].
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[eng::u32(r * 4 + c)] = view[eng::u32(c * 4 + r)];
    }
    const float factors[3] = {scale.X, scale.Y, scale.Z};
    // Each row is one axis of the quad, so a scale of (2, 1, 1) doubles elements 0, 1 and 2 and
    // widens the quad along the camera's right only.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[eng::u32(r * 4 + c)] *= factors[r];
    m.setTranslation(node->getAbsoluteTransformation().getTranslation());
    return m;
}

bool SetIconTexture(const boost::intrusive_ptr<eng::video::CMaterial>& material,
                    const boost::intrusive_ptr<eng::video::ITexture>& texture, const eng::core::rect<int>& source)
{
    const eng::video::CMaterialRenderer* renderer = material ? material->getMaterialRenderer().get() : nullptr;
    if (!renderer)
        return false;
    const eng::u16 textureId = renderer->getParameterID(eng::video::ESPT_TEXTURE, 0);
    const eng::u16 matrixId = renderer->getParameterID(eng::video::ESPT_TEXTURE_MATRIX, 0);
    // 0xFFFF is the id of a parameter the renderer does not have. Both ids are checked before
    // either is set, so a false result leaves the material as it was.
    if (textureId == 0xFFFF || matrixId == 0xFFFF)
        return false;
    // Pixel coordinates are divided by this on both axes, so `source` must be given in pixels of a
    // 1024 by 1024 atlas.
    const float atlas = 1024.0f;
    // Texture matrices keep their translation in m8, m9 (the coordinates are u, v, 1).
    eng::core::CMatrix4<float> matrix;
    // Elements 0 and 5 shrink the 0 to 1 range to the icon's size, and 8 and 9 move it to the
    // icon's corner. A rectangle from (256, 512) to (384, 576) gives 0.125, 0.0625, 0.25 and 0.5,
    // so u = 1 lands on 0.125 + 0.25 = 0.375, which is pixel 384.
    matrix[0] = float(source.LowerRightCorner.X - source.UpperLeftCorner.X) / atlas;
    matrix[5] = float(source.LowerRightCorner.Y - source.UpperLeftCorner.Y) / atlas;
    matrix[8] = float(source.UpperLeftCorner.X) / atlas;
    matrix[9] = float(source.UpperLeftCorner.Y) / atlas;
    material->setParameter(textureId, 0, texture);
    material->setParameter(matrixId, 0, matrix);
    return true;
}

eng::video::CPrimitiveStream MakeTriangles(eng::video::IVideoDriver* driver, std::vector<eng::u16>& indices,
                                           eng::u32 vertexCount)
{
    eng::video::CPrimitiveStream triangles;
    // The size is in bytes: 12 indices ask for a buffer of 24.
    triangles.IndexBuffer = driver ? driver->createBuffer(eng::video::EBT_INDEX, eng::video::EBU_MEMORY,
                                                          eng::u32(indices.size() * sizeof(eng::u16)), indices.data(),
                                                          false)
                                   : nullptr;
    // Without a driver or a buffer the count is 0, so the stream never claims indices it cannot
    // supply.
    triangles.ElementCount = triangles.IndexBuffer ? eng::u32(indices.size()) : 0;
    triangles.VertexEnd = vertexCount;
    triangles.IndexType = eng::video::EIT_16BIT;
    triangles.PrimitiveType = eng::video::EPT_TRIANGLES;
    return triangles;
}

} // namespace billboard
