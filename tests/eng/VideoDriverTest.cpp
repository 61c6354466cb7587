/*
 * Tests the parts of the video driver that need no graphics device: frame statistics, options,
 * material tracking, lights, the video mode list and the matrix pool. A test driver records clears
 * and flushes, and a fake clock replaces the engine's real-time source, so frame rates follow from
 * exact millisecond values. Draw calls and bindings are gathered between beginScene and endScene,
 * and endScene makes them readable. The matrix pool is shared by the whole process, so the tests
 * that use it compare counts from before and after instead of expecting fixed numbers.
 */
#include "eng/io/CAttributes.h"
#include "eng/os/Timer.h"
#include "eng/video/CFPSCounter.h"
#include "eng/video/CLight.h"
#include "eng/video/CVideoModeList.h"
#include "eng/video/IVideoDriver.h"
#include "eng/video/Matrix4Pool.h"
#include "support/VideoTestDriver.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {
namespace test_VideoDriverTest {

using namespace eng;
using namespace eng::video;

namespace {

// The time source is a plain function without an argument, so the fake time has to be a global
// that tests change directly.
u32 g_now = 0;
u32 FakeNow() { return g_now; }

class VideoDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock goes back to 0 before a test builds its driver, so no test inherits the time
        // of the one before.
        g_now = 0;
        os::Timer::setRealTimeSource(FakeNow);
    }
    // The source is process-wide, so it is taken out again; otherwise later tests would go on
    // reading the frozen fake time.
    void TearDown() override { os::Timer::setRealTimeSource(nullptr); }
};

TEST(VideoFPSCounterTest, RateChangesOnlyAfterAnIntervalOfAtLeast1500Milliseconds)
{
    CFPSCounter counter;
    EXPECT_EQ(counter.getFPS(), 60);
    // The last of these frames comes at 1488 ms, still short of 1500, so the starting value of 60
    // has to hold throughout the loop.
    for (u32 t = 0; t < 1504; t += 16) {
        counter.registerFrame(t, 10, 2, 1, 3);
        ASSERT_EQ(counter.getFPS(), 60) << "at " << t;
    }
    counter.registerFrame(1504, 10, 2, 1, 3);
    // 95 frames in the interval ending at 1504 ms
    EXPECT_EQ(counter.getFPS(), 64);
    EXPECT_EQ(counter.getPrimitiveAverage(), (u32)std::ceil(950.0f * 1000.0f / 1504.0f));
    EXPECT_EQ(counter.getPrimitiveTotal(), 950u);
    EXPECT_EQ(counter.getPrimitive(), 10u);
    EXPECT_EQ(counter.getDrawCalls(), 2u);
    EXPECT_EQ(counter.getDrawCalls2D(), 1u);
    EXPECT_EQ(counter.getTextureBindings(), 3u);

    // The next interval starts at 1504: 30 frames 50 ms apart end it at 3004.
    for (u32 i = 1; i <= 30; ++i)
        counter.registerFrame(1504 + 50 * i, 0, 0, 0, 0);
    // An interval of exactly 1500 ms is long enough to end: 30 * 1000 / 1500 = 20.
    EXPECT_EQ(counter.getFPS(), 20);
    EXPECT_EQ(counter.getPrimitiveAverage(), 0u);
    // The average covers one interval, but the total keeps growing from the start, so frames
    // without primitives leave it at 950.
    EXPECT_EQ(counter.getPrimitiveTotal(), 950u);
}

TEST(VideoFPSCounterTest, IntervalIsMeasuredAcrossTheWrapOfTheMillisecondClock)
{
    CFPSCounter counter;
    // This start is 1000 ms before the largest u32. Frame 24 comes 984 ms later and frame 25 comes
    // 1025 ms later, past the wrap.
    const u32 start = 0xFFFFFFFFu - 1000u;
    counter.registerFrame(start, 0, 0, 0, 0); // ends the interval that began at 0
    const int first = counter.getFPS();
    for (u32 i = 1; i <= 36; ++i) {
        counter.registerFrame(start + 41 * i, 0, 0, 0, 0); // the clock wraps after frame 24
        // Frame 36 is 1476 ms after the start. Unsigned subtraction gives that same difference
        // across the wrap, so the interval must stay open.
        ASSERT_EQ(counter.getFPS(), first) << "frame " << i;
    }
    counter.registerFrame(start + 41 * 37, 0, 0, 0, 0);
    // 37 * 1000 / 1517 is 24.4, rounded up to 25.
    EXPECT_EQ(counter.getFPS(), 25); // 37 frames in 1517 ms
}

