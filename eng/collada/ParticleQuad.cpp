/*
 * Builds the quad that billboards are drawn with and the index buffers that repeat a template once
 * per particle. makeCopyIndices picks the number of copies that fits the cap, the 16-bit index
 * range and a byte limit, makes an empty buffer and has fillCopyIndices fill it. fillCopyIndices
 * tests the same limits itself, because it can also be called directly with any count. Where
 * makeCopyIndices lowers the count, fillCopyIndices refuses.
 */
#include "eng/collada/ParticleQuad.h"

#include "eng/os/Printer.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace eng {
namespace collada {

namespace {

constexpr u32 QuadMask = (1u << video::EVA_POSITION) | (1u << video::EVA_TEXCOORD0) | (1u << video::EVA_NORMAL) |
                         (1u << video::EVA_COLOR0);
// The index buffer is created over this array without taking ownership, so it has to have static
// lifetime.
const u16 QuadIndices[6] = {0, 1, 2, 0, 2, 3};
// Far above what a drawable template needs (16384 quads take 192 KiB); a template of few
// vertices and many indices from a bad file stops here instead of asking for gigabytes.
constexpr u64 MaxCopyIndexBytes = u64(16) << 20;

} // namespace

boost::intrusive_ptr<scene::CMeshBuffer> makeParticleQuad(video::IVideoDriver* driver)
{
    if (!driver)
        return nullptr;
    boost::intrusive_ptr<scene::CMeshBuffer> mesh(new scene::CMeshBuffer(), false);
    mesh->VertexStreams = video::CVertexStreams::allocate(QuadMask);
    auto vertices = driver->createBuffer(video::EBT_VERTEX, video::EBU_STATIC, 0, nullptr, true);
    auto indices = driver->createBuffer(video::EBT_INDEX, video::EBU_STATIC, sizeof(QuadIndices),
                                        const_cast<u16*>(QuadIndices), false);
    if (!mesh->VertexStreams || !vertices || !indices)
        return nullptr;
    const u32 stride = mesh->VertexStreams->setupStreams(vertices, QuadMask);
    // Zeroed because the loop fills in only texture coordinates and colour. Positions and normals
    // stay zero, so the four vertices differ only in their texture corners.
    u8* bytes = new (std::nothrow) u8[4 * stride]();
    if (!bytes)
        return nullptr;
    const f32 uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const u32 texOffset = mesh->VertexStreams->getStream(video::EVA_TEXCOORD0)->Offset;
    const u32 colorOffset = mesh->VertexStreams->getStream(video::EVA_COLOR0)->Offset;
    for (u32 v = 0; v < 4; ++v) {
        std::memcpy(bytes + v * stride + texOffset, uv[v], sizeof(uv[v]));
        std::memset(bytes + v * stride + colorOffset, 0xFF, 4);
    }
    vertices->reset(4 * stride, bytes, true);
    mesh->VertexStreams->setVertexCount(4);
    video::CPrimitiveStream& p = mesh->PrimitiveStream;
    p.IndexBuffer = indices;
    p.IndexOffset = 0;
    p.ElementCount = 6;
    p.VertexStart = 0;
    p.VertexEnd = 4;
    p.IndexType = video::EIT_16BIT;
    p.PrimitiveType = video::EPT_TRIANGLES;
    return mesh;
}

bool fillCopyIndices(video::IBuffer& out, const scene::CMeshBuffer& mesh, u32 copies)
{
    const video::CPrimitiveStream& p = mesh.PrimitiveStream;
    const u32 v = mesh.VertexStreams ? mesh.VertexStreams->getVertexCount() : 0;
    const u32 n = p.ElementCount;
    const video::IBuffer* in = p.IndexBuffer.get();
    // The sum is 64-bit so a large offset or count cannot wrap past the size test.
    if (!in || !in->getData() || p.IndexType != video::EIT_16BIT || n == 0 || v == 0 ||
        u64(p.IndexOffset) + u64(n) * 2 > in->getSize()) {
        os::Printer::log("particle system: the template has no 16-bit indices to copy", ELL_ERROR);
        return false;
    }
    // The highest index written is copies * v - 1, which must not exceed 65535: 16384 copies of 4
    // vertices just fit, 16385 do not.
    if (u64(copies) * v > 65536) {
        os::Printer::logf(ELL_ERROR, "particle system: %u copies of %u vertices exceed 16-bit indices",
                          unsigned(copies), unsigned(v));
        return false;
    }
    if (u64(copies) * n * 2 > MaxCopyIndexBytes) {
        os::Printer::logf(ELL_ERROR, "particle system: %u copies of %u indices are too many", unsigned(copies),
                          unsigned(n));
        return false;
    }
    // A copy of the template's indices is aligned whatever IndexOffset is, and does not depend on
    // the source buffer afterwards.
    std::vector<u16> pattern(n);
    std::memcpy(pattern.data(), static_cast<const u8*>(in->getData()) + p.IndexOffset, n * 2);
    // Cannot overflow, since the limit above keeps the product at 16 MiB or less.
    const u32 bytes = copies * n * 2;
    u8* block = new (std::nothrow) u8[bytes];
    if (!block)
        return false;
    u16* indices = reinterpret_cast<u16*>(block);
    // Copy 2 of the quad is shifted by 8 and becomes 8, 9, 10, 8, 10, 11. The sums stay within 16
    // bits as long as the template's own indices are below its vertex count.
    for (u32 i = 0; i < copies; ++i)
        for (u32 j = 0; j < n; ++j)
            indices[i * n + j] = static_cast<u16>(pattern[j] + i * v);
    // Reached only when everything has succeeded, so after a failure out still has its old
    // contents.
    out.reset(bytes, block, true);
    return true;
}

boost::intrusive_ptr<video::IBuffer> makeCopyIndices(video::IVideoDriver* driver, const scene::CMeshBuffer& mesh,
                                                     u32 cap)
{
    const u32 v = mesh.VertexStreams ? mesh.VertexStreams->getVertexCount() : 0;
    const u32 n = mesh.PrimitiveStream.ElementCount;
    // A cap of 20000 with 4 vertices gives 16384 copies. A template of more than 65536 vertices
    // gives 0, and so null.
    u32 copies = v ? std::min(cap, 65536 / v) : 0;
    if (n && copies > MaxCopyIndexBytes / (u64(n) * 2)) {
        // 60000 indices take 120000 bytes per copy, so 139 copies are left. A template too large
        // for even one copy ends at 0.
        copies = u32(MaxCopyIndexBytes / (u64(n) * 2));
        os::Printer::logf(ELL_ERROR, "particle system: a template of %u indices draws at most %u copies",
                          unsigned(n), unsigned(copies));
    }
    if (!driver || copies == 0)
        return nullptr;
    auto buffer = driver->createBuffer(video::EBT_INDEX, video::EBU_STATIC, 0, nullptr, true);
    if (!buffer || !fillCopyIndices(*buffer, mesh, copies))
        return nullptr;
    return buffer;
}

} // namespace collada
} // namespace eng
