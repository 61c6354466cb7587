// A scene database's standard particle system on the OpenGL ES 2.0 driver on Mesa (headless
// EGL): built from its records, animated and drawn as billboards, pixels read back.
#include "support/ResFileManagerListener.h"
#include "Game/platform/linux/GLContext.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CParticleSystemSceneNode.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/io/IFileSystem.h"
#include "eng/scene/CCameraSceneNode.h"
#include "eng/scene/CSceneManager.h"
#include "support/GLES2Materials.h"
#include "support/MesaDriver.h"
#include "support/SceneDatabaseBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
namespace test_ParticleSceneNodeMesaTest {

using namespace eng;
using namespace eng::collada;

namespace {

constexpr int W = 64, H = 64;
typedef std::vector<u8> Picture;

struct ParticleSceneNodeMesaTest : ::testing::Test {
    void SetUp() override
    {
        Driver = testkit::CreateMesaDriver(Ctx, platform::GLApi::ES2, W, H);
        // A fatal failure here skips the test body, but TearDown still runs, hence its check for a
        // null driver.
        ASSERT_NE(Driver, nullptr) << "no headless OpenGL ES 2.0 context";
    }
    void TearDown() override
    {
        // The shared buffers were made through this driver, so they have to go before it is
        // dropped.
        CParticleSystemSceneNode::deleteSharedBuffer();
        if (Driver)
            Driver->drop();
    }

    // Twenty white quads of size 0.25 born at once in a 2 x 2 x 2 box, living long.
    std::string database()
    {
        authoring::SceneDatabaseBuilder b;
        SEmitter e;
        e.Id = "sparks";
        e.Shape = std::make_shared<SEmitterShape>(SEmitterShape{3});
        e.EmitterType = 0;
        e.DomainSize[0] = e.DomainSize[1] = e.DomainSize[2] = 2;
        e.MaxParticles = 20;
        // One second earns 1000 births against a cap of 20, so the system is full after the first
        // animated second, and the long life keeps it so.
        e.BirthRate = 1000;
        e.Life = 100;
        e.TargetSize = 0.25f;
        b.image().Emitters.push_back(e);
        b.addMaterial("white");
        SInstance& instance = b.addInstance(b.addNode("n"), EIK_EMITTER, "#sparks");
        instance.Materials.push_back(SInstanceMaterial{"", "#white", 0, nullptr});
        return testkit::registerAs(b, "particles_mesa.bdae");
    }

    Picture frame(scene::CSceneManager& manager)
    {
        EXPECT_TRUE(Driver->beginScene(true, true, video::SColor(0, 0, 0, 255)));
        manager.drawAll();
        Driver->endScene();
        Picture pixels(W * H * 4);
        // Read after the scene has ended, as four bytes per pixel. Rows of 64 * 4 bytes meet
        // OpenGL's default pack alignment of 4, so the picture has no gaps between rows.
        Ctx.GLES2()->ReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Counts pixels with all three colour channels above 200. The cleared black background adds
    // nothing.
    static int lit(const Picture& p)
    {
        int n = 0;
        for (size_t i = 0; i < p.size(); i += 4)
            n += p[i] > 200 && p[i + 1] > 200 && p[i + 2] > 200;
        return n;
    }

    platform::GLContext Ctx;
    video::IVideoDriver* Driver = nullptr;
};

} // namespace

TEST_F(ParticleSceneNodeMesaTest, BillboardsOfADatabaseAreDrawnAndReplayed)
{
    const std::string path = database();
    testkit::RecordingColladaFactory factory;
    boost::intrusive_ptr<video::CMaterial> white = testkit::makeColourMaterial(Driver);
    ASSERT_TRUE(white);
    // Every material record gets the same white material, so the brightness of the quads does not
    // depend on the database.
    factory.MakeMaterial = [&](SMaterial*) { return white; };
    boost::intrusive_ptr<CRootSceneNode> root(CColladaDatabase::constructScene(Driver, path.c_str(), &factory),
                                              false);
    ASSERT_TRUE(root);
    // The emitter's id is "sparks", so the root's lookup has to ignore case.
    auto* particles = dynamic_cast<CParticleSystemSceneNode*>(root->getParticleSystem("SPARKS"));
    ASSERT_NE(particles, nullptr) << "the scene's root lists its particle system";

    boost::intrusive_ptr<scene::CSceneManager> manager(
        new scene::CSceneManager(Driver, nullptr, nullptr, nullptr, nullptr), false);
    manager->getRootSceneNode()->addChild(root.get());
    boost::intrusive_ptr<scene::CCameraSceneNode> camera(
        new scene::CCameraSceneNode(-1, core::vector3d<f32>(0, 0, -4), core::vector3d<f32>(0, 0, 0)), false);
    manager->getRootSceneNode()->addChild(camera.get());
    manager->setActiveCamera(camera.get());

    // An empty picture first shows that the pixels counted later come from particles.
    EXPECT_EQ(lit(frame(*manager)), 0) << "nothing lives before the scene animates";
    manager->getRootSceneNode()->onAnimate(1000);
    ASSERT_EQ(particles->getParticleCount(), 20u);
    const Picture first = frame(*manager);
    EXPECT_GT(lit(first), 20) << "the quads are drawn";

    // Going back to 0 must restart both the births and the random sequence. If the generator
    // simply ran on, the quads would land elsewhere and the pictures would differ.
    manager->getRootSceneNode()->onAnimate(0);
    manager->getRootSceneNode()->onAnimate(1000);
    EXPECT_EQ(frame(*manager), first) << "a rewound scene time replays the same particles";
    // The nodes leave the scene and the root is released before the file is unloaded, so that
    // nothing still uses the database's data. From here on the particles pointer must not be used.
    manager->getRootSceneNode()->removeAll();
    root.reset();
    CResFileManager::Inst->unload(path.c_str());
}

}  // namespace test_ParticleSceneNodeMesaTest
}  // namespace
