/*
 * Checks the video driver that draws nothing, with and without a device behind it, and the shader
 * manager it hands out. The fixture's tests start from a new 480 by 320 stub device and a driver
 * made over it, so state set in one test does not reach the next. Device state set on this driver
 * reads back as fixed values, while transforms, the current material, lights, buffers and textures
 * are really kept. The shader tests need no device and get their manager from a driver made with a
 * null one.
 */
#include "eng/IDevice.h"
#include "eng/io/CAttributes.h"
#include "eng/video/CGlobalMaterialParameterManager.h"
#include "eng/video/CLight.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CNullDriver.h"
#include "eng/video/CNullShader.h"
#include "eng/video/CTextureManager.h"
#include "support/MaterialTestSupport.h"
#include "support/StubDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
namespace test_NullDriverTest {

using namespace eng;
using namespace eng::video;

namespace {

using testkit::StubDevice;

// Sets only the window size and leaves the other creation parameters at their defaults; the size
// comes back later as the driver's screen size.
SCreationParameters params(u32 w, u32 h)
{
    SCreationParameters p;
    p.windowSize[0] = w;
    p.windowSize[1] = h;
    return p;
}

// The order of the two members matters: the driver is built from device.get(), so the device has
// to be declared first, and destruction in reverse order releases the driver before the device.
// The false adopts the reference each object is born with; with the default true the count would
// stay one too high and the objects would leak.
struct NullDriverTest : ::testing::Test {
    boost::intrusive_ptr<StubDevice> device{new StubDevice(params(480, 320)), false};
    boost::intrusive_ptr<CNullDriver> driver{createNullDriver(device.get()), false};
};

} // namespace

TEST_F(NullDriverTest, IdentifiesItselfAndHasTheScreenTarget)
{
    EXPECT_EQ(driver->getDriverType(), video::EDT_NULL);
    EXPECT_STREQ(driver->getDriverName().c_str(), "NullDriver");
    EXPECT_STREQ(driver->getName(), L"NullDriver");
    EXPECT_STREQ(driver->getDriverInformation().c_str(), "Not available on this driver.");
    EXPECT_EQ(driver->getScreenSize(), core::dimension2d<int>(480, 320));
    EXPECT_EQ(driver->getRenderTargetCount(), 1u);
    EXPECT_NE(dynamic_cast<CNullDriver::CFramebuffer*>(driver->getScreenRenderTarget()), nullptr);
    EXPECT_EQ(driver->getColorFormat(), EPF_R5G6B5);
    EXPECT_EQ(driver->getMaxUserClipPlanes(), 0u);
    EXPECT_EQ(driver->getDevice(), device.get());
    EXPECT_EQ(driver->getDynamicLightCapacity(), 1);
    EXPECT_EQ(driver->getMaxLightCount(), 1);
    EXPECT_EQ(driver->getStencilBits(), 0);
    EXPECT_NE(driver->getNullShaderManager(), nullptr);
}

TEST_F(NullDriverTest, RunsFramesWithoutADevice)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(driver->beginScene(true, true, SColor(255, 1, 2, 3)));
        // One beginScene, endScene and swapBuffers makes a frame. Three rounds are run so that the
        // frame number of 0 expected below cannot be mistaken for a counter that has merely not
        // started yet.
        EXPECT_TRUE(driver->endScene());
        EXPECT_TRUE(driver->swapBuffers(0));
    }
    // The null driver neither counts frames nor resets statistics at the frame start.
    EXPECT_EQ(driver->getFrameNumber(), 0u);
    EXPECT_FALSE(driver->checkDriverReset());
    EXPECT_TRUE(driver->flush());
}

