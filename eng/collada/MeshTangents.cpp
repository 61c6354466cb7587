// Tangents and binormals (and optionally normals) of a mesh copy, per triangle
// or smoothed over the triangles that share a vertex.
#include "eng/collada/CMesh.h"

#include "eng/os/Printer.h"
#include "eng/scene/CGeometryCreator.h"
#include "eng/scene/CMeshBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {
namespace collada {

namespace {

using core::vector2d;
using core::vector3d;
using video::SVertexStream;

// Position is not in the mask: check() finds it missing through isFloats instead, with the type
// test.
const u32 NeededMask = (1u << video::EVA_TEXCOORD0) | (1u << video::EVA_TANGENT0) | (1u << video::EVA_BINORMAL0);

void skip(const char* why) { os::Printer::log("createMeshWithTangents", why, ELL_INFORMATION); }

// One float attribute of a mapped interleaved buffer.
struct FloatStream {
    u8* Base = nullptr;
    u32 Offset = 0;
    u32 Stride = 0;

    // Copies byte by byte because an interleaved offset need not be aligned for floats. V must
    // hold nothing but its floats, starting at X.
    template <class V>
    V get(u32 v) const
    {
        V out;
        // The product is taken in 64 bits so a large vertex number cannot wrap. With Offset 12 and
        // Stride 32, vertex 3 is read at byte 108.
        std::memcpy(&out.X, Base + Offset + u64(v) * Stride, sizeof(V));
        return out;
    }
    void set(u32 v, const vector3d<f32>& value) const
    {
        std::memcpy(Base + Offset + u64(v) * Stride, &value.X, sizeof(value));
    }
};

// An attribute the streams lack is reported as end(), so that is tested before anything is read
// through s.
bool isFloats(const SVertexStream* s, const video::CVertexStreams& streams, u16 count)
{
    return s != streams.end() && s->Buffer && s->Type == video::EVAVT_FLOAT && s->Count == count;
}

// Works on one mesh buffer. check() has to return true before run() is called: it settles whether
// normals are written and proves the stream formats that the raw copies in run() rely on.
class TangentBuild {
public:
    TangentBuild(scene::CMeshBuffer& buffer, bool normals) : Buffer(buffer), Normals(normals) {}

    bool check()
    {
        const video::CVertexStreams& s = *Buffer.VertexStreams;
        // forEachTriangle takes the elements in groups of three, which is right for a plain
        // triangle list but not for strips or fans.
        if (Buffer.PrimitiveStream.PrimitiveType != video::EPT_TRIANGLES) {
            skip("computing tangents only supported for triangles");
            return false;
        }
        if ((s.getAttributeMask() & NeededMask) != NeededMask) {
            skip("to compute tangents, we need texcoord0, tangent and binormal vertex attributes");
            return false;
        }
        // Normals are recalculated only where the buffer already has them. Without the attribute
        // the request is dropped and tangents are still built, so this must come before the format
        // test below.
        Normals = Normals && hasStream(video::EVA_NORMAL);
        if (!isFloats(s.getStream(video::EVA_POSITION), s, 3) || !isFloats(s.getStream(video::EVA_TANGENT0), s, 3) ||
            !isFloats(s.getStream(video::EVA_BINORMAL0), s, 3) || !isFloats(s.getStream(video::EVA_TEXCOORD0), s, 2) ||
            (Normals && !isFloats(s.getStream(video::EVA_NORMAL), s, 3))) {
            skip("computing tangets only supported for floating-point streams of dimension 3 (2 for texcoord)");
            return false;
        }
        return true;
    }

