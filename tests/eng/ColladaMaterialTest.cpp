// Material renderers and materials built from database effects and material
// records, through the plain factory, on a fixed-function test driver.
#include "support/ResFileManagerListener.h"
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/CColladaFactory.h"
#include "eng/collada/CResFileManager.h"
#include "eng/collada/CRootSceneNode.h"
#include "eng/collada/IMesh.h"
#include "eng/scene/CLightSceneNode.h"
#include "eng/video/CFixedGLShader.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/CNullShader.h"
#include "authoring/EffectRecords.h"
#include "support/MaterialTestSupport.h"
#include "support/SceneDatabaseBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {
namespace test_ColladaMaterialTest {

using namespace eng;
using namespace eng::collada;
using eng::video::CMaterial;
using eng::video::CMaterialRenderer;
using authoring::SceneDatabaseBuilder;
using authoring::bindTo;
using authoring::bytesOf;
using authoring::newParam;
using authoring::setParam;
using authoring::texturedPass;

namespace {

// Ones go to elements 0, 5, 10 and 15. The bump shifts element 0 alone, so a test can place a
// matrix just inside or just outside the tolerance for being an identity.
std::vector<f32> identity(f32 bump = 0)
{
    std::vector<f32> m(16, 0.f);
    for (int i = 0; i < 4; ++i)
        m[i * 5] = 1.f;
    m[0] += bump;
    return m;
}

// Tests fill the builder with effect and material records, call open() to register them as a file,
// and then construct from the database. Renderers are registered with the fixture's driver, so
// constructions within one test share them.
struct ColladaMaterialTest : ::testing::Test {
    testkit::ScopedMaterialLog log;
    testkit::MaterialTestDriver driver{video::EDT_OGLES1, 4, 6, new video::CFixedGLShaderManager};
    SceneDatabaseBuilder builder;
    std::string path;

    // The driver's manager and the global file manager both keep what a test registered. Renderers
    // go first, while driver and file still exist; then the file is unloaded, because the tests
    // all register under the same path.
    ~ColladaMaterialTest() override
    {
        driver.getMaterialRendererManager()->removeAll(true);
        CResFileManager::Inst->unload(path.c_str(), true);
    }

