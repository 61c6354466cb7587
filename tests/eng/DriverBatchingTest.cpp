/*
 * Checks when the video driver gathers small draws into a shared append buffer and when it lets
 * them out as one draw. setMaterial asks FakeBaker for a batch material, and draw then either
 * hands the geometry to FakeBaker::bake or goes straight to BatchingDriver::drawImpl. Bakes
 * therefore shows what entered a batch and Draws what reached the device. The tests compare the
 * two around the events that end a batch, such as an explicit flush, a full buffer, a large draw
 * or a material that does not fit.
 */
#include "eng/video/CMaterial.h"
#include "eng/video/CNullDriver.h"
#include "eng/video/CNullShader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {
namespace test_DriverBatchingTest {

using namespace eng;
using namespace eng::video;

namespace {

// Accepts materials of one renderer; lays the append buffer out as positions only.
class FakeBaker : public IBatchBaker {
public:
    // Copies no vertices; it notes how much was baked and where in the target it should land,
    // which is enough to check the driver's bookkeeping. The record is mutable because the
    // interface makes this method const.
    void bake(const boost::intrusive_ptr<const CVertexStreams>&, const CPrimitiveStream&, const CMaterial* source, u8,
              const u8*, const boost::intrusive_ptr<CVertexStreams>&, CPrimitiveStream&, const CMaterial*, const u8*,
              const IVideoDriver*, u32 vertexStart, u32 vertexEnd, u32, u32 primitiveCount, u32 targetVertex,
              u32 targetTriangle, u32) const override
    {
        Bakes.push_back({vertexEnd - vertexStart, primitiveCount, targetVertex, targetTriangle});
        EXPECT_NE(source, nullptr);
    }
    boost::intrusive_ptr<CMaterial> getBatchMaterial(const boost::intrusive_ptr<const CMaterial>& material,
                                                     u8) const override
    {
        // Clones the first material it is given and returns that same copy from then on. With
        // NoBatchMaterial set and nothing cloned yet it returns null, which stands for a material
        // that cannot be batched.
        if (!BatchMaterial && !NoBatchMaterial)
            BatchMaterial = material->clone("batch");
        return BatchMaterial;
    }
    void configureAppendBuffer(const boost::intrusive_ptr<scene::CAppendMeshBuffer>& b) const override
    {
        ++Configures;
        // A stride of 0 marks a buffer without a layout, so repeated calls leave a configured one
        // alone. Three floats of 4 bytes give the stride of 12, on which the capacity sums in the
        // full-buffer test depend.
        if (b && b->VertexStride == 0) {
            b->configureStream(EVA_POSITION, 0, EVAVT_FLOAT, 3);
            b->adjustStride(12);
            b->StreamConfiguration = {1};
        }
    }
    bool isCompatible(const boost::intrusive_ptr<const CMaterial>& material, u8) const override
    {
        // Compares renderers alone, and is false for a null material or before a batch material
        // exists. The lighting switch is not looked at, so the flush in the lighting test has to
        // be the driver's own decision.
        return material && BatchMaterial && material->getMaterialRenderer() == BatchMaterial->getMaterialRenderer();
    }
    struct Bake {
        u32 Vertices, Primitives, TargetVertex, TargetTriangle;
    };
    mutable std::vector<Bake> Bakes;
    mutable boost::intrusive_ptr<CMaterial> BatchMaterial;
    mutable int Configures = 0;
    bool NoBatchMaterial = false;
};

class BakingShaderManager : public CNullShaderManager {
public:
    boost::intrusive_ptr<IBatchBaker> createBatchBaker(const IShader*) const override { return Baker; }
    // false means the pointer takes over the reference that comes with new instead of adding a
    // second one.
    boost::intrusive_ptr<FakeBaker> Baker{new FakeBaker(), false};
};

// What the device would have been told at the moment of one draw. Material is a plain pointer
// without a reference.
struct DrawRecord {
    CMaterial* Material;
    u32 Elements;
    u32 VertexEnd;
    bool WorldIdentity;
};

class BatchingDriver : public IVideoDriver {
public:
    explicit BatchingDriver(BakingShaderManager* shaders) : IVideoDriver(nullptr, shaders)
    {
        // Batching is switched on last, after the driver's own data has been set up.
        init(1, 1, 0);
        initImplementationDependentData();
        setOption(EO_BATCHING, true);
    }
    boost::intrusive_ptr<IBuffer> createBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, u32 size, void* data,
                                               bool ownData) override
    {
        // Backs the buffer with plain memory, so no GL context is needed. ownData decides whether
        // the buffer is flagged as owner of the data passed in.
        return boost::intrusive_ptr<IBuffer>(
            new CNullDriver::CBuffer(type, usage, size, data, ownData ? IBuffer::EF_OWNS_DATA : 0), false);
    }
    void setTransform(E_TRANSFORMATION_STATE s, const core::CMatrix4<float>& m) override { Transforms[s] = m; }
    const core::CMatrix4<float>& getTransform(E_TRANSFORMATION_STATE s) const override { return Transforms[s]; }
    void drawImpl(const boost::intrusive_ptr<const CVertexStreams>&, const CPrimitiveStream& p,
                  CDriverBinding**) override
    {
        // The world matrix is sampled during the draw, because the driver may change it for a
        // batch and put it back afterwards.
        Draws.push_back({CurrentMaterial, p.ElementCount, p.VertexEnd,
                         Transforms[ETS_WORLD].getDefinitelyIdentityMatrix()});
    }
    void commitCurrentMaterial() override { ++Commits; }
    std::vector<DrawRecord> Draws;
    core::CMatrix4<float> Transforms[3];
    int Commits = 0;
};

// Member order matters: the driver takes the shader manager, the renderer needs both, and the
// material needs the renderer. Destruction runs backwards, so the material and renderer go before
// the driver.
struct DriverBatchingTest : ::testing::Test {
    BakingShaderManager* shaders = new BakingShaderManager();
    BatchingDriver driver{shaders};
    boost::intrusive_ptr<CMaterialRenderer> renderer = makeRenderer("batched");
    boost::intrusive_ptr<CMaterial> material = CMaterial::allocate(renderer, "m");
    boost::intrusive_ptr<CVertexStreams> streams = CVertexStreams::allocate(1u << EVA_POSITION);