TEST_F(VideoDriverTest, FrameStatisticsAreThoseOfTheFrameJustEnded)
{
    testkit::VideoTestDriver driver;
    EXPECT_EQ(driver.getFrameNumber(), 0u);

    boost::intrusive_ptr<const CVertexStreams> none;
    CPrimitiveStream triangles;
    // Nine elements make three triangles, so each draw of this stream adds 3 to the primitive
    // count.
    triangles.ElementCount = 9;
    triangles.PrimitiveType = EPT_TRIANGLES;

    ASSERT_TRUE(driver.beginScene());
    driver.draw(none, triangles, nullptr);
    driver.draw(none, triangles, nullptr);
    driver.count2DDraw();
    driver.countTextureBinding();
    // The clock moves before endScene, because the frame is registered with the time read there.
    g_now = 16;
    ASSERT_TRUE(driver.endScene());
    EXPECT_EQ(driver.getFrameNumber(), 1u);
    EXPECT_EQ(driver.getDrawCallCount(), 2u);
    EXPECT_EQ(driver.getDrawCall2DCount(), 1u);
    EXPECT_EQ(driver.getTextureBindingCount(), 1u);
    EXPECT_EQ(driver.getPrimitiveCountDrawn(0), 6u);
    // Argument 0 asks for the frame just ended, 1 for the average per second and 2 for the running
    // total. After one frame the first and the last agree.
    EXPECT_EQ(driver.getPrimitiveCountDrawn(2), 6u);

    // A new frame starts from zero; an empty primitive stream draws nothing.
    ASSERT_TRUE(driver.beginScene());
    CPrimitiveStream empty;
    driver.draw(none, empty, nullptr);
    driver.draw(none, triangles, nullptr);
    g_now = 32;
    driver.endScene();
    EXPECT_EQ(driver.getFrameNumber(), 2u);
    EXPECT_EQ(driver.getDrawCallCount(), 1u);
    EXPECT_EQ(driver.getDrawCall2DCount(), 0u);
    EXPECT_EQ(driver.getTextureBindingCount(), 0u);
    EXPECT_EQ(driver.getPrimitiveCountDrawn(0), 3u);
    // An argument outside the known ones, such as 7, also gives the total: 6 from the first frame
    // and 3 from the second.
    EXPECT_EQ(driver.getPrimitiveCountDrawn(7), 9u);
    EXPECT_EQ(driver.getFPS(), 60);

    // The frame counter reads the engine's real-time clock: the first interval
    // ends at 1512 ms with 76 frames.
    for (int i = 0; i < 74; ++i) {
        driver.beginScene();
        g_now += 20;
        driver.endScene();
    }
    // The fake clock stood at 32 after two frames, and 74 steps of 20 ms bring it to 1512. 76 *
    // 1000 / 1512 is 50.3, rounded up to 51.
    EXPECT_EQ(driver.getFPS(), 51);
    for (int i = 0; i < 50; ++i) {
        driver.beginScene();
        driver.draw(none, triangles, nullptr);
        g_now += 30;
        driver.endScene();
    }
    EXPECT_EQ(driver.getFPS(), 34); // 50 frames in 1500 ms
    // 50 frames of 3 primitives are 150 in 1.5 seconds, so this is a rate per second and not per
    // frame.
    EXPECT_EQ(driver.getPrimitiveCountDrawn(1), 100u); // 3 a frame
    // The 9 primitives from before plus these 150.
    EXPECT_EQ(driver.getPrimitiveCountDrawn(2), 159u);
}

TEST_F(VideoDriverTest, ClientFrameStartClearsWhatItIsAskedFor)
{
    testkit::VideoTestDriver driver;
    EXPECT_TRUE(driver.beginScene(true, true, SColor(1, 2, 3, 4)));
    EXPECT_TRUE(driver.beginScene(false, true, SColor()));
    EXPECT_TRUE(driver.beginScene(false, false, SColor()));
    // The first flag contributes 1 and the second 2, so both together record 3. The third call
    // asks for nothing and must leave no entry.
    EXPECT_EQ(driver.Clears, std::vector<int>({3, 2}));
    // The frame number goes up in beginScene: no scene was ended here, yet three are counted.
    EXPECT_EQ(driver.getFrameNumber(), 3u);
    EXPECT_EQ(std::wstring(driver.getName()), L"TestDriver");
    EXPECT_STREQ(driver.getDriverName().c_str(), "TestDriver");
}