    // Maps the buffer that holds the positions and addresses all the other attributes from the
    // same base, so they must be interleaved in that one buffer. The streams set here are valid
    // only until the unmap at the end.
    void run(bool smooth, bool angleWeighted)
    {
        const SVertexStream* position = Buffer.VertexStreams->getStream(video::EVA_POSITION);
        u8* base = static_cast<u8*>(position->Buffer->map(video::EBMA_LOCAL_READ_WRITE));
        if (!base)
            return;
        Position = streamAt(base, video::EVA_POSITION);
        TexCoord = streamAt(base, video::EVA_TEXCOORD0);
        Tangent = streamAt(base, video::EVA_TANGENT0);
        Binormal = streamAt(base, video::EVA_BINORMAL0);
        if (Normals)
            Normal = streamAt(base, video::EVA_NORMAL);
        if (smooth)
            runSmooth(angleWeighted);
        else
            forEachTriangle([&](const u32 c[3]) {
                // Each corner gets the frame computed with itself first and the other two
                // following in order, so k = 1 uses (c1, c2, c0) and the winding stays the same. A
                // vertex shared by several triangles keeps the frame of the last one visited.
                for (int k = 0; k < 3; ++k)
                    store(c[k], frame(c[k], c[(k + 1) % 3], c[(k + 2) % 3]), 1.f, false);
            });
        position->Buffer->unmap();
    }

private:
    struct Frame {
        vector3d<f32> Normal, Tangent, Binormal;
    };

    bool hasStream(video::E_VERTEX_ATTRIBUTE a) const
    {
        return (Buffer.VertexStreams->getAttributeMask() & (1u << a)) != 0;
    }
    FloatStream streamAt(u8* base, video::E_VERTEX_ATTRIBUTE a) const
    {
        const SVertexStream* s = Buffer.VertexStreams->getStream(a);
        return FloatStream{base, s->Offset, s->Stride};
    }

    // Frame of the triangle as seen from corner a. It reads only positions and texture
    // coordinates, which the build does not write, so the result does not depend on the triangles
    // handled before.
    Frame frame(u32 a, u32 b, u32 c) const
    {
        Frame f;
        scene::calculateTangents(f.Normal, f.Tangent, f.Binormal, Position.get<vector3d<f32>>(a),
                                 Position.get<vector3d<f32>>(b), Position.get<vector3d<f32>>(c),
                                 TexCoord.get<vector2d<f32>>(a), TexCoord.get<vector2d<f32>>(b),
                                 TexCoord.get<vector2d<f32>>(c));
        return f;
    }

    // Writes (or adds, weighted) a frame to vertex v.
    void store(u32 v, const Frame& f, f32 weight, bool add) const
    {
        // When adding, the stored value is read back and the weighted one added to it; otherwise
        // the old value is overwritten and the weight is ignored.
        auto put = [&](const FloatStream& s, const vector3d<f32>& value) {
            s.set(v, add ? s.get<vector3d<f32>>(v) + value * weight : value);
        };
        put(Tangent, f.Tangent);
        put(Binormal, f.Binormal);
        if (Normals)
            put(Normal, f.Normal);
    }

    // Three passes: clear, add up the frames of the triangles around each vertex, then normalize
    // the sums.
    void runSmooth(bool angleWeighted)
    {
        const u32 vertices = Buffer.VertexStreams->getVertexCount();
        // The next pass adds to what is stored, so whatever the copied mesh held in these
        // attributes has to be cleared first.
        for (u32 v = 0; v < vertices; ++v)
            store(v, Frame(), 1.f, false);
        forEachTriangle([&](const u32 c[3]) {
            f32 weight = 1.f;
            if (angleWeighted) {
                // The law of cosines gives the angle at c[0], with a and b the sides that meet
                // there and e the side opposite. Sides 3, 4 and 5 give (9 + 16 - 25) / 24 = 0, an
                // angle of about 1.571. forEachTriangle leaves out triangles with coinciding
                // corners, which would make the divisor zero.
                const vector3d<f32> p0 = Position.get<vector3d<f32>>(c[0]);
                const f32 a = p0.getDistanceFrom(Position.get<vector3d<f32>>(c[2]));
                const f32 b = p0.getDistanceFrom(Position.get<vector3d<f32>>(c[1]));
                const f32 e = Position.get<vector3d<f32>>(c[1]).getDistanceFrom(Position.get<vector3d<f32>>(c[2]));
                // Rounding can push the cosine of a flat corner just past 1: held to the range, the
                // corner weighs 0 instead of poisoning its vertices with NaN.
                weight = std::acos(std::clamp((a * a + b * b - e * e) / (2.f * a * b), -1.f, 1.f));
            }
            for (int k = 0; k < 3; ++k)
                store(c[k], frame(c[k], c[(k + 1) % 3], c[(k + 2) % 3]), weight, true);
        });
        // Only the direction of a sum matters, so the weights need not be divided out before
        // normalizing.
        for (u32 v = 0; v < vertices; ++v) {
            Tangent.set(v, Tangent.get<vector3d<f32>>(v).normalize());
            Binormal.set(v, Binormal.get<vector3d<f32>>(v).normalize());
            if (Normals)
                Normal.set(v, Normal.get<vector3d<f32>>(v).normalize());
        }
    }