TEST_F(NullDriverTest, TransformsKeepWhatWasStoredWithTheIdentityMark)
{
    // Before anything is set, the first three transforms must hold identity values and also carry
    // the mark that says so. The mark is separate from the values, and the rest of the test
    // follows it.
    for (int s = 0; s < 3; ++s) {
        const core::CMatrix4<float>& m = driver->getTransform((E_TRANSFORMATION_STATE)s);
        EXPECT_TRUE(m.getDefinitelyIdentityMatrix());
        EXPECT_EQ(m[0], 1.f);
        EXPECT_EQ(m[12], 0.f);
    }
    core::CMatrix4<float> world;
    // One changed element is enough to lose the mark: the matrix read back holds 5 in element 12
    // and is no longer marked, while the view transform, which was not set, keeps its own.
    world[12] = 5.f;
    driver->setTransform(ETS_WORLD, world);
    EXPECT_EQ(driver->getTransform(ETS_WORLD)[12], 5.f);
    EXPECT_FALSE(driver->getTransform(ETS_WORLD).getDefinitelyIdentityMatrix());
    EXPECT_TRUE(driver->getTransform(ETS_VIEW).getDefinitelyIdentityMatrix());
    // A matrix that holds identity values but is not marked keeps its missing mark.
    core::CMatrix4<float> unmarked;
    unmarked.setDefinitelyIdentityMatrix(false);
    driver->setTransform(ETS_PROJECTION, unmarked);
    EXPECT_FALSE(driver->getTransform(ETS_PROJECTION).getDefinitelyIdentityMatrix());
}

TEST_F(NullDriverTest, DeviceStateReadsFixedValues)
{
    // Each value set here differs from the one expected below: true against false, ECF_ALWAYS
    // against ECF_LESS, 3 against 0xFF. The getters therefore show that the setters leave no
    // trace; setting a value equal to the fixed one would prove nothing.
    driver->setBlendEnable(true);
    driver->setDepthFunc(ECF_ALWAYS);
    driver->setStencilMask(3);
    EXPECT_FALSE(driver->getBlendEnable());
    E_BLEND_FACTOR src, dst;
    driver->getBlendFunc(src, dst);
    EXPECT_EQ(src, EBF_ONE);
    EXPECT_EQ(dst, EBF_ZERO);
    EXPECT_EQ(driver->getDepthFunc(), ECF_LESS);
    EXPECT_TRUE(driver->getDepthMask());
    EXPECT_EQ(driver->getStencilFunc(), ECF_ALWAYS);
    EXPECT_EQ(driver->getStencilMask(), 0xFF);
    EXPECT_EQ(driver->getStencilFuncMask(), 0xFF);
    float factor, units;
    driver->getPolygonOffset(factor, units);
    EXPECT_EQ(units, 1.f);
    // The scissor rectangle is not a fixed number but follows the viewport of the current render
    // target.
    EXPECT_EQ(driver->getScissor(), driver->getCurrentRenderTarget()->getViewport());
}

TEST_F(NullDriverTest, BuffersAreMemoryObjects)
{
    // The block must come from the heap because the final true passes it to the buffer, as
    // ownsData() confirms. The test therefore never deletes it, and bytes may be read only while
    // withData is alive.
    u8* bytes = new u8[16];
    std::memset(bytes, 7, 16);
    boost::intrusive_ptr<IBuffer> withData = driver->createBuffer(EBT_VERTEX, EBU_STATIC, 16, bytes, true);
    ASSERT_TRUE(withData);
    EXPECT_NE(dynamic_cast<CNullDriver::CBuffer*>(withData.get()), nullptr);
    EXPECT_TRUE(withData->ownsData());
    void* p = withData->map(EBMA_LOCAL_READ_WRITE);
    // Mapping gives out the very block that was passed in, so no copy is made on creation or on
    // map.
    EXPECT_EQ(p, bytes);
    withData->unmap();

    // A size of zero with null data is valid input: the buffer object exists, but mapping it gives
    // null, so callers have to check the mapped pointer.
    boost::intrusive_ptr<IBuffer> empty = driver->createBuffer(EBT_INDEX, EBU_STATIC, 0, nullptr, false);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->map(EBMA_WRITE), nullptr);

    // A clone of an owning buffer gets bytes of its own.
    boost::intrusive_ptr<IBuffer> copy = withData->clone();
    ASSERT_TRUE(copy);
    // A different address with equal content means a deep copy. Sharing the address would leave
    // two owners for one block.
    EXPECT_NE(copy->getData(), withData->getData());
    EXPECT_EQ(std::memcmp(copy->getData(), bytes, 16), 0);
}

