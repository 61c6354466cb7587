/*
 * Checks the sky box node against a recording test driver, without a real graphics context. The
 * fixture swaps in a simple effect loader, builds a scene with one active camera, and frame()
 * updates and draws it so that the driver's Draws list shows what the node issued. The tests look
 * at which faces are drawn, in which order and with which world matrix, and at face selection,
 * rendering without a camera and cloning. The effect loader is static state shared with the rest
 * of the program, so it is replaced only for the lifetime of a fixture.
 */
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "eng/scene/CSkyBoxSceneNode.h"
#include "eng/video/CFixedGLShader.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/CMaterialRendererManager.h"
#include "support/SceneTestSupport.h"
#include "support/TestTexture.h"

#include <gtest/gtest.h>

namespace {
namespace test_SkyBoxSceneNodeTest {

using namespace eng;
using namespace eng::scene;

namespace {

typedef core::vector3d<f32> V;
typedef CSkyBoxSceneNode::TexturePtr TexturePtr;

TexturePtr makeTexture(const char* name)
{
    return TexturePtr(new testkit::TestTexture(name, video::STextureDesc(video::ETT_2D, video::EPF_A8R8G8B8,
                                                                         video::ETL_LINEAR, 0, 4, 4)),
                      false);
}

// While alive, every built-in effect is one unlit pass over one texture unit.
class ScopedTexturedEffects {
public:
    // Saved takes the current loader in the initialiser list, before the body replaces it.
    // Instance is set before load is installed, because load dereferences it.
    explicit ScopedTexturedEffects(video::IVideoDriver* driver) : Saved(video::CMaterialRendererManager::BuiltInEffectLoader)
    {
        Shaders.init(driver, false);
        Instance = this;
        video::CMaterialRendererManager::BuiltInEffectLoader = load;
    }
    // Undoes the constructor in reverse: the old loader is back before Instance becomes null, so
    // load cannot be reached through the manager without an instance.
    ~ScopedTexturedEffects()
    {
        video::CMaterialRendererManager::BuiltInEffectLoader = Saved;
        Instance = nullptr;
    }

private:
    // Builds a renderer with one technique and one pass under the requested effect name, whatever
    // that name is. The shader comes from the instance's own manager, so it depends on the
    // ScopedTexturedEffects object being alive.
    static boost::intrusive_ptr<video::CMaterialRenderer> load(video::CMaterialRendererManager& manager, const char*,
                                                               const char* effect)
    {
        video::SFixedGLShaderFragmentState fs;
        fs.setActiveUnitCount(1);
        boost::intrusive_ptr<const video::IShader> shader =
            Instance->Shaders.createShader("", video::SFixedGLShaderVertexState(), fs);
        manager.beginMaterialRenderer(effect, true);
        manager.beginTechnique("main", true);
        manager.addRenderPass(shader, video::detail::renderpass::SRenderState());
        manager.endTechnique(true, 0);
        return manager.get(manager.endMaterialRenderer());
    }

    // Lets the static load function reach the shader manager. There is a single slot, so two of
    // these objects must not be alive at the same time.
    static ScopedTexturedEffects* Instance;
    video::CFixedGLShaderManager Shaders;
    video::CMaterialRendererManager::TBuiltInEffectLoader Saved;
};
ScopedTexturedEffects* ScopedTexturedEffects::Instance = nullptr;

struct SkyBoxSceneNodeTest : ::testing::Test {
    SkyBoxSceneNodeTest()
    {
        manager->getRootSceneNode()->addChild(camera.get());
        manager->setActiveCamera(camera.get());
    }
    // Takes over the node's creation reference and releases it on return, so from then on the
    // parent's reference keeps the node alive. The returned pointer is borrowed and the caller
    // must not drop it.
    CSkyBoxSceneNode* add(CSkyBoxSceneNode* node)
    {
        boost::intrusive_ptr<CSkyBoxSceneNode> held(node, false);
        manager->getRootSceneNode()->addChild(node);
        return node;
    }
    void frame()
    {
        // Cleared first, so Draws holds the calls of this frame alone and its size can be compared
        // with the number of faces.
        driver.clearCalls();
        manager->update(0);
        manager->drawAll();
    }

