// The game's scene factory, resource factory and custom material table.
#include "support/ResFileManagerListener.h"
#include "Game/game/entities/Entity.h"
#include "Game/engine/3d/CCustomColladaFactory.h"
#include "Game/engine/3d/CCustomMaterialManager.h"
#include "Game/engine/3d/CCustomResFactory.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/io/CFileOpener.h"
#include "eng/video/CFixedGLShader.h"
#include "authoring/EffectRecords.h"
#include "support/MaterialTestSupport.h"
#include "support/SceneDatabaseBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace eng;
using namespace eng::collada;
using authoring::bindTo;
using authoring::bytesOf;
using authoring::newParam;
using authoring::setParam;

namespace {

// The effect id for which the first test expects the passes to be changed on the way in. The other
// tests use plain ids such as fx.
const char* const TransSolid = "unlit_textured_trans_solid-fx";

// Runs after the test body's locals are gone are left to the destructor, so a test can keep
// databases and materials as plain locals. The driver is built with a fixed-function shader
// manager, which the cast in the first test relies on.
struct CustomMaterialsTest : ::testing::Test {
    testkit::ScopedMaterialLog log;
    testkit::MaterialTestDriver driver{video::EDT_OGLES1, 4, 6, new video::CFixedGLShaderManager};
    authoring::SceneDatabaseBuilder builder;
    // Path of each scene file a test registers. The destructor unloads them one by one, so a test
    // that registers a file without going through open() has to add its path here itself.
    std::vector<std::string> paths;

    // Drops the renderers first and the files second. This runs even when an ASSERT ended the test
    // early, so the shared resource manager does not carry a file over into the next test.
    ~CustomMaterialsTest() override
    {
        driver.getMaterialRendererManager()->removeAll(true);
        for (const std::string& p : paths)
            CResFileManager::Inst->unload(p.c_str(), true);
    }
    // An effect with a diffuse colour and an alpha reference, both bound by type.
    SEffect& addEffect(authoring::SceneDatabaseBuilder& b, const char* id)
    {
        // The reference returned at the end points into the Effects container. Finish with it
        // before adding another effect to the same builder, since growth may move the elements.
        SEffect& fx = b.image().Effects.emplace_back(id);
        SEffectTechnique& main = fx.Fixed.Techniques.emplace_back();
        main.Name = "main";
        SEffectPass pass = authoring::texturedPass();
        pass.Binds = {bindTo(video::ESPT_DIFFUSE_COLOR, 0), bindTo(video::ESPT_ALPHA_REF, 1)};
        // Two equal copies of one pass, so a test can alter the first and use the second to see
        // that later passes are left alone.
        main.Passes = {pass, pass};
        // Both defaults differ from what the game hands out: GameDefaultsOnNewMaterials expects
        // white instead of these zero bytes and 0.05 instead of 0.5.
        fx.Fixed.NewParams = {newParam("diffuse", EPARAM_COLOR, video::ESPT_DIFFUSE_COLOR, bytesOf<u8>({0, 0, 0, 0})),
                              newParam("alpha", EPARAM_FLOAT, video::ESPT_ALPHA_REF, bytesOf<f32>({0.5f}))};
        return fx;
    }
    // Names the effect twice, by index and by URL. Index 0 fits a builder with a single effect;
    // the test for a missing effect passes an index and an id that match nothing.
    SMaterial& addMaterial(const char* id, const std::string& effect, int index = 0)
    {
        SMaterial& m = builder.addMaterial(id);
        m.Effect = index;
        m.EffectUrl = "#" + effect;
        return m;
    }
    // Stores the path before opening, so the file is unloaded whatever happens later. Opening with
    // the game's factory is what brings the custom rules into constructMaterial.
    CColladaDatabase open(authoring::SceneDatabaseBuilder& b, const char* name)
    {
        paths.push_back(testkit::registerAs(b, name));
        return CColladaDatabase(paths.back().c_str(), &s_customColladaFactory);
    }
};

// Two materials share one effect record, and the adjustment is written into that record. The test
// therefore looks at the database's own copy of the effect, not just at the material.
TEST_F(CustomMaterialsTest, TransparentSolidEffectPassesAreAdjustedOnce)
{
    SEffect& fx = addEffect(builder, TransSolid);
    SEffectPass& first = fx.Fixed.Techniques[0].Passes[0];
    // Start values chosen to differ from the expected ones: test off with function 3 gives low
    // bits 3 << 1 = 0x6, while test on with function 4 gives (4 << 1) | 1 = 0x9.
    first.FragmentState.setAlphaTestEnable(false);
    first.FragmentState.setAlphaFunc(video::E_COMPARE_FUNC(3));
    // Bits 0, 1 and 19 are set. The expected 0x3 means that bit 19 is cleared and the two low bits
    // survive.
    first.RenderState.setWord(12, 0x80003);
    addMaterial("a", TransSolid);
    addMaterial("b", TransSolid);
    CColladaDatabase db = open(builder, "custom.bdae");

    boost::intrusive_ptr<video::CMaterial> a = db.constructMaterial(&driver, 0, nullptr);
    ASSERT_TRUE(a);
    const SEffectTechnique& record = db.getEffect(0)->Fixed.Techniques[0];
    // Round 0 checks the record after material 0 and then builds material 1 from the same effect.
    // Round 1 checks that this second build left the record as it was.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(record.Passes[0].RenderState.getWord(12), 0x3u) << round;
        EXPECT_EQ(record.Passes[0].FragmentState.Word & 0xFu, 0x9u) << "alpha test on, function 4";
        EXPECT_EQ(record.Passes[1].FragmentState.Word & 0xFu, 0x1u) << "later passes stay";
        EXPECT_TRUE(db.constructMaterial(&driver, 1, nullptr));
    }
    // The adjusted state must also reach the renderer, so the function is read back from the
    // shader that the first pass really uses.
    const video::IShader* shader = a->getMaterialRenderer()->getPass(0, 0)->Shader;
    EXPECT_EQ(static_cast<const video::CFixedGLShader*>(shader)->getFragmentState()->getAlphaFunc(), 4);
}