TEST_F(NullDriverTest, TexturesFitTheNullDriversCapabilities)
{
    // Has to exist before the textures are requested, since the reason for the cube map's refusal
    // is read from it afterwards.
    testkit::ScopedMaterialLog log;
    boost::intrusive_ptr<ITexture> t =
        driver->createTexture("square", STextureDesc(ETT_2D, EPF_A8R8G8B8, ETL_LINEAR, 0, 64, 64));
    ASSERT_TRUE(t);
    CNullDriver::CTexture* nt = dynamic_cast<CNullDriver::CTexture*>(t.get());
    ASSERT_NE(nt, nullptr);
    // The null texture's own bind step reports false and leaves the two lowest state flags clear.
    // The public bind() that follows has no result to check; it only has to return normally.
    EXPECT_FALSE(nt->bindImpl(false));
    EXPECT_EQ(nt->getStateFlags() & 3, 0);
    t->bind(false);
    EXPECT_FALSE(driver->createTexture("cube", STextureDesc(ETT_CUBE_MAP, EPF_A8R8G8B8, ETL_LINEAR, 0, 64, 64)));
    EXPECT_TRUE(log.Log.contains("adding texture cube: Cube Map type not supported"));
    // A refused texture comes back as a null pointer. The side of 48 lies between the powers of
    // two 32 and 64, which is what makes this one fail where 64 by 64 succeeded.
    EXPECT_FALSE(driver->createTexture("npot", STextureDesc(ETT_2D, EPF_A8R8G8B8, ETL_LINEAR, 0, 48, 48)));
    // Even the valid texture cannot become a render target, so the screen target stays the only
    // one.
    EXPECT_FALSE(driver->createRenderTarget(t, 0));
}

TEST_F(NullDriverTest, MaterialsBecomeCurrentAndDrawNothing)
{
    CNullShaderManager& shaders = *driver->getNullShaderManager();
    boost::intrusive_ptr<CNullShader> shader = shaders.createShader("plain");
    // Builds the smallest chain a material needs: one shader in one pass, the pass in one
    // technique, the technique list in a renderer, and the renderer in the material.
    detail::material_renderer_manager::STechniqueList list(1);
    list[0].Name = "t";
    detail::material_renderer_manager::SPassDesc pass;
    pass.Shader = shader;
    list[0].Passes.push_back(pass);
    boost::intrusive_ptr<CMaterialRenderer> renderer =
        CMaterialRenderer::allocate(driver.get(), 0, "plainRenderer", list, 0, nullptr, 0, 0, nullptr);
    boost::intrusive_ptr<CMaterial> material = CMaterial::allocate(renderer, "plain");
    driver->setMaterial(material, 0, nullptr);
    EXPECT_EQ(driver->getCurrentMaterial(), material.get());
    // Left null on purpose: the triangle of three vertices is drawn with no vertex streams behind
    // it, so draw() must not reach through this pointer.
    boost::intrusive_ptr<CVertexStreams> streams;
    CPrimitiveStream triangles;
    triangles.ElementCount = 3;
    triangles.VertexEnd = 3;
    driver->beginScene();
    driver->draw(streams, triangles, nullptr);
    driver->endScene();
    // Still 0 after one draw between beginScene and endScene, so the count cannot be used with
    // this driver to tell whether something was submitted.
    EXPECT_EQ(driver->getDrawCallCount(), 0u);
    // An empty pointer is the way to clear the current material; the getter then returns null
    // instead of the previous one.
    driver->setMaterial(boost::intrusive_ptr<CMaterial>(), 0, nullptr);
    EXPECT_EQ(driver->getCurrentMaterial(), nullptr);
}

