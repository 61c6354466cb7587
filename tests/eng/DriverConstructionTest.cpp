/*
 * Checks what a video driver sets up on construction and how it then handles materials, lights,
 * textures and draws. A small driver over null shaders counts the commit and draw calls the base
 * class makes on it, so a test can tell a real device update from a skipped one. Most tests build
 * that driver, act through its public interface, then read the counters, the shared global
 * parameter manager or a captured log. Materials come from a helper that builds shader, renderer
 * and material in turn. Helpers built on a driver are declared after it, so they are destroyed
 * before it.
 */
#include "eng/video/CGlobalMaterialParameterManager.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/CNullDriver.h"
#include "eng/video/CNullShader.h"
#include "eng/video/CTextureManager.h"
#include "support/MaterialTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_DriverConstructionTest {

using namespace eng;
using namespace eng::video;

namespace {

// A driver over the null shaders that, like the device drivers, calls init once
// after its own start-up; its capabilities and commits are visible to the test.
class CountingDriver : public IVideoDriver {
public:
    explicit CountingDriver(u16 dynamicLights = 1) : IVideoDriver(nullptr, new CNullShaderManager())
    {
        // Runs in the constructor body, when the base class is complete and virtual calls already
        // reach this class. The second argument is the number of dynamic light slots, so
        // CountingDriver(3) gets DynamicLight0 to DynamicLight2.
        init(4, dynamicLights, 0);
    }
    // Takes the managers and default light of a driver that already exists, but brings a shader
    // manager of its own. It doesn't call init: the parameter ids have to come from the shared
    // parameter manager, which ASecondDriverSharesTheFirstOnesManagersAndGlobals compares one by
    // one. `other` is dereferenced, so it must not be null.
    explicit CountingDriver(IVideoDriver* other)
        : IVideoDriver(nullptr, new CNullShaderManager(), other->getMaterialRendererManager(),
                       other->getTextureManager(), other->getGlobalMaterialParameterManager(),
                       other->getDefaultLight())
    {
    }
    boost::intrusive_ptr<ITexture> createTextureImpl(const char* name, const STextureDesc& desc) override
    {
        // The false makes the pointer adopt the reference the new object starts with; adding
        // another would leave a count that never falls to zero.
        return boost::intrusive_ptr<ITexture>(new CNullDriver::CTexture(name, this, desc), false);
    }
    // Counts full material commits. The renderer-only path has its own counter below, so a test
    // can tell which of the two setMaterial chose.
    void commitCurrentMaterial() override { ++Commits; }
    void commitMaterialRenderer(CMaterialRenderer*) override { ++RendererCommits; }
    void drawImpl(const boost::intrusive_ptr<const CVertexStreams>&, const CPrimitiveStream&,
                  CDriverBinding**) override
    {
        ++Draws;
    }
    // Replaces the whole flag word, so a capability missing from `caps` is switched off even if
    // the constructor had set it.
    void setCapabilities(u32 caps) { CapabilityFlags = caps; }
    // Makes init callable a second time from a test, with other light limits, to see what a
    // repeated call adds.
    void reinit(u16 maxLights, u16 dynamicLights) { init(maxLights, dynamicLights, 0); }
    int Commits = 0;
    int RendererCommits = 0;
    int Draws = 0;
};

typedef boost::intrusive_ptr<CMaterial> MaterialPtr;

// Two one-pass techniques over a shader with one float parameter "tint".
struct TwoTechniqueMaterial {
    // Builds in dependency order: the shader first, then a renderer whose passes refer to it, then
    // the material made from that renderer. `renderStateChanged` is copied into the pass of both
    // techniques and decides whether setting an unchanged material again calls
    // commitMaterialRenderer.
    explicit TwoTechniqueMaterial(IVideoDriver* driver, u8 renderStateChanged = 0)
    {
        const std::vector<testkit::ParamSpec> specs = {{"tint", ESPT_CONSTANT, ESPVT_FLOAT, 255, 1}};
        Shader.reset(new testkit::TableShader(3, "tintShader", driver, specs), false);
        // Describes the same parameter as the shader's spec above: same name, type, value type,
        // sub id and array size. Keep the two in step when changing either.
        SShaderParameterDef def;
        def.Name = "tint";
        def.Type = ESPT_CONSTANT;
        def.ValueType = ESPVT_FLOAT;
        def.SubId = 255;
        def.ArraySize = 1;
        def.Index = 0;
        const SShaderParameterDef* defs[] = {&def};
        detail::material_renderer_manager::STechniqueList list(2);
        list[0].Name = "first";
        list[1].Name = "second";
        // Both techniques get one pass with the same shader, so switching between them changes the
        // technique index and nothing in the shader.
        for (auto& t : list) {
            detail::material_renderer_manager::SPassDesc pass;
            pass.Shader = Shader;
            pass.HasShaderParameters = true;
            t.Passes.push_back(pass);
        }
        const u16 bindings[] = {0, 0};
        Renderer = CMaterialRenderer::allocate(driver, 0, "tintRenderer", list, 1, defs, 4, 2, bindings);
        // The flag is written into the finished renderer through its mutable pass access, before
        // any material uses it.
        for (u8 t = 0; t < 2; ++t)
            Renderer->getPassMutable(t, 0)->RenderStateChanged = renderStateChanged;
        Material = CMaterial::allocate(Renderer, "tinted");
    }
    // Members are destroyed in reverse order: the material goes first, then the renderer, then the
    // shader. Keep this order so that each object's handle is released before those it was built
    // from.
    boost::intrusive_ptr<IShader> Shader;
    boost::intrusive_ptr<CMaterialRenderer> Renderer;
    MaterialPtr Material;
};

// Flattens a manager into strings of the form id:name:type:value type:sub id, so two managers can
// be compared with one vector comparison. The id is part of the text, so the same parameters
// registered in another order compare as different.
std::vector<std::string> parameterNames(const CGlobalMaterialParameterManager& g)
{
    std::vector<std::string> names;
    // Ids without a definition are skipped rather than ending the scan, so gaps are allowed.
    // Parameters with ids of 64 or more would not be compared.
    for (u16 id = 0; id < 64; ++id)
        if (const SShaderParameterDef* d = g.getParameterDef(id))
            names.push_back(std::to_string(id) + ":" + d->Name.c_str() + ":" + std::to_string(d->Type) + ":" +
                            std::to_string(d->ValueType) + ":" + std::to_string(d->SubId));
    return names;
}

} // namespace

