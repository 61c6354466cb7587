// Software skinning of 20,000 vertices with 4 influences each through the skinning technique,
// against a naive loop over the same data (a full 4 x 4 product per influence, no early end).
// Plain timed driver: prints vertex-influences per second for both and the ratio beside its goal.
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-bench bench_skinning && build-bench/bench/bench_skinning
#include "Ratio.h"
#include "eng/collada/CColladaSoftwareSkinTechnique.h"
#include "eng/collada/MappedStream.h"
#include "support/VideoTestDriver.h"

#include <cstdio>
#include <cstring>
#include <vector>

using namespace eng;
using namespace eng::collada;

namespace {

const u32 VERTICES = 20000;
// Bone indices are stored as single bytes in fillSkin, so this may not exceed 256.
const u32 BONES = 32;
const u32 INFLUENCES = 4;
// Frames in one timed sample: 20,000 x 4 x 200 makes 16 million vertex-influences.
const int FRAMES = 200;

// Builds the unskinned mesh with positions and normals sharing one buffer. The stream layout is
// set up first because it yields the stride, and the stride gives the size of the data that
// reset() then puts in the buffer.
boost::intrusive_ptr<scene::CMeshBuffer> sourceBuffer(video::IVideoDriver& driver)
{
    const u32 mask = (1u << video::EVA_POSITION) | (1u << video::EVA_NORMAL);
    boost::intrusive_ptr<video::IBuffer> data = driver.createBuffer(video::EBT_VERTEX, video::EBU_MEMORY, 0, nullptr, true);
    // The false makes the pointer take over the reference the new object starts with instead of
    // adding another.
    boost::intrusive_ptr<scene::CMeshBuffer> b(new scene::CMeshBuffer(), false);
    b->VertexStreams = video::CVertexStreams::allocate(mask);
    const u16 stride = b->VertexStreams->setupStreams(data, mask);
    b->VertexStreams->setVertexCount(VERTICES);
    f32* values = new f32[size_t(VERTICES) * stride / 4];
    // Stride is in bytes, so dividing by 4 counts floats. The values repeat from 0 to 0.96;
    // normals are not unit length, which does not matter for timing.
    for (u32 i = 0; i < VERTICES * stride / 4; ++i)
        values[i] = f32(i % 97) * 0.01f;
    data->reset(VERTICES * stride, values, true);
    b->PrimitiveStream.ElementCount = VERTICES;
    b->PrimitiveStream.VertexEnd = VERTICES;
    return b;
}

// Writes one record per vertex: four bone-index bytes, then four float weights from byte 4 on.
// naive() reads the same layout, so the two must change together. InfluenceCount is set before the
// record stride is asked for.
void fillSkin(SSkin& skin)
{
    skin.InfluenceCount = INFLUENCES;
    for (u32 b = 0; b < BONES; ++b)
        skin.BoneScopeIds.push_back("b" + std::to_string(b));
    skin.InverseBindMatrices.resize(BONES);
    const u32 stride = skin.getVertexStride();
    skin.VertexData.resize(size_t(VERTICES) * stride);
    // The weights add up to 1 and none is zero, so every vertex really has four influences to
    // blend.
    const f32 weights[INFLUENCES] = {0.4f, 0.3f, 0.2f, 0.1f};
    for (u32 v = 0; v < VERTICES; ++v) {
        u8* at = &skin.VertexData[size_t(v) * stride];
        // Steps of 7 give four different bones per vertex: vertex 30 gets 30, 5, 12 and 19.
        for (u32 k = 0; k < INFLUENCES; ++k)
            at[k] = u8((v + k * 7) % BONES);
        std::memcpy(at + 4, weights, sizeof weights);
    }
}

// The same blend written plainly: every influence through a full matrix product.
void naive(const std::vector<core::CMatrix4<f32>>& matrices, const SSkin& skin, const f32* positions,
           const f32* normals, u32 stride, f32* out)
{
    const u32 record = skin.getVertexStride();
    for (u32 v = 0; v < VERTICES; ++v) {
        const u8* r = &skin.VertexData[size_t(v) * record];
        core::vector3d<f32> p(0, 0, 0), n(0, 0, 0);
        // The multiplication comes first, so the byte offset is complete before it is turned into
        // a float index.
        const f32* pv = positions + v * stride / 4;
        const f32* nv = normals + v * stride / 4;
        for (u32 k = 0; k < INFLUENCES; ++k) {
            f32 w;
            // The weight sits in a byte array, and memcpy reads it without treating those bytes as
            // a float object.
            std::memcpy(&w, r + 4 + 4 * k, 4);
            core::vector3d<f32> tp, tn(nv[0], nv[1], nv[2]);
            matrices[r[k]].transformVect(tp, core::vector3d<f32>(pv[0], pv[1], pv[2]));
            // Normals are only rotated, in place, while positions go through the whole transform
            // into tp.
            matrices[r[k]].rotateVect(tn);
            p += tp * w;
            n += tn * w;
        }
        // Copies X, Y and Z as 12 bytes, which relies on the three lying next to each other. Each
        // vertex fills six floats, the same 24 bytes as in the technique's output.
        std::memcpy(out + 6 * v, &p.X, 12);
        std::memcpy(out + 6 * v + 3, &n.X, 12);
    }
}

} // namespace

