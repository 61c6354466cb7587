// A GNPS node read from a scene database and drawn by the OpenGL ES 2.0 driver on Mesa
// (headless EGL): its billboards animate from the scene clock and cover the screen's centre.
#include "Game/platform/linux/GLContext.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CEngNewParticleSystemSceneNode.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/ParticleQuad.h"
#include "eng/io/IFileSystem.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "support/GLES2Materials.h"
#include "support/MesaDriver.h"
#include "support/SceneDatabaseBuilder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
namespace test_GNPSMesaTest {

using namespace eng;
using namespace eng::collada;

namespace {

// Draws particle nodes with a real headless driver on a 32 by 32 surface and judges them by single
// pixels: white at the centre where the emitter sits, the clear's black in the corner. A test
// fills an emitter record, makes a node of it, hangs node and camera under the scene root, moves
// the clock, draws, then reads the pixels back from GL. The node wants its system set up first,
// then its material, then init. Scene objects sit in an inner block so that they are gone before
// the driver is dropped.
constexpr int W = 32, H = 32;

// Opens the protected material list to the test, which has no scene root to bind materials for it.
struct MaterialNode : CEngNewParticleSystemSceneNode {
    using CEngNewParticleSystemSceneNode::CEngNewParticleSystemSceneNode;
    void give(const boost::intrusive_ptr<video::CMaterial>& material) { Materials.push_back(material); }
};

} // namespace

TEST(GNPSMesaTest, BillboardsFromARecordAnimateAndDraw)
{
    platform::GLContext ctx;
    video::IVideoDriver* driver = testkit::CreateMesaDriver(ctx, platform::GLApi::ES2, W, H);
    ASSERT_NE(driver, nullptr) << "no headless OpenGL ES 2.0 context";

    authoring::SceneDatabaseBuilder builder;
    SGNPSEmitter record;
    record.Id = "sparks";
    record.EmitterType = 1;
    record.Shape = std::make_shared<SGNPSShape>(SGNPSShape{{0.1f, 0, 0}});
    // Half a second at 200 births a second makes 100, so the cap of 40 decides the count. A life
    // of 100 seconds keeps deaths out of it.
    record.BirthRate = 200;
    record.MaxParticles = 40;
    record.Life = 100;
    record.TargetSize[0] = record.TargetSize[1] = record.TargetSize[2] = 3;
    // SizeScale multiplies the target size and starts at zero in a fresh record; left so, the
    // quads would have no area and the centre would stay black.
    for (f32* scale : {record.SizeScale, record.SizeScale + 1, record.SizeScale + 2})
        *scale = 1;
    record.SpeedScale = record.SpinScale = record.MotionRandomScale = 1;
    record.StartAngleType = 1;
    builder.image().GNPSEmitters.push_back(record);
    testkit::registerAs(builder, "gnps_mesa.bdae");
    // Has to name the file registered above: the database is opened by this path and the same
    // string unloads it at the end.
    const std::string path = testkit::sceneDataDir() + "/gnps_mesa.bdae";
    {
        CColladaDatabase db(path.c_str());
        ASSERT_TRUE(db.getData());
        ASSERT_EQ(db.getData()->GNPSEmitters.size(), 1u);
        boost::intrusive_ptr<scene::CSceneManager> manager(
            new scene::CSceneManager(driver, nullptr, nullptr, nullptr, nullptr), false);
        // The node is handed a pointer to the record inside the database, so db is declared first
        // and outlives it. The false adopts the reference that new created instead of adding
        // another.
        boost::intrusive_ptr<MaterialNode> node(new MaterialNode(&db, &db.getData()->GNPSEmitters[0], {}, nullptr),
                                                false);
        node->initParticleSystem(driver, true);
        node->give(testkit::makeColourMaterial(driver, "gnps"));
        node->init();
        manager->getRootSceneNode()->addChild(node.get());
        boost::intrusive_ptr<scene::CCameraSceneNode> camera(
            new scene::CCameraSceneNode(-1, core::vector3d<f32>(0, 0, -10), core::vector3d<f32>(0, 0, 0)), false);
        manager->getRootSceneNode()->addChild(camera.get());
        manager->setActiveCamera(camera.get());

        manager->update(500);
        EXPECT_EQ(node->getParticleCount(), 40u);
        ASSERT_TRUE(driver->beginScene(true, true, video::SColor(0, 0, 0, 255)));
        manager->drawAll();
        // ReadPixels goes straight to GL, past the driver, so work the driver still holds has to
        // be sent first.
        driver->flush();
        u8 centre[4] = {}, corner[4] = {};
        ctx.GLES2()->ReadPixels(W / 2, H / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
        ctx.GLES2()->ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);
        EXPECT_EQ(centre[0], 255);
        EXPECT_EQ(centre[1], 255);
        EXPECT_EQ(centre[2], 255);
        EXPECT_EQ(corner[0], 0) << "the quads stay near the emitter";

        // Back to a scene time before every birth: nothing is left to draw.
        manager->update(-499.0f);
        EXPECT_EQ(node->getParticleCount(), 0u);
        // Clears the white left by the first draw; without it the centre would pass on old pixels
        // or fail for the wrong reason.
        ASSERT_TRUE(driver->beginScene(true, true, video::SColor(0, 0, 0, 255)));
        manager->drawAll();
        driver->flush();
        ctx.GLES2()->ReadPixels(W / 2, H / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
        EXPECT_EQ(centre[0], 0);
        manager->getRootSceneNode()->removeAll();
        // The billboard quad and indices are static and were made by this driver, so they have to
        // be released before it is dropped.
        CEngNewParticleSystemSceneNode::deleteSharedBuffer();
    }
    CResFileManager::Inst->unload(path.c_str());
    driver->drop();
}

// Mesh particles whose template carries vertex colours, as a database geometry may: each copy
// keeps the template's layout, so the white square of the template is drawn where the particle is.
TEST(GNPSMesaTest, MeshCopiesOfAColouredTemplateDrawTheTemplate)
{
    platform::GLContext ctx;
    video::IVideoDriver* driver = testkit::CreateMesaDriver(ctx, platform::GLApi::ES2, W, H);
    ASSERT_NE(driver, nullptr) << "no headless OpenGL ES 2.0 context";
    {
        boost::intrusive_ptr<scene::CMeshBuffer> square = makeParticleQuad(driver);
        ASSERT_TRUE(square);
        const video::SVertexStream* position = square->VertexStreams->getStream(video::EVA_POSITION);
        u8* bytes = static_cast<u8*>(position->Buffer->getData());
        const f32 corners[4][3] = {{-1, 1, 0}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0}};
        // Positions share their buffer with other attributes, so the write steps by the stream's
        // offset and stride and leaves the colours alone. The corners lie one unit from the
        // middle; a size of 3 takes them to 3 units.
        for (u32 v = 0; v < 4; ++v)
            std::memcpy(bytes + position->Offset + v * position->Stride, corners[v], sizeof(corners[v]));

        SGNPSEmitter record;
        record.Id = "pebbles";
        record.EmitterType = 1;
        record.Shape = std::make_shared<SGNPSShape>(SGNPSShape{{0.01f, 0, 0}});
        // 500 ms would give 50 births; the cap of 1 leaves a single copy, so the pixels show one
        // template and no overlap.
        record.BirthRate = 100;
        record.MaxParticles = 1;
        record.Life = 100;
        record.TargetSize[0] = record.TargetSize[1] = record.TargetSize[2] = 3;
        for (f32* scale : {record.SizeScale, record.SizeScale + 1, record.SizeScale + 2})
            *scale = 1;
        record.SpeedScale = record.SpinScale = record.MotionRandomScale = 1;
        record.StartAngleType = 1;
        record.RenderKind = 1;

        boost::intrusive_ptr<scene::CSceneManager> manager(
            new scene::CSceneManager(driver, nullptr, nullptr, nullptr, nullptr), false);
        boost::intrusive_ptr<MaterialNode> node(new MaterialNode(nullptr, &record, {}, nullptr), false);
        node->initParticleSystem(driver, false);
        // Needs the system from initParticleSystem, and comes before init so that the copies'
        // index buffer exists when the node is prepared.
        node->setParticleMesh(square);
        node->give(testkit::makeColourMaterial(driver, "pebbles"));
        node->init();
        manager->getRootSceneNode()->addChild(node.get());
        boost::intrusive_ptr<scene::CCameraSceneNode> camera(
            new scene::CCameraSceneNode(-1, core::vector3d<f32>(0, 0, -10), core::vector3d<f32>(0, 0, 0)), false);
        manager->getRootSceneNode()->addChild(camera.get());
        manager->setActiveCamera(camera.get());

        manager->update(500);
        ASSERT_EQ(node->getParticleCount(), 1u);
        ASSERT_TRUE(driver->beginScene(true, true, video::SColor(0, 0, 0, 255)));
        manager->drawAll();
        driver->flush();
        u8 centre[4] = {}, corner[4] = {};
        ctx.GLES2()->ReadPixels(W / 2, H / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
        ctx.GLES2()->ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);
        EXPECT_EQ(centre[0], 255);
        EXPECT_EQ(centre[1], 255);
        EXPECT_EQ(centre[2], 255);
        EXPECT_EQ(corner[0], 0) << "the copy is the template's size";
        manager->getRootSceneNode()->removeAll();
    }
    driver->drop();
}

}  // namespace test_GNPSMesaTest
}  // namespace
