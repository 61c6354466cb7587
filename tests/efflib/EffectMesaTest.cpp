// Effects drawn in a headless scene on Mesa (OpenGL ES 2.0), pixels read back: an emitter made
// in code, an effect file created through the effect manager, and a weapon trail.
#include "support/ResFileManagerListener.h"
#include "EfflibRig.h"

#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/platform/linux/GLContext.h"
#include "eng/io/CFileSystem.h"
#include "eng/scene/CDummyTransformationSceneNode.h"
#include "eng/video/CTextureManager.h"
#include "authoring/BeffWriter.h"
#include "support/MesaDriver.h"
#include "support/TempDir.h"
#include "authoring/TextureFileWriter.h"

#include <gtest/gtest.h>

namespace {
namespace test_EffectMesaTest {

using namespace eng;
using V3 = core::vector3d<float>;

namespace {

constexpr int W = 64, H = 64;

// A 2 x 2 RGBA texture of one colour.
std::string solidTexture(u8 r, u8 g, u8 b)
{
    authoring::PVRFile f;
    f.width = 2;
    f.height = 2;
    f.flags = 18;
    // Four texels of 4 bytes make the 16 bytes that the 2 x 2 size above calls for, so width,
    // height and this count change together.
    for (int i = 0; i < 4; ++i)
        f.data += std::string{(char)r, (char)g, (char)b, (char)255};
    return authoring::WritePVR(f);
}

// Holds the library, scene and driver of one test. SetUp builds them from the driver outwards and
// TearDown undoes them in the opposite order. A test then adds emitters or a manager, steps the
// scene with frame() and looks at the result with pixel().
struct EffectMesaTest : ::testing::Test {
    void SetUp() override
    {
        Driver = testkit::CreateMesaDriver(Ctx, platform::GLApi::ES2, W, H);
        ASSERT_NE(Driver, nullptr) << "no headless OpenGL ES 2.0 context";
        // The false makes the pointer take over the reference that came with the new file system.
        // Adding another one here would leave it with a reference nobody drops.
        Driver->getTextureManager()->setFileSystem(boost::intrusive_ptr<io::IFileSystem>(io::createFileSystem(), false));
        ASSERT_TRUE(authoring::WriteFileBytes(Dir.file("texture/red.pvr"), solidTexture(255, 0, 0)));
        ASSERT_TRUE(authoring::WriteFileBytes(Dir.file("texture/green.pvr"), solidTexture(0, 255, 0)));
        // The bytes are PVR data in spite of the .tga name. Blue is used for nothing else here, so
        // a blue pixel in the trail test can only come from this texture.
        ASSERT_TRUE(authoring::WriteFileBytes(Dir.file("texture/blade2.tga"), solidTexture(0, 0, 255)));
        Scene = new scene::CSceneManager(Driver, nullptr, nullptr, nullptr, nullptr);
        Device = new efftest::RigDevice(Driver, Scene);
        const std::string materials = testkit::registerEfflibEffects();
        // Path is a member so that the characters handed to Init stay in place for the whole test.
        Path = Dir.file("texture/");
        EffInstance::Init(Device, materials.c_str(), Path.c_str(), &Factory);
        scene::CCameraSceneNode* camera =
            new scene::CCameraSceneNode(-1, V3(0, 0, -10), V3(0, 0, 0));
        Scene->getRootSceneNode()->addChild(camera);
        Scene->setActiveCamera(camera);
        camera->drop();
        Effect = new EffectImpl();
    }
    void TearDown() override
    {
        // The manager goes first, while the library, scene and driver it works with still exist.
        // The pointers below are checked because gtest also runs TearDown after an ASSERT has
        // ended SetUp early.
        Manager.reset();
        if (Effect) {
            Effect->remove();
            Effect->drop();
        }
        EffInstance::Destroy();
        if (Device)
            Device->drop();
        if (Scene)
            Scene->drop();
        if (Driver)
            Driver->drop();
    }