    // Builds a renderer with one technique of one pass. Two calls give two distinct renderers,
    // which FakeBaker treats as incompatible.
    boost::intrusive_ptr<CMaterialRenderer> makeRenderer(const char* shaderName)
    {
        detail::material_renderer_manager::STechniqueList list(1);
        list[0].Name = "t";
        detail::material_renderer_manager::SPassDesc pass;
        pass.Shader = shaders->createShader(shaderName);
        list[0].Passes.push_back(pass);
        return CMaterialRenderer::allocate(&driver, 0, shaderName, list, 0, nullptr, 0, 0, nullptr);
    }
    void drawTriangles(u32 vertices, E_PRIMITIVE_TYPE type = EPT_TRIANGLES, E_INDEX_TYPE indexType = EIT_NONE)
    {
        CPrimitiveStream p;
        p.ElementCount = vertices;
        p.VertexStart = 0;
        p.VertexEnd = vertices;
        p.IndexType = indexType;
        p.PrimitiveType = type;
        // An indexed draw gets a buffer of size 0: its presence and index type matter to the test,
        // not its contents.
        if (indexType != EIT_NONE)
            p.IndexBuffer = driver.createBuffer(EBT_INDEX, EBU_MEMORY, 0, nullptr, false);
        driver.draw(streams, p, nullptr);
    }
    FakeBaker& baker() { return *shaders->Baker; }
};

} // namespace

TEST_F(DriverBatchingTest, SmallDrawsAreBakedAndDrawnAsOne)
{
    core::CMatrix4<float> world;
    // Element 12 is the x translation, so the world matrix is recognisably not the identity.
    world[12] = 3.f;
    driver.setTransform(ETS_WORLD, world);
    driver.setMaterial(material, 0, nullptr);
    ASSERT_TRUE(driver.getBatchMaterial());
    EXPECT_EQ(driver.getCurrentMaterial(), driver.getBatchMaterial().get());
    drawTriangles(3);
    drawTriangles(6);
    EXPECT_TRUE(driver.Draws.empty());
    ASSERT_EQ(baker().Bakes.size(), 2u);
    // The first draw filled vertices 0 to 2 and one triangle, so the second one starts at vertex 3
    // and triangle 1.
    EXPECT_EQ(baker().Bakes[1].TargetVertex, 3u);
    EXPECT_EQ(baker().Bakes[1].TargetTriangle, 1u);

    // The same unchanged material keeps the batch going.
    driver.setMaterial(material, 0, nullptr);
    drawTriangles(3);
    EXPECT_TRUE(driver.Draws.empty());

    EXPECT_TRUE(driver.flush());
    ASSERT_EQ(driver.Draws.size(), 1u);
    // 3 + 6 + 3 vertices from three draw calls arrive as one draw of 12.
    EXPECT_EQ(driver.Draws[0].Elements, 12u);
    EXPECT_EQ(driver.Draws[0].VertexEnd, 12u);
    EXPECT_EQ(driver.Draws[0].Material, driver.getBatchMaterial().get());
    // The batch is drawn under an identity world matrix, and the caller's translation of 3 must be
    // back in place afterwards.
    EXPECT_TRUE(driver.Draws[0].WorldIdentity);
    EXPECT_EQ(driver.getTransform(ETS_WORLD)[12], 3.f);
    // Nothing pending: nothing drawn.
    driver.flush();
    EXPECT_EQ(driver.Draws.size(), 1u);
}