TEST(DriverConstructionTest, MakesItsManagersAndDefaultLight)
{
    CountingDriver driver;
    ASSERT_NE(driver.getShaderManager(), nullptr);
    EXPECT_EQ(driver.getShaderManager()->getDriver(), &driver);
    ASSERT_NE(driver.getMaterialRendererManager(), nullptr);
    ASSERT_NE(driver.getTextureManager(), nullptr);
    ASSERT_NE(driver.getGlobalMaterialParameterManager(), nullptr);
    EXPECT_EQ(driver.getMaterialRendererManager()->getGlobalMaterialParameterManager(),
              driver.getGlobalMaterialParameterManager());
    const u32 owned = IVideoDriver::EIF_OWNS_RENDERER_MANAGER | IVideoDriver::EIF_OWNS_TEXTURE_MANAGER |
                      IVideoDriver::EIF_OWNS_PARAMETER_MANAGER;
    // Compares against the full mask, since a mere non-zero test would pass with just one of the
    // three ownership bits set.
    EXPECT_EQ(driver.getInternalFlags() & owned, owned);
    const boost::intrusive_ptr<CLight>& light = driver.getDefaultLight();
    ASSERT_TRUE(light);
    EXPECT_EQ(light->Type, ELT_AMBIENT);
    EXPECT_EQ(light->DiffuseColor.a, 0.f);
    EXPECT_EQ(light->Attenuation.X, 1.f);
    EXPECT_FALSE(light->CastShadows);
}