TEST_F(NullDriverTest, ADriverOverAnotherSharesItsManagersAndRegistersNothing)
{
    // Taken before the second driver exists, so that the comparison further down can show that
    // building it registered no parameters.
    const u16 count = driver->getGlobalMaterialParameterManager()->getParameterCount();
    // Passing the first driver by its IVideoDriver interface builds a driver on top of it. The
    // managers, the default light and the device are compared by address: they must be the same
    // objects, not equal copies.
    boost::intrusive_ptr<CNullDriver> second(new CNullDriver(static_cast<IVideoDriver*>(driver.get())), false);
    EXPECT_EQ(second->getMaterialRendererManager(), driver->getMaterialRendererManager());
    EXPECT_EQ(second->getTextureManager(), driver->getTextureManager());
    EXPECT_EQ(second->getGlobalMaterialParameterManager(), driver->getGlobalMaterialParameterManager());
    EXPECT_EQ(second->getDefaultLight(), driver->getDefaultLight());
    EXPECT_EQ(second->getDevice(), device.get());
    EXPECT_EQ(second->getScreenSize(), driver->getScreenSize());
    EXPECT_EQ(second->getFirstDynamicLightParameter(), driver->getFirstDynamicLightParameter());
    EXPECT_EQ(driver->getGlobalMaterialParameterManager()->getParameterCount(), count);
    // Gives up the test's reference to the second driver before the shared texture manager is used
    // again. If the second driver tore down what it only shares, adding the texture below would
    // fail.
    second.reset();
    // The first driver's managers are whole.
    EXPECT_TRUE(driver->getTextureManager()->addTexture("later", STextureDesc(ETT_2D, EPF_A8R8G8B8, ETL_LINEAR, 0, 4, 4),
                                                        false));
}

// A second init with more dynamic lights registers the new slots after the globals of the first
// one: every slot is usable and reaches its own parameter.
TEST_F(NullDriverTest, ASecondInitWithMoreDynamicLightsUsesThemAll)
{
    ASSERT_EQ(driver->getDynamicLightCapacity(), 1);
    // Raises the capacity from 1 to 4, so slot 0 dates from the first init and slots 1 to 3 are
    // new.
    driver->init(8, 4, 0);
    EXPECT_EQ(driver->getDynamicLightCapacity(), 4);
    CGlobalMaterialParameterManager& g = *driver->getGlobalMaterialParameterManager();
    std::vector<boost::intrusive_ptr<CLight>> lights;
    for (int i = 0; i < 4; ++i) {
        // The test keeps its own pointer to each light so that the object stored in the parameter
        // can be compared by identity later on.
        lights.push_back(CLight::allocate());
        driver->addDynamicLight(lights.back());
    }
    EXPECT_EQ(driver->getDynamicLightCount(), 4);
    for (u32 i = 0; i < 4; ++i) {
        const u16 id = driver->getDynamicLightParameter(i);
        // The id is checked against the parameter's name, DynamicLight0 to DynamicLight3, and not
        // computed as first id plus i, because slots added by a later init need not follow slot 0
        // directly.
        EXPECT_EQ(id, g.getId(("DynamicLight" + std::to_string(i)).c_str()));
        boost::intrusive_ptr<CLight> stored;
        ASSERT_TRUE(g.getParameter(id, 0, stored)) << i;
        EXPECT_EQ(stored, lights[i]) << i;
    }
}

// With a null device there is no window to take a size from, so the screen is 0 by 0, yet the
// screen target exists and a scene can begin.
TEST(NullDriverNoDeviceTest, WorksWithoutADevice)
{
    boost::intrusive_ptr<CNullDriver> driver(createNullDriver(nullptr), false);
    EXPECT_EQ(driver->getRenderTargetCount(), 1u);
    EXPECT_EQ(driver->getScreenSize(), core::dimension2d<int>(0, 0));
    EXPECT_TRUE(driver->beginScene());
}