TEST_F(DriverBatchingTest, ABigDrawGoesDirectlyAfterTheBatch)
{
    driver.setMaterial(material, 0, nullptr);
    // 128 vertices are still baked and 129 are not, which fixes the limit from both sides. The
    // pending batch goes out first, so drawing order is kept.
    drawTriangles(128);
    EXPECT_TRUE(driver.Draws.empty());
    drawTriangles(129);
    ASSERT_EQ(driver.Draws.size(), 2u);
    EXPECT_EQ(driver.Draws[0].VertexEnd, 128u);
    EXPECT_EQ(driver.Draws[1].VertexEnd, 129u);
    EXPECT_NE(driver.Draws[1].Material, driver.getBatchMaterial().get());
    EXPECT_NE(driver.Draws[1].Material, nullptr);
}

TEST_F(DriverBatchingTest, AroundDirectDrawsTheBatchWaits)
{
    driver.setOption(IVideoDriver::EO_BATCH_AROUND_DIRECT_DRAWS, true);
    driver.setMaterial(material, 0, nullptr);
    drawTriangles(3);
    drawTriangles(129);
    // With this option the direct draw overtakes the batch: it is the one draw seen so far, and
    // the first 3 vertices are still pending. They join the 3 that follow, giving 6 elements at
    // the flush.
    ASSERT_EQ(driver.Draws.size(), 1u);
    EXPECT_EQ(driver.Draws[0].VertexEnd, 129u);
    EXPECT_EQ(driver.getCurrentMaterial(), driver.getBatchMaterial().get());
    drawTriangles(3);
    driver.flush();
    ASSERT_EQ(driver.Draws.size(), 2u);
    EXPECT_EQ(driver.Draws[1].Elements, 6u);
    EXPECT_EQ(driver.Draws[1].Material, driver.getBatchMaterial().get());
}

TEST_F(DriverBatchingTest, LinesAndWideIndicesAreNeverBaked)
{
    driver.setMaterial(material, 0, nullptr);
    drawTriangles(4, EPT_LINES);
    drawTriangles(3, EPT_TRIANGLES, EIT_32BIT);
    // Nor are vertices past the reach of 16-bit vertex numbers, however few.
    CPrimitiveStream far;
    far.ElementCount = 3;
    // Three vertices are well below the size limit, but 70000 is above 65535, the largest 16-bit
    // number.
    far.VertexStart = 70000;
    far.VertexEnd = 70003;
    far.IndexType = EIT_NONE;
    far.PrimitiveType = EPT_TRIANGLES;
    driver.draw(streams, far, nullptr);
    EXPECT_TRUE(baker().Bakes.empty());
    EXPECT_EQ(driver.Draws.size(), 3u);
}

TEST_F(DriverBatchingTest, AFullBufferIsDrawnAndTheOtherOneTakesOver)
{
    driver.setMaterial(material, 0, nullptr);
    scene::CAppendMeshBuffer* first = driver.getCurrentAppendBuffer().get();
    ASSERT_EQ(driver.getAppendBufferCount(), 2u);
    // 126 vertices make 42 triangles, 126 16-bit indices.
    const u32 fit = std::min(first->VertexCapacity / 12 / 126, first->IndexCapacity / 2 / 126);
    for (u32 i = 0; i < fit; ++i)
        drawTriangles(126);
    EXPECT_TRUE(driver.Draws.empty());
    drawTriangles(126);
    ASSERT_EQ(driver.Draws.size(), 1u);
    EXPECT_EQ(driver.Draws[0].VertexEnd, fit * 126);
    EXPECT_NE(driver.getCurrentAppendBuffer().get(), first);
    // The draw that did not fit is not lost; it opens the other buffer with 126 times 12, or 1512
    // bytes.
    EXPECT_EQ(driver.getCurrentAppendBuffer()->VertexBytesUsed, 126u * 12);
    for (const scene::CAppendMeshBuffer* b : {first, driver.getCurrentAppendBuffer().get()})
        EXPECT_LE(b->VertexBytesUsed, b->VertexCapacity);
}