TEST(DriverConstructionTest, InitRegistersTheGlobalsInTheDriversOrder)
{
    CountingDriver driver(3);
    CGlobalMaterialParameterManager expected(nullptr);
    // Fills a separate manager with the list the driver should have registered, for the same three
    // lights and the same default light. A global added to init has to be added to this helper
    // too, at the same position.
    testkit::registerDriverGlobals(expected, 3, driver.getDefaultLight());
    const CGlobalMaterialParameterManager& g = *driver.getGlobalMaterialParameterManager();
    EXPECT_EQ(parameterNames(g), parameterNames(expected));
    EXPECT_EQ(driver.getFirstDynamicLightParameter(), g.getId("DynamicLight0"));
    EXPECT_EQ(driver.getSceneAmbientLightParameter(), g.getId("SceneAmbientLight"));
    // Each fog has three consecutive ids, and getFogParameter returns the first. If FogColor0 has
    // id n, FogDensity0 is n + 1 and FogStartEnd0 is n + 2, so code that has the colour id can
    // reach the others by adding to it.
    for (u32 f = 0; f < 4; ++f) {
        const u16 color = driver.getFogParameter(f);
        EXPECT_EQ(color, g.getId(("FogColor" + std::to_string(f)).c_str()));
        EXPECT_EQ(color + 1, g.getId(("FogDensity" + std::to_string(f)).c_str()));
        EXPECT_EQ(color + 2, g.getId(("FogStartEnd" + std::to_string(f)).c_str()));
        SColor c;
        // The type of the output argument picks what is read; a false result means nothing was
        // read, so the test stops before looking at the value.
        ASSERT_TRUE(g.getParameter(color, 0, c));
        EXPECT_EQ(c.color, SColor(255, 0, 128, 255).color);
        float density = 0;
        ASSERT_TRUE(g.getParameter((u16)(color + 1), 0, density));
        EXPECT_EQ(density, 1.f);
        core::vector2d<float> startEnd;
        ASSERT_TRUE(g.getParameter((u16)(color + 2), 0, startEnd));
        EXPECT_EQ(startEnd.Y, 1.f);
    }
    boost::intrusive_ptr<CLight> l;
    ASSERT_TRUE(g.getParameter(driver.getFirstDynamicLightParameter(), 0, l));
    // A slot without a light of its own holds the default light rather than null.
    EXPECT_EQ(l, driver.getDefaultLight());
    // Grabbed once by the driver, so a clean-up of unused globals keeps them.
    EXPECT_GE(g.getUseCount(driver.getSceneAmbientLightParameter()), 1u);
}

TEST(DriverConstructionTest, RepeatedInitRegistersNothingTwice)
{
    CountingDriver driver(2);
    const CGlobalMaterialParameterManager& g = *driver.getGlobalMaterialParameterManager();
    const u16 count = g.getParameterCount();
    const u32 uses = g.getUseCount(driver.getSceneAmbientLightParameter());
    // Same number of dynamic lights as before, so neither the parameter count nor the driver's
    // hold on the ambient light may grow. A second grab here would leave a use that clearing the
    // driver, which gives back one, could not undo.
    driver.reinit(4, 2);
    EXPECT_EQ(g.getParameterCount(), count);
    EXPECT_EQ(g.getUseCount(driver.getSceneAmbientLightParameter()), uses);
    // More lights later: the new slots get parameters of their own, wherever their ids fall.
    driver.reinit(4, 4);
    EXPECT_EQ(driver.getDynamicLightCapacity(), 4);
    // Asks the driver for the id of each slot instead of adding i to the first id: slots 2 and 3
    // were registered after the other globals and need not follow slots 0 and 1.
    for (u16 i = 0; i < driver.getDynamicLightCapacity(); ++i)
        EXPECT_EQ(g.getId(("DynamicLight" + std::to_string(i)).c_str()), driver.getDynamicLightParameter(i));
}

