// Immediate drawing helpers of the video driver and the helper data they draw from.
#include "eng/IDevice.h"
#include "eng/core/ProcessBuffer.h"
#include "eng/os/Printer.h"
#include "eng/video/IVideoDriver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {
namespace video {

namespace {

// One vertex of the line streams: colour, then position.
struct SLineVertex {
    u32 Color;
    float X, Y, Z;
};
// The stride of 16 and the offsets 0 and 4 given to LineStreams repeat this layout as plain
// numbers, so a change to the struct must be carried over there.
static_assert(sizeof(SLineVertex) == 16, "line vertices are 16 bytes");

// Points one attribute of a stream set at a buffer; offset and stride are in bytes. An attribute
// the set doesn't hold is skipped without a message.
void configure(CVertexStreams& streams, E_VERTEX_ATTRIBUTE attribute, const boost::intrusive_ptr<IBuffer>& buffer,
               u32 offset, E_VERTEX_ATTRIBUTE_VALUE_TYPE type, u16 count, u16 stride)
{
    SVertexStream* s = streams.getStream(attribute);
    if (!s)
        return;
    s->Buffer = buffer;
    s->Offset = offset;
    s->Type = (u16)type;
    s->Count = count;
    s->Stride = stride;
}

// Stops at the first index that is too large, so one bad list logs one line. An index equal to
// pointCount already fails, since points count from zero.
bool indicesInRange(const u16* indices, u32 count, u32 pointCount)
{
    for (u32 i = 0; i < count; ++i)
        if (indices[i] >= pointCount) {
            os::Printer::logf(ELL_ERROR, "line list: index %u past %u points", (unsigned)indices[i], pointCount);
            return false;
        }
    return true;
}

// Describes a draw that takes vertices 0 to count - 1 in order. The count is of vertices, not
// primitives: one line passes 2 and a quad strip passes 4.
CPrimitiveStream unindexed(u32 count, E_PRIMITIVE_TYPE type)
{
    CPrimitiveStream p;
    p.ElementCount = count;
    p.VertexStart = 0;
    p.VertexEnd = count;
    p.IndexType = EIT_NONE;
    p.PrimitiveType = (u16)type;
    return p;
}

} // namespace

// Builds the helper buffers first, because the three stream sets are configured to read from them.
// If one buffer is missing it returns at once, and neither the stream sets nor the append buffers
// are made by this call.
void IVideoDriver::initImplementationDependentData()
{
    boost::intrusive_ptr<IBuffer> reusable = createBuffer(EBT_VERTEX, EBU_MEMORY, 0, nullptr, true);
    if (reusable)
        ReusableProcessBuffers.push_back(reusable);
    // The helper buffers start empty. Each immediate draw lends them memory with reset, draws, and
    // empties them again.
    HelperVertexBufferA = createBuffer(EBT_VERTEX, EBU_MEMORY, 0, nullptr, true);
    HelperVertexBufferB = createBuffer(EBT_VERTEX, EBU_MEMORY, 0, nullptr, true);
    HelperIndexBuffer = createBuffer(EBT_INDEX, EBU_MEMORY, 0, nullptr, true);
    if (!HelperVertexBufferA || !HelperVertexBufferB || !HelperIndexBuffer) {
        os::Printer::log("video driver: no helper buffers, immediate drawing is off", ELL_ERROR);
        // All three go together, so no later code meets a partly built group.
        HelperVertexBufferA.reset();
        HelperVertexBufferB.reset();
        HelperIndexBuffer.reset();
        return;
    }

    if (hasCapability(EC_FORCE_COMMIT_TEXTURE)) {
        // Twelve zeroed bytes, one position of three floats at the origin. The array stays with
        // the buffer when one is created and is freed here only when creation fails.
        u8* origin = new u8[12]();
        boost::intrusive_ptr<IBuffer> point = createBuffer(EBT_VERTEX, EBU_STATIC, 12, origin, true);
        if (!point)
            delete[] origin;
        PointStreams = point ? CVertexStreams::allocate(1u << EVA_POSITION) : nullptr;
        if (PointStreams) {
            // A clean device copy needs no upload, and a buffer kept in plain memory isn't bound
            // either; the others are bound now, before the point streams use them.
            const bool resident = (point->getFlags() & IBuffer::EF_DEVICE_COPY) && !point->isDirty();
            if (!resident && point->getUsage() != EBU_MEMORY)
                point->bindImpl(false);
            PointStreams->setupStreams(point, 0xFFFFFFFFu);
            PointStreams->setVertexCount(1);
            const u8 pairs[4] = {0, 0, 1, 0};
            boost::intrusive_ptr<CVertexAttributeMap> map(new CVertexAttributeMap(PointStreams, 2, pairs, false));
            // Every slot shares this one map object. The false above stops the smart pointer from
            // adding a reference, so it takes over the one the new object holds.
            for (boost::intrusive_ptr<CVertexAttributeMap>& m : PointAttributeMaps)
                m = map;
            // Set last, so the option is turned on only once the point streams and their maps
            // exist.
            OptionFlags |= EO_FORCE_COMMIT_TEXTURE;
        }
    }

    // Interleaved line vertices: four colour bytes at 0, then three floats at 4, 16 bytes apart,
    // all from helper buffer A.
    LineStreams = CVertexStreams::allocate(0, 1u << EVA_COLOR0);
    if (LineStreams) {
        configure(*LineStreams, EVA_POSITION, HelperVertexBufferA, 4, EVAVT_FLOAT, 3, 16);
        configure(*LineStreams, EVA_COLOR0, HelperVertexBufferA, 0, EVAVT_UBYTE, 4, 16);
        LineStreams->updateHomogeneityInternal(false);
    }
    // Positions and colours come from separate buffers here, so that callers' own arrays can be
    // drawn without interleaving them first.
    SplitStreams = CVertexStreams::allocate(0, 1u << EVA_COLOR0);
    if (SplitStreams) {
        configure(*SplitStreams, EVA_POSITION, HelperVertexBufferA, 0, EVAVT_FLOAT, 3, 12);
        configure(*SplitStreams, EVA_COLOR0, HelperVertexBufferB, 0, EVAVT_UBYTE, 4, 4);
        SplitStreams->updateHomogeneityInternal(false);
    }
    // A vertex is 24 bytes: two texture coordinates at 0, the colour at 8 and the position at 12,
    // which ends at 12 + 12 = 24.
    QuadStreams = CVertexStreams::allocate(1, 1u << EVA_COLOR0);
    if (QuadStreams) {
        configure(*QuadStreams, EVA_TEXCOORD0, HelperVertexBufferA, 0, EVAVT_FLOAT, 2, 24);
        configure(*QuadStreams, EVA_COLOR0, HelperVertexBufferA, 8, EVAVT_UBYTE, 4, 24);
        configure(*QuadStreams, EVA_POSITION, HelperVertexBufferA, 12, EVAVT_FLOAT, 3, 24);
        QuadStreams->updateHomogeneityInternal(false);
    }
    // Either all three sets exist or none does, so a draw method has to test only the set it uses.
    if (!LineStreams || !SplitStreams || !QuadStreams) {
        LineStreams.reset();
        SplitStreams.reset();
        QuadStreams.reset();
    }

    // Declared at function level because sizes may point into it until the loop below is done.
    SCreationParameters defaults;
    const u32* sizes = Device ? Device->getCreationParameters().appendBufferSizes : defaults.appendBufferSizes;
    // The old buffers are let go first, so running this again replaces the pair instead of adding
    // to it.
    CurrentAppendBuffer.reset();
    AppendBuffers.clear();
    for (u32 i = 0; i < 2; ++i) {
        boost::intrusive_ptr<scene::CAppendMeshBuffer> b(
            new scene::CAppendMeshBuffer(sizes[0], sizes[1], this, EBU_MEMORY, 0xFFFFFFFFu), false);
        AppendBuffers.push_back(b);
    }
    // The index and the current pointer must name the same buffer, so they are set together.
    AppendBufferIndex = 0;
    CurrentAppendBuffer = AppendBuffers[0];
}

// Draws in the plane z = 0 through draw3DLine. No transform is set here, so the coordinates mean
// whatever the transforms in force make of them.
void IVideoDriver::draw2DLine(const core::position2d<int>& start, const core::position2d<int>& end, SColor color)
{
    draw3DLine(core::vector3d<float>((float)start.X, (float)start.Y, 0.f),
               core::vector3d<float>((float)end.X, (float)end.Y, 0.f), color);
}

// The two vertices live on the stack and are only lent to helper buffer A. The draw must have read
// them by the time it returns, and the buffer is emptied before they go out of scope.
void IVideoDriver::draw3DLine(const core::vector3d<float>& start, const core::vector3d<float>& end, SColor color)
{
    if (!LineStreams)
        return;
    SLineVertex v[2] = {{color.color, start.X, start.Y, start.Z}, {color.color, end.X, end.Y, end.Z}};
    HelperVertexBufferA->reset(sizeof(v), v, false);
    // Set on each call, since drawFullScreenQuad uses the same stream set with four vertices.
    LineStreams->setVertexCount(2);
    draw(LineStreams, unindexed(2, EPT_LINES), nullptr);
    HelperVertexBufferA->reset(0, nullptr, false);
}

// Each line takes two entries of indices, and colors holds one entry per point, not per line.
// Integer points are widened to three floats in a temporary buffer, then drawn as draw3DLines
// would draw them.
void IVideoDriver::draw2DLines(const core::position2d<int>* points, const u16* indices, const SColor* colors,
                               u32 pointCount, u32 lineCount)
{
    // The order of the tests matters: pointers and limits are checked before the indices are read.
    // With at most 65535 lines, 2 * lineCount can't wrap, and pointCount * 12 stays within an int.
    if (!SplitStreams || !points || !indices || !colors || pointCount == 0 || lineCount == 0 ||
        pointCount > 0xFFFFu || lineCount > 0xFFFFu || !indicesInRange(indices, 2 * lineCount, pointCount))
        return;
    float* xyz = static_cast<float*>(core::allocProcessBuffer((int)(pointCount * 12)));
    if (!xyz)
        return;
    for (u32 i = 0; i < pointCount; ++i) {
        xyz[3 * i] = (float)points[i].X;
        xyz[3 * i + 1] = (float)points[i].Y;
        xyz[3 * i + 2] = 0.f;
    }
    // The temporary buffer can be released right after this call, because the helper has stopped
    // pointing at it by then.
    drawHelperLineList(xyz, colors, indices, pointCount, lineCount);
    core::releaseProcessBuffer(xyz);
}

// Draws straight from the caller's arrays with no copy, so they must stay valid until it returns.
// Points have to be tightly packed, 12 bytes each, to match the stride of SplitStreams.
void IVideoDriver::draw3DLines(const core::vector3d<float>* points, const u16* indices, const SColor* colors,
                               u32 pointCount, u32 lineCount)
{
    if (!SplitStreams || !points || !indices || !colors || pointCount == 0 || lineCount == 0 ||
        pointCount > 0xFFFFu || lineCount > 0xFFFFu || !indicesInRange(indices, 2 * lineCount, pointCount))
        return;
    static_assert(sizeof(core::vector3d<float>) == 12, "points are three floats");
    // The cast is needed because the helper takes a plain void pointer; it only hands the address
    // on to the vertex buffer.
    drawHelperLineList(const_cast<core::vector3d<float>*>(points), colors, indices, pointCount, lineCount);
}

// Shared end of the 2D and 3D line lists. It checks nothing itself: the callers have already
// tested the pointers, counts and indices. For 3 points and 3 lines it lends 36 bytes of
// positions, 12 of colours and 12 of indices.
void IVideoDriver::drawHelperLineList(void* xyz, const SColor* colors, const u16* indices, u32 pointCount,
                                      u32 lineCount)
{
    HelperVertexBufferA->reset(pointCount * 12, xyz, false);
    HelperVertexBufferB->reset(pointCount * 4, const_cast<SColor*>(colors), false);
    HelperIndexBuffer->reset(lineCount * 4, const_cast<u16*>(indices), false);
    // The declared range covers the points given, so no draw reads past them.
    SplitStreams->setVertexCount(pointCount);
    CPrimitiveStream p;
    p.IndexBuffer = HelperIndexBuffer;
    // Elements are indices, two per line: the 12 edges of a box give 24.
    p.ElementCount = 2 * lineCount;
    p.VertexStart = 0;
    p.VertexEnd = pointCount;
    p.IndexType = EIT_16BIT;
    p.PrimitiveType = EPT_LINES;
    draw(SplitStreams, p, nullptr);
    // Emptied so that no helper buffer keeps pointing at memory the caller may free next.
    HelperVertexBufferA->reset(0, nullptr, false);
    HelperVertexBufferB->reset(0, nullptr, false);
    HelperIndexBuffer->reset(0, nullptr, false);
}

// Draws the outline only: three edges as an indexed list, with the colour repeated for each corner
// because line lists take one colour per point.
void IVideoDriver::draw3DTriangle(const core::triangle3d<float>& triangle, SColor color)
{
    const core::vector3d<float> corners[3] = {triangle.pointA, triangle.pointB, triangle.pointC};
    static const u16 indices[6] = {0, 1, 1, 2, 2, 0};
    const SColor colors[3] = {color, color, color};
    draw3DLines(corners, indices, colors, 3, 3);
}

// Draws the twelve edges of the box as lines between eight shared corners.
void IVideoDriver::draw3DBox(const core::aabbox3d<float>& box, SColor color)
{
    const core::vector3d<float> centre = (box.MinEdge + box.MaxEdge) * 0.5f;
    // The lower corner is the upper one mirrored through the centre. With edges 0 and 4 the centre
    // is 2, so this gives 2 - (4 - 2) = 0, which is MinEdge apart from rounding.
    const core::vector3d<float> lo = centre - (box.MaxEdge - centre);
    const core::vector3d<float>& hi = box.MaxEdge;
    core::vector3d<float> corners[8];
    // The bits of i pick the side: 4 for X, 1 for Y and 2 for Z. Corner 5 is thus high X, high Y,
    // low Z. The index list below depends on this numbering.
    for (u32 i = 0; i < 8; ++i)
        corners[i] = core::vector3d<float>((i & 4) ? hi.X : lo.X, (i & 1) ? hi.Y : lo.Y, (i & 2) ? hi.Z : lo.Z);
    // The first four pairs go round the high Y face (odd corners), the next four round the low Y
    // face (even corners), and the last four join the two.
    static const u16 indices[24] = {5, 1, 1, 3, 3, 7, 7, 5, 0, 2, 2, 6, 6, 4, 4, 0, 1, 0, 3, 2, 7, 6, 5, 4};
    SColor colors[8];
    for (SColor& c : colors)
        c = color;
    draw3DLines(corners, indices, colors, 8, 12);
}

// Draws a strip over the range -1 to 1 with all three transforms set to identity, then puts the
// old ones back. Needs four colours, in the order (-1,-1), (-1,1), (1,-1), (1,1).
void IVideoDriver::drawFullScreenQuad(const SColor* colors)
{
    if (!LineStreams || !colors)
        return;
    // Kept as copies, so that setting the identity matrices can't change the values to be
    // restored.
    const core::CMatrix4<float> world = getTransform(ETS_WORLD);
    const core::CMatrix4<float> view = getTransform(ETS_VIEW);
    const core::CMatrix4<float> projection = getTransform(ETS_PROJECTION);
    const core::CMatrix4<float> identity;
    setTransform(ETS_WORLD, identity);
    setTransform(ETS_VIEW, identity);
    setTransform(ETS_PROJECTION, identity);
    // In strip order, corners 0, 1, 2 make one triangle and 1, 2, 3 the other; swapping the middle
    // two rows would change which colour goes where.
    SLineVertex v[4] = {{colors[0].color, -1.f, -1.f, 0.f},
                        {colors[1].color, -1.f, 1.f, 0.f},
                        {colors[2].color, 1.f, -1.f, 0.f},
                        {colors[3].color, 1.f, 1.f, 0.f}};
    HelperVertexBufferA->reset(sizeof(v), v, false);
    LineStreams->setVertexCount(4);
    draw(LineStreams, unindexed(4, EPT_TRIANGLE_STRIP), nullptr);
    HelperVertexBufferA->reset(0, nullptr, false);
    setTransform(ETS_WORLD, world);
    setTransform(ETS_VIEW, view);
    setTransform(ETS_PROJECTION, projection);
}

namespace {

// a + s * (b - a) per channel, clamped to 0..255.
SColor lerpColor(SColor a, SColor b, float s)
{
    // Each byte of the packed value is handled alike, so the order of the channels doesn't matter.
    // With a = 0, b = 200 and s = 0.25 a channel becomes 50; fractions are cut off.
    u32 out = 0;
    for (u32 c = 0; c < 4; ++c) {
        const float x = (float)((a.color >> (8 * c)) & 0xFF);
        const float y = (float)((b.color >> (8 * c)) & 0xFF);
        float v = x + s * (y - x);
        if (v < 0.f)
            v = 0.f;
        // The clamp comes before the conversion because a float outside the range of u32 has no
        // defined result. A NaN fails this test as well and becomes 255.
        const u32 byte = v < 255.f ? (u32)v : 255u;
        out |= byte << (8 * c);
    }
    SColor r;
    r.color = out;
    return r;
}

float keepFactor(float t)
{
    const float m = std::max(t, 0.f);
    return m < 1.f ? 1.f - m : 0.f;
}

// Moves one edge in by fraction t of the rectangle: its texture coordinate towards the opposite one, and
// the colours of its two corners (moved0, moved1) towards those of the corners they face (kept0, kept1).
void cutEdge(float t, float& uvMoved, float uvKept, SColor* colors, int kept0, int moved0, int kept1, int moved1)
{
    // With moved 1, kept 0 and t = 0.25 the coordinate becomes 0.75. The colours below use the
    // same proportion, measured from the kept corner.
    uvMoved += t * (uvKept - uvMoved);
    if (colors) {
        const float s = keepFactor(t);
        colors[moved0] = lerpColor(colors[kept0], colors[moved0], s);
        colors[moved1] = lerpColor(colors[kept1], colors[moved1], s);
    }
}

} // namespace

// Cuts d to c in place and moves uv and the optional colours along with it. The cuts imply the
// corner order: 0 upper left, 1 lower left, 2 lower right, 3 upper right. When it returns false,
// nothing has been changed.
bool IVideoDriver::clip(core::rect<int>& d, core::rect<float>& uv, const core::rect<int>& c, SColor* colors)
{
    // Only rectangles strictly apart are refused. Two that share an edge pass, and the result can
    // then have no width or height.
    if (c.LowerRightCorner.X < d.UpperLeftCorner.X || c.LowerRightCorner.Y < d.UpperLeftCorner.Y ||
        d.LowerRightCorner.X < c.UpperLeftCorner.X || d.LowerRightCorner.Y < c.UpperLeftCorner.Y)
        return false;
    // Each cut divides by the size left after the cuts before it.
    const auto width = [&d] { return (float)(d.LowerRightCorner.X - d.UpperLeftCorner.X); };
    const auto height = [&d] { return (float)(d.LowerRightCorner.Y - d.UpperLeftCorner.Y); };
    if (c.LowerRightCorner.X < d.LowerRightCorner.X) {
        cutEdge((float)(d.LowerRightCorner.X - c.LowerRightCorner.X) / width(), uv.LowerRightCorner.X,
                uv.UpperLeftCorner.X, colors, 0, 3, 1, 2);
        // The edge moves only after cutEdge, because the fraction is measured against the width
        // before this cut.
        d.LowerRightCorner.X = c.LowerRightCorner.X;
    }
    if (c.LowerRightCorner.Y < d.LowerRightCorner.Y) {
        cutEdge((float)(d.LowerRightCorner.Y - c.LowerRightCorner.Y) / height(), uv.LowerRightCorner.Y,
                uv.UpperLeftCorner.Y, colors, 0, 1, 3, 2);
        d.LowerRightCorner.Y = c.LowerRightCorner.Y;
    }
    // Take d from 0 to 100, uv 0 to 1 and c from 25 to 75. The right cut gives t = 25/100 and uv
    // 0.75; this one gives t = 25/75, which moves the left uv to 0.25, as it should be.
    if (d.UpperLeftCorner.X < c.UpperLeftCorner.X) {
        cutEdge((float)(c.UpperLeftCorner.X - d.UpperLeftCorner.X) / width(), uv.UpperLeftCorner.X,
                uv.LowerRightCorner.X, colors, 3, 0, 2, 1);
        d.UpperLeftCorner.X = c.UpperLeftCorner.X;
    }
    if (d.UpperLeftCorner.Y < c.UpperLeftCorner.Y) {
        cutEdge((float)(c.UpperLeftCorner.Y - d.UpperLeftCorner.Y) / height(), uv.UpperLeftCorner.Y,
                uv.LowerRightCorner.Y, colors, 1, 0, 2, 3);
        d.UpperLeftCorner.Y = c.UpperLeftCorner.Y;
    }
    return true;
}

// Reflects the direction to each transformed point about its normal and turns the result into
// sphere map coordinates. M transforms positions; normals use N, or M when N is null, without
// translation. Normals aren't rescaled, so they should have unit length after the transform. All
// strides are in bytes.
void computeSphereMapTexCoords(const core::CMatrix4<float>& M, const core::CMatrix4<float>* N, u32 count,
                               const void* positions, u32 positionStride, const void* normals, u32 normalStride,
                               core::vector2d<float>* out, u32 outStride)
{
    if (!positions || !normals || !out)
        return;
    const core::CMatrix4<float>& R = N ? *N : M;
    const u8* p = static_cast<const u8*>(positions);
    const u8* n = static_cast<const u8*>(normals);
    u8* o = reinterpret_cast<u8*>(out);
    for (u32 i = 0; i < count; ++i) {
        float pos[3], nor[3];
        // Copied bytewise, because a byte stride may leave the floats unaligned.
        std::memcpy(pos, p, sizeof(pos));
        std::memcpy(nor, n, sizeof(nor));
        float e[3], nn[3];
        for (u32 r = 0; r < 3; ++r) {
            // Elements 12 to 14 hold the translation, which is added for positions but left out
            // for normals.
            e[r] = M[r] * pos[0] + M[4 + r] * pos[1] + M[8 + r] * pos[2] + M[12 + r];
            nn[r] = R[r] * nor[0] + R[4 + r] * nor[1] + R[8 + r] * nor[2];
        }
        const float len2 = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
        // A point at the origin has no direction, so its zero vector is kept. The reflection is
        // then zero too, and the result is (0.5, 0.5).
        if (len2 != 0.f) {
            const float inv = 1.f / std::sqrt(len2);
            for (float& x : e)
                x *= inv;
        }
        // For e = (0,0,-1) and a normal of (0,0,1), d is -1 and the reflection is (0,0,1). Then m2
        // is 4, k is 0.25 and the result is the centre, (0.5, 0.5).
        const float d = nn[0] * e[0] + nn[1] * e[1] + nn[2] * e[2];
        float r[3];
        for (u32 k = 0; k < 3; ++k)
            r[k] = e[k] - 2.f * d * nn[k];
        const float m2 = r[0] * r[0] + r[1] * r[1] + (r[2] + 1.f) * (r[2] + 1.f);
        // m2 is zero when the reflection is exactly (0,0,-1); the centre is used then instead of
        // dividing by zero.
        const float k = m2 > 0.f ? 0.5f / std::sqrt(m2) : 0.f;
        const float uvv[2] = {r[0] * k + 0.5f, 0.5f - r[1] * k};
        std::memcpy(o, uvv, sizeof(uvv));
        p += positionStride;
        n += normalStride;
        o += outStride;
    }
}

} // namespace video
} // namespace eng