TEST_F(DriverBatchingTest, AnIncompatibleMaterialDrawsThePendingBatch)
{
    driver.setMaterial(material, 0, nullptr);
    drawTriangles(3);
    boost::intrusive_ptr<CMaterialRenderer> other = makeRenderer("other");
    boost::intrusive_ptr<CMaterial> otherMaterial = CMaterial::allocate(other, "o");
    // Setting the material is enough to send the batch out, as the pending triangles must not be
    // drawn with a material from another renderer.
    driver.setMaterial(otherMaterial, 0, nullptr);
    ASSERT_EQ(driver.Draws.size(), 1u);
    EXPECT_EQ(driver.Draws[0].Elements, 3u);
    // Switching batching off draws what is pending.
    drawTriangles(3);
    driver.setOption(IVideoDriver::EO_BATCHING, false);
    EXPECT_EQ(driver.Draws.size(), 2u);
}

TEST_F(DriverBatchingTest, WithoutABatchMaterialAChangedMaterialStillReachesTheDevice)
{
    // Set before the first setMaterial, because FakeBaker keeps returning a batch material once it
    // has cloned one.
    baker().NoBatchMaterial = true;
    driver.setMaterial(material, 0, nullptr);
    const int before = driver.Commits;
    driver.setMaterial(material, 0, nullptr);
    EXPECT_EQ(driver.Commits, before) << "unchanged: the device holds it";
    // Marks the material as changed without altering a value, so the extra commit can come from
    // the mark alone.
    material->markDirtyImpl();
    driver.setMaterial(material, 0, nullptr);
    EXPECT_EQ(driver.Commits, before + 1) << "changed: committed again";
}

// A batch is drawn with one lighting switch: an otherwise equal material with lighting off draws
// the pending batch and starts one whose material has lighting off too.
TEST_F(DriverBatchingTest, AMaterialWithTheOtherLightingSwitchDrawsThePendingBatch)
{
    driver.setMaterial(material, 0, nullptr);
    drawTriangles(3);
    boost::intrusive_ptr<CMaterial> unlit = material->clone("unlit");
    // The clone keeps the renderer, so FakeBaker still calls it compatible and lighting is the one
    // difference that can end the batch.
    unlit->setLightEnable(false);
    driver.setMaterial(unlit, 0, nullptr);
    ASSERT_EQ(driver.Draws.size(), 1u);
    EXPECT_EQ(driver.Draws[0].Elements, 3u);
    ASSERT_TRUE(driver.getBatchMaterial());
    // FakeBaker returns its one cached copy, cloned from the first material, so the driver has to
    // carry the new lighting switch over to it.
    EXPECT_FALSE(driver.getBatchMaterial()->isLightEnable());
    drawTriangles(6);
    driver.setMaterial(material, 0, nullptr);
    ASSERT_EQ(driver.Draws.size(), 2u);
    EXPECT_EQ(driver.Draws[1].Elements, 6u);
    EXPECT_TRUE(driver.getBatchMaterial()->isLightEnable());
}

// A material changed and committed while batching was off is not drawn from the copy taken before:
// once batching is back on, a draw too big for the batch shows the material as it is now.
TEST_F(DriverBatchingTest, AMaterialChangedWhileBatchingWasOffIsNotDrawnFromItsOldCopy)
{
    driver.setMaterial(material, 0, nullptr);
    drawTriangles(3);
    // Sends the pending triangles out, leaving the driver with a copy of the material from before
    // the change.
    driver.setOption(IVideoDriver::EO_BATCHING, false);
    const bool lit = material->isLightEnable();
    material->setLightEnable(!lit);
    // Committed with batching off, so the change has already reached the device when batching
    // returns and must still be noticed there.
    driver.setMaterial(material, 0, nullptr);
    driver.setOption(IVideoDriver::EO_BATCHING, true);
    driver.setMaterial(material, 0, nullptr);
    // Counted after the earlier flush, so the check below sees the new draw alone. At 129 vertices
    // it is one over the limit and goes out directly.
    const size_t before = driver.Draws.size();
    drawTriangles(129);
    ASSERT_EQ(driver.Draws.size(), before + 1);
    ASSERT_NE(driver.Draws.back().Material, nullptr);
    EXPECT_EQ(driver.Draws.back().Material->isLightEnable(), !lit);
}

}  // namespace test_DriverBatchingTest
}  // namespace
