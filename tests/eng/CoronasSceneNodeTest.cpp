/*
 * Follows a corona from its record to the drawn quad: the factory or a loaded database makes the
 * node, and drawAll turns its four vertices to face the active camera. Vertex positions mean
 * something only after a frame has been drawn, so the geometry checks come after drawAll. The
 * database test runs without the fixture and reads its record back through a file path.
 */
#include "support/ResFileManagerListener.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CColladaFactory.h"
#include "eng/collada/CCoronasSceneNode.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/core/engMath.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "support/SceneDatabaseBuilder.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
namespace test_CoronasSceneNodeTest {

using namespace eng;
using namespace eng::collada;

namespace {

typedef core::vector3d<f32> V;

// A corona at the origin seen from (0, 0, -10), drawn through a scene manager.
struct CoronasSceneNodeTest : ::testing::Test {
    CoronasSceneNodeTest()
    {
        camera = new scene::CCameraSceneNode(-1, V(0, 0, -10), V(0, 0, 0));
        manager.getRootSceneNode()->addChild(camera);
        // addChild took its own reference, so the creator's can go; the raw pointer stays valid
        // while the graph holds the node.
        camera->drop();
        manager.setActiveCamera(camera);
    }
    CCoronasSceneNode* add(const SCoronas& record)
    {
        CColladaFactory factory;
        CCoronasSceneNode* node = factory.createCoronas(nullptr, &driver, const_cast<SCoronas*>(&record), nullptr);
        manager.getRootSceneNode()->addChild(node);
        node->drop();
        return node;
    }
    static V At(const CCoronasSceneNode* node, int i)
    {
        const f32* p = node->getVertices()[i].Pos;
        return V(p[0], p[1], p[2]);
    }
    // Both sides are compared in vertex order, which for an unturned quad is (-X, -Y), (-X, +Y),
    // (+X, -Y), (+X, +Y); expected needs four entries.
    static void ExpectQuad(const CCoronasSceneNode* node, const std::vector<V>& expected)
    {
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(At(node, i).X, expected[i].X, 1e-4f) << "vertex " << i;
            EXPECT_NEAR(At(node, i).Y, expected[i].Y, 1e-4f) << "vertex " << i;
            EXPECT_NEAR(At(node, i).Z, expected[i].Z, 1e-4f) << "vertex " << i;
        }
    }