    // Effect "fx": technique "main", one pass, parameters diffuse (colour), alpha (float) and
    // texmat (matrix), bound by type; a clip-plane bind finds nothing.
    SEffect& addEffect(const char* id = "fx")
    {
        SEffect& fx = builder.image().Effects.emplace_back(id);
        SEffectTechnique& main = fx.Fixed.Techniques.emplace_back();
        main.Name = "main";
        SEffectPass pass = texturedPass();
        // The number after each type is the position of the parameter in NewParams below: 0
        // diffuse, 1 alpha, 2 texmat. Reordering that list means changing these binds, and the
        // lamp test counts on the next free position being 3.
        pass.Binds = {bindTo(video::ESPT_DIFFUSE_COLOR, 0, 3), bindTo(video::ESPT_ALPHA_REF, 1),
                      bindTo(video::ESPT_TEXTURE_MATRIX, 2), bindTo(video::ESPT_CLIP_PLANE, 1)};
        main.Passes.push_back(pass);
        fx.Fixed.NewParams = {
            newParam("diffuse", EPARAM_COLOR, video::ESPT_DIFFUSE_COLOR, bytesOf<u8>({10, 20, 30, 40})),
            newParam("alpha", EPARAM_FLOAT, video::ESPT_ALPHA_REF, bytesOf<f32>({0.25f})),
            newParam("texmat", EPARAM_FLOAT4X4, video::ESPT_TEXTURE_MATRIX, bytesOf<f32>({0.f}))};
        std::vector<f32> m = identity();
        // Element 12 is what tells this default from a plain identity: it stays 3 when a
        // material's own matrix is refused or skipped, and becomes 0 when one is set.
        m[12] = 3.f;
        fx.Fixed.NewParams[2].Data = bytesOf<f32>({});
        // Sixteen floats of four bytes make 64; the one-float placeholder given to newParam is
        // dropped first.
        fx.Fixed.NewParams[2].Data.resize(64);
        std::memcpy(fx.Fixed.NewParams[2].Data.data(), m.data(), 64);
        return fx;
    }
    // The defaults point at the first effect by both index and URL. The record is returned so that
    // a test can add SetParams, which the tests do before open() registers the builder's contents.
    SMaterial& addMaterial(const char* id, const char* effectUrl = "#fx", int effect = 0)
    {
        SMaterial& m = builder.addMaterial(id);
        m.Effect = effect;
        m.EffectUrl = effectUrl;
        return m;
    }
    // The path is kept for the destructor to unload. The factory is passed by address, so a test's
    // own factory is declared before the database that uses it.
    CColladaDatabase open(CColladaFactory* factory = &CColladaDatabase::DefaultFactory)
    {
        path = testkit::registerAs(builder, "materials.bdae");
        return CColladaDatabase(path.c_str(), factory);
    }
    // Returns the four colour bytes as one word with the first byte lowest: 10, 20, 30, 40 reads
    // as 0x281E140A. A failed lookup is reported here but does not stop the calling test.
    static u32 colorOf(const CMaterial& m, u16 id)
    {
        video::SColor c;
        EXPECT_TRUE(m.getParameter(id, 0, c));
        return c.color;
    }
};

TEST_F(ColladaMaterialTest, EffectBecomesARendererWithItsPassBindsAndDefaults)
{
    addEffect();
    addMaterial("plain");
    CColladaDatabase db = open();

    // The index is the record's position in the order of addMaterial calls. Without a root there
    // is no scene to queue light URLs on, which this effect does not need.
    boost::intrusive_ptr<CMaterial> material = db.constructMaterial(&driver, 0, nullptr);
    ASSERT_TRUE(material);
    const CMaterialRenderer& renderer = *material->getMaterialRenderer();
    EXPECT_STREQ(renderer.getName(), "fx");
    ASSERT_EQ(renderer.getTechniqueCount(), 1u);
    EXPECT_EQ(renderer.getTechnique(0).PassCount, 1u);
    EXPECT_EQ(renderer.getPass(0, 0)->RenderState.getFirstByte(), 0x21);
    EXPECT_TRUE(log.Log.contains("fx/main: invalid bind symbol: Clip Plane")) << "no clip plane in that shader";

    const u16 diffuse = renderer.getParameterID("diffuse");
    const u16 alpha = renderer.getParameterID("alpha");
    const u16 texmat = renderer.getParameterID("texmat");
    // 0xFFFF is the id of a name that was not found, so the test stops here rather than read
    // values through it.
    ASSERT_NE(diffuse, 0xFFFF);
    ASSERT_NE(alpha, 0xFFFF);
    ASSERT_NE(texmat, 0xFFFF);
    EXPECT_EQ(colorOf(*material, diffuse), 0x281E140Au) << "the effect's default, bytes in their order";
    float ref = 0;
    EXPECT_TRUE(material->getParameter(alpha, 0, ref));
    EXPECT_FLOAT_EQ(ref, 0.25f);
    core::CMatrix4<f32> m;
    EXPECT_TRUE(material->getParameter(texmat, 0, m));
    // The record has no SetParams, so this 3 can only have come from the effect's default.
    EXPECT_FLOAT_EQ(m.pointer()[12], 3.f);
    EXPECT_STREQ(material->getName().c_str(), "plain");
}

// Values of a material record: accepted kinds are set, the rest logged and left alone.
TEST_F(ColladaMaterialTest, MaterialValuesFollowTheAcceptanceRules)
{
    addEffect();
    SMaterial& record = addMaterial("values");
    // The two bumps lie on either side of the 1e-6 tolerance. Both matrices hold 0 at element 12
    // where the default holds 3, so that one element shows which matrix was kept.
    std::vector<f32> nearIdentity = identity(1e-7f);
    std::vector<f32> offIdentity = identity(2e-6f);
    // A float colour is scaled to bytes: 1, 0, 0, 1 becomes 255, 0, 0, 255, read back as
    // 0xFF0000FF.
    record.SetParams = {setParam("diffuse", EPARAM_FLOAT4, bytesOf<f32>({1.f, 0.f, 0.f, 1.f})),
                        setParam("alpha", EPARAM_INT4, bytesOf<s32>({1, 2, 3, 4})),
                        setParam("texmat", EPARAM_FLOAT4X4, {})};
    record.SetParams[2].Data.resize(64);
    std::memcpy(record.SetParams[2].Data.data(), nearIdentity.data(), 64);
    SMaterial& second = addMaterial("values2");
    second.SetParams = {setParam("texmat", EPARAM_FLOAT4X4, {}), setParam("alpha", EPARAM_FLOAT, bytesOf<f32>({0.5f}))};
    second.SetParams[0].Data.resize(64);
    std::memcpy(second.SetParams[0].Data.data(), offIdentity.data(), 64);
    // The data does hold 0.5, but a dimension of 0 declares no elements, so the value is refused
    // and alpha keeps its default of 0.25.
    second.SetParams[1].Dimensions = {0};
    CColladaDatabase db = open();

    boost::intrusive_ptr<CMaterial> a = db.constructMaterial(&driver, 0, nullptr);
    boost::intrusive_ptr<CMaterial> b = db.constructMaterial(&driver, 1, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getMaterialRenderer(), b->getMaterialRenderer()) << "one renderer per effect name";
    const CMaterialRenderer& r = *a->getMaterialRenderer();
    EXPECT_EQ(colorOf(*a, r.getParameterID("diffuse")), 0xFF0000FFu) << "opaque red, bytes r g b a";
    float ref = 0;
    EXPECT_TRUE(a->getParameter(r.getParameterID("alpha"), 0, ref));
    EXPECT_FLOAT_EQ(ref, 0.25f) << "an int4 cannot set a float";
    EXPECT_TRUE(log.Log.contains("parameter type mismatch when setting \"fx/alpha\": want float, got int4"));
    core::CMatrix4<f32> m;
    EXPECT_TRUE(a->getParameter(r.getParameterID("texmat"), 0, m));
    EXPECT_FLOAT_EQ(m.pointer()[12], 3.f) << "a matrix within 1e-6 of the identity is not set";
    EXPECT_TRUE(b->getParameter(r.getParameterID("texmat"), 0, m));
    EXPECT_FLOAT_EQ(m.pointer()[12], 0.f) << "2e-6 off the identity is set";
    EXPECT_TRUE(b->getParameter(r.getParameterID("alpha"), 0, ref));
    EXPECT_FLOAT_EQ(ref, 0.25f);
    EXPECT_TRUE(log.Log.contains("Not enough elements in parameter array \"fx/alpha\""));
}

// Every database value kind against a colour, a float and a matrix parameter: the kinds each
// value type accepts are set, every other kind is refused with the mismatch message.
TEST_F(ColladaMaterialTest, AcceptanceTableOfValueKinds)
{
    // Indexed by parameter kind, with the spelling used in the log message. A kind added to the
    // enum needs an entry here and in elementBytes; otherwise the language fills the gap with a
    // null name and a size of 0.
    static const char* const kinds[EPARAM_COUNT] = {
        "int",      "int2",     "int3",      "int4",        "float",       "float2",      "float3",
        "float4",   "float2x2", "float3x3",  "float4x4",    "sampler2D",   "sampler3D",   "samplerCube",
        "samplerRect", "color", "colorf",    "light",       "surface",     "url",         "technique"};
    // Bytes of one value: float3x3 takes 9 * 4 = 36, while color is four single bytes. Kinds with
    // 0 carry their value in Images, Texts or Technique, or have none here.
    static const u32 elementBytes[EPARAM_COUNT] = {4, 8, 12, 16, 4, 8, 12, 16, 16, 36, 64, 0, 0, 0, 0, 4, 16, 0, 0, 0, 0};
    // The accepted kinds are the expectation itself. A colour needs at least three components, a
    // float takes the first of up to four floats but of integers just the single int, and a matrix
    // takes nothing but a full float4x4.
    struct Target {
        const char* name;
        std::vector<int> accepted;
    } targets[] = {{"diffuse", {EPARAM_INT3, EPARAM_INT4, EPARAM_FLOAT3, EPARAM_FLOAT4, EPARAM_COLOR, EPARAM_COLORF}},
                   {"alpha", {EPARAM_INT, EPARAM_FLOAT, EPARAM_FLOAT2, EPARAM_FLOAT3, EPARAM_FLOAT4}},
                   {"texmat", {EPARAM_FLOAT4X4}}};
    addEffect();
    for (int kind = 0; kind < EPARAM_COUNT; ++kind) {
        // One material per kind, added in enum order, so that the kind doubles as the material
        // index when constructing below.
        SMaterial& m = addMaterial(kinds[kind]);
        for (const Target& t : targets) {
            // Zeroed data is enough because the test looks at the log and not at the values. Each
            // record sets the three parameters from the same kind.
            SParam p = setParam(t.name, E_PARAM_TYPE(kind), std::vector<u8>(elementBytes[kind], 0));
            // Relies on the sampler kinds being neighbours in the enum.
            if (kind >= EPARAM_SAMPLER2D && kind <= EPARAM_SAMPLERRECT)
                p.Images = {nullptr};
            if (kind == EPARAM_LIGHT || kind == EPARAM_URL)
                p.Texts = {"#lamp"};
            if (kind == EPARAM_TECHNIQUE)
                p.Technique = "main";
            m.SetParams.push_back(p);
        }
    }
    CColladaDatabase db = open();
    for (int kind = 0; kind < EPARAM_COUNT; ++kind) {
        // Cleared for each kind so that a message left by an earlier material cannot satisfy a
        // check. This matters for the names too, since "got int" is also the beginning of "got
        // int2".
        log.Log.clear();
        ASSERT_TRUE(db.constructMaterial(&driver, u32(kind), nullptr)) << kinds[kind];
        for (const Target& t : targets) {
            const bool accepted = std::count(t.accepted.begin(), t.accepted.end(), kind) != 0;
            const std::string refused = std::string("parameter type mismatch when setting \"fx/") + t.name + "\"";
            // Checks both directions: an accepted kind must not log the mismatch, and a refused
            // one must.
            EXPECT_EQ(log.Log.contains(refused), !accepted) << t.name << " set from " << kinds[kind];
            if (!accepted) {
                EXPECT_TRUE(log.Log.contains(std::string("got ") + kinds[kind])) << t.name << " " << kinds[kind];
            }
        }
    }
}

TEST_F(ColladaMaterialTest, TechniqueParameterChoosesTheMaterialsTechnique)
{
    SEffect& fx = addEffect();
    // A copy, so that it can be renamed and extended without touching "main".
    SEffectTechnique second = fx.Fixed.Techniques.front();
    second.Name = "glow";
    // The second pass makes the techniques distinguishable by pass count: one for "main", two for
    // "glow".
    second.Passes.push_back(second.Passes.front());
    fx.Fixed.Techniques.push_back(second);
    SParam glow;
    // The effect has no parameter called "pick", so the choice is made by the value's kind and not
    // by its name.
    glow.Name = "pick";
    glow.Type = EPARAM_TECHNIQUE;
    glow.Technique = "glow";
    SParam missing = glow;
    missing.Technique = "absent";
    addMaterial("glowing").SetParams = {glow};
    addMaterial("unknown").SetParams = {missing};
    CColladaDatabase db = open();

    boost::intrusive_ptr<CMaterial> a = db.constructMaterial(&driver, 0, nullptr);
    boost::intrusive_ptr<CMaterial> b = db.constructMaterial(&driver, 1, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getMaterialRenderer()->getTechnique(1).PassCount, 2u);
    // Techniques keep the order of the effect, so "glow" is number 1 and "main" number 0.
    EXPECT_EQ(a->getTechnique(), 1u);
    EXPECT_EQ(b->getTechnique(), 0u) << "an unknown technique leaves the first";
}

// A factory that adds a second effect to every renderer it builds.
struct AddingFactory : CColladaFactory {
    // Has to be set after the database is opened and before the first construction, since it
    // points to an effect owned by that database.
    SEffect* Extra = nullptr;
    // Counts the calls, which shows whether a renderer was really built or just looked up.
    int Asked = 0;
    void getAdditionalEffects(CColladaDatabase* db, SEffect*, SEffectList& out) override
    {
        ++Asked;
        // The entry names the database along with the effect, so an addition need not come from
        // the database that asked.
        out.push_back(SEffectListEntry{db, Extra});
    }
};

TEST_F(ColladaMaterialTest, SecondEffectBindsIntoTheTechniqueOfTheSameName)
{
    addEffect();
    SEffect& extra = builder.image().Effects.emplace_back("extra");
    SEffectTechnique& main = extra.Fixed.Techniques.emplace_back();
    main.Name = "main";
    main.Passes.push_back(texturedPass());
    // Position 0 counts within this effect's own NewParams, where it is cutoff; in "fx" the same
    // position is diffuse.
    main.Passes.front().Binds = {bindTo(video::ESPT_ALPHA_REF, 0)};
    // "fx" has no technique of this name, so it is added as a new one and the count below becomes
    // 2.
    SEffectTechnique& own = extra.Fixed.Techniques.emplace_back();
    own.Name = "own";
    own.Passes.push_back(texturedPass());
    extra.Fixed.NewParams = {newParam("cutoff", EPARAM_FLOAT, video::ESPT_ALPHA_REF, bytesOf<f32>({0.75f}))};
    addMaterial("m");
    AddingFactory factory;
    CColladaDatabase db = open(&factory);
    // Taken from the opened database rather than from the builder, whose record is a different
    // object.
    factory.Extra = db.getEffect(1);

    boost::intrusive_ptr<CMaterial> material = db.constructMaterial(&driver, 0, nullptr);
    ASSERT_TRUE(material);
    const CMaterialRenderer& r = *material->getMaterialRenderer();
    ASSERT_EQ(r.getTechniqueCount(), 2u);
    EXPECT_EQ(r.getTechnique(0).PassCount, 1u) << "no passes added to the existing technique";
    const u16 cutoff = r.getParameterID("cutoff");
    ASSERT_NE(cutoff, 0xFFFF);
    float value = 0;
    EXPECT_TRUE(material->getParameter(cutoff, 0, value));
    EXPECT_FLOAT_EQ(value, 0.75f) << "defaults run on into the second effect";

    // Registered now: built again neither the effect nor its additions are consulted.
    boost::intrusive_ptr<CMaterial> again = db.constructMaterial(&driver, 0, nullptr);
    ASSERT_TRUE(again);
    // Comparing addresses is sound because the first material is still in scope and keeps its
    // renderer alive.
    EXPECT_EQ(again->getMaterialRenderer().get(), &r);
    EXPECT_EQ(factory.Asked, 1);
}

// A factory whose external light lookup finds one light node.
struct LampFactory : CColladaFactory {
    // The false makes the pointer take over the reference the new node starts with; adding another
    // would keep the node from ever being freed.
    boost::intrusive_ptr<scene::CLightSceneNode> Lamp{new scene::CLightSceneNode(), false};
    std::vector<std::string> Asked;
    scene::ISceneNode* getExternalLightSceneNode(CColladaDatabase*, const boost::intrusive_ptr<const CMaterialRenderer>&,
                                                 unsigned short, unsigned, const char* url) override
    {
        // Noted before the comparison, so failed lookups are recorded too and a test can check the
        // exact list of URLs asked for.
        Asked.push_back(url);
        // The node is returned as a plain pointer and stays owned by Lamp, so the factory has to
        // outlive the lookup.
        return std::string(url) == "#lamp" ? Lamp.get() : nullptr;
    }
};

// A light default is queued with the root; once the scene is complete the light found
// becomes the renderer's value.
TEST_F(ColladaMaterialTest, LightDefaultsResolveToTheLightNode)
{
    SEffect& fx = addEffect();
    SEffectPass& pass = fx.Fixed.Techniques[0].Passes[0];
    pass.VertexState.setLightCount(1);
    // Position 3 is the lamp parameter pushed below, right after the three that addEffect created.
    pass.Binds.push_back(bindTo(video::ESPT_LIGHT_POSITION, 3));
    SNewParam lamp = newParam("lamp", EPARAM_LIGHT, video::ESPT_LIGHT, {});
    // One element, matching the single URL in Texts.
    lamp.Dimensions = {1};
    lamp.Texts = {"#lamp"};
    fx.Fixed.NewParams.push_back(lamp);
    addMaterial("lit");
    LampFactory factory;
    CColladaDatabase db = open(&factory);
    CRootSceneNode* root = factory.createScene(&db);

    // The root is passed this time because the light's URL is queued on it during construction.
    boost::intrusive_ptr<CMaterial> material = db.constructMaterial(&driver, 0, root);
    ASSERT_TRUE(material);
    const CMaterialRenderer& r = *material->getMaterialRenderer();
    const u16 id = r.getParameterID("lamp");
    ASSERT_NE(id, 0xFFFF);
    // Nothing has been looked up so far; the queued URL reaches the factory in this call, which
    // therefore has to precede the reads below.
    root->resolveURLs();
    EXPECT_EQ(factory.Asked, std::vector<std::string>{"#lamp"});
    boost::intrusive_ptr<video::CLight> light;
    // Read from the renderer and not the material, because the light was declared as a default of
    // the effect.
    EXPECT_TRUE(r.getParameter(id, 0, light));
    EXPECT_EQ(light, factory.Lamp->getLight());
    // createScene hands over a plain pointer with a reference that the test has to release itself.
    root->drop();
}

// A light array queues its URLs up to an empty text or "#"; without a root nothing is queued.
TEST_F(ColladaMaterialTest, LightArrayQueuesItsURLsUpToTheFirstHash)
{
    LampFactory factory;
    // The builder is empty here: the renderer is put together by hand below, and the database just
    // serves to create a scene.
    CColladaDatabase db = open(&factory);
    video::CMaterialRendererManager& manager = *driver.getMaterialRendererManager();
    boost::intrusive_ptr<video::IShader> shader(
        new testkit::TableShader(40, "lamps", &driver, {{"lamps", video::ESPT_LIGHT, video::ESPVT_LIGHT, 0, 3}}), false);
    // The calls depend on each other: the pass belongs to the open technique, bindParameter needs
    // the handles of the finished technique and of the added parameter, and endMaterialRenderer
    // yields the key by which the renderer is fetched.
    ASSERT_TRUE(manager.beginMaterialRenderer("lamps", true));
    manager.beginTechnique("main", true);
    manager.addRenderPass(shader, video::detail::renderpass::SRenderState());
    const auto technique = manager.endTechnique(false, 0);
    const auto parameter = manager.addParameterInternal(core::SSharedString("lamps"), video::ESPT_LIGHT,
                                                        video::ESPVT_LIGHT, 3, true);
    manager.bindParameter(parameter, video::ESPT_LIGHT, technique, 0, 0, video::ESS_VERTEX);
    boost::intrusive_ptr<CMaterialRenderer> renderer = manager.get(manager.endMaterialRenderer());
    ASSERT_TRUE(renderer);
    const u16 id = renderer->getParameterID("lamps");
    ASSERT_NE(id, 0xFFFF);
    SParam lamps;
    lamps.Name = "lamps";
    lamps.Type = EPARAM_LIGHT;
    lamps.Dimensions = {3};
    // "#" sits in the middle on purpose: "#second" after it would show up in Asked if the scan
    // skipped the entry instead of stopping.
    lamps.Texts = {"#lamp", "#", "#second"};
    // A missing root is no error: the call still reports success. The root made next is resolved
    // once to show that nothing was left waiting.
    EXPECT_TRUE(detail::setParameterValue(*renderer, id, lamps, nullptr));
    CRootSceneNode* root = factory.createScene(&db);
    root->resolveURLs();
    EXPECT_TRUE(factory.Asked.empty()) << "no root, nothing queued";
    EXPECT_TRUE(detail::setParameterValue(*renderer, id, lamps, root));
    // The root was already resolved once while empty, and what is queued afterwards is still
    // picked up by this second call.
    root->resolveURLs();
    EXPECT_EQ(factory.Asked, std::vector<std::string>{"#lamp"});
    root->drop();
}

TEST_F(ColladaMaterialTest, RendererAlreadyRegisteredIsReturnedWithoutNewDefaults)
{
    addEffect();
    CColladaDatabase db = open();
    boost::intrusive_ptr<CMaterialRenderer> first = db.constructEffect(&driver, 0, nullptr);
    ASSERT_TRUE(first);
    const u16 alpha = first->getParameterID("alpha");
    // 0.9 differs from the effect's 0.25, so applying the defaults again would be visible below.
    first->setParameter(alpha, 0, 0.9f);
    SEffectList list{SEffectListEntry{&db, db.getEffect(0)}};
    // The list holds the same effect, but the name "fx" is already registered with this driver,
    // and that decides the result.
    boost::intrusive_ptr<CMaterialRenderer> second = createMaterialRenderer(&db, &driver, "fx", list, nullptr);
    EXPECT_EQ(second, first);
    float value = 0;
    EXPECT_TRUE(second->getParameter(alpha, 0, value));
    EXPECT_FLOAT_EQ(value, 0.9f);
}

TEST_F(ColladaMaterialTest, MaterialWithoutEffectGetsThePinkWireFrame)
{
    // No effect was added, so neither index 7 nor the URL leads to one. Construction still returns
    // a usable material instead of null.
    addMaterial("lost", "#nowhere", 7);
    CColladaDatabase db = open();
    boost::intrusive_ptr<CMaterial> material = db.constructMaterial(&driver, 0, nullptr);
    ASSERT_TRUE(material);
    EXPECT_STREQ(material->getMaterialRenderer()->getName(), "Material PinkWireFrame");
    EXPECT_TRUE(log.Log.contains("Effect could not be loaded, using pink wireframe."));
}

// The driver's type picks the profile; no profile falls back to another.
TEST_F(ColladaMaterialTest, DriverTypeChoosesTheProfile)
{
    SEffect& fx = addEffect();
    // Named differently and left without passes, so taking the wrong profile would show in both
    // the name and the pass count.
    SEffectTechnique& programmable = fx.Programmable.Techniques.emplace_back();
    programmable.Name = "shader";
    SEffectList list;
    struct Case {
        video::E_DRIVER_TYPE type;
        video::IShaderManager* shaders;
        const char* technique; // null: no renderer
    } cases[] = {{video::EDT_NULL, new video::CNullShaderManager, "main"},
                 {video::E_DRIVER_TYPE(0x20), nullptr, nullptr}};
    CColladaDatabase db = open();
    list.push_back(SEffectListEntry{&db, db.getEffect(0)});
    for (const Case& c : cases) {
        // A fresh driver for each case, since a renderer already registered as "fx" would be
        // returned without looking at the driver's type.
        testkit::MaterialTestDriver other{c.type, 4, 6, c.shaders};
        boost::intrusive_ptr<CMaterialRenderer> r = createMaterialRenderer(&db, &other, "fx", list, nullptr);
        if (!c.technique) {
            EXPECT_FALSE(r) << c.type;
            continue;
        }
        ASSERT_TRUE(r) << c.type;
        EXPECT_STREQ(r->getTechnique(0).Name.c_str(), c.technique);
        EXPECT_EQ(r->getTechnique(0).PassCount, 1u);
        // This driver ends with the loop pass, so its registered renderers are released first, as
        // the fixture does for its own driver.
        other.getMaterialRendererManager()->removeAll(true);
    }
    EXPECT_FALSE(createMaterialRenderer(&db, &driver, "empty", SEffectList(), nullptr)) << "an empty list";
}

// Attribute maps per pass from the binding's inputs for the driver's family; the rest share one default.
TEST_F(ColladaMaterialTest, VertexAttributeMapsFollowTheBindingsInputs)
{
    SEffect& fx = addEffect();
    // Identical to "main" except for its name, so any difference between their attribute maps
    // comes from the binding's inputs.
    SEffectTechnique other = fx.Fixed.Techniques.front();
    other.Name = "other";
    fx.Fixed.Techniques.push_back(other);
    addMaterial("m");
    static const f32 positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    static const u16 indices[] = {0, 1, 2};
    SGeometry& g = builder.image().Geometries.emplace_back();
    g.Id = "tri";
    g.Mesh = std::make_shared<SMesh>();
    // Nine floats at three per vertex make three vertices. The source is given the array's
    // address, which is why the arrays are static.
    g.Mesh->Sources.push_back(SSource{video::EVAVT_FLOAT, 3, 9, positions, nullptr});
    // 2 is the highest vertex index, one less than the number of vertices.
    g.Mesh->Parts.push_back(authoring::indexedPart(indices, 2));
    SNode& node = builder.addNode("n");
    SInstanceMaterial binding("", "#m", 0, nullptr);
    SVertexInput input;
    input.Technique = "main";
    input.Passes.push_back(SVertexInputPass{{0, 0}});
    SVertexInput unknown = input;
    unknown.Technique = "absent";
    // The entry for an absent technique comes first, so inputs have to be matched by technique
    // name; matching by position would give "main" the wrong one.
    binding.VertexInputs[EVIF_FIXED] = {unknown, input};
    builder.addInstance(node, EIK_GEOMETRY, "#tri").Materials.push_back(binding);
    CColladaDatabase db = open();

    // The record inside the opened database, not the local binding, because the factory stores its
    // cached map in the record it is given.
    SInstanceMaterial* record = &db.getData()->VisualScenes[0].Nodes[0].Instances[0].Materials[0];
    ASSERT_EQ(record->VertexInputs[EVIF_FIXED].size(), 2u);
    boost::intrusive_ptr<IMesh> mesh = db.constructGeometry(&driver, "tri");
    boost::intrusive_ptr<CMaterial> material = db.constructMaterial(&driver, 0, nullptr);
    ASSERT_TRUE(mesh && material);
    CColladaFactory& factory = *db.getFactory();
    // The last argument asks for a rebuild; false allows a cached map, and with none there yet a
    // new one is made and stored.
    auto map = factory.createMaterialVertexAttributeMap(&db, record, mesh, material, 0, false);
    ASSERT_TRUE(map);
    EXPECT_EQ(record->AttributeMap, map);
    EXPECT_EQ(db.getData()->InstanceMaterials, record) << "linked so that the cache goes with the file";
    ASSERT_TRUE(map->get(0) && map->get(1));
    EXPECT_EQ((*map->get(0)[0])[0], 0) << "position from the binding's table";
    // The outer index is the technique, the inner one the pass. The binding has no input for
    // "other", so that technique gets the default map instead of the one made for "main".
    EXPECT_NE(map->get(0)[0], map->get(1)[0]);
    EXPECT_EQ(factory.createMaterialVertexAttributeMap(&db, record, mesh, material, 0, false), map) << "cached";
    // A forced rebuild gives the caller a separate map and leaves the cached one alone, so earlier
    // holders of the cached map still agree with the record.
    auto rebuilt = factory.createMaterialVertexAttributeMap(&db, record, mesh, material, 0, true);
    EXPECT_NE(rebuilt, map);
    EXPECT_EQ(record->AttributeMap, map) << "the cache keeps the first";
    // Three calls were made for this record; linking it again would have left a successor or a
    // loop in the list.
    EXPECT_EQ(db.getData()->InstanceMaterials->Next, nullptr) << "linked once";
}

} // namespace

}  // namespace test_ColladaMaterialTest
}  // namespace