    // A point emitter of one 4 x 4 billboard per burst with the texture, at x.
    IEmitter* billboards(const char* texture, float x, int lifeFrames)
    {
        IEmitter* e = new IEmitter(Effect);
        e->drop(); // the effect holds it
        e->m_positionX.SetConstant(x);
        e->m_emitCount.SetConstant(1.0f);
        // Counted in frames of about 33 ms, so the next burst would come after more than 3
        // seconds. The tests here run for less, which leaves one particle per emitter and no
        // successor when it dies.
        e->m_emitInterval = 100;
        ParticleDesc& d = *e->m_particleDesc;
        d.m_life = lifeFrames;
        // White and opaque, so that a pixel can be compared with the colour of the texture itself.
        for (CKeyData<int>* c : {&d.m_colorR, &d.m_colorG, &d.m_colorB, &d.m_colorA})
            c->SetConstant(255);
        d.m_width.SetConstant(4.0f);
        d.m_height.SetConstant(4.0f);
        d.m_scaleX.SetConstant(1.0f);
        d.m_scaleY.SetConstant(1.0f);
        d.SetTextureName(texture, true);
        return e;
    }

    // Animates by dt and draws one frame.
    void frame(float dt)
    {
        // The scene is left open after the flush: the tests read their pixels first and call
        // endScene themselves. A failed ASSERT in here ends only this helper, not the test that
        // called it.
        Scene->update(dt);
        ASSERT_TRUE(Driver->beginScene(true, true, video::SColor(0, 0, 0, 255)));
        Scene->drawAll();
        Driver->flush();
    }