TEST_F(VideoDriverTest, OptionsAndCapabilitiesStartAtTheirDefaults)
{
    testkit::VideoTestDriver driver;
    EXPECT_EQ(driver.getOptions(), 0x10u);
    EXPECT_EQ(driver.getCapabilities(), 0x40u);
    EXPECT_EQ(driver.getTextureUnitCount(), 4u);
    EXPECT_EQ(driver.getMaximalPrimitiveCount(), 0xFFFFFFFFu);
    EXPECT_FALSE(driver.checkDriverReset());

    driver.setOption(IVideoDriver::EO_BATCHING | IVideoDriver::EO_BATCH_AROUND_DIRECT_DRAWS, true);
    EXPECT_EQ(driver.Flushes, 0) << "switching batching on draws nothing";
    // The two options add 0x300 to the default 0x10, which must stay set.
    EXPECT_EQ(driver.getOptions(), 0x310u);
    // Of the two options, only EO_BATCHING flushes when it is switched off, so the count is still
    // 0 after this call.
    driver.setOption(IVideoDriver::EO_BATCH_AROUND_DIRECT_DRAWS, false);
    EXPECT_EQ(driver.Flushes, 0);
    driver.setOption(IVideoDriver::EO_BATCHING, false);
    EXPECT_EQ(driver.Flushes, 1) << "switching batching off draws the pending batch";
    EXPECT_EQ(driver.getOptions(), 0x10u);

    driver.init(8, 4, 8);
    EXPECT_EQ(driver.getMaxLightCount(), 8);
    EXPECT_EQ(driver.getDynamicLightCapacity(), 4);
    EXPECT_EQ(driver.getStencilBits(), 8);
}

TEST_F(VideoDriverTest, DestroyedMaterialsAndShadersAreForgottenOnlyWhenInUse)
{
    testkit::VideoTestDriver driver;
    // The locals only lend distinct addresses. No real material or shader stands behind them, so
    // the calls below may compare these pointers but must not follow them.
    char a = 0, b = 0, c = 0, s = 0, t = 0;
    CMaterial* current = reinterpret_cast<CMaterial*>(&a);
    CMaterial* committed = reinterpret_cast<CMaterial*>(&b);
    CMaterial* other = reinterpret_cast<CMaterial*>(&c);
    IShader* shader = reinterpret_cast<IShader*>(&s);
    const boost::intrusive_ptr<CVertexAttributeMap> map;
    driver.setCurrent(current, 2, &map);
    driver.setCommitted(committed, 1, shader);

    // Neither this material nor the shader in the next call is in use, so nothing the driver
    // remembers may change.
    driver.onMaterialDestroyed(other);
    driver.onShaderDestroyed(reinterpret_cast<IShader*>(&t));
    EXPECT_EQ(driver.getCurrentMaterial(), current);
    EXPECT_EQ(driver.getCurrentTechnique(), 2);
    EXPECT_EQ(driver.getCurrentAttributeMap(), &map);
    EXPECT_EQ(driver.getCommittedMaterial(), committed);
    EXPECT_EQ(driver.getCommittedShader(), shader);

    driver.onMaterialDestroyed(current);
    EXPECT_EQ(driver.getCurrentMaterial(), nullptr);
    // 0xFF marks that no technique is set. It is reset with the material, because an index means
    // nothing without it.
    EXPECT_EQ(driver.getCurrentTechnique(), 0xFF);
    EXPECT_EQ(driver.getCurrentAttributeMap(), nullptr);
    // The current and the committed material are tracked apart: losing one must leave the other in
    // place.
    EXPECT_EQ(driver.getCommittedMaterial(), committed);

    driver.onMaterialDestroyed(committed);
    EXPECT_EQ(driver.getCommittedMaterial(), nullptr);
    EXPECT_EQ(driver.getCommittedTechnique(), 0xFF);
    driver.onShaderDestroyed(shader);
    EXPECT_EQ(driver.getCommittedShader(), nullptr);
}

