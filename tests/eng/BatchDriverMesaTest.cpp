// A compiled batch drawn on Mesa gives the pixels of its meshes drawn one by one,
// on the fixed-function (ES 1.1) and on the programmable (ES 2.0) driver.
#include "Game/platform/linux/GLContext.h"
#include "eng/scene/CAppendMeshBuffer.h"
#include "eng/video/CBatchDriver.h"
#include "eng/video/CFixedGLShader.h"
#include "eng/video/CMaterialRenderer.h"
#include "eng/video/CMaterialRendererManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/gl/COpenGLES2Driver.h"
#include "eng/video/gl/COpenGLESDriver.h"
#include "support/GLES2Materials.h"
#include "support/GLTestGeometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
namespace test_BatchDriverMesaTest {

using namespace eng;
using namespace eng::video;

namespace {

constexpr int W = 32, H = 32;

// The attribute offsets in sceneQuads are written as literals and depend on this layout: Color
// sits at 12, U at 16, and the whole vertex takes 24 bytes.
struct SVertex {
    float X, Y, Z;
    u32 Color;
    float U, V;
};

// What a scene compile keeps of each batch: its own copy of the geometry and of the material.
struct KeptBatches : scene::IEndOfBatchCallback {
    explicit KeptBatches(IVideoDriver* d) : Driver(d) {}
    void operator()(const scene::CAppendMeshBuffer& b, const boost::intrusive_ptr<CMaterial>& m) override
    {
        // The append buffer is emptied and refilled once the batch has been handed on, so the
        // bytes are copied out here. Keeping a pointer to its storage would leave the batch with
        // later contents or none.
        u8* v = new u8[b.VertexBytesUsed];
        std::memcpy(v, b.VertexBuffer->getData(), b.VertexBytesUsed);
        u8* i = new u8[b.IndexBytesUsed];
        std::memcpy(i, b.IndexBuffer->getData(), b.IndexBytesUsed);
        SKept k;
        k.Streams = b.allocateConfiguredVertexStreams(Driver->createBuffer(EBT_VERTEX, EBU_STATIC, b.VertexBytesUsed, v, true));
        // The append buffer counts in bytes, so both counts are derived: four quads of 24-byte
        // vertices use 384 bytes, which gives 16 vertices, and 48 index bytes give 24 two-byte
        // indices.
        k.Streams->setVertexCount(b.VertexBytesUsed / b.VertexStride);
        k.Primitives.IndexBuffer = Driver->createBuffer(EBT_INDEX, EBU_STATIC, b.IndexBytesUsed, i, true);
        k.Primitives.ElementCount = b.IndexBytesUsed / 2;
        k.Primitives.VertexEnd = k.Streams->getVertexCount();
        k.Primitives.IndexType = EIT_16BIT;
        k.Primitives.PrimitiveType = EPT_TRIANGLES;
        k.Material = m->clone("kept");
        Kept.push_back(k);
    }
    struct SKept {
        boost::intrusive_ptr<CVertexStreams> Streams;
        CPrimitiveStream Primitives;
        boost::intrusive_ptr<CMaterial> Material;
    };
    IVideoDriver* Driver;
    std::vector<SKept> Kept;
};

struct SQuad {
    float X, Y;          // world translation
    u32 Diffuse;         // material colour (fixed pipeline) or vertex colour (programmable)
};
// The centres lie at plus and minus 0.5 and the quads reach 0.4 to each side, so one spans 0.1 to
// 0.9 and neighbours leave a gap. No pixel depends on the order in which the quads are drawn.
const SQuad Quads[] = {{-0.5f, 0.5f, 0xFFFFFFFFu}, {0.5f, 0.5f, 0xFF8080FFu}, {-0.5f, -0.5f, 0xFF40FF40u},
                       {0.5f, -0.5f, 0xFFFFFFFFu}};

struct SQuadDraw {
    core::CMatrix4<float> World;
    boost::intrusive_ptr<CMaterial> Material;
    boost::intrusive_ptr<CVertexStreams> Streams;
    CPrimitiveStream Primitives;
};

// The quads of the scene: the fixed pipeline gets colourless vertices and one material per
// colour (the colours differ only in the diffuse colour, so they share a batch); the
// programmable one coloured vertices and one material.
std::vector<SQuadDraw> sceneQuads(IVideoDriver* d, bool fixed, const boost::intrusive_ptr<ITexture>& texture)
{
    boost::intrusive_ptr<CMaterial> base;
    if (fixed) {
        SFixedGLShaderFragmentState fs;
        fs.setActiveUnitCount(1);
        fs.TexEnv[0].EnvMode = ETEM_MODULATE;
        fs.TexEnv[0].updateTextureFlags();
        auto* shaders = dynamic_cast<CFixedGLShaderManager*>(d->getShaderManager());
        CMaterialRendererManager* manager = d->getMaterialRendererManager();
        manager->beginMaterialRenderer("quads", true);
        manager->beginTechnique("main", true);
        manager->addRenderPass(shaders->createShader(nullptr, SFixedGLShaderVertexState(), fs),
                               testkit::passState(false, false));
        manager->endTechnique(true, 0);
        base = manager->getMaterialInstance(manager->endMaterialRenderer(), true);
    } else {
        base = testkit::makeMaterial(d, "quads",
                                     testkit::makeGLSLShader(d, "quads", testkit::TexturedVertexShader,
                                                             testkit::TexturedFragmentShader),
                                     testkit::passState(false, false));
    }
    std::vector<SQuadDraw> out;
    // An empty result signals that no material could be made; renderBoth stops on it through its
    // check for four quads.
    if (!base)
        return out;
    const CMaterialRenderer& r = *base->getMaterialRenderer();
    base->setParameter(r.getParameterID(ESPT_TEXTURE), 0, texture);
    for (const SQuad& q : Quads) {
        SQuadDraw draw;
        // Elements 12 and 13 hold the x and y translation. The identity flag is cleared after they
        // are written so that the matrix is not taken for the identity it started as.
        draw.World[12] = q.X;
        draw.World[13] = q.Y;
        draw.World.setDefinitelyIdentityMatrix(false);
        draw.Material = base;
        const u32 colour = fixed ? 0xFFFFFFFFu : q.Diffuse;
        if (fixed) {
            // A clone per quad keeps the diffuse colour of one from overwriting that of the
            // others, since base is shared. The texture was set on base before the loop, so the
            // clones carry it too.
            draw.Material = base->clone();
            draw.Material->setParameter(r.getParameterID(ESPT_DIFFUSE_COLOR), 0, SColor(q.Diffuse));
        }
        const SVertex v[4] = {{-0.4f, 0.4f, 0, colour, 0, 0}, {0.4f, 0.4f, 0, colour, 1, 0},
                              {-0.4f, -0.4f, 0, colour, 0, 1}, {0.4f, -0.4f, 0, colour, 1, 1}};
        std::vector<testkit::SInterleavedField> fields = {{EVA_POSITION, 0, EVAVT_FLOAT, 3},
                                                          {EVA_TEXCOORD0, 16, EVAVT_FLOAT, 2}};
        // For the fixed pipeline the colour bytes stay in the 24-byte stride but are not declared
        // as an attribute, so the baker has to fill in the colour from the material.
        if (!fixed)
            fields.push_back({EVA_COLOR0, 12, EVAVT_UBYTE, 4});
        draw.Streams = testkit::makeInterleavedStreams(d, v, 4, sizeof(SVertex), fields, 1);
        u8* indices = new u8[12];
        // Both triangles run in the same direction and share the edge from corner 1 to corner 2;
        // reversing one could lose it to face culling.
        const u16 list[6] = {0, 1, 2, 1, 3, 2};
        std::memcpy(indices, list, 12);
        draw.Primitives.IndexBuffer = d->createBuffer(EBT_INDEX, EBU_STATIC, 12, indices, true);
        draw.Primitives.ElementCount = 6;
        draw.Primitives.VertexEnd = 4;
        draw.Primitives.IndexType = EIT_16BIT;
        draw.Primitives.PrimitiveType = EPT_TRIANGLES;
        out.push_back(draw);
    }
    return out;
}

std::vector<int> readSamples(platform::GLContext& ctx, bool fixed)
{
    std::vector<int> out;
    // Samples fall at 4, 12, 20 and 28 on both axes, 16 in all and four in each quad. Pixel 4 has
    // its centre at 4.5 / 16 - 1 = -0.72, well inside the span from -0.9 to -0.1, so edge rounding
    // cannot decide a sample. Alpha is dropped, leaving 48 values.
    for (int y = 4; y < H; y += 8)
        for (int x = 4; x < W; x += 8) {
            u8 px[4] = {};
            if (fixed)
                ctx.GLES1()->ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
            else
                ctx.GLES2()->ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
            out.insert(out.end(), {px[0], px[1], px[2]});
        }
    return out;
}

// The quads drawn one by one, then compiled into batches and drawn again: both pixel sets.
void renderBoth(bool fixed, std::vector<int>& oneByOne, std::vector<int>& baked, std::size_t& batches)
{
    // The context is declared first and so is destroyed last, after the driver has been dropped.
    // The results go out by reference because the ASSERT macros need a function that returns void.
    platform::GLContext ctx;
    platform::GLContextParams p;
    p.width = W;
    p.height = H;
    p.api = fixed ? platform::GLApi::ES1 : platform::GLApi::ES2;
    ASSERT_TRUE(ctx.Create(p)) << "no headless context";
    IVideoDriver* d = fixed ? createOpenGLES1Driver(nullptr, ctx.GLES1(), core::dimension2d<int>(W, H))
                            : createOpenGLES2Driver(nullptr, ctx.GLES2(), core::dimension2d<int>(W, H));
    ASSERT_TRUE(d);
    {
        static const u8 texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        // The enclosing block ends before the driver is dropped, so the texture, the quads and the
        // kept batches release their references while the driver is still there.
        boost::intrusive_ptr<ITexture> checker = testkit::makeRGBATexture(d, "checker", 2, 2, texels);
        std::vector<SQuadDraw> quads = sceneQuads(d, fixed, checker);
        ASSERT_EQ(quads.size(), 4u);

        d->beginScene(true, true, SColor(0, 0, 0, 255));
        for (const SQuadDraw& q : quads) {
            d->setTransform(ETS_WORLD, q.World);
            d->setMaterial(q.Material, 0, nullptr);
            d->draw(q.Streams, q.Primitives, nullptr);
        }
        // Flushing comes before the read, so draws still held back by the driver are in the frame
        // when the pixels are sampled.
        d->flush();
        oneByOne = readSamples(ctx, fixed);
        d->endScene();

        KeptBatches kept(d);
        {
            // The sizes are vertex bytes and index bytes. Four quads need 384 and 48, far below
            // 0x10000 and 0x1000, so running out of room cannot split the batch; a second one
            // would have to come from the materials.
            CBatchDriver batch(0x10000, 0x1000, d);
            batch.setEndOfBatchCallback(&kept);
            batch.initBuffer();
            for (const SQuadDraw& q : quads) {
                batch.setTransform(ETS_WORLD, q.World);
                batch.setMaterial(q.Material, 0, nullptr);
                batch.draw(q.Streams, q.Primitives, nullptr, nullptr);
            }
            // The last batch reaches the callback only through this flush, so it must come before
            // the append buffers are released.
            batch.flush();
            batch.releaseAppendBuffers();
        }
        batches = kept.Kept.size();
        d->beginScene(true, true, SColor(0, 0, 0, 255));
        // The baked positions are already in world space. The driver still holds the world matrix
        // of the last quad, which would shift the whole batch by 0.5 and -0.5.
        d->setTransform(ETS_WORLD, core::CMatrix4<float>());
        for (const KeptBatches::SKept& k : kept.Kept) {
            // The technique is taken from the kept material, because a baker may have chosen
            // another than the technique 0 used for the source meshes.
            d->setMaterial(k.Material, k.Material->getTechnique(), nullptr);
            d->draw(k.Streams, k.Primitives, nullptr);
        }
        d->flush();
        baked = readSamples(ctx, fixed);
        d->endScene();
    }
    d->drop();
}

} // namespace

TEST(BatchDriverMesaTest, ABakedBatchDrawsTheSamePixelsAsItsMeshesOneByOne)
{
    for (bool fixed : {true, false}) {
        SCOPED_TRACE(fixed ? "OpenGL ES 1.1" : "OpenGL ES 2.0");
        std::vector<int> oneByOne, baked;
        std::size_t batches = 0;
        // A failed ASSERT inside returns only from renderBoth, so the loop goes on with empty
        // vectors; the batch count and the lit count then fail as well.
        renderBoth(fixed, oneByOne, baked, batches);
        EXPECT_EQ(batches, 1u);
        ASSERT_EQ(oneByOne.size(), baked.size());
        int lit = 0;
        for (std::size_t i = 0; i < oneByOne.size(); ++i) {
            // The world transform runs during baking in one case and while drawing in the other,
            // so two steps out of 255 are left for rounding.
            EXPECT_LE(std::abs(oneByOne[i] - baked[i]), 2) << "sample " << i / 3 << " channel " << i % 3;
            lit += oneByOne[i] > 32;
        }
        // The quads are there at all: most samples show a texel.
        EXPECT_GT(lit, 16);
    }
}

}  // namespace test_BatchDriverMesaTest
}  // namespace