    // The pixel at (x, y), y from the top.
    video::SColor pixel(int x, int y)
    {
        u8 px[4] = {};
        // OpenGL counts rows from the bottom, so the row is flipped: y = 0 reads row 63 and y = 63
        // reads row 0.
        Ctx.GLES2()->ReadPixels(x, H - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return video::SColor(px[0], px[1], px[2], px[3]);
    }

    // Declared as a member and not dropped in TearDown, so the context is still there when the
    // driver made on it is released.
    platform::GLContext Ctx;
    video::IVideoDriver* Driver = nullptr;
    scene::CSceneManager* Scene = nullptr;
    efftest::RigDevice* Device = nullptr;
    testkit::EfflibMaterialFactory Factory{true};
    testkit::TempDir Dir;
    std::string Path;
    EffectImpl* Effect = nullptr;
    std::unique_ptr<EffectManager> Manager;
};

bool isColour(video::SColor c, u32 r, u32 g, u32 b)
{
    // Allows a difference of 8 per channel: for 255, 247 passes and 246 does not. The 8 is added
    // on both sides because the values are unsigned, and 0 - 8 would wrap to a huge number. Alpha
    // is not compared.
    auto near = [](u32 a, u32 e) { return a + 8 >= e && a <= e + 8; };
    return near(c.getRed(), r) && near(c.getGreen(), g) && near(c.getBlue(), b);
}

} // namespace

TEST_F(EffectMesaTest, BillboardsAreDrawnWhereTheyLiveAndVanishWhenTheyDie)
{
    IEmitter* red = billboards("red.pvr", 0, 10);
    IEmitter* green = billboards("green.pvr", -4, 10);
    ASSERT_TRUE(red->m_particleDesc->m_material);
    // The step of 0 ms only gives the emitters their starting time; the 33 ms step after it is the
    // first to advance their clocks.
    frame(0);
    frame(33);
    ASSERT_EQ(red->ParticleCount(), 1);
    ASSERT_EQ(green->ParticleCount(), 1);
    // The counter is static and has already counted the frames above, so it is cleared to measure
    // the next frame alone.
    EffInstance::s_emitterRendered = 0;
    frame(33);
    EXPECT_EQ(EffInstance::s_emitterRendered.load(), 2) << "one draw per emitter";
    const video::SColor centre = pixel(W / 2, H / 2);
    EXPECT_TRUE(isColour(centre, 255, 0, 0)) << std::hex << centre.color;
    // World -X is on the right of the screen seen along +Z.
    const video::SColor right = pixel(W / 2 + W / 4, H / 2);
    EXPECT_TRUE(isColour(right, 0, 255, 0)) << std::hex << right.color;
    // Bit 0 picks the right edge and bit 1 the bottom edge: 1 is (63, 0), 2 is (0, 63) and 3 is
    // (63, 63).
    for (int corner : {0, 1, 2, 3})
        EXPECT_TRUE(isColour(pixel(corner & 1 ? W - 1 : 0, corner & 2 ? H - 1 : 0), 0, 0, 0)) << corner;
    EXPECT_TRUE(Driver->endScene());

    // After their 10 frames of life the particles are gone from the picture.
    for (int i = 0; i < 12; ++i)
        frame(33);
    // A dead particle keeps its slot in the list, so the flag is what tells it from a live one.
    EXPECT_TRUE(red->m_particles[0]->m_dead);
    EXPECT_TRUE(isColour(pixel(W / 2, H / 2), 0, 0, 0));
    EXPECT_TRUE(Driver->endScene());
}

TEST_F(EffectMesaTest, EffectFileCreatedThroughTheManagerPlaysFinishesAndGoes)
{
    authoring::BeffEmitter e;
    e.emitInterval = 100;
    // Five frames of emission and ten of life end after about 500 ms. The interval of 100 frames
    // keeps it to one burst.
    e.duration = 5;
    e.particle.life = 10;
    e.particle.width = authoring::BeffConstant(4.0f);
    e.particle.height = authoring::BeffConstant(4.0f);
    e.particle.texture = "red.pvr";
    authoring::BeffWriter w;
    w.Emitter(e);
    const std::string path = Dir.file("Effects/red.beff");
    ASSERT_TRUE(authoring::WriteFileBytes(path, w.Bytes()));
    Manager = std::make_unique<EffectManager>();
    const int h = Manager->CreateEffectInstance(path.c_str());
    ASSERT_GE(h, 0);
    frame(0);
    frame(33);
    EXPECT_TRUE(isColour(pixel(W / 2, H / 2), 255, 0, 0)) << std::hex << pixel(W / 2, H / 2).color;
    EXPECT_TRUE(isColour(pixel(0, 0), 0, 0, 0));
    EXPECT_TRUE(Driver->endScene());
    // The limit of 20 steps, 660 ms, turns an effect that never ends into a failure instead of a
    // hang. The condition is tested right after a frame, so the loop stops while the finished
    // effect still exists; the Update after the loop is the one that destroys it.
    for (int i = 0; i < 20 && !Manager->IsFinished(h); ++i) {
        Manager->Update(33);
        frame(33);
        EXPECT_TRUE(Driver->endScene());
    }
    EXPECT_TRUE(Manager->IsFinished(h));
    Manager->Update(33);
    EXPECT_FALSE(Manager->IsAlive(h)) << "destroyed once finished";
    frame(33);
    EXPECT_TRUE(isColour(pixel(W / 2, H / 2), 0, 0, 0));
    EXPECT_TRUE(Driver->endScene());
}

TEST_F(EffectMesaTest, WeaponTrailIsDrawnBetweenTheDummies)
{
    scene::ISceneNode* sword = new scene::CDummyTransformationSceneNode();
    Scene->getRootSceneNode()->addChild(sword);
    sword->drop();
    // The trail finds its two edges by these node names. They lie 3 units below and above the
    // sword's origin, which sets the height of the drawn band.
    for (auto [name, y] : {std::pair{"Dummy_Weapon_Start", -3.0f}, std::pair{"Dummy_Weapon_End", 3.0f}}) {
        scene::ISceneNode* dummy = new scene::CDummyTransformationSceneNode();
        dummy->setName(name);
        dummy->setPosition(V3(0, y, 0));
        sword->addChild(dummy);
        dummy->drop();
    }
    Manager = std::make_unique<EffectManager>();
    const int h = Manager->CreateStripeEffectInstance(sword, 2);
    ASSERT_GE(h, 0);
    // The sword sweeps from the left of the picture (+X) to the right.
    for (float x = 6; x >= -6; x -= 2) {
        sword->setPosition(V3(x, 0, 0));
        // The trail is built from the absolute positions of the dummies, so the sword's move has
        // to reach them before the frame steps the emitter.
        sword->updateAbsolutePosition(true);
        frame(33);
        // The last frame, at x = -6, stays open for the pixel reads below.
        if (x > -6) {
            EXPECT_TRUE(Driver->endScene());
        }
    }
    const video::SColor centre = pixel(W / 2, H / 2);
    EXPECT_GT(centre.getBlue(), 100u) << std::hex << centre.color;
    EXPECT_LT(centre.getRed(), 30u) << std::hex << centre.color;
    EXPECT_TRUE(isColour(pixel(W / 2, 1), 0, 0, 0)) << "nothing above the blade's end";
    EXPECT_TRUE(Driver->endScene());
}

}  // namespace test_EffectMesaTest
}  // namespace