TEST(VideoLightTest, AllocatedLightHasTheDefaultParametersAndAnIdentityFromThePool)
{
    // Other code may hold records too, so the counts are taken now and only differences are
    // checked.
    const std::size_t freeBefore = memory::Matrix4Pool::getFreeCount();
    const std::size_t capacityBefore = memory::Matrix4Pool::getCapacity();
    {
        boost::intrusive_ptr<CLight> light = CLight::allocate(nullptr);
        EXPECT_EQ(light->getReferenceCount(), 1u);
        EXPECT_FALSE(light->hasExternalTransformation());
        EXPECT_TRUE(light->getTransformation().getDefinitelyIdentityMatrix());
        EXPECT_TRUE(light->getTransformation().isIdentity());
        EXPECT_EQ(light->AmbientColor, SColorf(0, 0, 0, 1));
        EXPECT_EQ(light->DiffuseColor, SColorf(1, 1, 1, 1));
        EXPECT_EQ(light->SpecularColor, SColorf(1, 1, 1, 1));
        EXPECT_EQ(light->Attenuation, core::vector3d<f32>(1, 0, 0));
        EXPECT_EQ(light->Radius, FLT_MAX);
        EXPECT_EQ(light->InnerConeAngle, 0.f);
        EXPECT_EQ(light->OuterConeAngle, 45.f);
        EXPECT_EQ(light->Falloff, 2.f);
        EXPECT_EQ(light->Type, ELT_POINT);
        EXPECT_TRUE(light->CastShadows);
        // If the pool had to grow for this light, the free count went up by the new records, and
        // freeBefore - 1 would be wrong. That includes freeBefore being 0, where the subtraction
        // would also wrap.
        if (capacityBefore == memory::Matrix4Pool::getCapacity()) {
            EXPECT_EQ(memory::Matrix4Pool::getFreeCount(), freeBefore - 1);
        }
        const std::size_t freeWhileHeld = memory::Matrix4Pool::getFreeCount();
        light.reset();
        EXPECT_EQ(memory::Matrix4Pool::getFreeCount(), freeWhileHeld + 1) << "the chunk goes back to the pool";
    }

    const std::size_t freeNow = memory::Matrix4Pool::getFreeCount();
    CLight::STransformationSource* source = nullptr;
    // Passing a pointer to fill in asks for a light without a transformation of its own. It takes
    // no pool record and reads the matrix through the source it hands back.
    boost::intrusive_ptr<CLight> external = CLight::allocate(&source);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(external->hasExternalTransformation());
    EXPECT_EQ(memory::Matrix4Pool::getFreeCount(), freeNow);
    core::CMatrix4<float> mine;
    mine.setTranslation(core::vector3d<f32>(1, 2, 3));
    source->Transformation = &mine;
    // The addresses are compared, not the values: the light must return the caller's matrix
    // itself, so that matrix has to live as long as it is used.
    EXPECT_EQ(&external->getTransformation(), &mine);
    external.reset();
    EXPECT_EQ(memory::Matrix4Pool::getFreeCount(), freeNow) << "a caller's source gives nothing back";
}

TEST(VideoLightTest, SerialisedLightDeserialisesIntoEqualParametersAndKeepsItsOwnTransformation)
{
    boost::intrusive_ptr<CLight> a = CLight::allocate(nullptr);
    // Each parameter gets a value other than its default, so one that is not carried over shows up
    // in the comparison below.
    a->AmbientColor = SColorf(0.1f, 0.2f, 0.3f, 0.4f);
    a->DiffuseColor = SColorf(0.5f, 0.6f, 0.7f, 0.8f);
    a->SpecularColor = SColorf(0.9f, 1.0f, 0.0f, 0.5f);
    a->Attenuation.set(0.5f, 0.25f, 0.125f);
    a->Radius = 12.5f;
    a->InnerConeAngle = 10.f;
    a->OuterConeAngle = 30.f;
    a->Falloff = 4.f;
    a->Type = ELT_SPOT;
    a->CastShadows = false;

    boost::intrusive_ptr<io::CAttributes> attributes(new io::CAttributes(), false);
    a->serializeAttributes(attributes.get());
    ASSERT_EQ(attributes->getAttributeCount(), 10u);
    // The order of the attributes is part of what is checked, so adding or moving one in the light
    // means changing this list and the count above.
    const char* order[] = {"Type",   "AmbientColor",   "DiffuseColor",   "SpecularColor", "Attenuation",
                           "Radius", "InnerConeAngle", "OuterConeAngle", "Falloff",       "CastShadows"};
    for (s32 i = 0; i < 10; ++i)
        EXPECT_STREQ(attributes->getAttributeName(i), order[i]);
    EXPECT_STREQ(attributes->getEnum("Type"), "Spot");

    boost::intrusive_ptr<CLight> b = CLight::allocate(nullptr);
    core::CMatrix4<float>* own = b->getOwnTransformation();
    ASSERT_NE(own, nullptr);
    // The transformation is not among the attributes. This translation must therefore survive the
    // read.
    own->setTranslation(core::vector3d<f32>(5, 6, 7));
    b->deserializeAttributes(attributes.get());
    EXPECT_TRUE(a->parametersEqual(*b));
    EXPECT_EQ(b->getTransformation().getTranslation(), core::vector3d<f32>(5, 6, 7));

    // A type name outside the table leaves the type as it was.
    attributes->setAttribute("Type", "Laser");
    // The last read left the type at spot, so a different value is set first. Otherwise an
    // unchanged type could not be told from one read again.
    b->Type = ELT_DIRECTIONAL;
    b->deserializeAttributes(attributes.get());
    EXPECT_EQ(b->Type, ELT_DIRECTIONAL);
}