TEST(DriverConstructionTest, DynamicLightsKeepTheFirstOnesAndResetOnlyUsedSlots)
{
    CountingDriver driver(2);
    CGlobalMaterialParameterManager& g = *driver.getGlobalMaterialParameterManager();
    boost::intrusive_ptr<CLight> a = CLight::allocate(), b = CLight::allocate(), c = CLight::allocate();
    driver.addDynamicLight(a);
    EXPECT_EQ(driver.getDynamicLightCount(), 1);
    EXPECT_EQ(driver.getDynamicLight(0), a);
    EXPECT_FALSE(driver.getDynamicLight(1));
    driver.addDynamicLight(b);
    // Both slots are taken, so the third light is dropped without replacing an earlier one: the
    // count stays at 2 and slot 1 still holds b.
    driver.addDynamicLight(c);
    EXPECT_EQ(driver.getDynamicLightCount(), 2);
    EXPECT_EQ(driver.getDynamicLight(1), b);
    // An index past the last slot gives an empty pointer, just like a free slot.
    EXPECT_FALSE(driver.getDynamicLight(2));
    boost::intrusive_ptr<CLight> stored;
    // Adding a light also writes it to the slot's global parameter, which is checked here apart
    // from the driver's own list. Adding 1 to the first id works because both slots were
    // registered by the same first init.
    ASSERT_TRUE(g.getParameter((u16)(driver.getFirstDynamicLightParameter() + 1), 0, stored));
    EXPECT_EQ(stored, b);

    driver.deleteAllDynamicLights();
    EXPECT_EQ(driver.getDynamicLightCount(), 0);
    EXPECT_FALSE(driver.getDynamicLight(0));
    // Emptying the list must also put the default light back into the parameters, or shaders would
    // go on reading a and b.
    for (u16 i = 0; i < 2; ++i) {
        ASSERT_TRUE(g.getParameter((u16)(driver.getFirstDynamicLightParameter() + i), 0, stored));
        EXPECT_EQ(stored, driver.getDefaultLight());
    }
}

TEST(DriverConstructionTest, ASecondDriverSharesTheFirstOnesManagersAndGlobals)
{
    CountingDriver first(2);
    const u16 count = first.getGlobalMaterialParameterManager()->getParameterCount();
    {
        // The inner scope destroys the second driver while the first is still alive, so the lines
        // after it show whether its destructor left the shared managers alone.
        CountingDriver second(&first);
        EXPECT_EQ(second.getMaterialRendererManager(), first.getMaterialRendererManager());
        EXPECT_EQ(second.getTextureManager(), first.getTextureManager());
        EXPECT_EQ(second.getGlobalMaterialParameterManager(), first.getGlobalMaterialParameterManager());
        EXPECT_NE(second.getShaderManager(), first.getShaderManager());
        EXPECT_EQ(second.getDefaultLight(), first.getDefaultLight());
        // No ownership bit may be set here: the managers belong to the first driver, and a second
        // owner would release them twice.
        EXPECT_EQ(second.getInternalFlags() & (IVideoDriver::EIF_OWNS_RENDERER_MANAGER |
                                               IVideoDriver::EIF_OWNS_TEXTURE_MANAGER |
                                               IVideoDriver::EIF_OWNS_PARAMETER_MANAGER),
                  0u);
        EXPECT_EQ(second.getFirstDynamicLightParameter(), first.getFirstDynamicLightParameter());
        EXPECT_EQ(second.getSceneAmbientLightParameter(), first.getSceneAmbientLightParameter());
        for (u32 f = 0; f < 4; ++f)
            EXPECT_EQ(second.getFogParameter(f), first.getFogParameter(f));
        EXPECT_EQ(first.getGlobalMaterialParameterManager()->getParameterCount(), count);
    }
    // The shared managers outlive the second driver.
    EXPECT_EQ(first.getGlobalMaterialParameterManager()->getParameterCount(), count);
    // Adding a texture makes the manager do real work after the second driver is gone, which a
    // check of its pointer alone would not show.
    EXPECT_NE(first.getTextureManager()->addTexture("afterSecond", STextureDesc(ETT_2D, EPF_A8R8G8B8, ETL_LINEAR, 0,
                                                                                8, 8),
                                                    false),
              nullptr);
}