    // The order of these members matters: effects and manager are built from the driver, and
    // destruction runs backwards, so the camera and the scene are released before the old loader
    // returns and the driver goes.
    testkit::SceneTestDriver driver;
    ScopedTexturedEffects effects{&driver};
    boost::intrusive_ptr<CSceneManager> manager{new CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr),
                                                false};
    boost::intrusive_ptr<CCameraSceneNode> camera{new CCameraSceneNode(-1, V(5, 6, 7), V(5, 6, 100)), false};
};

} // namespace

TEST_F(SkyBoxSceneNodeTest, OnlyTexturedFacesDrawCentredOnTheCamera)
{
    TexturePtr top = makeTexture("top");
    // The last argument, 4, is the node's id. The index 4 used below is something else: the slot
    // of the top face, as the order is front, left, back, right, top, bottom.
    CSkyBoxSceneNode* sky = add(new CSkyBoxSceneNode(&driver, top, nullptr, nullptr, nullptr, nullptr, nullptr, 4));
    // The node itself sets clamping on the texture it is given. With repeat wrapping, filtering at
    // a face's border would mix in texels from the opposite edge and show a seam.
    EXPECT_EQ(top->getWrapU(), video::ETWM_CLAMP_TO_EDGE);
    EXPECT_EQ(top->getWrapV(), video::ETWM_CLAMP_TO_EDGE);
    EXPECT_EQ(sky->getFaceTexture(4), top);
    EXPECT_EQ(sky->getFaceTexture(0), nullptr);
    // Faces without a texture keep their material slot, so face indices stay the same whichever
    // textures are missing.
    EXPECT_EQ(sky->getMaterialCount(), 6u);
    frame();
    ASSERT_EQ(driver.Draws.size(), 1u);
    EXPECT_EQ(driver.Draws[0].World.getTranslation(), V(5, 6, 7));
    EXPECT_EQ(driver.getCurrentMaterial(), sky->getMaterial(4).get());

    // Only the camera moves here; the node's own position is left alone, and the draw still has to
    // follow the camera.
    camera->setPosition(V(-50, 0, 3));
    camera->setTarget(V(0, 0, 3));
    frame();
    ASSERT_EQ(driver.Draws.size(), 1u);
    EXPECT_EQ(driver.Draws[0].World.getTranslation(), V(-50, 0, 3));
}

TEST_F(SkyBoxSceneNodeTest, AllSixFacesDrawInOrderAndTheNodeTurnsThem)
{
    TexturePtr t[6] = {makeTexture("top"),  makeTexture("bottom"), makeTexture("left"),
                       makeTexture("right"), makeTexture("front"), makeTexture("back")};
    CSkyBoxSceneNode* sky = add(new CSkyBoxSceneNode(&driver, t[0], t[1], t[2], t[3], t[4], t[5]));
    // The constructor's order differs from the index order: argument 4, front, becomes face 0,
    // while argument 0, top, becomes face 4.
    const TexturePtr faceOrder[6] = {t[4], t[2], t[5], t[3], t[0], t[1]};
    for (u32 face = 0; face < 6; ++face)
        EXPECT_EQ(sky->getFaceTexture(face), faceOrder[face]) << face;
    // A half turn about Y, with the components given as x, y, z, w. The matrix diagonal becomes 1
    // - 2 * 1 = -1 for X and Z, while the translation stays at the camera, so the node's rotation
    // turns the box in place.
    sky->setRotation(core::quaternion(0, 1, 0, 0));
    frame();
    ASSERT_EQ(driver.Draws.size(), 6u);
    const core::CMatrix4<f32>& world = driver.Draws[0].World;
    EXPECT_EQ(world.getTranslation(), V(5, 6, 7));
    EXPECT_NEAR(world[0], -1, 1e-6f);
    EXPECT_NEAR(world[10], -1, 1e-6f);
}

TEST_F(SkyBoxSceneNodeTest, OrthogonalFaceFollowsTheLargestComponent)
{
    // The sign of the largest component picks between the two faces of an axis. The last cases but
    // one are ties: 0.6 in both X and Y goes to X, giving 0, and 0.7 in both Y and Z goes to Y,
    // giving 4.
    const struct {
        V look;
        u32 face;
    } cases[] = {{V(0, 0, 1), 1}, {V(0, 0, -1), 3}, {V(-1, 0, 0), 2}, {V(1, 0, 0), 0},
                 {V(0.6f, 0.6f, 0.5f), 0}, {V(0, 0.7f, 0.7f), 4}, {V(0, -1, 0), 5}};
    for (const auto& c : cases)
        EXPECT_EQ(CSkyBoxSceneNode::faceInView(c.look), c.face) << c.look.X << " " << c.look.Y << " " << c.look.Z;
}

TEST_F(SkyBoxSceneNodeTest, RegistersInTheSkyBoxPassAndNothingWithoutACamera)
{
    CSkyBoxSceneNode* sky =
        add(new CSkyBoxSceneNode(&driver, makeTexture("top"), nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(sky->getAutomaticCulling(), CULLING_OFF);
    EXPECT_EQ(sky->getType(), 0x5F796B73u);
    manager->setActiveCamera(nullptr);
    driver.clearCalls();
    // Calls the node directly instead of going through drawAll, so it is the node's own handling
    // of a null active camera that is tested.
    sky->render(nullptr);
    EXPECT_TRUE(driver.Draws.empty());
}

TEST_F(SkyBoxSceneNodeTest, CloneSharesTheFaceMaterials)
{
    TexturePtr top = makeTexture("top");
    CSkyBoxSceneNode* sky = add(new CSkyBoxSceneNode(&driver, top, nullptr, nullptr, nullptr, nullptr, nullptr, 9));
    sky->setPosition(V(1, 2, 3));
    // The clone is never added to the scene, so this pointer is its owner and releases it at the
    // end of the test.
    boost::intrusive_ptr<ISceneNode> copy(sky->clone(), false);
    CSkyBoxSceneNode* c = static_cast<CSkyBoxSceneNode*>(copy.get());
    EXPECT_EQ(c->getID(), 9);
    EXPECT_EQ(c->getPosition(), V(1, 2, 3));
    // Compares pointers, not contents: both nodes hold the same material objects, so a change to a
    // face's material through one node shows in the other. Id and position are copied.
    for (u32 face = 0; face < 6; ++face)
        EXPECT_EQ(c->getMaterial(face), sky->getMaterial(face));
    EXPECT_EQ(c->getFaceTexture(4), top);
}

}  // namespace test_SkyBoxSceneNodeTest
}  // namespace