TEST(VideoLightTest, CloneCopiesParametersButNotTheTransformation)
{
    boost::intrusive_ptr<CLight> a = CLight::allocate(nullptr);
    a->Radius = 3.f;
    a->Type = ELT_AMBIENT;
    a->getOwnTransformation()->setTranslation(core::vector3d<f32>(1, 1, 1));
    // The null argument gives the clone its own pool record, which starts as identity even though
    // the original was moved to (1, 1, 1).
    boost::intrusive_ptr<CLight> b = a->clone(nullptr);
    EXPECT_TRUE(a->parametersEqual(*b));
    EXPECT_TRUE(b->getTransformation().getDefinitelyIdentityMatrix());
    EXPECT_NE(b->getOwnTransformation(), a->getOwnTransformation());
}

TEST(VideoLightTest, DriverMakesADefaultLightThatAddsNothing)
{
    testkit::VideoTestDriver driver;
    const boost::intrusive_ptr<CLight>& light = driver.getDefaultLight();
    ASSERT_TRUE(light);
    // Type, colours and radius all differ from what CLight::allocate sets, where a light is a
    // white point light with an unlimited radius.
    EXPECT_EQ(light->Type, ELT_AMBIENT);
    EXPECT_EQ(light->AmbientColor, SColorf(0, 0, 0, 0));
    EXPECT_EQ(light->DiffuseColor, SColorf(0, 0, 0, 0));
    EXPECT_EQ(light->Radius, 0.f);
    EXPECT_EQ(light->OuterConeAngle, 0.f);
    EXPECT_FALSE(light->CastShadows);
}

TEST(VideoModeListTest, EmptyListAnswersZeroForEveryIndex)
{
    // The list starts with a count of 1, and false makes the pointer take over that reference
    // instead of raising it to 2.
    boost::intrusive_ptr<CVideoModeList> list(new CVideoModeList(), false);
    EXPECT_EQ(list->getReferenceCount(), 1);
    EXPECT_EQ(list->getVideoModeCount(), 0);
    // With no modes even index 0 is out of range, and -1 covers the lower side. Each must give
    // zeros instead of reading the empty list.
    for (int i : {0, 1, -1})
        EXPECT_EQ(list->getVideoModeResolution(i), core::dimension2d<int>(0, 0));
    EXPECT_EQ(list->getVideoModeDepth(0), 0);
    EXPECT_EQ(list->getDesktopResolution(), core::dimension2d<int>(0, 0));
    EXPECT_EQ(list->getDesktopDepth(), 0);
}

TEST(VideoMatrixPoolTest, ReleasedRecordsAreReusedBeforeTheChunkGrows)
{
    core::CMatrix4<float>* a = memory::Matrix4Pool::allocate();
    memory::Matrix4Pool::release(a);
    // These counts are taken while the released record is free, so the pool is compared with a
    // state in which this test holds nothing.
    const std::size_t free0 = memory::Matrix4Pool::getFreeCount();
    const std::size_t capacity0 = memory::Matrix4Pool::getCapacity();
    core::CMatrix4<float>* b = memory::Matrix4Pool::allocate();
    EXPECT_EQ(a, b) << "the free list hands out the last released record first";
    std::vector<core::CMatrix4<float>*> taken;
    // This takes one record more than the whole pool held, so it must grow however many were free
    // at the start.
    for (std::size_t i = 0; i <= capacity0; ++i)
        taken.push_back(memory::Matrix4Pool::allocate());
    EXPECT_GE(memory::Matrix4Pool::getCapacity(), 2 * capacity0) << "chunks double";
    for (core::CMatrix4<float>* m : taken)
        memory::Matrix4Pool::release(m);
    memory::Matrix4Pool::release(b);
    // Releasing null must do nothing. Were it put on the free list, the count below would be one
    // too high.
    memory::Matrix4Pool::release(nullptr);
    // With everything returned, all the records added by growth must be free again. Records held
    // elsewhere cancel out, since both sides are differences.
    EXPECT_EQ(memory::Matrix4Pool::getFreeCount() - free0, memory::Matrix4Pool::getCapacity() - capacity0);
}

} // namespace

}  // namespace test_VideoDriverTest
}  // namespace