TEST(DriverConstructionTest, ASetMaterialCommitsOnlyWhatTheDeviceLacks)
{
    CountingDriver driver;
    TwoTechniqueMaterial m(&driver);
    driver.setMaterial(m.Material, 0, nullptr);
    EXPECT_EQ(driver.Commits, 1);
    EXPECT_EQ(driver.getCurrentMaterial(), m.Material.get());
    EXPECT_EQ(driver.getCommittedMaterial(), m.Material.get());
    EXPECT_FALSE(m.Material->isChanged(0));

    // Same material, same technique and no changed parameter: no commit of either kind. The passes
    // were built with RenderStateChanged at 0, so the renderer isn't applied again either.
    driver.setMaterial(m.Material, 0, nullptr);
    EXPECT_EQ(driver.Commits, 1);
    EXPECT_EQ(driver.RendererCommits, 0);

    // A changed parameter makes it a new material for the device.
    ASSERT_TRUE(m.Material->setParameter(0, 0, 0.5f));
    driver.setMaterial(m.Material, 0, nullptr);
    EXPECT_EQ(driver.Commits, 2);

    // The technique is part of what the device holds, so changing it alone forces a commit
    // although the material is the same.
    driver.setMaterial(m.Material, 1, nullptr);
    EXPECT_EQ(driver.Commits, 3);
    EXPECT_EQ(driver.getCommittedTechnique(), 1);

    // Equal in content to the first material and set with the technique already committed, yet it
    // is another object, so it counts as new to the device.
    TwoTechniqueMaterial other(&driver);
    driver.setMaterial(other.Material, 1, nullptr);
    EXPECT_EQ(driver.Commits, 4);

    const boost::intrusive_ptr<CVertexAttributeMap> map;
    // A null material clears the current material, sets the technique to 0xFF for none and commits
    // nothing. The driver hands back the address of the map pointer it was given, so that variable
    // must live as long as the driver may use it.
    driver.setMaterial(MaterialPtr(), 0, &map);
    EXPECT_EQ(driver.getCurrentMaterial(), nullptr);
    EXPECT_EQ(driver.getCurrentTechnique(), 0xFF);
    EXPECT_EQ(driver.getCurrentAttributeMap(), &map);
    EXPECT_EQ(driver.Commits, 4);
}

TEST(DriverConstructionTest, AnUnchangedMaterialReappliesARenderStateThatChanged)
{
    CountingDriver driver;
    TwoTechniqueMaterial m(&driver, 1);
    driver.setMaterial(m.Material, 0, nullptr);
    // Nothing in the material changed, so the full commit is skipped, but the pass flag still
    // sends the renderer to the device: one commit from the first call, one renderer commit from
    // this one.
    driver.setMaterial(m.Material, 0, nullptr);
    EXPECT_EQ(driver.Commits, 1);
    EXPECT_EQ(driver.RendererCommits, 1);
}

TEST(DriverConstructionTest, AHashReadElsewhereDoesNotHideAChange)
{
    CountingDriver driver;
    TwoTechniqueMaterial m(&driver);
    driver.setMaterial(m.Material, 0, nullptr);
    ASSERT_TRUE(m.Material->setParameter(0, 0, 2.f));
    // Sorting by hash brings the hash up to date; the device still lacks the value.
    m.Material->getHashCode(0);
    // The change test can't rest on the hash being stale, because any reader may have refreshed it
    // since the last commit. The count of 2 proves that the new value still reaches the device.
    driver.setMaterial(m.Material, 0, nullptr);
    EXPECT_EQ(driver.Commits, 2);
}

TEST(DriverConstructionTest, DrawsGoToTheDriverUnlessEmpty)
{
    CountingDriver driver;
    boost::intrusive_ptr<CVertexStreams> streams;
    CPrimitiveStream none;
    // A default primitive stream has no elements, so draw returns without reaching drawImpl.
    driver.draw(streams, none, nullptr);
    EXPECT_EQ(driver.Draws, 0);
    CPrimitiveStream triangles;
    triangles.ElementCount = 3;
    triangles.VertexEnd = 3;
    driver.draw(streams, triangles, nullptr);
    driver.draw(streams, triangles, nullptr);
    EXPECT_EQ(driver.Draws, 2);
    // Both draws were counted before this point, so nothing is waiting: flush and drawPendingBatch
    // report success and add no draw.
    EXPECT_TRUE(driver.flush());
    EXPECT_TRUE(driver.drawPendingBatch());
    EXPECT_EQ(driver.Draws, 2);
}

TEST(DriverConstructionTest, DestroyedMaterialsLeaveNoCurrentMaterialBehind)
{
    CountingDriver driver;
    {
        TwoTechniqueMaterial m(&driver);
        driver.setMaterial(m.Material, 0, nullptr);
    }
    // The driver gives these out as raw pointers, so both must be cleared when the material dies.
    // Otherwise a later material at the same address could pass for the one already committed.
    EXPECT_EQ(driver.getCurrentMaterial(), nullptr);
    EXPECT_EQ(driver.getCommittedMaterial(), nullptr);
}