    testkit::SceneTestDriver driver;
    scene::CSceneManager manager{&driver, nullptr, nullptr, nullptr, nullptr};
    scene::CCameraSceneNode* camera = nullptr;
};

TEST_F(CoronasSceneNodeTest, QuadFacesTheCameraTwoUnitsAheadAndTurnsWithTheSpin)
{
    // The engine's camera shows world +X on the left of the screen: its right is (-1, 0, 0),
    // its up (0, 1, 0) and the line of sight back to it (0, 0, -1).
    const f32 turn = 10.0f / 50.0f * core::PI;
    // Rate 1 at distance 10 turns by 10 / 50 * pi, or 36 degrees: c is about 0.809 and s 0.588, so
    // the first corner lands at (-2.794, -0.442).
    const f32 c = std::cos(turn), s = std::sin(turn);
    struct Case {
        const char* what;
        // A corner lies twice the width and height from the centre, so width 2 gives 4 and height
        // 0.5 gives 1. Each z is -8, two units in front of the eye at -10.
        f32 width, height, rate, offset;
        std::vector<V> quad;
    } cases[] = {
        {"unturned", 1, 1, 0, 0, {V(-2, -2, -8), V(-2, 2, -8), V(2, -2, -8), V(2, 2, -8)}},
        {"offset pi/2", 1, 1, 0, core::PI / 2, {V(-2, 2, -8), V(2, 2, -8), V(-2, -2, -8), V(2, -2, -8)}},
        {"offset -pi/2 turns the same way", 1, 1, 0, -core::PI / 2,
         {V(-2, 2, -8), V(2, 2, -8), V(-2, -2, -8), V(2, -2, -8)}},
        {"rate 1 at distance 10",
         1,
         1,
         1,
         0,
         {V(-2 * c - 2 * s, 2 * s - 2 * c, -8), V(-2 * c + 2 * s, 2 * s + 2 * c, -8),
          V(2 * c - 2 * s, -2 * s - 2 * c, -8), V(2 * c + 2 * s, -2 * s + 2 * c, -8)}},
        {"wide and flat", 2, 0.5f, 0, 0, {V(-4, -1, -8), V(-4, 1, -8), V(4, -1, -8), V(4, 1, -8)}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SCoronas record{"glow", "Glow", k.width, k.height, k.rate, k.offset};
        CCoronasSceneNode* node = add(record);
        manager.drawAll();
        ExpectQuad(node, k.quad);
        for (int i = 0; i < 4; ++i) {
            const f32* n = node->getVertices()[i].Normal;
            EXPECT_NEAR(n[2], -1.0f, 1e-6f);
        }
        // Otherwise the next case would draw this node as well.
        node->remove();
    }
}

TEST_F(CoronasSceneNodeTest, DrawnAsAStripOverEverythingWithTheDepthTestRestored)
{
    CCoronasSceneNode* node = add(SCoronas{"glow", "Glow", 1, 1, 0, 0});
    EXPECT_STREQ(node->getName(), "Glow");
    EXPECT_EQ(node->getType(), 0x736E7263u);
    EXPECT_EQ(node->getBoundingBox(), core::aabbox3d<f32>(-1, -1, -1, 1, 1, 1));
    // Read before the first drawAll, so colour and texture coordinates come from construction, not
    // from drawing.
    EXPECT_EQ(node->getVertices()[0].Color, 0xFFFFFFFFu);
    EXPECT_EQ(node->getVertices()[2].Tex[0], 0.0f);
    EXPECT_EQ(node->getVertices()[2].Tex[1], 1.0f);
    ASSERT_TRUE(node->getVertexStreams());
    EXPECT_EQ(node->getVertexStreams()->getVertexCount(), 4u);
    const video::E_COMPARE_FUNC before = driver.getDepthFunc();
    driver.clearCalls();
    manager.drawAll();
    ASSERT_EQ(driver.Draws.size(), 1u);
    // The vertices are already in world space; any other matrix would move them a second time.
    EXPECT_TRUE(driver.Draws[0].World.isIdentity());
    EXPECT_EQ(driver.getDepthFunc(), before);
}

// A nonzero result hides the node; the positions are ignored.
int HideAll(const V&, const V&)
{
    return 1;
}

TEST_F(CoronasSceneNodeTest, VisibilityTestKeepsTheNodeOutOfTheFrame)
{
    CCoronasSceneNode* node = add(SCoronas{"glow", "Glow", 1, 1, 0, 0});
    node->setVisibilityTest(&HideAll);
    driver.clearCalls();
    manager.drawAll();
    EXPECT_TRUE(driver.Draws.empty());
    EXPECT_EQ(At(node, 0), V(0, 0, 0)) << "not placed either";
}

TEST_F(CoronasSceneNodeTest, SizeAndAttributes)
{
    CCoronasSceneNode* node = add(SCoronas{"glow", "Glow", 1, 1, 0, 0});
    // A zero component keeps the old value: (1, 1) set to (0, 3) becomes (1, 3).
    node->setSize(core::dimension2d<f32>(0, 3));
    EXPECT_EQ(node->getSize(), core::dimension2d<f32>(1, 3));
    EXPECT_EQ(core::float2stringc(0.25f), "0.250000");
    // Plain %f would need 38 characters here, 31 digits and 7 for the fraction, so the length has
    // to be limited.
    EXPECT_LE(core::float2stringc(1e30f).size(), 32u);
}

TEST(CoronasDatabaseTest, RecordGivesTheNodeItsNameSizeAndSpin)
{
    authoring::SceneDatabaseBuilder builder;
    // These numbers are exact in binary, so the checks below can use equality.
    builder.image().Coronas.push_back(SCoronas{"glow", "Glow", 2, 0.5f, 1, 0.25f});
    SNode& node = builder.addNode("holder");
    builder.addInstance(node, EIK_CORONAS, "#glow");
    testkit::registerAs(builder, "coronas.bdae");
    const std::string path = testkit::sceneDataDir() + "/coronas.bdae";
    {
        CColladaFactory factory;
        CColladaDatabase db(path.c_str(), &factory);
        ASSERT_TRUE(db.getData());
        const SCoronas& back = db.getData()->Coronas.at(0);
        EXPECT_EQ(back.Name, "Glow");
        EXPECT_EQ(back.Width, 2.0f);
        EXPECT_EQ(back.Height, 0.5f);
        EXPECT_EQ(back.SpinRate, 1.0f);
        EXPECT_EQ(back.SpinOffset, 0.25f);
        testkit::SceneTestDriver driver;
        CRootSceneNode* root = db.constructScene(&driver, true);
        ASSERT_NE(root, nullptr);
        auto* corona = dynamic_cast<CCoronasSceneNode*>(root->getSceneNodeFromName("Glow"));
        ASSERT_NE(corona, nullptr);
        EXPECT_EQ(corona->getSize(), core::dimension2d<f32>(2, 0.5f));
        // constructScene handed over a reference; it is given up here while driver, database and
        // factory still exist.
        root->drop();
    }
    // The block above has ended, so the database is gone before its file is unloaded by path.
    CResFileManager::Inst->unload(path.c_str());
}

} // namespace

}  // namespace test_CoronasSceneNodeTest
}  // namespace