TEST(NullShaderTest, ShadersAreMadeOncePerName)
{
    boost::intrusive_ptr<CNullDriver> driver(createNullDriver(nullptr), false);
    CNullShaderManager& shaders = *driver->getNullShaderManager();
    // Read before the shader is created, since this is the id the next new shader must receive.
    const u16 freeId = shaders.getNextFreeId();
    boost::intrusive_ptr<CNullShader> pink = shaders.createShader("Pink Bad Shader");
    ASSERT_TRUE(pink);
    EXPECT_EQ(pink->getID(), freeId);
    // Asking for an existing name returns the same object, so createShader can be called
    // repeatedly without making duplicates.
    EXPECT_EQ(shaders.createShader("Pink Bad Shader"), pink);
    EXPECT_EQ(shaders.getShader("Pink Bad Shader"), pink);
    boost::intrusive_ptr<CNullShader> other = shaders.createShader("other");
    EXPECT_NE(other, pink);
    // The mask is 1 although the attribute count is 0, so the mask cannot be used to count
    // attributes.
    EXPECT_EQ(pink->getVertexAttributeMask(), 1u);
    EXPECT_EQ(pink->getVertexAttributeCount(), 0);
    EXPECT_EQ(pink->getTotalParameterCount(), 0);
    // 0xFFFF is the answer for "not found", whether the parameter is looked up by name or by type.
    // The manager's getId uses the same value for an unknown shader, so 0 remains a valid id.
    EXPECT_EQ(pink->getParameterID("anything", ESS_VERTEX), 0xFFFF);
    EXPECT_EQ(pink->getParameterID(ESPT_TEXTURE, ESS_FRAGMENT), 0xFFFF);
    EXPECT_EQ(pink->getHashValue(), pink->getID());
    EXPECT_EQ(pink->getShaderSize(), 0u);
}

TEST(NullShaderTest, HashIsTheId)
{
    CNullShader shader(5, "five", nullptr);
    EXPECT_EQ(shader.getHashValue(), 5u);
    // Built without an id or a name, the shader has id 0 and an empty, non-null name, and the hash
    // follows the id here too.
    CNullShader empty(nullptr);
    EXPECT_EQ(empty.getID(), 0);
    EXPECT_STREQ(empty.getName(), "");
    EXPECT_EQ(empty.getHashValue(), 0u);
}

TEST(NullShaderTest, UnusedShadersGoAndEmptyShadersAreNotRegistered)
{
    boost::intrusive_ptr<CNullDriver> driver(createNullDriver(nullptr), false);
    CNullShaderManager& shaders = *driver->getNullShaderManager();
    // The counts below are relative to this one, as the manager may already hold shaders of its
    // own.
    const u16 before = shaders.getShaderCount();
    boost::intrusive_ptr<IShader> empty = shaders.createEmptyShader("ignored");
    ASSERT_TRUE(empty);
    EXPECT_EQ(shaders.getShaderCount(), before);
    // The returned pointer is dropped at the end of the statement, so nobody outside the manager
    // holds this shader. The next one stays in use through kept, and that difference decides which
    // of the two is removed.
    shaders.createShader("transient");
    boost::intrusive_ptr<CNullShader> kept = shaders.createShader("kept");
    EXPECT_EQ(shaders.getShaderCount(), before + 2);
    // At least 1 and not exactly 1, because other shaders that nobody uses may go in the same
    // sweep.
    EXPECT_GE(shaders.removeUnusedShaders(), 1);
    EXPECT_EQ(shaders.getId("transient"), 0xFFFF);
    EXPECT_EQ(shaders.getShader("kept"), kept);
}

TEST(NullShaderTest, AnEmptyShaderFilledFromAttributesHashesToItsId)
{
    boost::intrusive_ptr<CNullDriver> driver(createNullDriver(nullptr), false);
    CNullShader written(9, "written", driver.get());
    // Reference counted, so it is released with drop() and not with delete, and only after the
    // second shader has read from it.
    io::CAttributes* attrs = new io::CAttributes(nullptr);
    written.serializeAttributes(attrs);
    boost::intrusive_ptr<IShader> empty = driver->getNullShaderManager()->createEmptyShader(nullptr);
    CNullShader* read = static_cast<CNullShader*>(empty.get());
    read->deserializeAttributes(attrs);
    attrs->drop();
    EXPECT_STREQ(read->getName(), "written");
    // Compares the hash with the id held after reading. A hash fixed when the empty shader was
    // created would go stale if reading changed the id.
    EXPECT_EQ(read->getHashValue(), read->getID());
}

}  // namespace test_NullDriverTest
}  // namespace