TEST(DriverConstructionTest, TexturesAreCheckedAgainstTheDriversLimits)
{
    struct Case {
        u32 Caps;
        STextureDesc Desc;
        const char* Message; // null: made
    };
    const u32 base = IVideoDriver::EC_TEXTURE_TYPE_2D;
    // The capability bit of a texture type is the 2D bit shifted left by the type's enum value, so
    // this mask allows 2D, 3D and rectangle textures.
    const u32 all2D = base | (base << ETT_3D) | (base << ETT_RECTANGLE);
    // Each refused size is chosen so that its message points to one rule. 256x128 has power-of-two
    // sides and fails only for not being square; 100x100 is square and fails only the power-of-two
    // rule, from which rectangles are exempt. 0x64 is not square either, so its message also fixes
    // that the zero check comes first. Depth counts for 3D textures: 64x64x32 is not square.
    const Case cases[] = {
        {base, STextureDesc(ETT_2D, EPF_A8R8G8B8, ETL_LINEAR, 0, 64, 64), nullptr},
        {base, STextureDesc(ETT_RECTANGLE, EPF_A8R8G8B8, ETL_LINEAR, 0, 64, 64),
         "adding texture t: Rectangle type not supported"},
        {base, STextureDesc(ETT_2D, EPF_A8R8G8B8, ETL_LINEAR, 0, 0, 64),
         "adding texture t: null dimension not supported (provided: 0x64x1)"},
        {base, STextureDesc(ETT_2D, EPF_A8R8G8B8, ETL_LINEAR, 0, 256, 128),
         "adding texture t: non square dimension not supported (provided: 256x128x1)"},
        {base | IVideoDriver::EC_NON_SQUARE_TEXTURES, STextureDesc(ETT_2D, EPF_A8R8G8B8, ETL_LINEAR, 0, 256, 128),
         nullptr},
        {all2D, STextureDesc(ETT_3D, EPF_A8R8G8B8, ETL_LINEAR, 0, 64, 64, 32),
         "adding texture t: non square dimension not supported (provided: 64x64x32)"},
        {all2D, STextureDesc(ETT_2D, EPF_A8R8G8B8, ETL_LINEAR, 0, 100, 100),
         "adding texture t: non power-of-two dimension not supported (provided: 100x100x1)"},
        {all2D, STextureDesc(ETT_RECTANGLE, EPF_A8R8G8B8, ETL_LINEAR, 0, 100, 100), nullptr},
        {all2D | IVideoDriver::EC_NON_POWER_OF_TWO_TEXTURES,
         STextureDesc(ETT_2D, EPF_A8R8G8B8, ETL_LINEAR, 0, 100, 100), nullptr},
        {base, STextureDesc(ETT_2D, EPF_UNKNOWN, ETL_LINEAR, 0, 64, 64), "(unknown) block size"},
    };
    for (const Case& c : cases) {
        // A new log and driver for each case, so a message from an earlier row can't satisfy a
        // later one.
        testkit::ScopedMaterialLog log;
        CountingDriver driver;
        driver.setCapabilities(c.Caps);
        const boost::intrusive_ptr<ITexture> t = driver.createTexture("t", c.Desc);
        if (!c.Message) {
            EXPECT_TRUE(t) << c.Desc.Width << "x" << c.Desc.Height;
            EXPECT_TRUE(log.Log.Lines.empty());
            continue;
        }
        EXPECT_FALSE(t) << c.Message;
        EXPECT_TRUE(log.Log.contains(c.Message)) << c.Message << " / " << (log.Log.Lines.empty() ? "" : log.Log.Lines[0]);
        EXPECT_EQ(log.Log.levelOf(c.Message), (int)ELL_ERROR);
    }
}

