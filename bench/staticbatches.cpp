// 2,000 small static meshes on the OpenGL ES 2.0 driver, drawn one by one and drawn
// as the batches the batch driver compiles them into. Reports draw calls per frame;
// the time is the frame time on the machine's GL (llvmpipe on a headless Mesa).
#include "Game/platform/linux/GLContext.h"
#include "eng/scene/CAppendMeshBuffer.h"
#include "eng/video/CBatchDriver.h"
#include "eng/video/CMaterial.h"
#include "eng/video/gl/COpenGLES2Driver.h"
#include "support/GLES2Materials.h"
#include "support/GLTestGeometry.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace eng;
using namespace eng::video;

namespace {

constexpr int kWidth = 960, kHeight = 640, kMeshes = 2000;

// 16 bytes with the colour at offset 12; the stream description in box() repeats these offsets and
// must follow any change here.
struct SVertex {
    float X, Y, Z;
    u32 Color;
};

// What one draw call needs. Copies share the vertex streams through the counted pointer.
struct SDraw {
    core::CMatrix4<float> World;
    boost::intrusive_ptr<CVertexStreams> Streams;
    CPrimitiveStream Primitives;
};

// A small box (8 vertices, 12 triangles) of its own colour.
SDraw box(IVideoDriver* d, int i)
{
    const float s = 0.01f;
    // The unsigned product wraps and its low 24 bits become the colour, under a full top byte: box
    // 0 gets 0xFF000000 and box 1 gets 0xFF3779B1.
    const u32 c = 0xFF000000u | (u32)(i * 2654435761u & 0xFFFFFFu);
    const SVertex v[8] = {{-s, -s, -s, c}, {s, -s, -s, c}, {-s, s, -s, c}, {s, s, -s, c},
                          {-s, -s, s, c},  {s, -s, s, c},  {-s, s, s, c},  {s, s, s, c}};
    SDraw draw;
    draw.Streams = testkit::makeInterleavedStreams(
        d, v, 8, sizeof(SVertex), {{EVA_POSITION, 0, EVAVT_FLOAT, 3}, {EVA_COLOR0, 12, EVAVT_UBYTE, 4}}, 0);
    static const u16 faces[36] = {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7, 0, 2, 4, 4, 2, 6,
                                  1, 5, 3, 5, 7, 3, 0, 4, 1, 1, 4, 5, 2, 3, 6, 3, 7, 6};
    // The buffer is given a heap array of its own, not the static table, and nothing here deletes
    // that array after the call.
    u8* indices = new u8[sizeof(faces)];
    std::memcpy(indices, faces, sizeof(faces));
    draw.Primitives.IndexBuffer = d->createBuffer(EBT_INDEX, EBU_STATIC, sizeof(faces), indices, true);
    draw.Primitives.ElementCount = 36;
    draw.Primitives.VertexEnd = 8;
    draw.Primitives.IndexType = EIT_16BIT;
    draw.Primitives.PrimitiveType = EPT_TRIANGLES;
    // Elements 12 and 13 hold the translation. Boxes fill a grid of 50 columns and 40 rows, from
    // (-0.95, -0.95) for box 0 to about (0.91, 0.92) for box 1999, so they stay within -1 to 1.
    // The steps are wider than a box (0.02), so neighbours do not overlap.
    draw.World[12] = -0.95f + 0.038f * (i % 50);
    draw.World[13] = -0.95f + 0.048f * (i / 50);
    // The elements were written directly, so the matrix must be told that it is no longer an
    // identity, or the translation could be skipped.
    draw.World.setDefinitelyIdentityMatrix(false);
    return draw;
}

// What a scene compile keeps of each batch.
struct KeptBatches : scene::IEndOfBatchCallback {
    explicit KeptBatches(IVideoDriver* d) : Driver(d) {}
    // Called by the batch driver for each finished batch. Vertices and indices are copied during
    // the call, because the append buffers they lie in are released once the batches are compiled.
    void operator()(const scene::CAppendMeshBuffer& b, const boost::intrusive_ptr<CMaterial>& m) override
    {
        u8* v = new u8[b.VertexBytesUsed];
        std::memcpy(v, b.VertexBuffer->getData(), b.VertexBytesUsed);
        u8* i = new u8[b.IndexBytesUsed];
        std::memcpy(i, b.IndexBuffer->getData(), b.IndexBytesUsed);
        SDraw k;
        k.Streams = b.allocateConfiguredVertexStreams(
            Driver->createBuffer(EBT_VERTEX, EBU_STATIC, b.VertexBytesUsed, v, true));
        // The append buffer counts bytes, so the counts are worked out here: vertices by the
        // batch's stride, and indices at two bytes each, so that one box's 72 bytes give 36.
        k.Streams->setVertexCount(b.VertexBytesUsed / b.VertexStride);
        k.Primitives.IndexBuffer = Driver->createBuffer(EBT_INDEX, EBU_STATIC, b.IndexBytesUsed, i, true);
        k.Primitives.ElementCount = b.IndexBytesUsed / 2;
        k.Primitives.VertexEnd = k.Streams->getVertexCount();
        k.Primitives.IndexType = EIT_16BIT;
        k.Primitives.PrimitiveType = EPT_TRIANGLES;
        Kept.push_back(k);
        // Pushed together with the draw, so Materials[k] always belongs to Kept[k].
        Materials.push_back(m->clone("kept"));
    }
    // Not owned; the driver has to outlive this object and the buffers it made.
    IVideoDriver* Driver;
    std::vector<SDraw> Kept;
    std::vector<boost::intrusive_ptr<CMaterial>> Materials;
};

// Argument 0 draws the meshes one by one, 1 draws the compiled batches. Setup and compile happen
// before the timed loop, so only frames are measured.
void StaticMeshes(benchmark::State& state)
{
    const bool baked = state.range(0) != 0;
    platform::GLContext ctx;
    platform::GLContextParams p;
    p.width = kWidth;
    p.height = kHeight;
    p.api = platform::GLApi::ES2;
    if (!ctx.Create(p)) {
        state.SkipWithError("no OpenGL ES 2.0 context");
        return;
    }
    IVideoDriver* driver = createOpenGLES2Driver(nullptr, ctx.GLES2(), core::dimension2d<int>(kWidth, kHeight));
    if (!driver) {
        state.SkipWithError("no driver");
        return;
    }
    {
        // This inner block makes the material, meshes and kept batches go away before the driver
        // is dropped below; the context, declared first, goes last.
        boost::intrusive_ptr<CMaterial> material = testkit::makeMaterial(
            driver, "boxes",
            testkit::makeGLSLShader(driver, "boxes", testkit::ColorVertexShader, testkit::ColorFragmentShader),
            testkit::passState(false, true));
        std::vector<SDraw> meshes;
        for (int i = 0; i < kMeshes; ++i)
            meshes.push_back(box(driver, i));
        KeptBatches kept(driver);
        if (baked) {
            CBatchDriver batch(0x500000, 0xa0000, driver);
            // Set before the first draw, since a batch can fill up and be handed over while meshes
            // are still being added.
            batch.setEndOfBatchCallback(&kept);
            batch.initBuffer();
            for (const SDraw& m : meshes) {
                // Each mesh's place goes into the batch here, as the kept batches are later drawn
                // with a single world matrix.
                batch.setTransform(ETS_WORLD, m.World);
                batch.setMaterial(material, 0, nullptr);
                batch.draw(m.Streams, m.Primitives, nullptr, nullptr);
            }
            // Hands over the last batch, which no further mesh would complete. It must come before
            // the append buffers are released.
            batch.flush();
            batch.releaseAppendBuffers();
        }
        long draws = 0, frames = 0;
        for (auto _ : state) {
            driver->beginScene(true, true, SColor(20, 30, 40, 255));
            if (baked) {
                // The batched vertices are already in world space, so one default matrix serves
                // the whole frame.
                driver->setTransform(ETS_WORLD, core::CMatrix4<float>());
                for (std::size_t k = 0; k < kept.Kept.size(); ++k) {
                    driver->setMaterial(kept.Materials[k], 0, nullptr);
                    driver->draw(kept.Kept[k].Streams, kept.Kept[k].Primitives, nullptr);
                }
            } else {
                for (const SDraw& m : meshes) {
                    driver->setTransform(ETS_WORLD, m.World);
                    driver->setMaterial(material, 0, nullptr);
                    driver->draw(m.Streams, m.Primitives, nullptr);
                }
            }
            driver->endScene();
            draws += driver->getDrawCallCount();
            ++frames;
            // Waits until GL has done the frame's work, so that the time covers the rendering and
            // not just the queuing of commands.
            ctx.GLES2()->Finish();
        }
        // The average over all frames; the test avoids dividing by zero if the loop never ran.
        state.counters["draw_calls_per_frame"] = frames ? (double)draws / frames : 0;
        state.counters["batches"] = (double)kept.Kept.size();
    }
    driver->drop();
}

} // namespace

BENCHMARK(StaticMeshes)->Arg(0)->Arg(1)->ArgNames({"baked"})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