    // Every triangle whose corners are in range and pairwise apart.
    template <class Visit>
    void forEachTriangle(Visit visit) const
    {
        const video::CPrimitiveStream& p = Buffer.PrimitiveStream;
        const u32 vertices = Buffer.VertexStreams->getVertexCount();
        const u32 indexSize = video::CPrimitiveStream::getIndexSize(p.IndexType);
        // The index buffer is mapped whenever there is one, even if the index type has no size, so
        // each way out below unmaps it on the same condition.
        const u8* indices = p.IndexBuffer ? static_cast<const u8*>(p.IndexBuffer->map(video::EBRMA_LOCAL)) : nullptr;
        // An index size of 0 means the vertices are drawn in sequence and no indices are needed.
        // Otherwise the whole index range must lie in the buffer, summed in 64 bits: 36 indices of
        // 2 bytes at offset 0 need 72 bytes.
        if (indexSize && (!indices || u64(p.IndexOffset) + u64(p.ElementCount) * indexSize > p.IndexBuffer->getSize())) {
            if (indices)
                p.IndexBuffer->unmap();
            return;
        }
        auto index = [&](u32 i) -> u32 {
            if (!indexSize)
                return p.VertexStart + i;
            // Only indexSize bytes are copied, so the rest must start as zero. Narrow indices land
            // in the low bytes, which assumes a little-endian machine.
            u32 v = 0;
            std::memcpy(&v, indices + p.IndexOffset + u64(i) * indexSize, indexSize);
            return v;
        };
        // One or two elements left over at the end are ignored: with 7 elements the triangles
        // start at 0 and 3.
        for (u32 t = 0; t + 2 < p.ElementCount; t += 3) {
            const u32 c[3] = {index(t), index(t + 1), index(t + 2)};
            // Tested before the positions are fetched, since a bad index would read outside the
            // mapped vertices.
            if (c[0] >= vertices || c[1] >= vertices || c[2] >= vertices)
                continue;
            const vector3d<f32> a = Position.get<vector3d<f32>>(c[0]), b = Position.get<vector3d<f32>>(c[1]),
                                d = Position.get<vector3d<f32>>(c[2]);
            // Two corners in one place leave no area to take a direction from.
            if (a == b || b == d || a == d)
                continue;
            visit(c);
        }
        if (indices)
            p.IndexBuffer->unmap();
    }

    scene::CMeshBuffer& Buffer;
    bool Normals;
    // Views into the mapped vertex buffer, filled by run(). Normal stays unset when Normals is
    // false.
    FloatStream Position, TexCoord, Tangent, Binormal, Normal;
};

} // namespace

// Leaves the given mesh alone and works on a copy; null only when the copy fails. A buffer that
// check() turns down stays in the result without computed tangents, with the reason logged.
boost::intrusive_ptr<CMesh> createMeshWithTangents(const boost::intrusive_ptr<CMesh>& mesh,
                                                   video::IVideoDriver* driver, bool recalculateNormals, bool smooth,
                                                   bool angleWeighted)
{
    boost::intrusive_ptr<CMesh> copy = createMeshCopy(mesh, driver, 0xFFFFFFFFu, (1u << video::EVA_TANGENT0) | (1u << video::EVA_BINORMAL0));
    if (!copy)
        return nullptr;
    for (u32 i = 0; i < copy->getMeshBufferCount(); ++i) {
        boost::intrusive_ptr<scene::CMeshBuffer> buffer = copy->getMeshBuffer(i);
        TangentBuild build(*buffer, recalculateNormals);
        if (build.check())
            build.run(smooth, angleWeighted);
    }
    return copy;
}

} // namespace collada
} // namespace eng