int main()
{
    testkit::VideoTestDriver driver;
    SSkin skin;
    fillSkin(skin);
    SSkinCache cache;
    detail::CColladaSoftwareSkinTechnique technique(skin, cache);
    boost::intrusive_ptr<scene::CMeshBuffer> source = sourceBuffer(driver);
    SSkinBuffer buffer;
    technique.init(buffer, source.get(), &driver, true);
    // What the driver's process buffer would give: positions and normals interleaved.
    video::CVertexStreams& proxy = *buffer.OutputBuffer->VertexStreams;
    // Room for 24 bytes per vertex: a position at offset 0 and a normal at offset 12. Both streams
    // of the output buffer are pointed here after init() and before the first skin().
    boost::intrusive_ptr<video::IBuffer> skinnedData =
        driver.createBuffer(video::EBT_VERTEX, video::EBU_MEMORY, VERTICES * 24, new u8[VERTICES * 24], true);
    for (video::E_VERTEX_ATTRIBUTE a : {video::EVA_POSITION, video::EVA_NORMAL}) {
        video::SVertexStream* s = proxy.getStream(a);
        s->Buffer = skinnedData;
        s->Offset = a == video::EVA_POSITION ? 0 : 12;
        s->Stride = 24;
    }

    const double work = double(VERTICES) * INFLUENCES * FRAMES;
    const double skinned = bench::BestOf(
        [&] {
            const double t0 = bench::ProcessCpu();
            for (int f = 0; f < FRAMES; ++f) {
                // Marks the cache as changed before every frame, so that skin() has a reason to do
                // the full work each time.
                cache.DirtyFlags |= SSkinCache::ED_ANIMATED;
                technique.skin(buffer, source.get());
            }
            return bench::ProcessCpu() - t0;
        },
        3);

    std::vector<core::CMatrix4<f32>> matrices(BONES);
    const video::SVertexStream& p = *source->VertexStreams->getStream(video::EVA_POSITION);
    const video::SVertexStream& n = *source->VertexStreams->getStream(video::EVA_NORMAL);
    // One base pointer serves both streams because sourceBuffer puts them in the same buffer; only
    // their offsets differ.
    const f32* base = static_cast<const f32*>(p.Buffer->getData());
    std::vector<f32> out(size_t(VERTICES) * 6);
    const double plain = bench::BestOf(
        [&] {
            const double t0 = bench::ProcessCpu();
            for (int f = 0; f < FRAMES; ++f) {
                naive(matrices, skin, base + p.Offset / 4, base + n.Offset / 4, p.Stride, out.data());
                // Makes the output count as used, so the compiler cannot drop the loop that wrote
                // it.
                bench::Keep(out.data());
            }
            return bench::ProcessCpu() - t0;
        },
        3);
    // Work is the count for one sample, and skinned is that sample's best CPU time: 0.1 s would
    // print 160.0 M.
    std::printf("software skinning: %.1f M vertex-influences/s\n", work / skinned / 1e6);
    std::printf("naive loop:        %.1f M vertex-influences/s\n", work / plain / 1e6);
    // Takes the seconds, not the rates printed above; both sides did the same amount of work.
    bench::Report("software skinning", skinned, "naive loop", plain, 1.0);
    return 0;
}