// The black material inherits the effect's zero colour and comes out white. The tinted one sets
// its own non-zero colour and keeps it. The alpha reference becomes 0.05 for both.
TEST_F(CustomMaterialsTest, GameDefaultsOnNewMaterials)
{
    addEffect(builder, "fx");
    addMaterial("black", "fx");
    addMaterial("tinted", "fx").SetParams = {setParam("diffuse", EPARAM_COLOR, bytesOf<u8>({1, 0, 0, 0}))};
    CColladaDatabase db = open(builder, "custom.bdae");

    struct Case {
        int index;
        // The colour as one 32-bit word. The bytes 1, 0, 0, 0 read back as 0x00000001, so the
        // first byte is the lowest one.
        u32 diffuse;
    } cases[] = {{0, 0xFFFFFFFFu}, {1, 0x00000001u}};
    for (const Case& c : cases) {
        boost::intrusive_ptr<video::CMaterial> m = db.constructMaterial(&driver, c.index, nullptr);
        ASSERT_TRUE(m) << c.index;
        const video::CMaterialRenderer& r = *m->getMaterialRenderer();
        video::SColor color;
        // Looks the parameter up by its type, not its name, which is why the effect has to declare
        // the types on its parameters.
        EXPECT_TRUE(m->getParameter(r.getParameterID(video::ESPT_DIFFUSE_COLOR), 0, color));
        EXPECT_EQ(color.color, c.diffuse) << c.index;
        float ref = 0;
        EXPECT_TRUE(m->getParameter(r.getParameterID(video::ESPT_ALPHA_REF), 0, ref));
        EXPECT_FLOAT_EQ(ref, 0.05f);
    }
}

// Without an effect the engine's answer stands: a material over the pink wire-frame.
TEST_F(CustomMaterialsTest, MaterialWithoutEffectGetsTheBaseResult)
{
    // The test adds no effect, so neither index 9 nor the URL can be resolved.
    addMaterial("lost", "gone", 9);
    CColladaDatabase db = open(builder, "custom.bdae");
    boost::intrusive_ptr<video::CMaterial> m = db.constructMaterial(&driver, 0, nullptr);
    ASSERT_TRUE(m);
    EXPECT_STREQ(m->getMaterialRenderer()->getName(), "Material PinkWireFrame");
}