TEST(DriverConstructionTest, BlockSizesOfCompressedFormatsAreChecked)
{
    testkit::ScopedMaterialLog log;
    CountingDriver driver;
    // Non-square and non-power-of-two sizes are allowed, which leaves the block size as the reason
    // for a refusal.
    driver.setCapabilities(IVideoDriver::EC_TEXTURE_TYPE_2D | IVideoDriver::EC_NON_SQUARE_TEXTURES |
                           IVideoDriver::EC_NON_POWER_OF_TWO_TEXTURES);
    for (u32 f = 0; f < (u32)EPF_UNKNOWN; ++f) {
        const pixel_format::SPixelFormatDesc& d = pixel_format::getDesc((E_PIXEL_FORMAT)f);
        // With blocks one pixel wide, any width is a whole number of blocks, so there is no bad
        // width to try.
        if (d.BlockWidth <= 1)
            continue;
        // One pixel more than a block is never a multiple of a width above 1. For a 4x4 block this
        // asks for 5x4, which is refused, and then for 8x8, which is accepted.
        EXPECT_FALSE(driver.createTexture("odd", STextureDesc(ETT_2D, (E_PIXEL_FORMAT)f, ETL_LINEAR, 0,
                                                              d.BlockWidth + 1, d.BlockHeight)));
        EXPECT_TRUE(log.Log.contains("block size")) << pixel_format::getName((E_PIXEL_FORMAT)f);
        EXPECT_TRUE(driver.createTexture("even", STextureDesc(ETT_2D, (E_PIXEL_FORMAT)f, ETL_LINEAR, 0,
                                                              d.BlockWidth * 2, d.BlockHeight * 2)))
            << pixel_format::getName((E_PIXEL_FORMAT)f);
        // Without this the message from one format would satisfy the search for the next.
        log.Log.clear();
    }
}

TEST(DriverConstructionTest, TheTextureManagerMakesTexturesThroughItsDriver)
{
    testkit::ScopedMaterialLog log;
    CountingDriver driver;
    boost::intrusive_ptr<ITexture> t =
        driver.getTextureManager()->addTexture("square", STextureDesc(ETT_2D, EPF_A8R8G8B8, ETL_LINEAR, 0, 32, 32), false);
    ASSERT_TRUE(t);
    // The concrete type shows that the manager went through the driver's createTextureImpl. The
    // refused texture below shows that it passes the driver's checks on the way.
    EXPECT_NE(dynamic_cast<CNullDriver::CTexture*>(t.get()), nullptr);
    EXPECT_FALSE(driver.getTextureManager()->addTexture(
        "wide", STextureDesc(ETT_2D, EPF_A8R8G8B8, ETL_LINEAR, 0, 64, 32), false));
    EXPECT_TRUE(log.Log.contains("adding texture wide: non square dimension not supported"));
}

TEST(DriverConstructionTest, ClearingImplementationDataDropsTheGlobalsItRegistered)
{
    CountingDriver driver(2);
    CGlobalMaterialParameterManager& g = *driver.getGlobalMaterialParameterManager();
    // Read before the clean-up, because afterwards the driver answers 0xFFFF and the id could no
    // longer be looked up through it.
    const u16 ambient = driver.getSceneAmbientLightParameter();
    const u32 uses = g.getUseCount(ambient);
    driver.clearImplementationDependentData();
    EXPECT_EQ(driver.getFirstDynamicLightParameter(), 0xFFFF);
    EXPECT_EQ(driver.getSceneAmbientLightParameter(), 0xFFFF);
    EXPECT_EQ(driver.getFogParameter(0), 0xFFFF);
    // The driver gives back exactly the one use it took; other holders of the same global keep
    // theirs.
    EXPECT_EQ(g.getUseCount(ambient), uses - 1);
    // Lights can no longer be addressed.
    driver.addDynamicLight(CLight::allocate());
    // Two slots existed before the clean-up, but with no parameter ids left a new light is
    // ignored, not stored.
    EXPECT_EQ(driver.getDynamicLightCount(), 0);
}

TEST(DriverConstructionTest, RemoveUnusedKeepsWhatIsHeld)
{
    CountingDriver driver;
    CMaterialRendererManager& r = *driver.getMaterialRendererManager();
    TwoTechniqueMaterial m(&driver);
    const u16 id = r.insert("heldRenderer", m.Renderer, false);
    ASSERT_NE(id, 0xFFFF);
    TwoTechniqueMaterial loose(&driver);
    const u16 looseId = r.insert("looseRenderer", loose.Renderer, false);
    ASSERT_NE(looseId, 0xFFFF);
    // Drops the material and the renderer handle, leaving the manager's own entry as the last
    // holder, which removeUnused doesn't count as use. The renderer in `m` is still held and keeps
    // its id.
    loose.Material.reset();
    loose.Renderer.reset();
    driver.removeUnused();
    EXPECT_EQ(r.getId("heldRenderer"), id);
    EXPECT_EQ(r.getId("looseRenderer"), 0xFFFF);
}

}  // namespace test_DriverConstructionTest
}  // namespace