// A root that already made the record's material gets it back; a driver without a profile
// builds no renderer, and then no material.
TEST_F(CustomMaterialsTest, MaterialOfTheRootOrNoneWithoutARenderer)
{
    addEffect(builder, "fx");
    addMaterial("black", "fx");
    CColladaDatabase db = open(builder, "custom.bdae");
    // Points into the database's own data, so it is valid only while db lives.
    SMaterial* record = &db.getData()->Materials[0];
    // A plain pointer with a reference the test owns; the drop() below gives it back.
    CRootSceneNode* root = s_customColladaFactory.createScene(&db);
    boost::intrusive_ptr<video::CMaterial> made = root->getMaterial("black", &driver);
    ASSERT_TRUE(made);
    EXPECT_EQ(s_customColladaFactory.createMaterial(&db, &driver, record, root), made);
    // Without a root there is nowhere to look for an earlier material, so the same record yields a
    // second object.
    EXPECT_NE(s_customColladaFactory.createMaterial(&db, &driver, record, nullptr), made) << "no root, a new one";
    root->drop();

    testkit::MaterialTestDriver noProfile{video::E_DRIVER_TYPE(0x20), 4, 6, nullptr};
    EXPECT_FALSE(s_customColladaFactory.createMaterial(&db, &noProfile, record, nullptr));
    // A null record also ends in an empty pointer, even with a driver that can build renderers.
    EXPECT_FALSE(s_customColladaFactory.createMaterial(&db, &driver, nullptr, nullptr));
}

TEST_F(CustomMaterialsTest, DriveLetterImagePathsGetNoTexture)
{
    SImage image;
    image.FileName = "C:/textures/sand.png";
    EXPECT_FALSE(s_customResFactory.getTexture(nullptr, "/data", nullptr, driver.getTextureManager(), &image));
}

// Slot 16 is the last one filled from the engine's renderers. Effect n of the file lands in slot
// 17 + n, so fx0 is 17 and fx1 is 18. Slot 19 has no effect behind it and gets the pink renderer,
// while 40 lies outside the table.
TEST_F(CustomMaterialsTest, TableHoldsTheEngineRenderersThenTheCustomEffects)
{
    authoring::SceneDatabaseBuilder effects;
    addEffect(effects, "fx0");
    addEffect(effects, "fx1");
    // Init takes no path, so the file has to be registered under the name the table itself uses.
    const std::string path = testkit::registerAs(effects, CCustomMaterialManager::EffectsFile);
    paths.push_back(path);
    video::CMaterialRendererManager& renderers = *driver.getMaterialRendererManager();
    // Counting from 100 gives names of equal length, engine100 to engine119, so sorting by name
    // and order of creation agree.
    for (int i = 0; i < 20; ++i)
        renderers.createPinkWireFrameMaterialRenderer(("engine" + std::to_string(100 + i)).c_str());
    // The opener keeps its own working directory, which an earlier test may have set.
    const std::string openerDir = io::CFileOpener::WorkingDirectory;
    // The working directory belongs to the whole process. It is put back right after Init and
    // before the first ASSERT, because a failed ASSERT returns at once and would leave later tests
    // in the wrong directory.
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(testkit::sceneDataDir());
    io::CFileOpener::setWorkingDirectory("");
    CCustomMaterialManager table;
    table.Init(renderers);
    std::filesystem::current_path(cwd);
    io::CFileOpener::setWorkingDirectory(openerDir.c_str());

    EXPECT_TRUE(table.getRenderer(E_MATERIAL_TYPE_CUSTOM(16)));
    boost::intrusive_ptr<video::CMaterial> custom = table.createMaterialInstance(E_MATERIAL_TYPE_CUSTOM(17));
    ASSERT_TRUE(custom);
    EXPECT_STREQ(custom->getMaterialRenderer()->getName(), "fx0");
    EXPECT_EQ(custom->getTechnique(), 0u);
    EXPECT_STREQ(table.getRenderer(E_MATERIAL_TYPE_CUSTOM(18))->getName(), "fx1");
    EXPECT_STREQ(table.getRenderer(E_MATERIAL_TYPE_CUSTOM(19))->getName(), "Material PinkWireFrame")
        << "an effect the file lacks";
    EXPECT_FALSE(table.createMaterialInstance(E_MATERIAL_TYPE_CUSTOM(40)));
}

} // namespace
